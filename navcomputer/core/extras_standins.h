// What the start-up needs of the CDU window extras (menu, splash, tutorial
// chooser, screen helpers), as plain stand-ins until those exist.
#pragma once

#include <functional>

namespace nc {

// The extras' own splash and screen helpers, set when that part is linked;
// the three calls below fall back to doing nothing without them.
struct ExtrasSlots {
  std::function<bool()> is_small_fonts;
  // The splash is loaded hidden, then shown in its own window or laid over
  // the gauge's pop-up (a screen rectangle in pixels); splash_size gives its
  // picture's size in pixels.
  std::function<void()> load_splash, unload_splash, show_splash;
  std::function<void(int left, int top, int width, int height)> show_splash_at;
  std::function<void(int& width, int& height)> splash_size;
  // The tutorials' lesson listing (false without lessons or without the part).
  std::function<bool()> list_tutorials;
  // Shows the lesson chooser over the CDU (false without lessons).
  std::function<bool()> open_tutorial_chooser;
};
ExtrasSlots& extras_slots();

// Records the screen's dots per inch for the forms' font fix; true for
// small fonts (96 dpi).
bool is_small_fonts();
// Splash form: loaded hidden; shown in its own window, or frameless over a
// screen rectangle (the docked start's pop-up); its picture's size in pixels
// (320 x 200 without the extras).  The lesson listing of the tutorial
// chooser (true when a lesson exists).
void load_splash();
void unload_splash();
void show_splash();
void show_splash_at(int left, int top, int width, int height);
void splash_size(int& width, int& height);
bool list_tutorials();

}  // namespace nc
