// The one layout of the CDU face: every key with its click rectangle, legend,
// pressed-image name and key code, and the places of the lamps, the knob,
// the screen and the help overlay buttons, in design units of the 508 x 768
// face.  The face pictures and the key table "Data\mouse_list.fmc" are both
// made from it, so that the picture and the hit rectangles always agree.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cdu_face {

inline constexpr int kDesignWidth = 508;
inline constexpr int kDesignHeight = 768;

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};

enum class KeyKind { line_select, page, exec, alpha, numeric, brightness };

struct FaceKey {
  Box box;                   // click rectangle = drawn key = pressed image
  std::string_view name;     // key_name of the table ("ALPHA", "1L", "EXEC", ...)
  char key_char = ' ';       // the character printed in the table (not read)
  std::string_view image;    // pressed-image base name ("Null": none)
  std::int16_t code = 0;     // key code = index of the table entry
  std::string_view legend;   // printed on the key; '\n' splits two lines
  KeyKind kind = KeyKind::alpha;
};

// Every key of the face, BRT and DIM included.
std::span<const FaceKey> keys();

// Fixed places (top-left corner and size).
inline constexpr Box kScreen{51, 31, 410, 310};
inline constexpr Box kKeyboardLamp{40, 5, 34, 18};
inline constexpr Box kKnob{406, 349, 44, 44};
inline constexpr Box kExecLamp{393, 400, 46, 6};
inline constexpr Box kMsgLamp{470, 525, 30, 50};
inline constexpr Box kFsLamp{24, 579, 30, 50};

// The overlay buttons of the help and chart views (both ends inclusive in
// the hit test, so the drawn box is one unit larger than the range).
struct OverlayButton {
  std::string_view name;
  Box box;
};
std::span<const OverlayButton> overlay_buttons();

// The number of key-table entries: entries 0 to kTableLast.
inline constexpr int kTableLast = 288;

// One entry of the key table as the program reads it (29 bytes on file).
struct TableEntry {
  std::int16_t x = -1, y = -1, w = 0, h = 0;
  std::string_view key_name = "Null";
  char key_char = ' ';
  std::int16_t image_x = -1, image_y = -1;
  std::string_view image_name = "Null";
  std::int16_t key_code = 0;
};
// Entry k is the key of code k, or a "Null" entry with code k where the face
// has no such key.
std::vector<TableEntry> key_table();
// The 29-byte records of the table, little-endian, texts blank-padded.
std::vector<std::uint8_t> encode_key_table(std::span<const TableEntry> table);

}  // namespace cdu_face
