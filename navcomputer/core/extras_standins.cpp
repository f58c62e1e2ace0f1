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
void show_splash() {
  if (extras_slots().show_splash) extras_slots().show_splash();
}
void show_splash_at(int left, int top, int width, int height) {
  if (extras_slots().show_splash_at) extras_slots().show_splash_at(left, top, width, height);
}
void splash_size(int& width, int& height) {
  width = 320;
  height = 200;
  if (extras_slots().splash_size) extras_slots().splash_size(width, height);
}
bool list_tutorials() { return extras_slots().list_tutorials ? extras_slots().list_tutorials() : false; }

}  // namespace nc
