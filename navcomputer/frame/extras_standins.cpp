#include "navcomputer/frame/extras_standins.h"

namespace nc {

void place_cdu_window(int& left, int& top) {
  left = 0;
  top = 0;
}
namespace {
bool g_scroll_lock = false;
}
bool is_scroll_lock_on() { return g_scroll_lock; }
void set_scroll_lock(bool on) { g_scroll_lock = on; }
ExtrasSlots& extras_slots() {
  static ExtrasSlots slots;
  return slots;
}
bool is_small_fonts() { return extras_slots().is_small_fonts ? extras_slots().is_small_fonts() : true; }
void load_splash() {
  if (extras_slots().load_splash) extras_slots().load_splash();
}
void unload_splash() {
  if (extras_slots().unload_splash) extras_slots().unload_splash();
}
bool list_tutorials() { return extras_slots().list_tutorials ? extras_slots().list_tutorials() : false; }

}  // namespace nc
