#pragma once
// The desktop keyboard (keyboard.h) in a Qt program: the key events of all
// the program's widgets go through the keyboard state and the keyboard hook
// first.  AttachMessagesToQt (windows_qt.h) installs it.

namespace ws {

// Installs the filter on the application; false when there is no
// application or it is installed already.
bool AttachKeyboardToQt();

} // namespace ws
