/*
 * Holds the fixed table of keys and overlay buttons and turns the keys into the records of the
 * mouse list. Small constexpr helpers compute each key's box from its column and row, so a whole
 * group moves by changing one constant. key_table spreads the keys over entries indexed by key
 * code and leaves the gaps as "Null" entries; encode_key_table then writes the entries out as
 * fixed-width bytes. The drawing code reads the same boxes through keys() and overlay_buttons().
 */
#include "content/cdu/cdu_face_layout.h"

#include <array>

namespace cdu_face {

namespace {

using K = KeyKind;

// Columns and rows of the key groups.
constexpr int kLskH = 24, kLskW = 36, kLskLeftX = 6, kLskRightX = 469;
constexpr int kPageW = 56, kPageH = 28;
// Columns are 64 apart and keys 56 wide, which leaves a gap of 8 for the bezel to show.
constexpr int kPageX[5] = {60, 124, 188, 252, 316};
constexpr int kRowA = 352, kRowB = 409, kRowC = 444;
constexpr int kPadW = 38, kPadH = 36;
constexpr int kPadX[3] = {60, 104, 148};
constexpr int kAlphaW = 46, kAlphaH = 36;
// A step of 52 with keys 46 wide leaves a gap of 6, as do the pad columns and the rows of kAlphaY.
// The tests need at least a strip of bezel around each key.
constexpr int kAlphaX[5] = {200, 252, 304, 356, 408};
constexpr int kAlphaY[6] = {485, 527, 569, 611, 653, 695};
// Middle heights of the six line-select rows, not top edges: lsk() takes off half the key height,
// so row 0 at 95 gives a box from 83 to 107.
constexpr int kDataRowY[6] = {95, 133, 171, 210, 248, 286};

constexpr Box lsk(bool right, int row) {
  return {right ? kLskRightX : kLskLeftX, kDataRowY[row] - kLskH / 2, kLskW, kLskH};
}
constexpr Box page(int col, int y) { return {kPageX[col], y, kPageW, kPageH}; }
// The pad takes its rows from kAlphaY too, so digits and letters stay level; it uses the first
// four of the six.
constexpr Box pad(int col, int row) { return {kPadX[col], kAlphaY[row], kPadW, kPadH}; }
constexpr Box alpha(int col, int row) { return {kAlphaX[col], kAlphaY[row], kAlphaW, kAlphaH}; }

// Each code must be unique and lie between 0 and kTableLast, because it is the index into the key
// table: a repeated code would overwrite the earlier key's entry. Names and image names may have
// at most seven characters, the width of their fields on file. The order of the lines does not
// change the table. The image name is also the base name of the pressed picture's file.
const std::array kKeys = {
    // Line-select keys: F1 to F12 on the PC keyboard.
    FaceKey{lsk(false, 0), "1L", ' ', "L1", 59, "", K::line_select},
    FaceKey{lsk(false, 1), "2L", ' ', "L2", 60, "", K::line_select},
    FaceKey{lsk(false, 2), "3L", ' ', "L3", 61, "", K::line_select},
    FaceKey{lsk(false, 3), "4L", ' ', "L4", 62, "", K::line_select},
    FaceKey{lsk(false, 4), "5L", ' ', "L5", 63, "", K::line_select},
    FaceKey{lsk(false, 5), "6L", ' ', "L6", 64, "", K::line_select},
    FaceKey{lsk(true, 0), "1R", ' ', "R1", 65, "", K::line_select},
    FaceKey{lsk(true, 1), "2R", ' ', "R2", 66, "", K::line_select},
    FaceKey{lsk(true, 2), "3R", ' ', "R3", 67, "", K::line_select},
    FaceKey{lsk(true, 3), "4R", ' ', "R4", 68, "", K::line_select},
    FaceKey{lsk(true, 4), "5R", ' ', "R5", 87, "", K::line_select},
    FaceKey{lsk(true, 5), "6R", ' ', "R6", 88, "", K::line_select},
    // Page keys: entries 200 + the code of the Shift+function key.
    FaceKey{page(0, kRowA), "INITREF", ' ', "InitRef", 259, "INIT\nREF", K::page},
    FaceKey{page(1, kRowA), "RTE", ' ', "Rte", 260, "RTE", K::page},
    FaceKey{page(2, kRowA), "CLB", ' ', "Clb", 261, "CLB", K::page},
    FaceKey{page(3, kRowA), "CRZ", ' ', "Crz", 262, "CRZ", K::page},
    FaceKey{page(4, kRowA), "DES", ' ', "Des", 263, "DES", K::page},
    FaceKey{page(0, kRowB), "DIRINIT", ' ', "DirIntc", 264, "DIR\nINTC", K::page},
    FaceKey{page(1, kRowB), "LEGS", ' ', "Legs", 265, "LEGS", K::page},
    FaceKey{page(2, kRowB), "DEPARR", ' ', "DepArr", 266, "DEP\nARR", K::page},
    FaceKey{page(3, kRowB), "HOLD", ' ', "Hold", 267, "HOLD", K::page},
    FaceKey{page(4, kRowB), "PROG", ' ', "Prog", 268, "PROG", K::page},
    FaceKey{page(0, kRowC), "N1LIMIT", ' ', "N1Limit", 287, "N1\nLIMIT", K::page},
    FaceKey{page(1, kRowC), "FIX", ' ', "Fix", 288, "FIX", K::page},
    FaceKey{page(2, kRowC), "PREV", ' ', "Prev", 201, "PREV\nPAGE", K::page},
    FaceKey{page(3, kRowC), "NEXT", ' ', "Next", 209, "NEXT\nPAGE", K::page},
    FaceKey{page(4, kRowC), "ALTN", ' ', "Altn", 286, "ALTN", K::page},
    FaceKey{{391, 399, 50, 38}, "EXEC", ' ', "exec", 28, "EXEC", K::exec},
    // Brightness: the left half of the knob dims, the right half brightens.
    FaceKey{{kKnob.x, kKnob.y, 21, kKnob.h}, "DIM", ' ', "Null", 208, "", K::brightness},
    FaceKey{{kKnob.x + 22, kKnob.y, 22, kKnob.h}, "BRT", ' ', "Null", 200, "", K::brightness},
    // Numeric pad.
    FaceKey{pad(0, 0), "NUMERIC", '1', "Num1", 2, "1", K::numeric},
    FaceKey{pad(1, 0), "NUMERIC", '2', "Num2", 3, "2", K::numeric},
    FaceKey{pad(2, 0), "NUMERIC", '3', "Num3", 4, "3", K::numeric},
    FaceKey{pad(0, 1), "NUMERIC", '4', "Num4", 5, "4", K::numeric},
    FaceKey{pad(1, 1), "NUMERIC", '5', "Num5", 6, "5", K::numeric},
    FaceKey{pad(2, 1), "NUMERIC", '6', "Num6", 7, "6", K::numeric},
    FaceKey{pad(0, 2), "NUMERIC", '7', "Num7", 8, "7", K::numeric},
    FaceKey{pad(1, 2), "NUMERIC", '8', "Num8", 9, "8", K::numeric},
    FaceKey{pad(2, 2), "NUMERIC", '9', "Num9", 10, "9", K::numeric},
    FaceKey{pad(0, 3), "NUMERIC", '.', "Dot", 52, ".", K::numeric},
    FaceKey{pad(1, 3), "NUMERIC", '0', "Num0", 11, "0", K::numeric},
    FaceKey{pad(2, 3), "NUMERIC", '-', "PlusMin", 12, "+/-", K::numeric},
    // Letters, five to a row, then SP, DEL, "/" and CLR.
    FaceKey{alpha(0, 0), "ALPHA", 'A', "A", 30, "A", K::alpha},
    FaceKey{alpha(1, 0), "ALPHA", 'B', "B", 48, "B", K::alpha},
    FaceKey{alpha(2, 0), "ALPHA", 'C', "C", 46, "C", K::alpha},
    FaceKey{alpha(3, 0), "ALPHA", 'D', "D", 32, "D", K::alpha},
    FaceKey{alpha(4, 0), "ALPHA", 'E', "E", 18, "E", K::alpha},
    FaceKey{alpha(0, 1), "ALPHA", 'F', "F", 33, "F", K::alpha},
    FaceKey{alpha(1, 1), "ALPHA", 'G', "G", 34, "G", K::alpha},
    FaceKey{alpha(2, 1), "ALPHA", 'H', "H", 35, "H", K::alpha},
    FaceKey{alpha(3, 1), "ALPHA", 'I', "I", 23, "I", K::alpha},
    FaceKey{alpha(4, 1), "ALPHA", 'J', "J", 36, "J", K::alpha},
    FaceKey{alpha(0, 2), "ALPHA", 'K', "K", 37, "K", K::alpha},
    FaceKey{alpha(1, 2), "ALPHA", 'L', "L", 38, "L", K::alpha},
    FaceKey{alpha(2, 2), "ALPHA", 'M', "M", 50, "M", K::alpha},
    FaceKey{alpha(3, 2), "ALPHA", 'N', "N", 49, "N", K::alpha},
    FaceKey{alpha(4, 2), "ALPHA", 'O', "O", 24, "O", K::alpha},
    FaceKey{alpha(0, 3), "ALPHA", 'P', "P", 25, "P", K::alpha},
    FaceKey{alpha(1, 3), "ALPHA", 'Q', "Q", 16, "Q", K::alpha},
    FaceKey{alpha(2, 3), "ALPHA", 'R', "R", 19, "R", K::alpha},
    FaceKey{alpha(3, 3), "ALPHA", 'S', "S", 31, "S", K::alpha},
    FaceKey{alpha(4, 3), "ALPHA", 'T', "T", 20, "T", K::alpha},
    FaceKey{alpha(0, 4), "ALPHA", 'U', "U", 22, "U", K::alpha},
    FaceKey{alpha(1, 4), "ALPHA", 'V', "V", 47, "V", K::alpha},
    FaceKey{alpha(2, 4), "ALPHA", 'W', "W", 17, "W", K::alpha},
    FaceKey{alpha(3, 4), "ALPHA", 'X', "X", 45, "X", K::alpha},
    FaceKey{alpha(4, 4), "ALPHA", 'Y', "Y", 21, "Y", K::alpha},
    FaceKey{alpha(0, 5), "ALPHA", 'Z', "Z", 44, "Z", K::alpha},
    FaceKey{alpha(1, 5), "ALPHA", ' ', "Space", 57, "SP", K::alpha},
    FaceKey{alpha(2, 5), "ALPHA", ' ', "Del", 211, "DEL", K::alpha},
    FaceKey{alpha(3, 5), "ALPHA", '/', "Slash", 53, "/", K::alpha},
    FaceKey{alpha(4, 5), "CLR", ' ', "Clr", 14, "CLR", K::alpha},
};

// The names serve twice, as picture file names and as the values the drawing code compares to
// choose X, PREV or NEXT.
const std::array kOverlay = {
    OverlayButton{"help_prev", {198, 705, 61, 46}},
    OverlayButton{"help_next", {265, 705, 61, 46}},
    OverlayButton{"help_x", {450, 715, 56, 51}},
};

// Low byte first. The cast to unsigned before the shift keeps negative values well defined: -1
// gives FF FF, and 259 gives 03 01.
void put_i16(std::vector<std::uint8_t>& out, std::int16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF));
}

// Writes exactly width bytes, whatever the length of s: "Null" in a field of 7 gets three blanks,
// "InitRef" just fits, and a longer text loses its end without notice.
void put_text(std::vector<std::uint8_t>& out, std::string_view s, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : ' ');
}

}  // namespace

std::span<const FaceKey> keys() { return kKeys; }
std::span<const OverlayButton> overlay_buttons() { return kOverlay; }

// Starts from 289 default entries, named "Null" with corner -1, -1 and size 0, and numbers them
// all, so a code without a key still carries its own index. The text views point at string
// literals and stay valid after the return.
std::vector<TableEntry> key_table() {
  std::vector<TableEntry> table(kTableLast + 1);
  for (int k = 0; k <= kTableLast; ++k) table[static_cast<std::size_t>(k)].key_code = static_cast<std::int16_t>(k);
  for (const FaceKey& key : kKeys) {
    // at() throws for a code outside the table; a negative code becomes a huge index in the cast
    // and is caught too.
    TableEntry& e = table.at(static_cast<std::size_t>(key.code));
    e.x = static_cast<std::int16_t>(key.box.x);
    e.y = static_cast<std::int16_t>(key.box.y);
    e.w = static_cast<std::int16_t>(key.box.w);
    e.h = static_cast<std::int16_t>(key.box.h);
    e.key_name = key.name;
    e.key_char = key.key_char;
    // The pressed picture has the size of the box, so it must be placed at the box's own corner to
    // cover the key.
    e.image_x = e.x;
    e.image_y = e.y;
    e.image_name = key.image;
  }
  return table;
}

// The order of the calls is the file format. A record takes 8 bytes for the rectangle, 7 for the
// name, 1 for the character, 4 for the image corner, 7 for the image name and 2 for the code, 29
// in all; 289 entries make 8381 bytes.
std::vector<std::uint8_t> encode_key_table(std::span<const TableEntry> table) {
  std::vector<std::uint8_t> out;
  out.reserve(table.size() * 29);
  for (const TableEntry& e : table) {
    put_i16(out, e.x);
    put_i16(out, e.y);
    put_i16(out, e.w);
    put_i16(out, e.h);
    put_text(out, e.key_name, 7);
    put_text(out, std::string_view(&e.key_char, 1), 1);
    put_i16(out, e.image_x);
    put_i16(out, e.image_y);
    put_text(out, e.image_name, 7);
    put_i16(out, e.key_code);
  }
  return out;
}

}  // namespace cdu_face
