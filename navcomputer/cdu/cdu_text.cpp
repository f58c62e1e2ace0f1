/*
 * Writes the CDU's texts and dotted dividers on the target buffer and records them, so that the
 * next frame can erase or recolour them by drawing them again. put_text scales the place, measures
 * the text with the box font of that size, aligns it, records it and draws it; replay_text sends
 * the records through it again with replaying set. Texts are recorded in design units and lines in
 * pixels. setup_fonts and init_line_positions must run before a page is drawn, and the records
 * must be emptied when the window scale changes, since a replay would then miss the old pixels.
 */
#include "navcomputer/cdu/cdu_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/panel.h"

namespace nc {

namespace {

bool cdu_powered() {
  return g_read.panel.get(blocks::panel::fmc_power_a) != 0 || g_read.panel.get(blocks::panel::fmc_power_b) != 0;
}

float scale() { return g_settings.window_scale; }

// A design value in back-buffer pixels, to the nearest whole number.
std::int16_t px_round(double v) {
  const double r = std::nearbyint(v * scale());
  return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

// Truncated toward zero, kept inside 16 bits.
std::int16_t px_trunc(double v) { return static_cast<std::int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0)); }

// 10.00001 and 10 count as equal, since both round to 100000 here.
bool same_size(float a, float b) { return std::nearbyint(a * 10000.0) == std::nearbyint(b * 10000.0); }

}  // namespace

std::uint32_t cdu_text_colour(int intensity) { return gfx::rgb(13, intensity, 13); }
// Intensity 200 gives green 41; up to 172 the result stays 13, the same as kCduBackground.
std::uint32_t cdu_opaque_background(int intensity) { return gfx::rgb(13, std::max(13, intensity - 159), 13); }

CduText::CduText() {
  texts_.reserve(kMaxTexts);
  lines_.reserve(kMaxLines);
}

void CduText::setup_fonts() {
  if (!fonts_made_) {
    font_small = {"Arial", 10, false, false};
    font_large = {"Arial", 14, false, false};
    font_medium = {"Arial", 12, false, false};
    font_scratchpad = {"Arial", 14, false, false};
    fonts_made_ = true;
  }
  pic10_ = {"Arial", font_small.size_pt, false, false};
  pic12_ = {"Arial", font_medium.size_pt, false, false};
  pic14_ = {"Arial", font_scratchpad.size_pt, false, false};
  scale_fonts();
}

// At scale 1.25 the small, medium and large sizes become 12, 15 and 17. The box fonts must change
// together with them, or measuring_font would find no match and measure with the small font.
void CduText::scale_fonts() {
  if (g_cdu.cdu_hidden) return;
  const float s = scale();
  font_small.size_pt = std::trunc(10 * s);
  font_large.size_pt = std::trunc(14 * s);
  font_medium.size_pt = std::trunc(12 * s);
  font_scratchpad.size_pt = std::trunc(14 * s);
  pic10_.size_pt = font_small.size_pt;
  pic12_.size_pt = font_medium.size_pt;
  pic14_.size_pt = font_scratchpad.size_pt;
  extents_.clear();
}

gfx::TextExtent CduText::measure(const gfx::DdFont& box, std::string_view text) {
  // The pages write the same texts cycle after cycle: measure each once.
  // Keyed by the size's own bytes: printing a float for every text cost more
  // than the look-up.
  std::string key(sizeof box.size_pt, '\0');
  std::memcpy(key.data(), &box.size_pt, sizeof box.size_pt);
  // Typeface and weight are not part of the key. That holds as long as the boxes are all plain
  // Arial and differ just in size.
  key.append(text);
  if (auto it = extents_.find(key); it != extents_.end()) return it->second;
  if (extents_.size() >= 4096) extents_.clear();
  const gfx::TextExtent e = gfx::measure_text(box, text);
  extents_.emplace(std::move(key), e);
  return e;
}

// y is the middle of the text line, as put_text centres on it. For row 3, label_left gives index 5
// at {60, 154} and data_right index 29 at {450, 171}.
void CduText::init_line_positions() {
  positions_[line_pos::title] = {254, 40};
  positions_[line_pos::page_number] = {410, 46};
  positions_[line_pos::scratchpad] = {90, 315};
  static constexpr std::int16_t kLabelY[6] = {78, 116, 154, 193, 231, 269};
  static constexpr std::int16_t kDataY[6] = {95, 133, 171, 210, 248, 286};
  for (int r = 1; r <= 6; ++r) {
    const auto i = static_cast<std::size_t>(r - 1);
    positions_[static_cast<std::size_t>(line_pos::label_left(r))] = {60, kLabelY[i]};
    positions_[static_cast<std::size_t>(line_pos::label_right(r))] = {450, kLabelY[i]};
    positions_[static_cast<std::size_t>(line_pos::label_centre(r))] = {254, kLabelY[i]};
    positions_[static_cast<std::size_t>(line_pos::data_left(r))] = {60, kDataY[i]};
    positions_[static_cast<std::size_t>(line_pos::data_right(r))] = {450, kDataY[i]};
    positions_[static_cast<std::size_t>(line_pos::data_centre(r))] = {254, kDataY[i]};
  }
}

const gfx::DdFont& CduText::measuring_font(float size) const {
  if (same_size(pic10_.size_pt, size)) return pic10_;
  if (same_size(pic12_.size_pt, size)) return pic12_;
  // font_large has no box of its own: its size equals the scratchpad size, so it is measured here.
  if (same_size(pic14_.size_pt, size)) return pic14_;
  return pic10_;
}

double CduText::text_width(const gfx::DdFont& font, std::string_view text) {
  const gfx::TextExtent e = measure(measuring_font(font.size_pt), drawable(text));
  // 45 pixels at scale 1.5 are 30 design units; a scale of 0 gives 0 instead of a division by
  // zero.
  return scale() > 0 ? e.width / static_cast<double>(scale()) : 0.0;
}

std::string CduText::drawable(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) out += kBoxStandIn;  // measured as a digit, drawn as a box
    else if (c < 0x80) out += ch;
    else {
      // Two-byte UTF-8: 0xB0, the degree sign, becomes 0xC2 0xB0.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void CduText::put_text(bool transparent, const gfx::DdFont& font, LinePosition at, std::string_view text,
                       std::int16_t alignment) {
  if (!target_) return;
  // The 1001st text of a page is neither recorded nor drawn.
  if (!replaying && texts_.size() >= kMaxTexts) return;
  target_->set_font_transparency(transparent);
  target_->set_font(font);
  // Single-byte texts: bytes above 127 are drawn as their Latin characters.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c != 0 && (c & 0x80) == 0; });
  const std::string converted = plain ? std::string() : drawable(text);
  const std::string_view shown = plain ? text : std::string_view(converted);
  const gfx::DdFont& box = measuring_font(font.size_pt);
  const gfx::TextExtent e = measure(box, shown);
  // Recording during a replay would grow texts_ while replay_text walks through it. The raw text
  // is kept, so its code 0 marks are drawn as boxes again.
  if (!replaying)
    texts_.push_back({transparent, font.name, font.size_pt, font.bold, at.x, at.y, std::string(text), alignment});
  if (text.empty()) return;  // recorded, but there is nothing to draw
  const double s = scale();
  // At scale 1.5, x 450 lies at 675, so a right-aligned text 60 pixels wide starts at 615; centred
  // on 254, or 381, it starts at 351.
  double x = at.x * s;
  if (alignment == kAlignRight) x -= e.width;
  else if (alignment == kAlignCentre) x -= e.width / 2.0;
  const double y = at.y * s - e.height / 2.0;
  if (text.find('\0') == std::string_view::npos) {
    target_->draw_text(px_trunc(x), px_trunc(y), shown);
    return;
  }
  draw_with_boxes(box, px_trunc(x), px_trunc(y), e.height, text);
}

void CduText::draw_with_boxes(const gfx::DdFont& box, int x, int y, int height, std::string_view text) {
  // Code 0 marks an entry still to be made: an empty box the width of a
  // digit, whatever the font has for it.
  const int cell = measure(box, std::string_view(&kBoxStandIn, 1)).width;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\0') {
      // With a cell 12 wide and a height of 20, the box runs from 1 to 10 across and from 4 to 16
      // down. The minimum of 3 keeps a tiny cell from collapsing.
      const int x1 = x + 1, x2 = x + std::max(3, cell - 2);
      const int y1 = y + height / 5, y2 = y + height - height / 5;
      target_->draw_line(x1, y1, x2, y1);
      target_->draw_line(x2, y1, x2, y2);
      target_->draw_line(x2, y2, x1, y2);
      target_->draw_line(x1, y2, x1, y1);
      x += cell;
      ++i;
      continue;
    }
    const std::size_t end = std::min(text.find('\0', i), text.size());
    const std::string run = drawable(text.substr(i, end - i));
    target_->draw_text(x, y, run);
    x += measure(box, run).width;
    i = end;
  }
}

void CduText::replay_text(bool erase) {
  if (!target_) return;
  const bool powered = cdu_powered();
  const int intensity = g_settings.cdu_intensity;
  // Without power the texts are drawn in the background colour too, but stay recorded, so a later
  // replay brings them back when the power returns.
  target_->set_fore_color(powered && !erase ? cdu_text_colour(intensity) : kCduBackground);
  target_->set_font_back_color(kCduBackground);
  replaying = true;
  gfx::DdFont f;
  for (const TextItem& t : texts_) {
    f.name = t.font_name;
    f.size_pt = t.font_size;
    f.bold = t.bold;
    // Opaque, so that the ground behind the letters is repainted as well, and not just the letter
    // strokes.
    put_text(false, f, LinePosition{t.x, t.y}, t.text, t.alignment);
  }
  if (erase) texts_.clear();
}

void CduText::draw_divider(std::int16_t y) { draw_divider_line(55, y, 450, y); }

void CduText::draw_divider_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (g_cdu.cdu_hidden || !target_) return;
  // Scaled once here. replay_lines uses draw_dotted_line, which takes pixels and must not scale
  // them again.
  const LineItem l{px_round(x1), px_round(y1), px_round(x2), px_round(y2)};
  if (!replaying) {
    if (lines_.size() >= kMaxLines) return;  // the 101st line is neither recorded nor drawn
    lines_.push_back(l);
  }
  dotted(l.x1, l.y1, l.x2, l.y2);
}

void CduText::replay_lines(bool erase) {
  if (!target_) return;
  const bool powered = cdu_powered();
  const int intensity = g_settings.cdu_intensity;
  if (powered && !erase) {
    target_->set_fore_color(cdu_text_colour(intensity));
    target_->set_font_back_color(cdu_opaque_background(intensity));
  } else {
    target_->set_fore_color(kCduBackground);
    target_->set_font_back_color(kCduBackground);
  }
  for (const LineItem& l : lines_) draw_dotted_line(l.x1, l.y1, l.x2, l.y2);
  if (erase) lines_.clear();
}

void CduText::draw_dotted_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (g_cdu.cdu_hidden || !target_) return;
  dotted(x1, y1, x2, y2);
}

void CduText::dotted(int x1, int y1, int x2, int y2) {
  target_->set_draw_style(gfx::LineStyle::dot);
  target_->draw_line(x1, y1, x2, y2);
  // Back to solid, because the boxes of draw_with_boxes and the highlight box use the style they
  // find.
  target_->set_draw_style(gfx::LineStyle::solid);
}

}  // namespace nc
