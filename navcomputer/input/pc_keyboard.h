// The PC keyboard driving the CDU while Scroll Lock is on: the key state by
// key code (keyboard scan-code numbering), the key latches, the key-down and
// key-up events of our own windows, and the action of one key.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/winsys/keyboard.h"

namespace nc {

// Key codes with a fixed meaning on the PC keyboard.
inline constexpr int kPcEsc = 1, kPcBackspace = 14, kPcTab = 15, kPcEnter = 28, kPcUp = 200, kPcDown = 208,
                     kPcPageUp = 201, kPcPageDown = 209, kPcDelete = 211;

struct PcKeyboard {
  std::array<std::uint8_t, 256> keyboard_state{};  // non-zero while the key is down
  std::array<bool, 256> key_latch{};
};
extern PcKeyboard g_pc_keyboard;

// What the keyboard calls in parts that may not be there yet; an empty
// entry does nothing (or gives 0).
struct PcKeyboardServices {
  // Puts the exit question over the CDU (the exit overlay).
  std::function<void()> reset_exit_form_colours;
  std::function<void()> show_exit_overlay;
  // The RTE HOLD page's current hold index.
  std::function<std::int16_t()> hold_index;
};
PcKeyboardServices& pc_keyboard_services();

// Scan-code translation (the desktop keyboard's): an X11 keycode's evdev
// code (keycode - 8) to the key code, 0 when unknown.
inline int key_code_from_evdev(int evdev) { return ws::KeyCodeFromEvdev(evdev); }
// A Qt key (Qt::Key) by its position on a US keyboard; `keypad` for the
// keys of the numeric pad.  0 when unknown.
inline int key_code_from_qt(int qt_key, bool keypad) { return ws::KeyCodeFromQtKey(qt_key, keypad); }

// Whether a key bound for process `target` is ours: 0 (none given) or one
// of the processes of our four windows.
bool key_for_us(std::uint32_t target, std::span<const std::uint32_t> ours);

// The events: `shift` is 0 none, 1 Shift, other for Ctrl or Alt; `cancel`
// set to true keeps the key from its window.  The key state must be set
// before each call.
void pc_key_down(std::int16_t shift, bool& cancel);
void pc_key_up(bool& cancel);

// One key by its code and the shift state.
void handle_key_down(int code, std::int16_t shift);
// Shows the key table's entry at `index` pressed; nothing for an index the
// table lacks.
void press_cdu_button(int index);

}  // namespace nc

namespace nc {

// The key code of a key name as scripts write it ("A", "7", "F1", "ENTER",
// "BACKSPACE", "DELETE", "TAB", "ESC", "UP", "DOWN", "PGUP", "PGDN", "MINUS",
// "PLUS", "SPACE", "PERIOD", "SLASH", "KP0".."KP9", "KPDECIMAL"); 0 when unknown.
int pc_key_code_named(std::string_view name);
// One press and release of a named key through the events; false for an
// unknown name.
bool press_pc_key_named(std::string_view name, bool shift);

// Subscribes to the desktop's keyboard hook (once): the keys of every
// window of the simulator, its pop-up and our own windows come to the
// events above, and our own windows' keys go through the hook.
void install_pc_key_filter();
// The hook's event as the program takes it: the process test, the keyboard
// state of the moment, then the key-down or key-up event.  True cancels.
bool take_hook_key(const ws::KeyHookEvent& event);

}  // namespace nc
