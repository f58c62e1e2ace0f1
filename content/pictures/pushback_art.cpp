// The pushback panel's pictures: a placard of the tug under the aircraft's
// nose, seen from above, with the three direction arrows, the stop sign, the
// two forward doors and the close mark where the gauge's hot spots lie.
//   24100  the face (door 1 of the 48-seat cabin, door 2 of the service side)
//   24110  the 72-seat cabin: a narrower door 1
//   24120  the freighter: no passenger doors
//   24130  the face lit by the panel lights
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_program.h"

namespace {

constexpr int kWidth = 302;
constexpr int kHeight = 240;

enum class Doors { standard, narrow, none };

struct Palette {
  QColor panel, frame, ink, fuselage, fuselage_edge, arrow, stop, stop_ink, tug, text;
};

Palette day() {
  return {QColor(52, 58, 64),   QColor(24, 26, 29),  QColor(205, 208, 210), QColor(176, 180, 184),
          QColor(110, 114, 118), QColor(238, 238, 232), QColor(180, 32, 28), QColor(250, 250, 250),
          QColor(214, 170, 40),  QColor(225, 225, 220)};
}

// Under integral lighting: the paint dark, the legends and the markings
// (the fuselage's outline, the arrows) glowing.
Palette lit() {
  using art::integral, art::kGlow;
  const Palette d = day();
  return {integral(d.panel), integral(d.frame), kGlow, integral(d.fuselage), kGlow, kGlow, integral(d.stop), kGlow,
          integral(d.tug), kGlow};
}

void arrow_head(QPainter& p, QPointF tip, double angle, double size, const QColor& c) {
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(tip + QPointF(std::cos(angle + 2.6) * size, std::sin(angle + 2.6) * size));
  head.lineTo(tip + QPointF(std::cos(angle - 2.6) * size, std::sin(angle - 2.6) * size));
  head.closeSubpath();
  p.fillPath(head, c);
}

// A curved arrow from the tug out to one side (turn left or right).
void turn_arrow(QPainter& p, QRectF box, bool left, const Palette& c) {
  const double dir = left ? -1.0 : 1.0;
  const QPointF start(left ? box.right() - 4 : box.left() + 4, box.top() + 6);
  const QPointF end(left ? box.left() + 8 : box.right() - 8, box.bottom() - 8);
  QPainterPath path(start);
  path.cubicTo(start + QPointF(0, 26), end + QPointF(-dir * 22, -4), end);
  p.setPen(QPen(c.arrow, 6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  arrow_head(p, end + QPointF(dir * 4, 0), left ? 3.14159 : 0.0, 13, c.arrow);
}

void straight_arrow(QPainter& p, QRectF box, const Palette& c) {
  const double x = box.center().x();
  p.setPen(QPen(c.arrow, 7, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(x, box.top() + 4), QPointF(x, box.bottom() - 16));
  arrow_head(p, QPointF(x, box.bottom() - 2), 1.5708, 15, c.arrow);
}

void stop_sign(QPainter& p, QRectF box, const Palette& c) {
  QPainterPath octagon;
  const QPointF m = box.center();
  const double r = box.width() / 2 - 2;
  for (int i = 0; i < 8; ++i) {
    const double a = (i * 45.0 + 22.5) * 3.14159265 / 180.0;
    const QPointF q = m + QPointF(std::cos(a) * r, std::sin(a) * r);
    i == 0 ? octagon.moveTo(q) : octagon.lineTo(q);
  }
  octagon.closeSubpath();
  p.setPen(QPen(c.stop_ink, 2));
  p.setBrush(c.stop);
  p.drawPath(octagon);
  QFont f("DejaVu Sans", 10, QFont::Bold);
  p.setFont(f);
  p.setPen(c.stop_ink);
  p.drawText(box, Qt::AlignCenter, "STOP");
}

void door(QPainter& p, QRectF box, double width, const QString& name, const Palette& c) {
  const QRectF outline(box.center().x() - width / 2, box.top() + 12, width, box.height() - 24);
  p.setPen(QPen(c.ink, 2, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(outline, 4, 4);
  QFont f("DejaVu Sans", 7, QFont::Bold);
  p.setFont(f);
  p.setPen(c.text);
  p.drawText(QRectF(box.left() - 10, box.top() - 2, box.width() + 20, 12), Qt::AlignCenter, name);
}

QImage face(Doors doors, const Palette& c) {
  QImage img(kWidth, kHeight, QImage::Format_RGB888);
  img.fill(c.panel);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Frame and screws.
  p.setPen(QPen(c.frame, 6));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(3, 3, kWidth - 6, kHeight - 6));
  p.setBrush(c.frame.lighter(160));
  p.setPen(Qt::NoPen);
  for (QPointF s : {QPointF(12, 12), QPointF(kWidth - 12, 12), QPointF(12, kHeight - 12)})
    p.drawEllipse(s, 3.5, 3.5);
  // The fuselage's nose from above, pointing up, across the doors.
  QPainterPath body;
  body.moveTo(52, kHeight - 8);
  body.lineTo(52, 70);
  body.cubicTo(52, 10, kWidth - 52, 10, kWidth - 52, 70);
  body.lineTo(kWidth - 52, kHeight - 8);
  p.setPen(QPen(c.fuselage_edge, 2));
  p.setBrush(c.fuselage.darker(260));
  p.drawPath(body);
  // The tug under the nose.
  p.setPen(QPen(c.frame, 1.5));
  p.setBrush(c.tug);
  p.drawRoundedRect(QRectF(136, 20, 34, 40), 5, 5);
  p.setBrush(c.frame);
  p.drawRect(QRectF(141, 26, 24, 12));
  if (doors != Doors::none) {
    door(p, QRectF(68, 34, 60, 60), doors == Doors::narrow ? 18.0 : 26.0, "DOOR 1", c);
    door(p, QRectF(194, 34, 60, 60), 26.0, "DOOR 2", c);
  }
  turn_arrow(p, QRectF(75, 103, 62, 45), true, c);
  straight_arrow(p, QRectF(138, 65, 30, 86), c);
  turn_arrow(p, QRectF(170, 103, 62, 45), false, c);
  stop_sign(p, QRectF(128, 155, 50, 50), c);
  // Title and the close mark.
  QFont title("DejaVu Sans", 9, QFont::Bold);
  p.setFont(title);
  p.setPen(c.text);
  p.drawText(QRectF(10, kHeight - 30, 110, 20), Qt::AlignLeft | Qt::AlignVCenter, "PUSHBACK");
  art::draw_close_mark(p, QRectF(262, 205, 28, 26), {c.ink, 2, c.frame, c.text, 3, QPointF(7, 7)});
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  return art::picture_program(
      argc, argv, "usage: %s OUTPUT_DIR STAMP\nDraws the pushback panel's pictures into OUTPUT_DIR/<id>.bmp.\n", [] {
        return std::vector<art::Picture>{
            {24100, face(Doors::standard, day())},
            {24110, face(Doors::narrow, day())},
            {24120, face(Doors::none, day())},
            {24130, face(Doors::standard, lit())},
        };
      });
}
