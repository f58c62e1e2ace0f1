// Instrument faces: black dials with white marks and numbers at the points
// the needles are calibrated to, windows for drums and read-outs, legends;
// the clock face; the attitude ball of the standby horizon.
#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/pixel_font.h"
#include "gaugepack/gauges/dials.h"

namespace art {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

// Angle (0 up, clockwise) and radius of every point, unwrapped the way the
// needles turn: each step the short way, a half turn clockwise.
struct Polar {
  double degrees, radius, value;
  const char* label;
};
std::vector<Polar> polar_points(const gp::dials::Dial& d) {
  std::vector<Polar> out;
  double prev = 0;
  for (const auto& pt : d.points) {
    const double dx = pt.x - d.cx, dy = pt.y - d.cy;
    double deg = std::atan2(dx, -dy) / kRad;
    if (deg < 0) deg += 360;
    if (!out.empty()) {
      double step = std::fmod(deg - prev, 360.0);
      if (step > 180) step -= 360;
      if (step <= -180) step += 360;
      deg = prev + step;
    }
    prev = deg;
    out.push_back({deg, std::hypot(dx, dy), pt.value, pt.label});
  }
  return out;
}

// Angle and radius of a value between the points.
bool locate(const std::vector<Polar>& pts, double value, double& deg, double& radius) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double a = pts[i].value, b = pts[i + 1].value;
    if (a == b) continue;
    const double f = (value - a) / (b - a);
    if (f < -1e-9 || f > 1 + 1e-9) continue;
    deg = pts[i].degrees + f * (pts[i + 1].degrees - pts[i].degrees);
    radius = pts[i].radius + f * (pts[i + 1].radius - pts[i].radius);
    return true;
  }
  return false;
}

QPointF at(const gp::dials::Dial& d, double deg, double radius) {
  return {d.cx + radius * std::sin(deg * kRad), d.cy - radius * std::cos(deg * kRad)};
}

void mark(QPainter& p, const gp::dials::Dial& d, double deg, double radius, double length, double width) {
  p.setPen(QPen(kMarking, width, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(at(d, deg, radius + 1), at(d, deg, radius + 1 - length));
}

// How a face marks its scale: the length of the numbered marks (0: from the
// dial's size), the numbers' size and whether they stand beyond the marks.
struct ScaleLook {
  double mark = 0;
  double label_size = 0;
  bool outside = false;
  double radius = 0;   // > 0: every mark ends there, whatever the points' radii
  bool pixel = false;  // numbers in the five-pixel font
};

// A dial whose last point comes back to the first labelled one a turn
// later (an altimeter's pointer, one turn per thousand feet) is marked all
// round: its scale runs up to that last value, which shares the first mark.
bool full_turn(const std::vector<Polar>& pts, double& hi) {
  const Polar* first = nullptr;
  for (const auto& pt : pts)
    if (pt.label) {
      first = &pt;
      break;
    }
  if (first == nullptr || pts.back().label) return false;
  if (std::abs(std::abs(pts.back().degrees - first->degrees) - 360) > 1e-6) return false;
  hi = pts.back().value;
  return true;
}

// The box a number takes centred at a point, a pixel of margin around it.
QRectF number_box(QPointF centre, const QString& text, double size, bool pixel = false) {
  const double w = pixel ? pixel_text_width(text.toStdString()) : QFontMetricsF(font(size, true)).horizontalAdvance(text);
  const double h = pixel ? kPixelFontHeight : size * 0.8;
  return {centre.x() - w / 2 - 1, centre.y() - h / 2 - 1, w + 2, h + 2};
}

void number_at(QPainter& p, QPointF centre, const QString& text, const ScaleLook& look) {
  if (!look.pixel) {
    text_at(p, centre, text, look.label_size, kMarking, true);
    return;
  }
  const std::string t = text.toStdString();
  draw_pixel_text(p, static_cast<int>(std::lround(centre.x() - pixel_text_width(t) / 2.0)),
                  static_cast<int>(std::lround(centre.y() - kPixelFontHeight / 2.0)), t, kMarking);
}

void draw_scale(QPainter& p, const gp::dials::Dial& d, const ScaleLook& look, std::vector<QRectF>& taken) {
  auto pts = polar_points(d);
  if (look.radius > 0)
    for (auto& pt : pts) pt.radius = look.radius;
  double outer = 0;
  for (const auto& pt : pts) outer = std::max(outer, pt.radius);
  const double major_len = look.mark > 0 ? look.mark : std::max(3.0, outer * 0.16), minor_len = major_len * 0.55;
  const double label_size = look.label_size;
  // The labelled span of the scale.
  double lo = 1e300, hi = -1e300;
  for (const auto& pt : pts)
    if (pt.label) lo = std::min(lo, pt.value), hi = std::max(hi, pt.value);
  for (const auto& m : d.marks) lo = std::min(lo, m.value), hi = std::max(hi, m.value);
  full_turn(pts, hi);
  if (d.minor_step > 0 && lo < hi) {
    const double first = std::ceil(lo / d.minor_step - 1e-9) * d.minor_step;
    for (double v = first; v < hi - 1e-9; v += d.minor_step) {
      double deg = 0, radius = 0;
      if (locate(pts, v, deg, radius)) mark(p, d, deg, radius, minor_len, 1.0);
    }
  }
  // A number beyond its mark that would run into one placed before moves
  // further out along its mark, and the mark reaches out to it.
  auto label = [&](double deg, double radius, const QString& text) {
    double reach = 0;
    if (!text.isEmpty() && label_size > 0) {
      // Beyond the mark by its box's reach along the mark and two and a half pixels.
      const QRectF size = number_box({}, text, label_size, look.pixel);
      const double along = std::abs(std::sin(deg * kRad)) * (size.width() / 2 - 1) +
                           std::abs(std::cos(deg * kRad)) * (size.height() / 2 - 1);
      const double base = look.outside ? radius + 3.5 + along : radius - major_len - label_size * 0.75;
      double r = base;
      QRectF box = number_box(at(d, deg, r), text, label_size, look.pixel);
      while (look.outside && r < base + 3 * label_size &&
             std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); }))
        box = number_box(at(d, deg, r += 0.5), text, label_size, look.pixel);
      reach = r - base;
      taken.push_back(box);
      number_at(p, at(d, deg, r), text, look);
    }
    mark(p, d, deg, radius + reach, major_len + reach, std::max(1.4, outer / 30));
  };
  if (!d.marks.empty()) {
    for (const auto& m : d.marks) {
      double deg = 0, radius = 0;
      if (locate(pts, m.value, deg, radius)) label(deg, radius, QString::fromLatin1(m.label));
    }
  } else if (d.major_step > 0) {
    for (double v = lo; v < hi - 1e-9; v += d.major_step) {
      double deg = 0, radius = 0;
      if (locate(pts, v, deg, radius)) label(deg, radius, QString::number(v, 'g', 4));
    }
  } else {
    for (const auto& pt : pts)
      if (pt.label) label(pt.degrees, pt.radius, QString::fromLatin1(pt.label));
  }
}

// "x,y,w,h" fields of a parameter list entry.
std::vector<double> fields(const std::string& s) {
  std::vector<double> out;
  for (const auto& f : split(s, ',')) {
    try {
      out.push_back(std::stod(f));
    } catch (const std::exception&) {
      out.push_back(0);
    }
  }
  return out;
}

// A compass card about `c`: a mark every 5 degrees inside the rim (longer
// every 10, longest every 30) and the headings every 30 degrees, N, 3, 6,
// E ... 33, printed along the card's radius, each reading upright when the
// card brings it to the top.
void draw_compass(QPainter& p, QPointF c, double rim, double figure_radius, double size) {
  static constexpr const char* kFigures[12] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
  for (int deg = 0; deg < 360; deg += 5) {
    p.save();
    p.translate(c);
    p.rotate(deg);
    const double len = deg % 30 == 0 ? 5.5 : deg % 10 == 0 ? 4 : 2.5;
    p.setPen(QPen(kMarking, deg % 10 == 0 ? 1.3 : 0.8));
    p.drawLine(QPointF(0, -rim), QPointF(0, -rim + len));
    if (deg % 30 == 0) text_at(p, QPointF(0, -figure_radius), QString::fromLatin1(kFigures[deg / 30]), size, kMarking, true);
    p.restore();
  }
}

}  // namespace

// Parameters: dials=name|name (calibrations), face=round|plate|discs|none,
// x, y (where the picture lies on the gauge), label=size of the numbers,
// labels=outside (numbers beyond the marks), mark=length of the numbered
// marks, radius=where every mark ends (else at the points), font=pixel
// (numbers in the five-pixel font), windows=x,y,w,h|... (black read-out windows),
// texts=x,y,size,TEXT|... (legends), compass=R,SIZE (a compass card on a
// round face, its figures at radius R), ring=colour arcs are not used.
QImage draw_dial(const Row& r) {
  const std::string face = r.param("face", "round");
  // Outside a round face colour 0, so the panel shows at the corners.
  QImage img = canvas(r, face == "round" ? Qt::black : kPanel);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A face placed off the gauge's origin draws the gauge's points shifted.
  p.translate(-r.number("x", 0), -r.number("y", 0));
  const QColor face_ink(22, 22, 24);
  const auto names = split(r.param("dials"), '|');
  if (face == "plate") {
    p.setPen(QPen(kPanelLine, 2));
    p.setBrush(face_ink);
    p.drawRoundedRect(QRectF(r.number("x", 0) + 1, r.number("y", 0) + 1, r.width - 2, r.height - 2), 6, 6);
  } else if (face == "round") {
    const double rad = std::min(r.width, r.height) / 2.0 - 1;
    p.setPen(QPen(QColor(120, 124, 128), 2));
    p.setBrush(face_ink);
    p.drawEllipse(QPointF(r.number("x", 0) + r.width / 2.0, r.number("y", 0) + r.height / 2.0), rad, rad);
  }
  for (const auto& name : names) {
    const gp::dials::Dial* d = gp::dials::find_dial(name);
    if (d == nullptr) continue;
    if (face == "discs") {
      double outer = 0;
      for (const auto& pt : polar_points(*d)) outer = std::max(outer, pt.radius);
      p.setPen(QPen(QColor(110, 114, 118), 1.2));
      p.setBrush(face_ink);
      p.drawEllipse(QPointF(d->cx, d->cy), outer + 3, outer + 3);
    }
  }
  const ScaleLook look{r.number("mark", 0), r.number("label", std::max(5.0, std::min(r.width, r.height) / 11.0)),
                       r.param("labels") == "outside", r.number("radius", 0), r.param("font") == "pixel"};
  // The legends' places are taken before the numbers are set.
  std::vector<QRectF> taken;
  for (const auto& t : split(r.param("texts"), '|')) {
    const auto parts = split(t, ',');
    const auto f = fields(t);
    if (parts.size() >= 4) taken.push_back(number_box(QPointF(f[0], f[1]), QString::fromStdString(parts[3]), f[2]));
  }
  for (const auto& name : names)
    if (const gp::dials::Dial* d = gp::dials::find_dial(name)) draw_scale(p, *d, look, taken);
  for (const auto& w : split(r.param("windows"), '|')) {
    const auto f = fields(w);
    if (f.size() < 4) continue;
    p.setPen(QPen(QColor(90, 92, 96), 1));
    p.setBrush(kInk);
    p.drawRect(QRectF(f[0] - 0.5, f[1] - 0.5, f[2] + 1, f[3] + 1));
  }
  if (const auto f = fields(r.param("compass")); f.size() >= 2) {
    const double rad = std::min(r.width, r.height) / 2.0 - 1;
    draw_compass(p, QPointF(r.width / 2.0, r.height / 2.0), rad - 1.5, f[0], f[1]);
  }
  for (const auto& t : split(r.param("texts"), '|')) {
    const auto parts = split(t, ',');
    if (parts.size() < 4) continue;
    const auto f = fields(t);
    text_at(p, QPointF(f[0], f[1]), QString::fromStdString(parts[3]), f[2], kMarking, true);
  }
  for (const auto& name : names) {
    const gp::dials::Dial* d = gp::dials::find_dial(name);
    if (d == nullptr || r.param("hub", "1") == "0") continue;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 64));
    p.drawEllipse(QPointF(d->cx, d->cy), 2.2, 2.2);
  }
  return img;
}

QImage draw_clock(const Row& r) {
  QImage img = canvas(r, Qt::black);  // see-through around the round face
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(r.number("cx", r.width / 2.0), r.number("cy", r.height / 2.0));
  const double rad = r.number("radius", 28);
  p.setPen(QPen(QColor(120, 124, 128), 2));
  p.setBrush(QColor(22, 22, 24));
  p.drawEllipse(c, rad + 4, rad + 4);
  for (int i = 0; i < 60; ++i) {
    const double a = i * 6 * kRad;
    const double len = i % 5 == 0 ? 4.5 : 2;
    p.setPen(QPen(kMarking, i % 5 == 0 ? 1.6 : 0.8));
    p.drawLine(QPointF(c.x() + rad * std::sin(a), c.y() - rad * std::cos(a)),
               QPointF(c.x() + (rad - len) * std::sin(a), c.y() - (rad - len) * std::cos(a)));
    if (i % 15 == 0) {
      const double lr = rad - 10;
      text_at(p, QPointF(c.x() + lr * std::sin(a), c.y() - lr * std::cos(a)), QString::number(i == 0 ? 12 : i / 5), 8,
              kMarking, true);
    }
  }
  text_at(p, QPointF(c.x(), c.y() + rad * 0.45), QStringLiteral("UTC"), 6, QColor(200, 200, 190));
  return img;
}

// The attitude ball: sky over ground with a pitch ladder, seen through a
// round window (black outside it, see-through).
QImage draw_horizon(const Row& r) {
  QImage img = canvas(r, Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(r.number("cx", r.width / 2.0), r.number("cy", r.height / 2.0));
  const double rad = std::min(r.width, r.height) / 2.0;
  QPainterPath ball;
  ball.addEllipse(c, rad, rad);
  p.setClipPath(ball);
  p.fillRect(QRectF(0, 0, r.width, c.y()), QColor(40, 120, 200));
  p.fillRect(QRectF(0, c.y(), r.width, r.height - c.y()), QColor(130, 82, 40));
  p.setPen(QPen(kMarking, 1.5));
  p.drawLine(QPointF(0, c.y()), QPointF(r.width, c.y()));
  const double px_per_deg = r.number("scale", 0.35);
  for (int deg = -30; deg <= 30; deg += 10) {
    if (deg == 0) continue;
    const double y = c.y() - deg * px_per_deg;
    const double half = deg % 20 == 0 ? 10 : 6;
    p.setPen(QPen(kMarking, 1));
    p.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
  }
  return img;
}

}  // namespace art
