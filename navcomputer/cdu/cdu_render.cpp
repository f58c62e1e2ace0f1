/*
 * Composes a CDU frame on the back buffer and passes the repainted rectangles to the window's
 * picture. render_cdu readies the buffer and picks the help, chart or normal view, whose result
 * becomes complete_. Each view paints the face and the pressed key before the text, because later
 * steps draw over earlier ones. Places are given in design units: scaled turns them into pixels,
 * draw clips them to the buffer and copy shows them. g_frame and g_cdu remember between frames
 * what the buffer already holds, so unchanged parts can be skipped.
 */
#include "navcomputer/cdu/cdu_render.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/panel.h"

namespace nc {

namespace {

using gfx::DdResult;
using gfx::Rect;

// Fixed places on the face, design units.
constexpr int kKbdLampX = 40, kKbdLampY = 5;
constexpr int kKnobX = 406, kKnobY = 349;
constexpr int kExecLampX = 393, kExecLampY = 400;
constexpr int kMsgLampX = 470, kMsgLampY = 525;
constexpr int kFsLampX = 24, kFsLampY = 579;
constexpr int kScreenX1 = 51, kScreenY1 = 31, kScreenX2 = 461, kScreenY2 = 341;

// The size must equal the number of entries. A larger one would leave empty views at the end, and
// an empty scratchpad would then match them and light MSG.
constexpr std::array<std::string_view, 22> kMessages = {
    "DATA NOT FOUND",         "INVALID ENTRY",           "UNABLE GATE JUMP",        "AIRPORTS NOT SET",
    "KEY FUNCTION INOP",      "NOT IN DATABASE",         "UNABLE CRZ ALTITUDE",     "NOT ON INTERCEPT HEADING",
    "NOT CONTACTED TO FLTSIM", "INTERCEPT NOT AVAILABLE", "RESET MCP ALTITUDE",     "INVALID - OLD FILE FORMAT",
    "FMC LOADED",             "SAVE COMPLETED",          "ENTER A FILENAME",        "UNABLE TO SAVE FLT FILE",
    "FAILED TO LOAD FLT FILE", "LOADING...",             "FINDING AIRPORTS STANDBY", "FMC AND FLT READY",
    "INVALID FLT PLAN FILE",  "PERF INIT NOT EXECUTED",
};

bool display_powered() {
  return g_read.panel.get(blocks::panel::fmc_power_a) != 0 || g_read.panel.get(blocks::panel::fmc_power_b) != 0;
}

// Rectangles that do not meet give an inverted result: one ending at 10 and one starting at 20
// give left 20 and right 10. empty reports that case too.
Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The page's EXEC lamp: 1 lit, 0 unlit, -1 not drawn in this frame.
int exec_lamp_state(std::int16_t page, std::uint8_t pending) {
  auto bit = [pending](int b) { return (pending & b) != 0 ? 1 : 0; };
  if (page == 40) return bit(1);
  if ((page >= 100 && page <= 299) || page == 400 || page == 500) return bit(2);
  if (page == 900) return bit(64);
  if (page >= 1000 && page <= 1099) return bit(4);
  if (page == 1100) return bit(32);
  if (page == 1400) return bit(8);
  if (page >= 1500 && page <= 1504) {
    // The page number picks the entry: 1502 asks executed(2), and a yes gives -1, so the lamp
    // stays as the buffer has it. Without the service a pending bit lights the lamp.
    if (!bit(16)) return 0;
    const auto& executed = cdu_services().hold_executed;
    return executed && executed(page - 1500) ? -1 : 1;
  }
  if (page == 9999) return pending >= 128 ? 1 : 0;
  return 0;
}

std::string trimmed(std::string_view s) { return std::string(rt::trim(s)); }

}  // namespace

std::span<const std::string_view> fmc_messages() { return kMessages; }

// Compares the whole text, so one trailing blank prevents a match; normal_view trims the
// scratchpad first.
bool is_fmc_message(std::string_view text) {
  return std::find(kMessages.begin(), kMessages.end(), text) != kMessages.end();
}

std::string_view fmc_message_shown(std::string_view scratchpad) {
  std::string_view found;
  for (std::string_view m : kMessages)
    if (scratchpad.starts_with(m) && m.size() > found.size()) found = m;
  return found;
}

ImagePicture::ImagePicture(int width, int height) { resize(width, height); }

// A QImage with a zero side is null, so each side is at least 1 pixel. The old content is lost,
// while the list in copies is kept.
void ImagePicture::resize(int width, int height) {
  image_ = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image_.fill(Qt::black);
}

void ImagePicture::copy(const gfx::Surface& back_buffer, const Rect& r) {
  copies.push_back(r);
  back_buffer.copy_to(image_, r);
}

CduRenderer::CduRenderer(CduImages& images, CduText& text, CduPicture& picture)
    : images_(images), text_(text), picture_(picture) {}

// Each edge is rounded by itself. At scale 1.5 a right edge of 461 lies at 691.5: truncate gives
// 691, nearest 692. An element must be restored with the rounding it was drawn with, or a rim of
// it could stay.
Rect CduRenderer::scaled(double x1, double y1, double x2, double y2, Rounding r) const {
  // Pixels in plain int: no window size overflows them.
  const double s = g_settings.window_scale;
  auto px = [&](double v) {
    const double p = r == Rounding::truncate ? std::trunc(v * s) : std::nearbyint(v * s);
    // Converting a double outside the range of int is undefined, so the value is limited before
    // the cast.
    return static_cast<int>(std::clamp(p, -1e9, 1e9));
  };
  return {px(x1), px(y1), px(x2), px(y2)};
}

bool CduRenderer::draw(const Rect& dst, const std::shared_ptr<gfx::Surface>& src, const Rect& src_rect) {
  if (!src || !images_.back_buffer) return true;  // a missing picture is skipped
  const Rect clipped = intersect(dst, images_.back_rect);
  if (empty(clipped)) return true;
  if (clipped == dst) return images_.back_buffer->blt(dst, *src, src_rect) == DdResult::ok;
  // Part of the element lies outside the buffer: take the matching part of
  // the source.
  const double fx = double(src_rect.width()) / dst.width(), fy = double(src_rect.height()) / dst.height();
  // Start edges round down and end edges up, so the source covers the whole visible part. A source
  // 20 wide drawn from -10 to 30 has fx 0.5, and the visible 0 to 30 takes its columns 5 to 20.
  const Rect part{src_rect.left + int((clipped.left - dst.left) * fx), src_rect.top + int((clipped.top - dst.top) * fy),
                  src_rect.left + int(std::ceil((clipped.right - dst.left) * fx)),
                  src_rect.top + int(std::ceil((clipped.bottom - dst.top) * fy))};
  const Rect src_part = intersect(part, src->rect());
  if (empty(src_part)) return true;
  return images_.back_buffer->blt(clipped, *src, src_part) == DdResult::ok;
}

bool CduRenderer::restore_face(const Rect& dst, const Rect& design) {
  // The face picture is drawn at its own size over the whole buffer, so a
  // design rectangle of the face is the source of the area it restores.
  if (!images_.face) return true;
  const Rect src = intersect(design, images_.face->rect());
  if (empty(src)) return true;
  return draw(dst, images_.face, src);
}

void CduRenderer::copy(const Rect& r) {
  if (!images_.back_buffer) return;
  const Rect c = intersect(r, images_.back_rect);
  if (!empty(c)) picture_.copy(*images_.back_buffer, c);
}

// Leaves face_drawn for the view to set. normal_view needs the flag still cleared to repaint the
// knob that the new face covered, and a view that fails before setting it starts from the face
// again in the next frame.
bool CduRenderer::face_step() {
  if (g_frame.face_drawn) return true;
  if (images_.create_back_buffer(picture_.inner_width(), picture_.inner_height()) != DdResult::ok) return false;
  text_.set_target(images_.back_buffer.get());
  if (images_.face) {
    if (images_.back_buffer->blt(images_.back_rect, *images_.face, images_.face->rect()) != DdResult::ok) return false;
  } else {
    images_.back_buffer->fill(images_.back_rect, kCduBackground);
  }
  copy(images_.back_rect);
  return true;
}

// Draws the key's picture while the state is 1. key_image_shown makes the first frame after that
// put the face back, once.
bool CduRenderer::pressed_key_step(Rounding rounding) {
  PressedKey& key = g_cdu.pressed_key;
  if (key.state == 1) {
    if (!images_.key_image) return true;
    const int w = images_.key_image->width(), h = images_.key_image->height();
    const Rect dst = scaled(key.image_x, key.image_y, key.image_x + w, key.image_y + h, rounding);
    if (!draw(dst, images_.key_image, images_.key_image->rect())) return false;
    copy(dst);
    // Held apart from pressed_key and in design units, so the right area is restored even if the
    // key data or the window scale change before the release.
    g_cdu.key_restore = {key.image_x, key.image_y, key.image_x + w, key.image_y + h};
    g_cdu.key_image_shown = true;
  } else if (g_cdu.key_image_shown) {
    const DesignRect& d = g_cdu.key_restore;
    const Rect dst = scaled(d.x1, d.y1, d.x2, d.y2, rounding);
    if (!restore_face(dst, {d.x1, d.y1, d.x2, d.y2})) return false;
    copy(dst);
    g_cdu.key_image_shown = false;
  }
  return true;
}

void CduRenderer::text_step(bool redraw_page, bool draw_page) {
  if (redraw_page) {
    text_.replaying = true;
    text_.replay_text(true);
    text_.replay_lines(true);
    // Must be false before the page is drawn: texts written while it is set are not recorded, and
    // the next frame could not erase them.
    text_.replaying = false;
    if (draw_page) draw_current_page(picture_.inner_height());
  } else {
    // replay_text leaves replaying set, so the titles that help_view and chart_view write next are
    // not recorded a second time.
    text_.replay_text(false);
    text_.replay_lines(false);
  }
}

// After an erase the drawing colour is still the background colour, in which the titles would not
// show. The back buffer must exist; render_cdu sees to that.
void CduRenderer::title_colours() {
  gfx::Surface& b = *images_.back_buffer;
  b.set_fore_color(cdu_text_colour(g_settings.cdu_intensity));
  b.set_font_back_color(cdu_opaque_background(g_settings.cdu_intensity));
}

bool CduRenderer::help_view(bool redraw_page) {
  if (!face_step() || !pressed_key_step(Rounding::nearest)) return false;
  g_frame.face_drawn = true;
  text_step(redraw_page, false);
  const std::string_view title = g_cdu.help_general ? "FMC General Information" : help_title(g_frame.current_page);
  title_colours();
  if (!title.empty()) text_.put_text(true, text_.font_scratchpad, LinePosition{254, 78}, title, kAlignCentre);
  copy(scaled(kScreenX1, kScreenY1, kScreenX2, kScreenY2, Rounding::nearest));
  return true;
}

bool CduRenderer::chart_view(bool redraw_page) {
  if (!face_step() || !pressed_key_step(Rounding::nearest)) return false;
  g_frame.face_drawn = true;
  text_step(redraw_page, false);
  std::string procedure, transition, runway;
  const auto& header = cdu_services().chart_header;
  // Without a header the view ends before the screen area is copied, and the frame counts as
  // incomplete.
  if (!header || !header(g_cdu.chart_index, procedure, transition, runway)) return false;
  const auto& origin = cdu_services().route_origin_ident;
  const auto& dest = cdu_services().route_destination_ident;
  const std::string a = g_cdu.chart_kind == 0 ? trimmed(origin ? origin() : "") + " DEPARTURES"
                                              : trimmed(dest ? dest() : "") + " ARRIVALS";
  // Procedure ABC1, transition DEF and runway 09 give "ABC1.DEF RWY - 09"; runway ALL gives
  // "ABC1.DEF ALL RWYS".
  std::string b = trimmed(procedure) + "." + trimmed(transition);
  b += trimmed(runway) == "ALL" ? " ALL RWYS" : " RWY - " + trimmed(runway);
  const std::string c = std::string(g_cdu.chart_kind == 0 ? "SID " : "STR ") + std::to_string(g_cdu.chart_index + 1) +
                        " of " + std::to_string(g_cdu.chart_count);
  title_colours();
  text_.put_text(true, text_.font_scratchpad, LinePosition{254, 78}, a, kAlignCentre);
  text_.put_text(true, text_.font_medium, LinePosition{60, 116}, b, kAlignLeft);
  text_.put_text(true, text_.font_medium, LinePosition{450, 116}, c, kAlignRight);
  copy(scaled(kScreenX1, kScreenY1, kScreenX2, kScreenY2, Rounding::nearest));
  if (const auto& chart = cdu_services().draw_procedure_chart) {
    chart();
    // The chart picture over the face (design units).
    copy(scaled(15, 140, 15 + 478, 140 + 478, Rounding::nearest));
  }
  return true;
}

bool CduRenderer::lamp(const std::shared_ptr<gfx::Surface>& lit, bool on, int x, int y) {
  // Without its picture the lamp has no size and is left as it is.
  if (!lit) return true;
  const int w = lit->width(), h = lit->height();
  const Rect dst = scaled(x, y, x + w, y + h, Rounding::truncate);
  const bool ok = on ? draw(dst, lit, lit->rect()) : restore_face(dst, {x, y, x + w, y + h});
  if (!ok) return false;
  copy(dst);
  return true;
}

bool CduRenderer::exec_lamp_step() {
  const int state = exec_lamp_state(g_frame.current_page, g_cdu.exec_pending);
  // A state of -1 must stop here, because draw_exec_light takes every value but 1 as unlit and
  // would paint the face over the lamp.
  if (state >= 0) draw_exec_light(static_cast<std::int16_t>(state));
  return true;
}

// Can be called outside a frame, so it checks the buffer itself. A failed blit is ignored here and
// does not end the frame.
void CduRenderer::draw_exec_light(std::int16_t state) {
  const std::string& shown = g_cdu.pressed_key.image_name;
  if (shown == "exec" || shown == "exec_lt_dn") return;
  const auto& img = images_.exec_lamp;
  if (!img || !images_.back_buffer) return;
  const int w = img->width(), h = img->height();
  const Rect dst = scaled(kExecLampX, kExecLampY, kExecLampX + w, kExecLampY + h, Rounding::nearest);
  if (state == 1) draw(dst, img, img->rect());
  else restore_face(dst, {kExecLampX, kExecLampY, kExecLampX + w, kExecLampY + h});
  copy(dst);
}

bool CduRenderer::normal_view(bool redraw_page) {
  if (!face_step()) return false;
  // Knob.
  if (g_frame.knob_drawn != g_frame.knob_position || !g_frame.face_drawn) {
    const int pos = g_frame.knob_position;
    if (pos < 0 || pos > 7) return false;  // no such knob picture: the frame ends
    const auto& knob = images_.knobs[static_cast<std::size_t>(pos)];
    const auto& knob0 = images_.knobs[0];
    if (knob && knob0) {
      const Rect dst = scaled(kKnobX, kKnobY, kKnobX + knob->width(), kKnobY + knob->height(), Rounding::truncate);
      if (!draw(dst, knob, intersect(knob0->rect(), knob->rect()))) return false;
      copy(dst);
    }
    // Set even if a picture is missing, so the knob is not tried again until it turns or the face
    // is repainted.
    g_frame.knob_drawn = g_frame.knob_position;
  }
  if (!pressed_key_step(Rounding::truncate)) return false;
  // Keyboard lamp.
  images_.load_key_state_bitmaps();
  // This lamp has a picture for each of its states, so lamp is told to draw in both cases.
  if (g_frame.scroll_lock_state) {
    if (!lamp(images_.kbd_lamp_on, true, kKbdLampX, kKbdLampY)) return false;
  } else if (!lamp(images_.kbd_lamp_off, true, kKbdLampX, kKbdLampY)) {
    return false;
  }
  if (display_powered()) {
    exec_lamp_step();
    g_cdu.msg_lamp_on = false;
    const auto& linked = cdu_services().all_blocks_linked;
    g_cdu.gauge_link_down = !(linked && linked());
    g_cdu.msg_lamp_on = is_fmc_message(rt::trim(g_frame.scratchpad));
    images_.load_msg_light_bitmap();
    if (!lamp(images_.msg_lamp, g_cdu.msg_lamp_on, kMsgLampX, kMsgLampY)) return false;
    images_.load_fs_light_bitmap();
    if (!lamp(images_.fs_lamp, g_cdu.gauge_link_down, kFsLampX, kFsLampY)) return false;
  }
  g_frame.face_drawn = true;
  text_step(redraw_page, true);
  if (g_cdu.tutorial_active) draw_highlight_box();
  // One copy after both the erase and the new drawing, so the window does not show the screen
  // blank in between.
  copy(scaled(kScreenX1, kScreenY1, kScreenX2, kScreenY2, Rounding::truncate));
  return true;
}

// While the CDU is hidden, complete_ keeps the result of the last frame. Otherwise it is false
// until a view succeeds, so an early return reports an unfinished frame.
void CduRenderer::render_cdu(bool redraw_page) {
  if (g_cdu.cdu_hidden) return;
  complete_ = false;
  const DdResult restored = images_.restore_surfaces();
  if (restored != DdResult::ok && restored != DdResult::not_found) return;
  if (!images_.back_buffer &&
      images_.create_back_buffer(picture_.inner_width(), picture_.inner_height()) != DdResult::ok)
    return;
  text_.set_target(images_.back_buffer.get());
  // The page routines draw through cdu_text, so it must be set before a view runs.
  set_cdu_text(&text_);
  if (g_cdu.help_shown) complete_ = help_view(redraw_page);
  else if (g_cdu.chart_view_shown) complete_ = chart_view(redraw_page);
  else complete_ = normal_view(redraw_page);
}

void CduRenderer::draw_highlight_box() {
  if (!images_.back_buffer) return;
  gfx::Surface& b = *images_.back_buffer;
  const int width = b.draw_width();
  const std::uint32_t fore = b.fore_color();
  const double s = g_settings.window_scale;
  b.set_draw_width(static_cast<int>(std::nearbyint(5 * s)));
  b.set_fore_color(gfx::rgb(255, 255, 0));
  const auto& t = g_cdu.tutorial_highlight;
  const Rect r = scaled(t[0], t[1], t[2], t[3], Rounding::nearest);
  b.draw_line(r.left, r.top, r.right, r.top);
  b.draw_line(r.right, r.top, r.right, r.bottom);
  b.draw_line(r.right, r.bottom, r.left, r.bottom);
  b.draw_line(r.left, r.bottom, r.left, r.top);
  // The copied area is 10 design units larger on each side, to take in the width of the lines. At
  // scale 1.5 a left edge of 100 is copied from pixel 135.
  copy({int(t[0] * s - 10 * s), int(t[1] * s - 10 * s), int(t[2] * s + 10 * s), int(t[3] * s + 10 * s)});
  b.set_draw_width(width);
  b.set_fore_color(fore);
}

}  // namespace nc
