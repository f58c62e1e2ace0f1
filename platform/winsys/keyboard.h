#pragma once
// The desktop's keyboard: one keyboard state for every process of the
// namespace, and the system-wide keyboard hook.
//
// Keys are numbered by key code, the keyboard scan-code numbering (1 Esc,
// 2-11 the digit row, 15 Tab, 16-25 Q to P, 28 Enter, 30-38 A to L, 42 Left
// Shift, 44-50 Z to M, 59-68 F1 to F10, 70 Scroll Lock, 87 F11, 88 F12, 200
// Up, 201 Page Up, 208 Down, 209 Page Down, 211 Delete, ...).
//
// Every key going down or up in a window of any process is offered to the
// hook's subscribers before it reaches its window (keyboard_qt.h does that
// for Qt programs): the process whose window gets the key first sets the
// key's byte of the keyboard state, then offers the event, with its own
// process id as the target, and waits for the answer, so that a subscriber
// reading the keyboard state reads the state of that moment.  A subscriber
// that answers "cancel" keeps the key from its window and from the
// subscribers after it (the newest subscriber is asked first).  Subscribers
// run on their own process's loop; one that does not answer within a short
// time is passed over.  With no subscriber a key costs no system call.

#include <array>
#include <cstdint>
#include <functional>

#include "platform/winsys/windows.h"

namespace ws {

// Key codes with a meaning to the hook itself.
inline constexpr int kKeyLeftShift = 42, kKeyRightShift = 54, kKeyLeftCtrl = 29, kKeyRightCtrl = 157,
                     kKeyLeftAlt = 56, kKeyRightAlt = 184;

// Shift states: 0 none, 1 Shift, 2 Ctrl, 4 Alt, or a sum of them.
inline constexpr std::int16_t kShiftNone = 0, kShiftShift = 1, kShiftCtrl = 2, kShiftAlt = 4;

using KeyboardState = std::array<std::uint8_t, 256>;

// The whole keyboard state now (the device read of a hook subscriber).
KeyboardState GetKeyboardState();
// One key of the state: `down` sets its byte to 0x80, else 0.  Codes
// outside 1..255 are ignored.
void SetKeyState(int code, bool down);
// Every key up (a process that lost the keyboard and cannot see releases).
void ClearKeyboardState();
// The shift state of a keyboard state.
std::int16_t ShiftStateOf(const KeyboardState& keys);

// A key event as a subscriber receives it.
struct KeyHookEvent {
    bool down = false;          // down (also a repeat) or up
    std::int16_t shift = 0;     // the shift state when the key moved
    std::uint32_t process = 0;  // the process whose window gets the key, 0 = not known
};
// Returns true to keep the key from its window.
using KeyHookProc = std::function<bool(const KeyHookEvent&)>;

// Subscribes this process: proc runs on this process's loop for every key of
// the desktop.  Returns the subscription's (hidden) window, 0 on failure.
HWND SetKeyboardHook(KeyHookProc proc);
// Ends a subscription of this process (its window is destroyed).
BOOL UnhookKeyboard(HWND hook);

// True while anyone subscribes (read from memory, no system call).
bool KeyboardHookInUse();
// Offers a key event to the subscribers; true when one cancelled it.
bool OfferKeyToHook(const KeyHookEvent& event);

// Key codes of the keys as the window system reports them: an evdev code
// (an X11 keycode - 8), 0 when unknown.
int KeyCodeFromEvdev(int evdev);
// A Qt key (Qt::Key) by its place on a US keyboard; `keypad` for the keys
// of the numeric pad.  0 when unknown.
int KeyCodeFromQtKey(int qtKey, bool keypad);

} // namespace ws
