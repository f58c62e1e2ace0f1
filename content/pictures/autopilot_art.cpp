// The faces of the autopilot control panel, the power-management selector
// and the display control panel, with the legends of their buttons and knob
// positions where the gauges' hot spots and icons lie:
//   1460         autopilot control panel (the advisory screen's bezel at 12,3)
//   1470, 1475   the coupling arrows beside the CPL key
//   1445         power-management selector, 1450-1453 its knob (TO, MCT, CLB, CRZ)
//   12200, 12210 display control panel, by day and lit
// Colour 0 (black) is see-through on the knob and arrow pictures.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_program.h"

namespace {

constexpr double kPi = 3.14159265358979;

struct Palette {
  QColor panel, frame, button, button_edge, ink, screw;
};
Palette day() {
  return {QColor(62, 72, 82), QColor(26, 28, 31), QColor(36, 38, 42), QColor(96, 100, 106), QColor(222, 222, 216),
          QColor(110, 114, 120)};
}
// Under integral lighting: the paint dark, the legends glowing.
Palette lit() {
  const Palette d = day();
  return {art::integral(d.panel),       art::integral(d.frame), art::integral(d.button),
          art::integral(d.button_edge), art::kGlow,             art::integral(d.screw)};
}

void frame(QPainter& p, QSize size, const Palette& c) {
  p.fillRect(QRect(QPoint(0, 0), size), c.panel);
  p.setPen(QPen(c.frame, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3));
}

void screw(QPainter& p, QPointF at, const Palette& c) {
  p.setPen(QPen(c.frame, 1));
  p.setBrush(c.screw);
  p.drawEllipse(at, 2.5, 2.5);
  p.drawLine(at + QPointF(-2, 0), at + QPointF(2, 0));
}

void button(QPainter& p, QRectF box, const QString& legend, const Palette& c, double px = 6) {
  p.setPen(QPen(c.button_edge, 1));
  p.setBrush(c.button);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  art::text_in(p, box, legend, px, c.ink);
}

// Legends of a rotary knob's positions where its pictures point: position k
// at `from` + k `step` degrees clockwise from the top (autopilot.tsv).
struct KnobTurn {
  double from, step;
};
void knob_legends(QPainter& p, QPointF centre, double radius, const QStringList& legends, KnobTurn turn,
                  const Palette& c, double px) {
  for (int k = 0; k < legends.size(); ++k) {
    const art::LegendPlace at =
        art::selector_legend(centre, radius, turn.from + k * turn.step, QSizeF(px * legends[k].size() + 8, px + 4));
    p.setFont(art::font(px, true));
    p.setPen(c.ink);
    p.drawText(at.box, static_cast<int>(at.align) | Qt::TextDontClip, legends[k]);
  }
}

QImage autopilot_panel(const Palette& c) {
  QImage img(153, 130, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  frame(p, img.size(), c);
  // The advisory screen's bezel.
  p.setPen(QPen(c.frame, 3));
  p.setBrush(Qt::black);
  p.drawRect(QRectF(10.5, 1.5, 123, 57));
  button(p, QRectF(12, 62, 24, 15), "HDG", c);
  button(p, QRectF(12, 78, 24, 15), "NAV", c);
  button(p, QRectF(12, 96, 24, 15), "APP", c);
  button(p, QRectF(12, 112, 24, 14), "BC", c);
  button(p, QRectF(65, 62, 24, 15), "IAS", c);
  button(p, QRectF(65, 78, 24, 15), "VS", c);
  button(p, QRectF(65, 96, 24, 15), "ALT", c);
  button(p, QRectF(65, 112, 24, 14), "VNAV", c, 5);
  button(p, QRectF(39, 63, 25, 14), "BANK", c, 5);
  button(p, QRectF(39, 79, 25, 14), "RESET", c, 5);
  button(p, QRectF(111, 64, 25, 15), "AP", c);
  button(p, QRectF(111, 80, 25, 15), "YD", c);
  button(p, QRectF(111, 111, 25, 15), "CPL", c, 5);
  button(p, QRectF(135, 9, 16, 15), "R", c, 5);
  art::text_in(p, QRectF(39, 96, 25, 15), "ADU", 5, c.ink, false);
  // The pitch wheel: ridges across a dark drum, DN above and UP below it,
  // both on the panel's paint between the screen's bezel and the frame.
  const QRectF wheel(92, 67, 12, 51);
  p.setPen(QPen(c.frame, 1));
  p.setBrush(c.button);
  p.drawRoundedRect(wheel, 3, 3);
  p.setPen(QPen(c.button_edge, 1));
  for (double y = wheel.top() + 4; y < wheel.bottom() - 2; y += 4) p.drawLine(QPointF(93, y), QPointF(103, y));
  art::text_in(p, QRectF(86, 60, 24, 7), "DN", 5, c.ink);
  art::text_in(p, QRectF(86, 120, 24, 7), "UP", 5, c.ink);
  return img;
}

// The coupling arrows, lit green beside the CPL key towards the coupled
// side; the icons lie at (106,116) and (132,116) over the key at
// (111,111), so each arrow is drawn where its picture passes the key's
// edge and the key's legend stays clear.  Colour 0 around them.
QImage coupling_arrow(bool right) {
  QImage img(20, 12, QImage::Format_RGB888);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double tip = right ? 10 : 0.5, base = right ? 5.5 : 4.5;
  QPainterPath arrow;
  arrow.moveTo(tip, 3.5);
  arrow.lineTo(base, 0);
  arrow.lineTo(base, 7);
  arrow.closeSubpath();
  p.fillPath(arrow, QColor(48, 224, 96));
  return img;
}

// The power-management knob points at -75 degrees at TO and turns clockwise
// by 50 for each position; the TO light where the gauge shows it.
constexpr KnobTurn kPowerKnob{-75, 50};
constexpr QPointF kToLight(16, 40);

QImage power_management(const Palette& c) {
  QImage img(54, 64, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  frame(p, img.size(), c);
  knob_legends(p, QPointF(27, 22), 15, {"TO", "MCT", "CLB", "CRZ"}, kPowerKnob, c, 5);
  // The selector's name under it, and the TO button unlit under its light
  // (the icon at kToLight shows only lit), the two clear of each other.
  art::text_in(p, QRectF(2, 33, 50, 7), "PWR MGT", 5, c.ink);
  button(p, QRectF(kToLight, QSizeF(21, 21)), "TO", c, 9);
  screw(p, QPointF(7, 55), c);
  screw(p, QPointF(47, 55), c);
  return img;
}

// The selector knob: a ridged cap with a white pointer at the position's
// angle, on colour 0.
QImage power_knob(int position, bool lit_face) {
  QImage img(42, 28, QImage::Format_RGB888);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(21, 14);
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(lit_face ? QColor(80, 74, 62) : QColor(48, 48, 52));
  p.drawEllipse(centre, 10, 10);
  const double a = (kPowerKnob.from + kPowerKnob.step * position) * kPi / 180;
  p.setPen(QPen(lit_face ? QColor(255, 236, 190) : QColor(245, 245, 245), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(std::sin(a) * 11, -std::cos(a) * 11));
  return img;
}

QImage display_panel(const Palette& c) {
  QImage img(462, 353, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  frame(p, img.size(), c);
  for (QPointF s : {QPointF(10, 10), QPointF(452, 10), QPointF(10, 343), QPointF(452, 343)}) screw(p, s, c);
  art::text_in(p, QRectF(61, 8, 40, 14), "FORMAT", 9, c.ink);
  art::text_in(p, QRectF(108, 8, 50, 14), "MAP", 9, c.ink);
  art::text_in(p, QRectF(155, 8, 60, 14), "GSPD/TTG", 9, c.ink);
  art::text_in(p, QRectF(295, 8, 92, 14), "NAV SOURCE", 9, c.ink);
  art::text_in(p, QRectF(231, 8, 60, 14), "EFIS", 11, c.ink);
  // Bearing selectors, dimmers and the decision height.
  // The bearing selectors mirrored: the first one's left click, the
  // second one's right click turns it from OFF on.
  knob_legends(p, QPointF(76, 133), 25, {"OFF", "VOR1", "ADF", "RNAV"}, {90, -60}, c, 8);
  knob_legends(p, QPointF(376, 133), 25, {"OFF", "VOR2", "ADF", "RNAV"}, {-90, 60}, c, 8);
  art::text_in(p, QRectF(46, 182, 60, 12), "BRG 1", 9, c.ink);
  art::text_in(p, QRectF(346, 182, 60, 12), "BRG 2", 9, c.ink);
  art::text_in(p, QRectF(155, 78, 60, 12), "PFD", 9, c.ink);
  art::text_in(p, QRectF(155, 146, 60, 12), "DIM / DH", 8, c.ink);
  art::text_in(p, QRectF(243, 78, 60, 12), "ND", 9, c.ink);
  art::text_in(p, QRectF(243, 146, 60, 12), "DIM", 8, c.ink);
  // Weather radar.
  p.setPen(QPen(c.button_edge, 1));
  p.drawLine(QPointF(30, 200), QPointF(432, 200));
  art::text_in(p, QRectF(191, 203, 80, 12), "WEATHER RADAR", 8, c.ink);
  knob_legends(p, QPointF(185, 278), 24, {"OFF", "STBY", "TEST", "WX", "GMAP"}, {0, 72}, c, 7);
  knob_legends(p, QPointF(277, 278), 24, {"10", "25", "50", "100", "200", "300"}, {0, 60}, c, 7);
  art::text_in(p, QRectF(72, 318, 60, 12), "GAIN", 8, c.ink);
  art::text_in(p, QRectF(329, 318, 60, 12), "TILT", 8, c.ink);
  art::text_in(p, QRectF(155, 318, 60, 12), "MODE", 8, c.ink);
  art::text_in(p, QRectF(247, 318, 60, 12), "RANGE", 8, c.ink);
  art::draw_close_mark(p, QRectF(420, 302, 28, 24), {c.ink, 1.5, c.frame, c.ink, 2.5, QPointF(8, 6)});
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: %s OUTPUT_DIR STAMP\nDraws the autopilot, power-management and display control panel faces into "
      "OUTPUT_DIR/<id>.bmp.\n";
  return art::picture_program(argc, argv, usage, [] {
    return std::vector<art::Picture>{
        {1460, autopilot_panel(day())}, {1445, power_management(day())}, {1450, power_knob(0, false)},
        {1470, coupling_arrow(false)},  {1475, coupling_arrow(true)},
        {1451, power_knob(1, false)},   {1452, power_knob(2, false)},    {1453, power_knob(3, false)},
        {12200, display_panel(day())},  {12210, display_panel(lit())},
    };
  });
}
