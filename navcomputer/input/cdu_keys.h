// The actions of the CDU face keys: the typing group (letters, digits, DEL,
// CLR and the sign key), the page keys, and the hand-over of line-select,
// paging and EXEC keys; the double click that repeats a typing key; the
// key-code character table; and the one way to show an FMC message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "navcomputer/navdata/records.h"

namespace nc {

// The CDU window's input fields, shared by the mouse path and the key
// actions.
struct CduInput {
  bool key_held = false;
  std::int16_t last_typed_key_code = 0;
  bool dblclick_armed = false;
  bool dragging = false;
  float mouse_down_x = 0, mouse_down_y = 0;
  std::int16_t resize_axis = 0;
  bool resize_pending = false;
  bool last_was_space = false;
  bool over_key = false;
  std::int16_t mouse_pointer = 0;  // 0 arrow, 7 north-south, 9 west-east, 99 the loaded cursor
};
extern CduInput g_input;

// The character each key code types (a blank for every code that types
// nothing).  Codes 52 and 83 give the decimal separator.
extern std::array<std::string, 256> key_chars;
void init_key_map();
// The character of a key code; a blank for codes outside 0 to 255.
std::string_view key_char_of(int key_code);

// Wraps the start-up's hook for other parts' start values so that the key
// map is filled there too (after the locale was read).  Idempotent.
void install_key_map_hook();

// Shows a message over the scratchpad: the entry is kept for CLR.
void show_fmc_message(std::string_view text);

// Key codes with a fixed meaning.
inline constexpr int kCodeDel = 211, kCodeClr = 14, kCodeSpace = 57;
bool is_sign_code(int code);

// The action of one key-table entry (the CDU is switched on).
void perform_key_action(const CduKeyRecord& entry);
// After a key pressed on page `page_before`: a selection list left without
// a pick tells the route pages (key_services().selection_left).
void note_selection_left(std::int16_t page_before);
// The double click of the face: repeats the last typing key.
void cdu_dblclick();

// Starts the key-hold timer (the mouse path owns it).
void start_clr_timer(int interval_ms);

}  // namespace nc
