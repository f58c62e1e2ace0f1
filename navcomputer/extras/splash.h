// The start-up splash: a 320 x 200 picture with "Loading, Standby..." and
// the program's version, laid out in twips and rescaled to the screen.
#pragma once

#include <QImage>
#include <string>

#include "navcomputer/extras/screen_scaling.h"

class QWidget;

namespace nc::extras {

// "Version - M.m.rrrr": the revision with at least four digits.
std::string version_text(int major, int minor, int revision);
// The text of this build.
std::string program_version_text();

// The splash picture, drawn by the program.
QImage splash_picture();
// The design of the window (twips, points): BG, Label2, Label1.
FormLayout splash_layout();

// Creates the splash window without showing it (no-op without a GUI
// application); unload_splash closes and deletes it.
void load_splash();
void unload_splash();
// Shows the loaded splash in its own window, centred on the screen.
void show_splash();
// Shows the loaded splash without a frame over a screen rectangle (pixels):
// the gauge's pop-up at a docked start, sized to the splash.
void show_splash_at(int left, int top, int width, int height);
// The splash window's size in pixels at the screen's resolution.
void splash_size(int& width, int& height);
QWidget* splash_window();
// The splash as it would appear, drawn off screen.
QImage render_splash();

}  // namespace nc::extras
