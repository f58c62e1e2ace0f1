// The one table that maps the font families the programs ask for to the free
// faces installed here.  Every drawing road (canvas, surfaces, panel strings,
// text measuring) takes its fonts from it.
#pragma once

#include <span>
#include <string>
#include <string_view>

class QFont;

namespace gfx {

struct FontMapping {
  std::string_view requested;  // family name as the programs spell it
  std::string_view face;       // installed family used in its place
  std::string_view why;        // what makes the face a fit
};

// The table itself (matching of `requested` ignores letter case).
std::span<const FontMapping> font_table();

// The installed family for a requested one; an unknown family is passed on
// unchanged, so the system's own substitution applies.
std::string mapped_family(std::string_view requested);

// Font style bits.
inline constexpr int style_regular = 0;
inline constexpr int style_bold = 1;
inline constexpr int style_italic = 2;
inline constexpr int style_underline = 4;

// A QFont of the mapped family whose em is `size_pt` points at 96 dots per
// inch (size_pt * 4 / 3 pixels) on a device of `device_dpi`.
QFont make_font(std::string_view requested, double size_pt, int style, double device_dpi = 96.0);

// Registers the font files of the table with Qt (once; needs a GUI application).
void load_mapped_fonts();

}  // namespace gfx
