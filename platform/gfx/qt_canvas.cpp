#include "platform/gfx/qt_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/font_map.h"

namespace gfx {
namespace {

QColor colour(std::uint32_t argb) { return QColor::fromRgba(argb); }
QPointF qpoint(PointF p) { return {p.x, p.y}; }
QRectF qrect(const RectF& r) { return {r.x, r.y, r.width, r.height}; }
QPolygonF qpolygon(std::span<const PointF> points) {
  QPolygonF poly;
  poly.reserve(static_cast<int>(points.size()));
  for (PointF p : points) poly << qpoint(p);
  return poly;
}
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A font in use with its metrics.
struct FontEntry {
  std::string family;
  float size_pt;
  int style;
  QFont font;
  QFontMetricsF metrics;
  double ascent, height;
};

}  // namespace

// A picture draws many texts in few fonts.
struct QtCanvas::FontCache {
  std::vector<FontEntry> entries;
  const FontEntry& get(const Font& font, const QImage& device) {
    for (const FontEntry& e : entries)
      if (e.size_pt == font.size_pt && e.style == font.style && e.family == font.family) return e;
    QFont f = make_font(font.family, font.size_pt, font.style, device.logicalDpiY());
    QFontMetricsF fm(f, &device);
    const double ascent = fm.ascent(), height = fm.height();
    entries.push_back({font.family, font.size_pt, font.style, f, fm, ascent, height});
    return entries.back();
  }
};

QtCanvas::QtCanvas(QImage& image)
    : painter_(std::make_unique<QPainter>(&image)), image_(image), fonts_(std::make_unique<FontCache>()) {
  load_mapped_fonts();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
}

QtCanvas::~QtCanvas() { painter_->end(); }

void QtCanvas::transform_changed() {
  const Matrix& m = transform();
  painter_->setWorldTransform(QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy));
}

void QtCanvas::set_clip_ellipse(const RectF& box) {
  QPainterPath path;
  path.addEllipse(qrect(box));
  painter_->setClipPath(path, Qt::ReplaceClip);
}

void QtCanvas::intersect_clip_rect(const RectF& rect) {
  if (!painter_->hasClipping()) {
    painter_->setClipRect(qrect(rect), Qt::ReplaceClip);
    return;
  }
  painter_->setClipRect(qrect(rect), Qt::IntersectClip);
}

void QtCanvas::reset_clip() { painter_->setClipping(false); }

void QtCanvas::set_smoothing(int mode) {
  painter_->setRenderHint(QPainter::Antialiasing,
                          mode == smoothing_high_quality || mode == smoothing_anti_alias);
}

void QtCanvas::set_text_rendering(int hint) {
  painter_->setRenderHint(QPainter::TextAntialiasing, hint == text_anti_alias || hint == text_anti_alias_grid_fit ||
                                                          hint == 5 /* clear type */);
}

void QtCanvas::clear(std::uint32_t argb) {
  painter_->save();
  painter_->resetTransform();
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(QRectF(0, 0, image_.width(), image_.height()), colour(argb));
  painter_->restore();
}

void QtCanvas::use_pen(const Pen& pen) {
  QPen p(colour(pen.argb), pen.width);
  p.setCosmetic(false);
  p.setJoinStyle(Qt::MiterJoin);
  switch (pen.end_cap == LineCap::arrow_anchor ? pen.start_cap : pen.end_cap) {
    case LineCap::square: p.setCapStyle(Qt::SquareCap); break;
    case LineCap::round: p.setCapStyle(Qt::RoundCap); break;
    default: p.setCapStyle(Qt::FlatCap); break;
  }
  if (pen.dash == DashStyle::dash) p.setStyle(Qt::DashLine);
  if (pen.dash == DashStyle::dot) p.setStyle(Qt::DotLine);
  painter_->setPen(p);
  painter_->setBrush(Qt::NoBrush);
}

// Arrow-anchor caps: a filled triangle twice the pen width long and wide,
// its point at the end of the line.
void QtCanvas::end_caps(const Pen& pen, PointF before_start, PointF start, PointF before_end, PointF end) {
  auto arrow = [&](PointF from, PointF tip) {
    const double dx = tip.x - from.x, dy = tip.y - from.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0) return;
    const double w = std::max(pen.width, 1.0f);
    const double ux = dx / len, uy = dy / len;
    const QPointF t(tip.x, tip.y);
    const QPointF base(tip.x - ux * 2 * w, tip.y - uy * 2 * w);
    const QPolygonF head{t, base + QPointF(-uy * w, ux * w), base + QPointF(uy * w, -ux * w)};
    painter_->save();
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(colour(pen.argb));
    painter_->drawPolygon(head);
    painter_->restore();
  };
  if (pen.start_cap == LineCap::arrow_anchor) arrow(before_start, start);
  if (pen.end_cap == LineCap::arrow_anchor) arrow(before_end, end);
}

void QtCanvas::draw_line(const Pen& pen, PointF a, PointF b) {
  use_pen(pen);
  painter_->drawLine(qpoint(a), qpoint(b));
  end_caps(pen, b, a, a, b);
}

void QtCanvas::draw_lines(const Pen& pen, std::span<const PointF> points) {
  if (points.size() < 2) return;
  use_pen(pen);
  painter_->drawPolyline(qpolygon(points));
  end_caps(pen, points[1], points[0], points[points.size() - 2], points.back());
}

void QtCanvas::draw_polygon(const Pen& pen, std::span<const PointF> points) {
  if (points.size() < 2) return;
  use_pen(pen);
  painter_->drawPolygon(qpolygon(points));
}

void QtCanvas::fill_polygon(const Brush& brush, std::span<const PointF> points) {
  if (points.size() < 3) return;
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(colour(brush.argb));
  painter_->drawPolygon(qpolygon(points), Qt::OddEvenFill);
}

void QtCanvas::draw_rectangle(const Pen& pen, const RectF& r) {
  use_pen(pen);
  painter_->drawRect(qrect(r));
}

void QtCanvas::fill_rectangle(const Brush& brush, const RectF& r) {
  painter_->fillRect(qrect(r), colour(brush.argb));
}

void QtCanvas::draw_ellipse(const Pen& pen, const RectF& box) {
  use_pen(pen);
  painter_->drawEllipse(qrect(box));
}

void QtCanvas::fill_ellipse(const Brush& brush, const RectF& box) {
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(colour(brush.argb));
  painter_->drawEllipse(qrect(box));
}

void QtCanvas::draw_arc(const Pen& pen, const RectF& box, float start_deg, float sweep_deg) {
  // Qt counts parametric angles counter-clockwise on the screen.
  const double rx = box.width / 2, ry = box.height / 2;
  const double t0 = ellipse_parameter_deg(start_deg, rx, ry);
  const double t1 = ellipse_parameter_deg(double(start_deg) + sweep_deg, rx, ry);
  QPainterPath path;
  path.arcMoveTo(qrect(box), -t0);
  path.arcTo(qrect(box), -t0, -(t1 - t0));
  use_pen(pen);
  painter_->drawPath(path);
}

void QtCanvas::draw_string(std::string_view text, const Font& font, PointF at, const StringFormat& format,
                           const Brush& brush) {
  if (texts_ != nullptr) texts_->emplace_back(text);
  const FontEntry& f = fonts_->get(font, image_);
  const QString s = qtext(text);
  double x = at.x, y = at.y;
  // The width only where the alignment needs it: measuring shapes the text
  // a second time.
  if (format.align != Align::near) {
    const double w = f.metrics.horizontalAdvance(s);
    x -= format.align == Align::centre ? w / 2 : w;
  }
  if (format.line_align == Align::centre) y -= f.height / 2;
  if (format.line_align == Align::far) y -= f.height;
  painter_->setFont(f.font);
  painter_->setPen(colour(brush.argb));
  painter_->drawText(QPointF(x, y + f.ascent), s);
}

SizeF QtCanvas::measure_string(std::string_view text, const Font& font) const {
  const QFont f = make_font(font.family, font.size_pt, font.style, image_.logicalDpiY());
  const QFontMetricsF fm(f, &image_);
  return {static_cast<float>(fm.horizontalAdvance(qtext(text))), static_cast<float>(fm.height())};
}

}  // namespace gfx
