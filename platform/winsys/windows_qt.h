#pragma once
// Runs this process's messages and timers (windows.h, timers.h) from the Qt
// event loop of a real program: incoming messages are picked up by a socket
// notifier, posted messages and timers by a single-shot Qt timer armed for
// the next due time.  Call once after QCoreApplication exists; everything is
// then dispatched on the Qt thread between other Qt events.  It also puts the
// program's keys through the desktop keyboard (keyboard_qt.h) and lets
// SetFocus move the real keyboard (native_focus_qt.h).

class QObject;

namespace ws {

// Returns false when already attached.  parent owns the helper objects
// (nullptr: the application object).
bool AttachMessagesToQt(QObject* parent = nullptr);

} // namespace ws
