// The keyboard's own Scroll Lock indicator on an X11 display, read through
// the keyboard extension; nothing on other window systems (offscreen,
// Wayland), where the toggle of window_placement.h answers.
#include "navcomputer/desktop/scroll_lock_x11.h"

#include <QGuiApplication>

#if defined(NC_HAVE_X11) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace nc {

std::optional<bool> read_x11_scroll_lock() {
#if defined(NC_HAVE_X11) && QT_CONFIG(xcb)
  if (!qGuiApp) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return std::nullopt;
  static Display* named_for = nullptr;
  static Atom name = 0;
  if (named_for != display) {
    name = XInternAtom(display, "Scroll Lock", False);
    named_for = display;
  }
  int index = -1;
  Bool on = False;
  if (name == 0 || !XkbGetNamedIndicator(display, name, &index, &on, nullptr, nullptr)) return std::nullopt;
  return on != False;
#else
  return std::nullopt;
#endif
}

}  // namespace nc
