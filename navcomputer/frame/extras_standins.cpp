#include "navcomputer/frame/extras_standins.h"

namespace nc {

void place_cdu_window(int& left, int& top) {
  left = 0;
  top = 0;
}
bool is_scroll_lock_on() { return false; }
bool is_small_fonts() { return true; }
void load_splash() {}
void unload_splash() {}
bool list_tutorials() { return false; }

}  // namespace nc
