#pragma once
// The real keyboard focus in a Qt program on X11: SetFocus (windows.h) gives
// the keyboard to a window's native window, through the window manager when
// one runs (_NET_ACTIVE_WINDOW) and straight from the X server when none
// does; and when the window system gives one of this program's windows the
// keyboard, the focus record follows (and names none of ours once the
// keyboard leaves the program).  AttachMessagesToQt (windows_qt.h)
// installs it.

#include <cstdint>

class QWidget;

namespace ws {

using HWND = std::uint32_t;

// Installs the handler and the watch; false when there is no Qt GUI
// application or it is installed already.
bool AttachNativeFocusToQt();

// Records the native window of a widget's top-level window for hwnd (the
// widget gets its native window now if it has none).
bool LinkNativeWindow(HWND hwnd, QWidget& widget);

// Keeps a widget's top-level window above another program's window, as an
// owned pop-up stays above its owner: the widget's native window becomes a
// transient of the native window of `owner`, or of its nearest owner or
// parent that has one (the window manager stacks it above and minimises it
// with that window).  0, or a window with no native window up its line,
// clears the tie.  Takes effect when the widget is next shown; false when
// no native window was found.
bool KeepAboveWindow(QWidget& widget, HWND owner);

} // namespace ws
