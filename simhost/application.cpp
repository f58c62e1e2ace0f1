#include "simhost/application.h"

#include <QApplication>
#include <cstdlib>
#include <string_view>

#include "platform/gfx/font_map.h"

#if defined(SIMHOST_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace simhost {

namespace {

std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Why the panel windows cannot go on the display, or nothing.  Qt ends the
// process when its platform cannot start, so the X display is tried first.
std::string display_problem() {
    const std::string_view platform = env("QT_QPA_PLATFORM");
    if (!platform.empty() && !platform.starts_with("xcb")) return {};  // a platform of the user's choice
    const std::string_view display = env("DISPLAY");
    if (display.empty()) {
        if (platform.empty() && !env("WAYLAND_DISPLAY").empty()) return {};
        return "no display (DISPLAY is not set; without --window the run is headless)";
    }
#if defined(SIMHOST_HAVE_X11)
    const std::string name(display);
    Display* x = XOpenDisplay(name.c_str());
    if (x == nullptr) return "cannot connect to the X display \"" + name + "\"";
    XCloseDisplay(x);
#endif
    return {};
}

}  // namespace

bool make_application(bool on_screen, std::string& error) {
    if (QCoreApplication::instance() == nullptr) {
        if (on_screen) {
            error = display_problem();
            if (!error.empty()) return false;
        } else if (env("QT_QPA_PLATFORM").empty() && env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        static int argc = 1;
        static char name[] = "simhost";
        static char* argv[] = {name, nullptr};
        // Lives for the rest of the process, as the simulator's own does.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        error = "the process's application object cannot show windows";
        return false;
    }
    gfx::load_mapped_fonts();
    return true;
}

}  // namespace simhost
