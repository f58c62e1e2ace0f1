// The pictures of the vertical-speed indicators with TCAS (126 x 126):
//   3070  the instrument case
//   3080  the digital face: bezel around the screen and the two push buttons
//   3090  the same lit by the panel lights
//   3110  the analogue dial, marks at the needle's calibration points
//   3120  the same lit
//   3130  the white needle, pointing right from its pivot
//   3100  the drawable screen, 84 x 83, black
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "gaugepack/displays/tcas_gauges.h"
#include "content/pictures/art/art.h"
#include "content/pictures/art/art_program.h"

namespace {

constexpr int kSize = 126;
constexpr double kPi = 3.14159265358979;
const QRectF kScreen(22, 20, 84, 83);
const QRectF kModeButton(5, 99, 23, 23), kRangeButton(99, 99, 23, 23);

struct Ink {
  QColor legend, marks, button_text;
};
Ink unlit() { return {QColor(205, 208, 210), QColor(235, 235, 235), QColor(215, 215, 215)}; }
Ink lit() { return {QColor(255, 226, 160), QColor(255, 236, 190), QColor(255, 214, 130)}; }

void screw(QPainter& p, QPointF c) {
  p.setPen(QPen(QColor(20, 20, 22), 1));
  p.setBrush(QColor(92, 96, 100));
  p.drawEllipse(c, 3.5, 3.5);
  p.drawLine(c + QPointF(-2.5, -1), c + QPointF(2.5, 1));
}

// The square case of a 3-inch instrument with its four screws.
void draw_case(QPainter& p) {
  p.fillRect(QRectF(0, 0, kSize, kSize), QColor(26, 28, 30));
  QPainterPath body;
  body.addRoundedRect(QRectF(1, 1, kSize - 2, kSize - 2), 9, 9);
  p.fillPath(body, QColor(48, 52, 56));
  p.setPen(QPen(QColor(70, 74, 78), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(body);
  for (const QPointF c : {QPointF(9, 9), QPointF(117, 9), QPointF(9, 117), QPointF(117, 117)}) screw(p, c);
}

void push_button(QPainter& p, const QRectF& box, const char* line1, const char* line2, const Ink& ink) {
  QLinearGradient g(box.topLeft(), box.bottomRight());
  g.setColorAt(0, QColor(88, 92, 96));
  g.setColorAt(1, QColor(34, 36, 38));
  p.setPen(QPen(QColor(14, 14, 16), 1));
  p.setBrush(g);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  p.setBrush(QColor(40, 42, 45));
  p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 3, 3);
  p.setPen(ink.button_text);
  p.setFont(art::font(6, true));
  const QRectF inner = box.adjusted(2, 3, -2, -3);
  if (line2 == nullptr) {
    p.drawText(inner, Qt::AlignCenter, line1);
  } else {
    p.drawText(QRectF(inner.x(), inner.y(), inner.width(), inner.height() / 2), Qt::AlignCenter, line1);
    p.drawText(QRectF(inner.x(), inner.center().y(), inner.width(), inner.height() / 2), Qt::AlignCenter, line2);
  }
}

QImage digital_face(const Ink& ink) {
  QImage img(kSize, kSize, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw_case(p);
  // The bezel: a bevelled frame around the screen's glass.
  const QRectF bezel = kScreen.adjusted(-5, -5, 5, 5);
  QLinearGradient g(bezel.topLeft(), bezel.bottomRight());
  g.setColorAt(0, QColor(20, 21, 23));
  g.setColorAt(1, QColor(66, 70, 74));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(bezel, 4, 4);
  p.fillRect(kScreen.adjusted(-1, -1, 1, 1), QColor(8, 10, 12));
  p.fillRect(kScreen, QColor(0, 0, 0));
  p.setPen(ink.legend);
  p.setFont(art::font(7, true));
  p.drawText(QRectF(22, 3, 84, 10), Qt::AlignCenter, "TCAS / VSI");
  p.setFont(art::font(5));
  p.drawText(QRectF(30, 108, 66, 8), Qt::AlignCenter, "1000 FT/MIN");
  push_button(p, kModeButton, "ABV", "BLW", ink);
  push_button(p, kRangeButton, "RNG", nullptr, ink);
  return img;
}

// The angle of a vertical speed on the analogue dial, by the calibration.
double dial_angle(double fpm) {
  const auto& cal = gp::kTvsiCalibration;
  const auto angle_of = [](const gp::TvsiPoint& pt) {
    return std::atan2(pt.y - gp::kTvsiNeedleCentre.y, pt.x - gp::kTvsiNeedleCentre.x);
  };
  for (std::size_t i = 1; i < cal.size(); ++i) {
    if (fpm > cal[i].value) continue;
    const double a0 = angle_of(cal[i - 1]);
    double a1 = angle_of(cal[i]);
    // Turn the short way between neighbouring points (both angles lie in
    // [-pi, pi], so one turn is enough).
    if (a1 - a0 > kPi)
      a1 -= 2 * kPi;
    else if (a0 - a1 > kPi)
      a1 += 2 * kPi;
    const double span = cal[i].value - cal[i - 1].value;
    const double f = span > 0 ? (fpm - cal[i - 1].value) / span : 0.0;
    return a0 + (a1 - a0) * f;
  }
  return angle_of(cal.back());
}

QImage analogue_dial(const Ink& ink) {
  QImage img(kSize, kSize, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw_case(p);
  const QPointF c(gp::kTvsiNeedleCentre.x, gp::kTvsiNeedleCentre.y);
  p.setPen(QPen(QColor(16, 16, 18), 2));
  p.setBrush(QColor(12, 12, 14));
  p.drawEllipse(c, 57, 57);
  const auto mark = [&](double fpm, double inner, double width) {
    const double a = dial_angle(fpm);
    const QPointF dir(std::cos(a), std::sin(a));
    p.setPen(QPen(ink.marks, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(c + dir * inner, c + dir * 52.0);
  };
  for (int v = -1000; v <= 1000; v += 100) mark(v, v % 500 == 0 ? 44 : 47, v % 500 == 0 ? 2.0 : 1.0);
  for (int v = 1500; v <= 6000; v += 500) {
    mark(v, v % 1000 == 0 ? 44 : 47, v % 1000 == 0 ? 2.0 : 1.0);
    mark(-v, v % 1000 == 0 ? 44 : 47, v % 1000 == 0 ? 2.0 : 1.0);
  }
  p.setFont(art::font(9, true));
  p.setPen(ink.marks);
  const struct {
    double fpm;
    const char* text;
  } labels[] = {{0, "0"}, {500, ".5"}, {-500, ".5"}, {1000, "1"}, {-1000, "1"}, {2000, "2"},
                {-2000, "2"}, {4000, "4"}, {-4000, "4"}, {6000, "6"}, {-6000, "6"}};
  for (const auto& l : labels) {
    const double a = dial_angle(l.fpm);
    const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * 36.0;
    p.drawText(QRectF(at.x() - 8, at.y() - 6, 16, 12), Qt::AlignCenter, l.text);
  }
  p.setFont(art::font(6));
  p.setPen(ink.legend);
  p.drawText(QRectF(c.x() - 20, c.y() - 31, 40, 9), Qt::AlignCenter, "UP");
  p.drawText(QRectF(c.x() - 20, c.y() + 22, 40, 9), Qt::AlignCenter, "DN");
  p.drawText(QRectF(c.x() - 26, c.y() - 17, 52, 7), Qt::AlignCenter, "VERT SPEED");
  p.drawText(QRectF(c.x() - 26, c.y() + 9, 52, 7), Qt::AlignCenter, "1000 FT/MIN");
  push_button(p, kModeButton, "ABV", "BLW", ink);
  push_button(p, kRangeButton, "RNG", nullptr, ink);
  return img;
}

// The needle on black (see-through): a white pointer from the pivot hub
// to the tip at the right end.
QImage needle() {
  QImage img(gp::kTvsiNeedleWidth, gp::kTvsiNeedleHeight, QImage::Format_RGB888);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double cy = gp::kTvsiNeedleReference.y + 0.5, cx = gp::kTvsiNeedleReference.x + 0.5;
  QPainterPath path;
  path.moveTo(1, cy - 1.5);
  path.lineTo(gp::kTvsiNeedleWidth - 10, cy - 1.5);
  path.lineTo(gp::kTvsiNeedleWidth - 1, cy);
  path.lineTo(gp::kTvsiNeedleWidth - 10, cy + 1.5);
  path.lineTo(1, cy + 1.5);
  path.closeSubpath();
  p.fillPath(path, QColor(245, 245, 240));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 200, 196));
  p.drawEllipse(QPointF(cx, cy), 4, 4);
  p.setBrush(QColor(70, 70, 70));
  p.drawEllipse(QPointF(cx, cy), 1.5, 1.5);
  return img;
}

QImage screen() {
  QImage img(84, 83, QImage::Format_RGB888);
  img.fill(Qt::black);
  return img;
}

QImage instrument_case() {
  QImage img(kSize, kSize, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw_case(p);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: %s OUTPUT_DIR STAMP\nDraws the vertical-speed indicators' pictures into OUTPUT_DIR/<id>.bmp.\n";
  return art::picture_program(argc, argv, usage, [] {
    return std::vector<art::Picture>{
        {3070, instrument_case()}, {3080, digital_face(unlit())}, {3090, digital_face(lit())},
        {3100, screen()},          {3110, analogue_dial(unlit())}, {3120, analogue_dial(lit())},
        {3130, needle()},
    };
  });
}
