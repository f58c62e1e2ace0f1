#pragma once
// The simulator stand-in's one application object.  Like the simulator it
// stands in for, the host owns the process's message loop: it makes the Qt
// application before anything loads, and gauge modules use that one (they
// never make their own).

#include <string>

namespace simhost {

// Makes the process's QApplication once.  With `on_screen` the panel windows
// go on the display: false, with the cause in `error`, when there is none or
// it cannot be reached.  Without, a run with no display draws offscreen.
// A process that already has an application keeps it: false when that one
// cannot show widgets.
bool make_application(bool on_screen, std::string& error);

}  // namespace simhost
