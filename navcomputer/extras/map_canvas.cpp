/*
 * Draws lines, circles, dots and text given in map units onto an image of fixed size, turning each
 * coordinate into pixels through the current scale. Colour, pen width, dotting and filling are
 * kept in the canvas itself, so they outlast the painter. The painter is made by the first drawing
 * call that needs it and ended before the image is cleared, changed pixel by pixel or handed out.
 * Each shape is tested or clipped first, so coordinates that are not finite or lie far outside do
 * not reach the painter.
 */
#include "navcomputer/extras/map_canvas.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPen>
#include <QString>
#include <algorithm>
#include <utility>

namespace nc {

namespace {

// MS Sans Serif 8.25 pt at 96 dpi.
constexpr int kMapTextPixels = 11;
// Circles larger than this (in pixels) are left out: nothing of them that
// could be seen is round any more.
constexpr double kLargestRadius = 1.0e6;

bool finite(double v) { return std::isfinite(v); }

QColor colour_of(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

}  // namespace

// The size is raised to at least 1 by 1, since map_x and map_y divide by it.
ImageMapCanvas::ImageMapCanvas(int width, int height, QColor background)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32), background_(background) {
  image_.fill(background_);
  font_ = QFont(QStringLiteral("MS Sans Serif"));
  font_.setStyleHint(QFont::SansSerif);
  font_.setPixelSize(kMapTextPixels);
}

ImageMapCanvas::~ImageMapCanvas() { end_painting(); }

QPainter& ImageMapCanvas::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setFont(font_);
    apply_pen();
  }
  return *painter_;
}

void ImageMapCanvas::end_painting() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

// Rebuilds pen and brush from the stored settings. With no painter there is nothing to do, because
// painter() calls this again for each new one.
void ImageMapCanvas::apply_pen() {
  if (!painter_) return;
  QPen pen(colour_of(colour_));
  pen.setWidth(pen_width_);
  // Dash lengths count in pen widths, so at width 2 this is two pixels on and two off. The flat
  // cap matters here, as any other would lengthen the dashes into the gaps.
  if (dotted_) pen.setDashPattern({1.0, 1.0});
  pen.setCapStyle(Qt::FlatCap);
  painter_->setPen(pen);
  painter_->setBrush(filled_ ? QBrush(colour_of(kMapBlack)) : QBrush(Qt::NoBrush));
}

void ImageMapCanvas::set_scale(const MapScale& scale) { scale_ = scale; }

// The pen settings and the scale survive; a caller wanting a fresh pen must reset them.
void ImageMapCanvas::clear() {
  end_painting();
  image_.fill(background_);
}

void ImageMapCanvas::set_colour(std::uint32_t rgb) {
  colour_ = rgb;
  apply_pen();
}

void ImageMapCanvas::set_pen_width(int pixels) {
  pen_width_ = std::clamp(pixels, 1, 16);
  apply_pen();
}

void ImageMapCanvas::set_dotted(bool dotted) {
  dotted_ = dotted;
  apply_pen();
}

void ImageMapCanvas::set_filled(bool filled) {
  filled_ = filled;
  apply_pen();
}

// With edges 10 to 20 and a picture 400 pixels wide, x = 15 gives pixel 200. Equal edges divide by
// zero, and the callers drop the result with finite().
double ImageMapCanvas::px(double x) const { return (x - scale_.left) * image_.width() / (scale_.right - scale_.left); }
double ImageMapCanvas::py(double y) const { return (y - scale_.top) * image_.height() / (scale_.bottom - scale_.top); }
double ImageMapCanvas::map_x(double pixel_x) const {
  return scale_.left + pixel_x * (scale_.right - scale_.left) / image_.width();
}
double ImageMapCanvas::map_y(double pixel_y) const {
  return scale_.top + pixel_y * (scale_.bottom - scale_.top) / image_.height();
}

void ImageMapCanvas::circle(double x, double y, double radius) {
  const double cx = px(x), cy = py(y);
  // Uses the absolute width, so a mirrored scale still gives a positive radius.
  const double r = radius * image_.width() / scale_.width();
  if (!finite(cx) || !finite(cy) || !finite(r) || r < 0 || r > kLargestRadius) return;
  // Outside the picture altogether, or around all of it.
  const double w = image_.width(), h = image_.height();
  // The point of the picture nearest to the centre. For a centre 50 pixels left of the edge, near
  // is 50, and a radius of 40 with margin 3 cannot reach it.
  const double nx = std::clamp(cx, 0.0, w), ny = std::clamp(cy, 0.0, h);
  const double near = std::hypot(cx - nx, cy - ny);
  const double far = std::hypot(std::max(std::fabs(cx), std::fabs(cx - w)), std::max(std::fabs(cy), std::fabs(cy - h)));
  const double margin = pen_width_ + 2;
  if (near > r + margin) return;
  // An outline running wholly around the picture shows nothing, but a filled circle of that size
  // still covers it.
  if (!filled_ && far < r - margin) return;
  painter().drawEllipse(QPointF(cx, cy), r, r);
}

// Liang-Barsky clipping to the picture and a small margin.
bool ImageMapCanvas::pixel_line(double x1, double y1, double x2, double y2) {
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) return false;
  // The margin puts the cut ends outside the picture, where the pen's width does not show.
  const double m = pen_width_ + 2;
  const double xmin = -m, ymin = -m, xmax = image_.width() + m, ymax = image_.height() + m;
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  // One entry each for left, right, top and bottom; q / p is the fraction of the line at which it
  // meets that edge. With xmin = -3, x1 = -103 and dx = 200, the left edge gives -100 / -200 =
  // 0.5, so drawing starts at x = -3.
  const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
  for (int k = 0; k < 4; ++k) {
    // Parallel to this edge: either wholly outside it or not limited by it.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  painter().drawLine(QLineF(x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy));
  return true;
}

void ImageMapCanvas::line(double x1, double y1, double x2, double y2) { pixel_line(px(x1), py(y1), px(x2), py(y2)); }

void ImageMapCanvas::dot(double x, double y) {
  const double cx = px(x), cy = py(y);
  if (!finite(cx) || !finite(cy)) return;
  if (cx < -1 || cy < -1 || cx > image_.width() + 1 || cy > image_.height() + 1) return;
  QPainter& p = painter();
  p.save();
  // A solid pen of width 1, whatever width or dotting is set; restore() brings back the pen that
  // matches the stored settings.
  p.setPen(QPen(colour_of(colour_), 1));
  p.drawPoint(QPointF(cx, cy));
  p.restore();
}

void ImageMapCanvas::text(double x, double y, std::string_view s) {
  const double cx = px(x), cy = py(y);
  if (!finite(cx) || !finite(cy) || s.empty()) return;
  // Text starting left of or above the picture may still reach into it, so it gets a wide
  // allowance; text starting past the right or bottom cannot.
  if (cx > image_.width() || cy > image_.height() || cx < -4096 || cy < -4096) return;
  QPainter& p = painter();
  const QFontMetricsF fm(font_);
  // Qt places text by its baseline, so the ascent is added to put the top at y.
  p.drawText(QPointF(cx, cy + fm.ascent()), QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())));
}

void ImageMapCanvas::refresh() {
  end_painting();
  if (on_change) on_change();
}

void ImageMapCanvas::xor_rectangle(double x1, double y1, double x2, double y2, std::uint32_t rgb) {
  end_painting();
  const double fx1 = px(x1), fy1 = py(y1), fx2 = px(x2), fy2 = py(y2);
  if (!finite(fx1) || !finite(fy1) || !finite(fx2) || !finite(fy2)) return;
  const int w = image_.width(), h = image_.height();
  auto whole = [](double v, int limit) {
    // Limits the value before the conversion to int and keeps the loops short. In a picture 400
    // wide, 1e9 becomes 401, which flip() ignores.
    return static_cast<int>(std::clamp(std::floor(v), -2.0, static_cast<double>(limit) + 1));
  };
  int ax = whole(fx1, w), bx = whole(fx2, w), ay = whole(fy1, h), by = whole(fy2, h);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const QRgb mask = rgb & 0xFFFFFFu;
  auto flip = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    row[x] ^= mask;
  };
  // Each pixel of the outline exactly once, so a second drawing erases it.
  for (int x = ax; x <= bx; ++x) {
    flip(x, ay);
    if (by != ay) flip(x, by);
  }
  for (int y = ay + 1; y < by; ++y) {
    flip(ax, y);
    if (bx != ax) flip(bx, y);
  }
  if (on_change) on_change();
}

const QImage& ImageMapCanvas::image() {
  end_painting();
  return image_;
}

}  // namespace nc
