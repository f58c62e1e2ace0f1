#include "navcomputer/input/cdu_keys.h"

#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/nav_globals.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/fs2k.h"

namespace nc {

CduInput g_input;
std::array<std::string, 256> key_chars;

namespace {

std::string upper(std::string_view s) { return rt::to_upper(s); }
std::string trimmed(std::string_view s) { return std::string(rt::trim(s)); }

void set_chars(int first, std::string_view chars) {
  for (std::size_t i = 0; i < chars.size(); ++i) key_chars[static_cast<std::size_t>(first) + i] = std::string(1, chars[i]);
}

// A trailing sign turns over; true when there was one.
bool turn_trailing_sign(std::string& sp) {
  if (sp.empty()) return false;
  const char last = sp.back();
  if (last != '+' && last != '-') return false;
  sp = upper(std::string_view(sp).substr(0, sp.size() - 1)) + (last == '+' ? "-" : "+");
  return true;
}

void type_key(const CduKeyRecord& entry) {
  std::string& sp = g_frame.scratchpad;
  if (sp == "INVALID ENTRY") return;
  const int code = entry.key_code;
  if (is_sign_code(code)) {
    if (turn_trailing_sign(sp)) return;
    if (sp.size() <= 29) sp = trimmed(upper(sp + "-"));
    return;
  }
  if (sp.size() > 29) return;
  const bool space = code == kCodeSpace;
  const std::string ch = trimmed(key_char_of(code));
  if (!g_input.last_was_space) {
    if (space) {
      sp = upper(trimmed(sp) + std::string(key_char_of(kCodeSpace)));
      g_input.last_was_space = true;
    } else {
      sp = trimmed(upper(trimmed(sp) + ch));
    }
  } else {
    if (space) {
      sp = upper(sp + " ");
    } else {
      sp = trimmed(upper(sp + ch));
      g_input.last_was_space = false;
    }
  }
}

void typing_group(const CduKeyRecord& entry, std::string_view name) {
  std::string& sp = g_frame.scratchpad;
  if (entry.key_code == kCodeDel) {
    sp = upper(sp) == "DELETE" ? std::string() : std::string("DELETE");
  } else if (name == "CLR") {
    if (is_fmc_message(sp)) {
      sp = g_cdu.saved_scratchpad;
    } else if (!sp.empty()) {
      sp = trimmed(upper(std::string_view(sp).substr(0, sp.size() - 1)));
      start_clr_timer(500);
    }
  } else {
    type_key(entry);
  }
  g_input.last_typed_key_code = entry.key_code;
  g_input.dblclick_armed = true;
}

void initref_key() {
  if (g_read.fs2k.get(blocks::fs2k::sim_height_agl) > 50.0f) g_frame.current_page = 80;
  else g_frame.current_page = g_flags.ref_airport_entered != 0 ? 40 : 20;
}

void hold_key() {
  std::int16_t& page = g_frame.current_page;
  if (g_fmc.route_built == 0) {
    page = 100;
    return;
  }
  const bool on_legs = page >= 200 && page <= 299;
  if (!(page >= 1500 && page <= 1504) && !on_legs) page = 200;
  if (g_flags.legs_hold_at_mode == kTrue) {
    g_flags.legs_hold_at_mode = 0;
    return;
  }
  if (g_flags.holds_exist == kTrue) {
    page = 1500;
    return;
  }
  if (page >= 200 && page <= 299 && g_flags.gw_entered == kTrue && g_flags.crz_alt_entered == kTrue) {
    const std::int32_t holds = route_hold_count();
    // HOLD AT and DIRECT TO are entries of the LEGS rows, never of the RTE
    // DATA view, whose 6L takes neither.
    if (holds <= 3) {
      g_flags.legs_hold_at_mode = kTrue;
      g_fmc.legs_rte_data = 0;
    } else if (holds == 4) {
      page = 1500;
    }
  }
}

void dirinit_key() {
  if (g_fmc.route_built == 0) {
    g_frame.current_page = 100;
  } else if (g_flags.legs_direct_mode == 0) {
    g_flags.legs_direct_mode = 1;
    g_fmc.legs_rte_data = 0;
    if (g_frame.current_page < 200 || g_frame.current_page > 299) g_frame.current_page = 200;
  } else {
    g_flags.legs_direct_mode = 0;
  }
}

// Page keys that only set a page: the face's CLB, CRZ, DES and N1 LIMIT
// keys go to the first page of each; ALTN opens ALTERNATE DESTS in the mode
// it was left in.
struct PageKey {
  std::string_view name;
  std::int16_t page;
};
constexpr PageKey kPageKeys[] = {
    {"DEPARR", 300}, {"PROG", 600}, {"FIX", 1200}, {"CLB", 900}, {"CRZ", 1000}, {"DES", 1100}, {"N1LIMIT", 1400},
    {"ALTN", 1600},
};

}  // namespace

void init_key_map() {
  for (auto& c : key_chars) c = " ";
  set_chars(2, "1234567890");
  set_chars(16, "QWERTYUIOP");
  set_chars(30, "ASDFGHJKL");
  set_chars(44, "ZXCVBNM");
  const std::string dec(1, g_decimal_separator == '\0' ? '.' : g_decimal_separator);
  key_chars[52] = dec;
  key_chars[53] = "/";
  key_chars[57] = " ";
  set_chars(71, "789");
  set_chars(75, "456");
  set_chars(79, "1230");
  key_chars[83] = dec;
  key_chars[181] = "/";
}

std::string_view key_char_of(int key_code) {
  if (key_code < 0 || key_code > 255) return " ";
  return key_chars[static_cast<std::size_t>(key_code)];
}

void install_key_map_hook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  FrameHooks& h = hooks();
  h.init_part_globals = [inner = std::move(h.init_part_globals)] {
    if (inner) inner();
    init_key_map();
  };
}

void show_fmc_message(std::string_view text) {
  // Over a message the entry it covers stays covered (and CLR brings it
  // back, never a message); over a message with text typed after it, that
  // text is the entry.
  const std::string& sp = g_frame.scratchpad;
  const std::string_view shown = fmc_message_shown(sp);
  if (shown.empty()) g_cdu.saved_scratchpad = sp;
  else if (shown.size() < sp.size()) g_cdu.saved_scratchpad = sp.substr(shown.size());
  g_frame.scratchpad = std::string(text);
}

bool is_sign_code(int code) { return code == 12 || code == 13 || code == 74 || code == 78; }

namespace {

bool on_selection_page(std::int16_t page) { return page >= 700 && page <= 799; }
void perform_key(const CduKeyRecord& entry);

}  // namespace

void note_selection_left(std::int16_t page_before) {
  // A selection left by any key but a pick: the entry that opened it is
  // not lost.
  if (on_selection_page(page_before) && !on_selection_page(g_frame.current_page) && key_services().selection_left)
    key_services().selection_left();
}

void perform_key_action(const CduKeyRecord& entry) {
  const std::int16_t page_before = g_frame.current_page;
  if (key_services().before_key) key_services().before_key();
  perform_key(entry);
  note_selection_left(page_before);
}

namespace {

void perform_key(const CduKeyRecord& entry) {
  const std::string name = upper(rt::trim(entry.key_name.view()));
  std::int16_t& page = g_frame.current_page;
  if (name == "ALPHA" || name == "NUMERIC" || name == "CLR") {
    typing_group(entry, name);
  } else if (name == "EXEC") {
    handle_exec_key();
  } else if (name == "INITREF") {
    initref_key();
  } else if (name == "RTE") {
    page = page >= 100 && page <= 199 ? 800 : 100;
  } else if (name == "LEGS") {
    g_fmc.legs_rte_data = 0;
    page = g_fmc.route_built == kTrue ? 200 : 100;
  } else if (name == "HOLD") {
    hold_key();
  } else if (name == "DIRINIT") {
    dirinit_key();
  } else if (name.size() == 2 && name[0] >= '1' && name[0] <= '6' && (name[1] == 'L' || name[1] == 'R')) {
    dispatch_lsk(name);
  } else if (name == "PREV") {
    turn_page("Prev");
  } else if (name == "NEXT") {
    turn_page("Next");
  } else {
    for (const PageKey& k : kPageKeys)
      if (name == k.name) page = k.page;
  }
}

}  // namespace

void cdu_dblclick() {
  if (!g_input.dblclick_armed) return;
  std::string& sp = g_frame.scratchpad;
  const int code = g_input.last_typed_key_code;
  if (code == kCodeClr) {
    if (!sp.empty()) sp = upper(std::string_view(sp).substr(0, sp.size() - 1));
  } else if (sp == "INVALID ENTRY") {
  } else if (is_sign_code(code)) {
    if (!turn_trailing_sign(sp)) sp = trimmed(upper(sp));
  } else {
    const auto& keys = nav_database().cdu_keys;
    if (code >= 0 && static_cast<std::size_t>(code) < keys.size())
      sp = trimmed(upper(sp + trimmed(key_char_of(keys[static_cast<std::size_t>(code)].key_code))));
  }
  g_input.dblclick_armed = false;
  render_cdu(true);
}

}  // namespace nc
