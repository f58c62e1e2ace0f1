// Text and pictures need a Qt GUI application object; programs create their
// own, and libraries and tests call ensure_gui_app() before drawing.
#pragma once

namespace gfx {

// Creates a QGuiApplication (offscreen when no platform is chosen and no
// display is present) if the process has no application object yet.
void ensure_gui_app();

}  // namespace gfx
