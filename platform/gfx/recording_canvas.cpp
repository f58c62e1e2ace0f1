/*
 * Turns the canvas calls into CanvasCall entries appended to calls_ in the order they arrive. The
 * drawing and state methods go through add, directly or by way of add_box, which stamps the entry
 * with the transform and clip flag of that moment; the caller then fills in the fields its kind of
 * call needs and leaves the rest at their defaults. Later changes of transform or clip therefore
 * leave earlier entries as they were. Measuring text records nothing, and texts and of only filter
 * the list.
 */
#include "platform/gfx/recording_canvas.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <cmath>

#include "platform/gfx/font_map.h"

namespace gfx {

// The returned reference points into calls_, so it holds only until the next add, which may move
// the vector's storage. An empty span gives an entry without points.
CanvasCall& RecordingCanvas::add(CanvasCall::Op op, std::span<const PointF> world) {
  CanvasCall& c = calls_.emplace_back();
  c.op = op;
  c.transform = transform();
  c.clipped = clipped_;
  c.world.assign(world.begin(), world.end());
  for (PointF p : world) c.device.push_back(transform().map(p));
  return c;
}

CanvasCall& RecordingCanvas::add_box(CanvasCall::Op op, const RectF& b) {
  // Each corner is mapped on its own, so a rotated box keeps its true outline in device. A box at
  // 10, 20 sized 30 by 40 gives (10,20), (40,20), (40,60), (10,60).
  const PointF corners[] = {{b.x, b.y}, {b.x + b.width, b.y}, {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}};
  CanvasCall& c = add(op, corners);
  c.box = b;
  return c;
}

void RecordingCanvas::set_clip_ellipse(const RectF& box) {
  // Set before the entry is added, so the clip call itself already counts as clipped; reset_clip
  // likewise records itself as unclipped.
  clipped_ = true;
  add_box(CanvasCall::Op::clip_ellipse, box);
}

void RecordingCanvas::intersect_clip_rect(const RectF& rect) {
  clipped_ = true;
  add_box(CanvasCall::Op::clip_rect, rect);
}

void RecordingCanvas::reset_clip() {
  clipped_ = false;
  add(CanvasCall::Op::reset_clip, {});
}

void RecordingCanvas::set_smoothing(int mode) { add(CanvasCall::Op::smoothing, {}).hint = mode; }
void RecordingCanvas::set_text_rendering(int hint) { add(CanvasCall::Op::text_rendering, {}).hint = hint; }
void RecordingCanvas::clear(std::uint32_t argb) { add(CanvasCall::Op::clear, {}).argb = argb; }

void RecordingCanvas::draw_line(const Pen& pen, PointF a, PointF b) {
  const PointF pts[] = {a, b};
  add(CanvasCall::Op::line, pts).pen = pen;
}

void RecordingCanvas::draw_lines(const Pen& pen, std::span<const PointF> points) {
  add(CanvasCall::Op::lines, points).pen = pen;
}

void RecordingCanvas::draw_polygon(const Pen& pen, std::span<const PointF> points) {
  add(CanvasCall::Op::polygon, points).pen = pen;
}

void RecordingCanvas::fill_polygon(const Brush& brush, std::span<const PointF> points) {
  add(CanvasCall::Op::fill_polygon, points).brush = brush;
}

void RecordingCanvas::draw_rectangle(const Pen& pen, const RectF& r) { add_box(CanvasCall::Op::rectangle, r).pen = pen; }
void RecordingCanvas::fill_rectangle(const Brush& brush, const RectF& r) {
  add_box(CanvasCall::Op::fill_rectangle, r).brush = brush;
}
void RecordingCanvas::draw_ellipse(const Pen& pen, const RectF& box) { add_box(CanvasCall::Op::ellipse, box).pen = pen; }
void RecordingCanvas::fill_ellipse(const Brush& brush, const RectF& box) {
  add_box(CanvasCall::Op::fill_ellipse, box).brush = brush;
}

void RecordingCanvas::draw_arc(const Pen& pen, const RectF& box, float start_deg, float sweep_deg) {
  auto on_arc = [&](double deg) {
    const double a = ellipse_parameter_deg(deg, box.width / 2, box.height / 2) * 3.14159265358979323846 / 180.0;
    // With a box at 0, 0 sized 100 by 50, a = 0 gives (100,25) and a quarter turn gives (50,50),
    // so angles grow towards larger y.
    return PointF{static_cast<float>(box.x + box.width / 2 * (1 + std::cos(a))),
                  static_cast<float>(box.y + box.height / 2 * (1 + std::sin(a)))};
  };
  const PointF ends[] = {on_arc(start_deg), on_arc(start_deg + sweep_deg)};
  CanvasCall& c = add(CanvasCall::Op::arc, ends);
  c.box = box;
  c.start_deg = start_deg;
  c.sweep_deg = sweep_deg;
  c.pen = pen;
}

void RecordingCanvas::draw_string(std::string_view text, const Font& font, PointF at, const StringFormat& format,
                                  const Brush& brush) {
  const PointF pts[] = {at};
  CanvasCall& c = add(CanvasCall::Op::string, pts);
  c.text = std::string(text);
  c.font = font;
  c.format = format;
  c.brush = brush;
}

SizeF RecordingCanvas::measure_string(std::string_view text, const Font& font) const {
  const double em = font.size_pt * 96.0 / 72.0;
  // Qt font metrics need a GUI application. The estimate counts UTF-8 bytes, not characters: five
  // bytes at 12 pt make em 16 and a width of 44.
  if (QGuiApplication::instance() == nullptr)
    return {static_cast<float>(em * 0.55 * static_cast<double>(text.size())), static_cast<float>(em * 1.15)};
  static QImage probe = [] {
    QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
  }();
  const QFontMetricsF fm(make_font(font.family, font.size_pt, font.style, probe.logicalDpiY()), &probe);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return {static_cast<float>(fm.horizontalAdvance(s)), static_cast<float>(fm.height())};
}

std::vector<std::string> RecordingCanvas::texts() const {
  std::vector<std::string> out;
  for (const CanvasCall& c : calls_)
    if (c.op == CanvasCall::Op::string) out.push_back(c.text);
  return out;
}

// The pointers lead into calls_ and dangle once another call is recorded or clear_calls runs,
// whereas texts returns copies.
std::vector<const CanvasCall*> RecordingCanvas::of(CanvasCall::Op op) const {
  std::vector<const CanvasCall*> out;
  for (const CanvasCall& c : calls_)
    if (c.op == op) out.push_back(&c);
  return out;
}

}  // namespace gfx
