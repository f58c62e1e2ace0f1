#include "navcomputer/input/pc_keyboard.h"

#include <string>
#include <string_view>

#include "navcomputer/core/running_program.h"
#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/extras_standins.h"
#include "navcomputer/desktop/window_placement.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/fs2k.h"

namespace nc {

PcKeyboard g_pc_keyboard;

PcKeyboardServices& pc_keyboard_services() {
  static PcKeyboardServices s;
  return s;
}

namespace {

std::string upper_text(std::string_view s) { return rt::to_upper(s); }

void call_key(const std::function<void()>& f) {
  if (f) f();
}

// The sign keys: a trailing `sign` stays, the other sign turns into it,
// else it is appended unless the scratchpad shows "INVALID ENTRY" or is full.
void sign_key(char sign) {
  std::string& sp = g_frame.scratchpad;
  const char other = sign == '-' ? '+' : '-';
  if (!sp.empty() && sp.back() == sign) return;
  if (!sp.empty() && sp.back() == other) {
    sp.back() = sign;
    sp = upper_text(sp);
    return;
  }
  if (sp == "INVALID ENTRY" || sp.size() > 29) return;
  sp = upper_text(sp + sign);
}

void backspace_key(std::int16_t shift) {
  std::string& sp = g_frame.scratchpad;
  if (is_fmc_message(sp)) {
    sp = g_cdu.saved_scratchpad;
  } else if (shift == 0) {
    if (!sp.empty()) sp = upper_text(std::string_view(sp).substr(0, sp.size() - 1));
  } else if (shift == 1) {
    sp.clear();
  }
}

void brightness_key(bool up) {
  set_priority_highest();
  std::int16_t& level = g_settings.cdu_intensity;
  std::int16_t& knob = g_frame.knob_position;
  if (up && level <= 245) {
    level = static_cast<std::int16_t>(level + 10);
    knob = knob >= 0 && knob <= 5 ? static_cast<std::int16_t>(knob + 1) : std::int16_t{0};
  } else if (!up && level >= 23) {
    level = static_cast<std::int16_t>(level - 10);
    knob = knob >= 2 && knob <= 7 ? static_cast<std::int16_t>(knob - 1) : std::int16_t{7};
  }
  render_cdu(false);
  set_priority_normal();
}

// The Shift page keys; true when the key acted (and shows pressed).
bool shift_page_key(int code) {
  std::int16_t& page = g_frame.current_page;
  switch (code) {
    case 59:  // INITREF
      if (g_read.fs2k.get(blocks::fs2k::sim_height_agl) > 50.0f) page = 80;
      else page = g_flags.ref_airport_entered != 0 ? 40 : 20;
      return true;
    case 60:  // RTE
      page = page >= 100 && page <= 199 ? 800 : 100;
      return true;
    case 64:  // DIRINIT
      if (g_flags.legs_direct_mode == 0) {
        g_flags.legs_direct_mode = 1;
        g_fmc.legs_rte_data = 0;  // as the face's key: the LEGS rows take it
        if (page < 200 || page > 299) page = 200;
      } else {
        g_flags.legs_direct_mode = 0;
      }
      return true;
    case 65:  // LEGS
      g_fmc.legs_rte_data = 0;
      page = g_fmc.route_built == kTrue ? 200 : 100;
      return true;
    case 66:  // DEPARR
      page = 300;
      return true;
    case 67: {  // HOLD
      const auto& s = pc_keyboard_services();
      if (g_flags.legs_hold_at_mode == kTrue) {
        g_flags.legs_hold_at_mode = 0;
      } else if (g_flags.holds_exist == kTrue) {
        page = static_cast<std::int16_t>(1500 + (s.hold_index ? s.hold_index() : 0));
      } else if (page >= 200 && page <= 299 && g_flags.gw_entered == kTrue && g_flags.crz_alt_entered == kTrue) {
        g_flags.legs_hold_at_mode = kTrue;
        g_fmc.legs_rte_data = 0;
      }
      return true;
    }
    case 68:  // PROG
      page = 600;
      return true;
    case 88:  // FIX
      page = 1200;
      return true;
    default:
      return false;  // F3, F4, F5 and F11 have no page key
  }
}

constexpr std::string_view kLskOfF[] = {"1L", "2L", "3L", "4L", "5L", "6L", "1R", "2R", "3R", "4R", "5R", "6R"};

// The line-select key of F1 to F12, -1 for other codes.
int function_key_index(int code) {
  if (code >= 59 && code <= 68) return code - 59;
  if (code == 87 || code == 88) return code - 87 + 10;
  return -1;
}

bool types_char(int code) {
  return (code >= 2 && code <= 11) || (code >= 16 && code <= 25) || (code >= 30 && code <= 38) ||
         (code >= 44 && code <= 50) || (code >= 71 && code <= 73) || (code >= 75 && code <= 77) ||
         (code >= 79 && code <= 82) || code == 52 || code == 83 || code == 53 || code == 181 || code == 57;
}

// Keys that change what the others do or switch a lock: Shift, Ctrl, Alt,
// Caps Lock, Num Lock, Scroll Lock.  They never are the key of an event.
bool modifier_or_lock(int code) {
  switch (code) {
    case 29: case 157: case 42: case 54: case 56: case 184: case 58: case 69: case 70:
      return true;
    default:
      return false;
  }
}

// The key of a key-down event, found in the state: the highest code down
// that has not acted yet (latch clear), so that a key pressed while others
// are still held is the one taken, whatever its code; the brightness keys,
// which act at every event, only when no other key waits.  When every key
// down has acted, the highest of them (a repeat, which its latch stops).
// 0 when no key is down.
int key_in_state() {
  const auto& kb = g_pc_keyboard;
  int held = 0, brightness = 0;
  for (int code = 255; code >= 0; --code) {
    const auto u = static_cast<std::size_t>(code);
    if (modifier_or_lock(code) || kb.keyboard_state[u] == 0) continue;
    if (code == kPcUp || code == kPcDown) {
      if (brightness == 0) brightness = code;
    } else if (!kb.key_latch[u]) {
      return code;
    } else if (held == 0) {
      held = code;
    }
  }
  return brightness != 0 ? brightness : held;
}

bool keyboard_taken() {
  g_frame.scroll_lock_state = is_scroll_lock_on();
  return g_frame.scroll_lock_state && !g_cdu.cdu_hidden;
}

}  // namespace

bool key_for_us(std::uint32_t target, std::span<const std::uint32_t> ours) {
  if (target == 0) return true;
  for (std::uint32_t id : ours)
    if (id == target) return true;
  return false;
}

void press_cdu_button(int index) {
  const auto& keys = nav_database().cdu_keys;
  if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return;
  const CduKeyRecord& k = keys[static_cast<std::size_t>(index)];
  g_cdu.pressed_key.state = 1;
  g_cdu.pressed_key.image_x = k.image_x;
  g_cdu.pressed_key.image_y = k.image_y;
  g_cdu.pressed_key.image_name = std::string(rt::trim(k.image_name.view()));
  std::string name = g_cdu.pressed_key.image_name;
  load_key_bitmaps(name);
}

void handle_key_down(int code, std::int16_t shift) {
  set_priority_above_normal();
  // A CDU key by the PC keyboard, as by the mouse: the keyboard goes back to
  // the simulator FocusTime seconds on.
  call_key(hooks().arm_focus_return);
  call_key(key_services().before_key);
  std::string& sp = g_frame.scratchpad;
  int pressed = code;
  if (code == kPcTab) {
    if (g_frame.cdu_docked) call_key(hooks().toggle_docked_hidden);
    return;
  }
  if (code == kPcEsc) {
    call_key(pc_keyboard_services().reset_exit_form_colours);
    call_key(pc_keyboard_services().show_exit_overlay);
    return;
  }
  if (code == kPcUp || code == kPcDown) {
    brightness_key(code == kPcUp);
    return;
  }
  if (const int f = function_key_index(code); f >= 0) {
    if (shift == 0) {
      dispatch_lsk(kLskOfF[f]);
    } else if (const std::int16_t page_before = g_frame.current_page; shift == 1 && shift_page_key(code)) {
      pressed = 200 + code;
      note_selection_left(page_before);
    } else {
      return;
    }
  } else if (types_char(code)) {
    sp += key_char_of(code);
  } else if (code == kPcBackspace) {
    backspace_key(shift);
  } else if (code == kPcDelete) {
    sp = upper_text(sp) == "DELETE" ? std::string() : std::string("DELETE");
  } else if (code == 12 || code == 74) {
    sign_key('-');
  } else if (code == 13 || code == 78) {
    sign_key('+');
  } else if (code == kPcEnter || code == 156) {
    handle_exec_key();
  } else if (code == kPcPageUp) {
    turn_page("Prev");
  } else if (code == kPcPageDown) {
    turn_page("Next");
  } else {
    return;
  }
  press_cdu_button(pressed);
}

void pc_key_down(std::int16_t shift, bool& cancel) {
  auto& kb = g_pc_keyboard;
  if (kb.keyboard_state[kPcTab] != 0) {
    if (kb.key_latch[kPcTab]) return;
    kb.key_latch[kPcTab] = true;
    handle_key_down(kPcTab, shift);
    return;
  }
  if (!keyboard_taken()) return;
  cancel = true;
  const int key = key_in_state();
  if (key == kPcUp || key == kPcDown) {
    handle_key_down(key, shift);
    return;
  }
  if (kb.key_latch[static_cast<std::size_t>(key)]) return;
  kb.key_latch[static_cast<std::size_t>(key)] = true;
  handle_key_down(key, shift);
}

void pc_key_up(bool& cancel) {
  auto& kb = g_pc_keyboard;
  if (kb.keyboard_state[kPcTab] == 0 && kb.key_latch[kPcTab]) {
    kb.key_latch[kPcTab] = false;
    return;
  }
  if (!keyboard_taken()) return;
  cancel = true;
  for (std::size_t code = 0; code < 256; ++code) {
    if (!kb.key_latch[code] || kb.keyboard_state[code] != 0) continue;
    kb.key_latch[code] = false;
    g_cdu.pressed_key.state = 0;
    render_cdu(true);
  }
}

}  // namespace nc

namespace nc {

int pc_key_code_named(std::string_view name) {
  const std::string n = rt::to_upper(name);
  if (n.size() == 1) {
    const char c = n[0];
    if (c >= 'A' && c <= 'Z') return key_code_from_qt(c, false);
    if (c >= '0' && c <= '9') return key_code_from_qt(c, false);
  }
  if (n.size() >= 2 && n[0] == 'F') {
    const std::string_view digits = std::string_view(n).substr(1);
    int f = 0;
    for (char c : digits) f = c >= '0' && c <= '9' ? f * 10 + (c - '0') : 99;
    if (f >= 1 && f <= 10) return 58 + f;
    if (f == 11 || f == 12) return 76 + f;
  }
  if (n.size() == 3 && n.starts_with("KP") && n[2] >= '0' && n[2] <= '9') return key_code_from_qt(n[2], true);
  struct Named {
    std::string_view name;
    int code;
  };
  static constexpr Named kNames[] = {
      {"ESC", 1},        {"MINUS", 12},    {"PLUS", 13},      {"BACKSPACE", 14}, {"TAB", 15},
      {"ENTER", 28},     {"PERIOD", 52},   {"SLASH", 53},     {"SPACE", 57},     {"KPMINUS", 74},
      {"KPPLUS", 78},    {"KPDECIMAL", 83}, {"KPENTER", 156},  {"KPSLASH", 181},  {"UP", 200},
      {"PGUP", 201},     {"DOWN", 208},    {"PGDN", 209},     {"DELETE", 211},
  };
  for (const Named& k : kNames)
    if (k.name == n) return k.code;
  return 0;
}

bool press_pc_key_named(std::string_view name, bool shift) {
  const int code = pc_key_code_named(name);
  if (code == 0) return false;
  auto& state = g_pc_keyboard.keyboard_state;
  bool cancel = false;
  if (shift) state[42] = 0x80;
  state[static_cast<std::size_t>(code)] = 0x80;
  pc_key_down(shift ? 1 : 0, cancel);
  state[static_cast<std::size_t>(code)] = 0;
  state[42] = 0;
  pc_key_up(cancel);
  return true;
}

}  // namespace nc
