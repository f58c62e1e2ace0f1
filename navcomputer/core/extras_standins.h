// What the start-up needs of the CDU window extras (menu, splash, tutorial
// chooser, screen helpers), as plain stand-ins until those exist.
#pragma once

#include <functional>

namespace nc {

// The extras' own splash and screen helpers, set when that part is linked;
// the three calls below fall back to doing nothing without them.
struct ExtrasSlots {
  std::function<bool()> is_small_fonts;
  std::function<void()> load_splash, unload_splash;
  // The tutorials' lesson listing (false without lessons or without the part).
  std::function<bool()> list_tutorials;
  // Shows the lesson chooser over the CDU (false without lessons).
  std::function<bool()> open_tutorial_chooser;
};
ExtrasSlots& extras_slots();

// Records the screen's dots per inch for the forms' font fix; true for
// small fonts (96 dpi).
bool is_small_fonts();
// Splash form; the lesson listing of the tutorial chooser (true when a
// lesson exists).
void load_splash();
void unload_splash();
bool list_tutorials();

}  // namespace nc
