// Text and pictures need the process's Qt GUI application object.  It
// belongs to the program: the simulator stand-in makes its own before any
// module loads, and so does every other program.  Libraries and gauge
// modules only use the one they find (gui_app); programs and tests without
// an application of their own call ensure_gui_app() before drawing.
#pragma once

class QGuiApplication;

namespace gfx {

// The program's side: creates a QGuiApplication (offscreen when no platform
// is chosen and no display is present) if the process has no application
// object yet, and loads the mapped fonts.
void ensure_gui_app();

// The library's side: the process's application object with the mapped
// fonts loaded, or null when the program has made none (or only a core
// application).  Never makes one.
QGuiApplication* gui_app();

}  // namespace gfx
