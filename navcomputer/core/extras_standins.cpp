#include "navcomputer/core/extras_standins.h"

namespace nc {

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
