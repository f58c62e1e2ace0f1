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

} // namespace ws
