// Overlay windows are laid out in twips for a 96 dpi screen (t twips are
// t / 15 pixels there).  fix_form_fonts rescales such a layout so that its
// controls keep their pixel size and its fonts their pixel height on a
// screen of any logical dpi.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nc::extras {

enum class ControlKind { picture_box, list_box, other };

// A control as designed: any property may be missing (a timer has neither
// size nor font).  Geometry in twips, font size in points.
struct FormControl {
  std::string name;
  ControlKind kind = ControlKind::other;
  std::optional<double> width, height, top, left, scale_height, scale_width;
  std::optional<double> font_size;
  std::optional<bool> integral_height;  // list boxes
};

struct FormLayout {
  double width = 0, height = 0;  // twips
  std::vector<FormControl> controls;
};

// The screen's logical dots per inch, as last read by is_small_fonts, and
// the factor fix_form_fonts last applied (96 / dpi).
extern std::int32_t screen_dpi;
extern float dpi_ratio;

// Where the dpi is read: the primary screen's logical dpi by default (96
// without a screen); tests set their own.
std::function<std::int32_t()>& dpi_source();

// Stores screen_dpi; true when it is 96.
bool is_small_fonts();
// Rescales the form and its controls in place.
void fix_form_fonts(FormLayout& form);
// Pixels of a length in (rescaled) twips on the current screen.
int twips_to_screen_pixels(double twips);

}  // namespace nc::extras
