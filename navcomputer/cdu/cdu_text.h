// The CDU screen's text and dividers: the four Arial fonts scaled with the
// window, the 41 line positions, put_text with measuring and alignment, the
// dotted dividers, and the record of what was drawn, which the next frame
// erases by drawing it again in the background colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/surface.h"

namespace nc {

struct LinePosition {
  std::int16_t x = 0, y = 0;
};

// Indices into the 41 line positions.
namespace line_pos {
inline constexpr int title = 0, page_number = 1, scratchpad = 2;
constexpr int label_left(int row) { return 2 + row; }     // rows 1 to 6
constexpr int label_right(int row) { return 8 + row; }
constexpr int label_centre(int row) { return 14 + row; }
constexpr int data_left(int row) { return 20 + row; }
constexpr int data_right(int row) { return 26 + row; }
constexpr int data_centre(int row) { return 32 + row; }
}  // namespace line_pos

enum : std::int16_t { kAlignLeft = 1, kAlignRight = 2, kAlignCentre = 3 };

struct TextItem {
  bool transparent = true;
  std::string font_name;
  float font_size = 0;
  bool bold = false;
  std::int16_t x = 0, y = 0;
  std::string text;
  std::int16_t alignment = kAlignLeft;
};

struct LineItem {
  std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // back-buffer pixels
};

// The CDU colours (COLORREF).
inline constexpr std::uint32_t kCduBackground = gfx::rgb(13, 13, 13);
std::uint32_t cdu_text_colour(int intensity);         // RGB(13, intensity, 13)
std::uint32_t cdu_opaque_background(int intensity);   // RGB(13, max(13, intensity - 159), 13)

class CduText {
 public:
  static constexpr std::size_t kMaxTexts = 1000;
  static constexpr std::size_t kMaxLines = 100;

  CduText();

  // The back buffer drawn on (may change when it is created anew).
  void set_target(gfx::Surface* back_buffer) { target_ = back_buffer; }
  gfx::Surface* target() const { return target_; }

  void setup_fonts();
  void init_line_positions();
  // Sizes the fonts for the window scale: design size x scale, truncated.
  void scale_fonts();

  void put_text(bool transparent, const gfx::DdFont& font, LinePosition at, std::string_view text,
                std::int16_t alignment);
  void put_text(bool transparent, const gfx::DdFont& font, int position, std::string_view text,
                std::int16_t alignment) {
    put_text(transparent, font, positions_.at(static_cast<std::size_t>(position)), text, alignment);
  }
  void replay_text(bool erase);
  void draw_divider(std::int16_t y);
  void draw_divider_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void replay_lines(bool erase);
  void draw_dotted_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

  // Empties the records without erasing (window load, resize, move; the
  // face is drawn anew over everything in the same event).
  void clear_records() {
    texts_.clear();
    lines_.clear();
  }
  void clear_texts() { texts_.clear(); }

  bool replaying = false;
  gfx::DdFont font_small, font_large, font_medium, font_scratchpad;

  const std::array<LinePosition, 41>& positions() const { return positions_; }
  LinePosition position(int index) const { return positions_.at(static_cast<std::size_t>(index)); }
  const std::vector<TextItem>& texts() const { return texts_; }
  const std::vector<LineItem>& lines() const { return lines_; }

  // The width of a text in design units, measured as put_text measures it.
  double text_width(const gfx::DdFont& font, std::string_view text);

  // The measuring box's font for a font size (the small, medium or
  // scratchpad size when one equals it to four places, else the small).
  const gfx::DdFont& measuring_font(float size) const;

 private:
  static constexpr char kBoxStandIn = '0';
  // The text as the font draws it: UTF-8, each code 0 as the stand-in.
  static std::string drawable(std::string_view text);
  void draw_with_boxes(const gfx::DdFont& box, int x, int y, int height, std::string_view text);
  void dotted(int x1, int y1, int x2, int y2);
  gfx::TextExtent measure(const gfx::DdFont& box, std::string_view text);

  gfx::Surface* target_ = nullptr;
  std::array<LinePosition, 41> positions_{};
  std::vector<TextItem> texts_;
  std::vector<LineItem> lines_;
  gfx::DdFont pic10_, pic12_, pic14_;
  bool fonts_made_ = false;
  // Measured extents by box size and text; emptied when the fonts change.
  std::unordered_map<std::string, gfx::TextExtent> extents_;
};

}  // namespace nc
