// The main instrument panel and the pictures that belong to it: the panel
// with its windscreen, glare shield, instrument cut-outs and window links;
// the approach view's panel edge; the sun visor; the FMC's pop-up button.
// By night (the lit copies) the same structure: the paint stays dark and
// the legends glow, as integral panel lighting does.
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <string>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_main_panel.h"
#include "content/pictures/main_panel_layout.h"

namespace art {

namespace {

struct Paint {
  QColor panel, panel_line, glare, glare_edge, recess, legend, glass_top, glass_low, post, plate;
};

// The lit pictures leave the windscreen see-through: the sky outside is the
// day picture's, darkened with the daylight, whether the panel lights are on
// or not.  Its blue is too deep to pass for white paint, which the panel
// lights would light.
const QColor kSeeThrough(0, 0, 0);

Paint paint(bool lit) {
  const Paint day{kPanel,
                  kPanelLine,
                  QColor(34, 36, 39),
                  QColor(70, 74, 80),
                  QColor(18, 18, 20),
                  kMarking,
                  QColor(96, 136, 188),
                  QColor(150, 178, 212),
                  QColor(40, 44, 48),
                  QColor(52, 60, 68)};
  if (!lit) return day;
  return {integral(day.panel), integral(day.panel_line), integral(day.glare), integral(day.glare_edge), day.recess,
          kGlow, kSeeThrough, kSeeThrough, integral(day.post), integral(day.plate)};
}

void screw(QPainter& p, QPointF at, QColor panel) {
  p.setPen(QPen(panel.darker(170), 0.8));
  p.setBrush(panel.lighter(118));
  p.drawEllipse(at, 2.4, 2.4);
  p.setPen(QPen(panel.darker(200), 0.9));
  p.drawLine(at + QPointF(-1.6, 0), at + QPointF(1.6, 0));
}

// A framed sub-panel with a screw in each corner.
void sub_panel(QPainter& p, const QRectF& box, const Paint& c) {
  p.setPen(QPen(c.panel_line, 2));
  p.setBrush(c.panel);
  p.drawRect(box.adjusted(1, 1, -1, -1));
  for (QPointF pt : {box.topLeft() + QPointF(7, 7), box.topRight() + QPointF(-7, 7), box.bottomLeft() + QPointF(7, -7),
                     box.bottomRight() + QPointF(-7, -7)})
    screw(p, pt, c.panel);
}

// The hole an instrument sits in: dark, with a bevelled rim.
void cut_out(QPainter& p, const QRectF& box, const Paint& c) {
  const QRectF rim = box.adjusted(-2, -2, 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(c.recess);
  p.drawRect(rim);
  p.setPen(QPen(c.panel.darker(160), 1));
  p.drawLine(rim.topLeft() + QPointF(-0.5, -0.5), rim.topRight() + QPointF(0.5, -0.5));
  p.drawLine(rim.topLeft() + QPointF(-0.5, -0.5), rim.bottomLeft() + QPointF(-0.5, 0.5));
  p.setPen(QPen(c.panel.lighter(130), 1));
  p.drawLine(rim.bottomLeft() + QPointF(-0.5, 0.5), rim.bottomRight() + QPointF(0.5, 0.5));
  p.drawLine(rim.topRight() + QPointF(0.5, -0.5), rim.bottomRight() + QPointF(0.5, 0.5));
}

// The round hole of a round instrument, its face's outer edge `radius`
// from the centre: the panel shows at the corners of the instrument's
// box, by day and at night.
void round_cut_out(QPainter& p, QPointF centre, double radius, const Paint& c) {
  const double rim = radius + 2;
  p.setPen(Qt::NoPen);
  p.setBrush(c.recess);
  p.drawEllipse(centre, rim, rim);
  p.setBrush(Qt::NoBrush);
  const QRectF ring(centre.x() - rim - 0.5, centre.y() - rim - 0.5, 2 * rim + 1, 2 * rim + 1);
  p.setPen(QPen(c.panel.darker(160), 1));
  p.drawArc(ring, 45 * 16, 180 * 16);
  p.setPen(QPen(c.panel.lighter(130), 1));
  p.drawArc(ring, 225 * 16, 180 * 16);
}

// Where a round instrument's face lies in its box: centre and outer edge
// (the clock's face sits left of its box's middle).
bool round_face(const main_panel::Box& b, QPointF& centre, double& radius) {
  const std::string name = b.name;
  if (name == "CLCK") {
    centre = QPointF(b.x + 35, b.y + 39);
    radius = 33;
    return true;
  }
  for (const char* round : {"ASI", "ASIA", "ALT", "ALTA", "SADI", "SALT", "SASI"})
    if (name == round) {
      centre = QPointF(b.x + b.w / 2.0, b.y + b.h / 2.0);
      radius = std::min(b.w, b.h) / 2.0;
      return true;
    }
  return false;
}

// A raised push button with its legend fitted to it.
void link_button(QPainter& p, const QRectF& box, const QString& legend, const Paint& c) {
  const QRectF b = box.adjusted(1.5, 1.5, -1.5, -1.5);
  QLinearGradient g(b.topLeft(), b.bottomLeft());
  g.setColorAt(0, c.plate.lighter(135));
  g.setColorAt(1, c.plate.darker(115));
  p.setPen(QPen(c.panel_line.darker(150), 1.5));
  p.setBrush(g);
  p.drawRoundedRect(b, 4, 4);
  const double size =
      std::min({b.height() * 0.42, b.width() * 1.12 / std::max<qsizetype>(legend.size(), 1), 14.0});
  text_in(p, b, legend, std::max(6.0, size), c.legend, true);
}

QRectF box_of(const main_panel::Box& b) { return QRectF(b.x, b.y, b.w, b.h); }
QRectF box_of(const main_panel::Link& l) { return QRectF(l.x, l.y, l.w, l.h); }
const main_panel::Link& link(const char* legend) {
  for (const auto& l : main_panel::kLinks)
    if (std::string(l.legend) == legend) return l;
  return main_panel::kLinks[0];
}

// The windscreen's glass between its posts under the cockpit's ceiling edge.
void windscreen_glass(QPainter& p, const Paint& c) {
  const double top = main_panel::kGlareTop;
  QLinearGradient sky(0, 0, 0, top);
  sky.setColorAt(0, c.glass_top);
  sky.setColorAt(1, c.glass_low);
  p.fillRect(QRectF(0, 0, main_panel::kWidth, top), sky);
  p.fillRect(QRectF(0, 0, main_panel::kWidth, 10), c.post);
  for (double x : {0.0, 566.0, 1138.0}) p.fillRect(QRectF(x, 0, x == 566.0 ? 20 : 14, top), c.post);
}

// Windscreen, centre post and the cockpit's ceiling edge; the sun visor and
// the overhead panel's edge are the links there.
void windscreen(QPainter& p, const Paint& c) {
  windscreen_glass(p, c);

  // The overhead panel's lower edge, framed, with its legend and an arrow up.
  const QRectF oh = box_of(link("OVERHEAD PANEL"));
  p.setPen(QPen(c.panel_line, 2));
  p.setBrush(c.panel);
  p.drawRect(QRectF(oh.x() + 2, 2, oh.width() - 4, 30));
  for (double x = oh.x() + 40; x < oh.right() - 30; x += 46) {
    p.setPen(QPen(c.panel_line.darker(130), 1));
    p.setBrush(c.recess);
    p.drawRoundedRect(QRectF(x, 9, 22, 14), 2, 2);
  }
  p.setPen(QPen(c.legend, 1.5, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(oh.adjusted(2, 2, -2, -2));
  const QRectF plate(oh.center().x() - 100, 46, 200, 30);
  link_button(p, plate, QStringLiteral("OVERHEAD PANEL"), c);
  QPainterPath arrow;
  arrow.moveTo(plate.right() + 18, 50);
  arrow.lineTo(plate.right() + 28, 64);
  arrow.lineTo(plate.right() + 8, 64);
  arrow.closeSubpath();
  p.fillPath(arrow, c.legend);

  // The sun visor, stowed up against the ceiling: a tinted plate on its
  // hinge rod, with its pull tab.
  const QRectF sv = box_of(link("SUN VISOR"));
  QColor tint(54, 74, 52, 210);
  if (c.legend != kMarking) tint = QColor(20, 26, 20, 230);
  p.setPen(QPen(c.post.darker(140), 2));
  p.setBrush(tint);
  QPainterPath visor;
  visor.addRoundedRect(sv.adjusted(6, 8, -6, -8), 10, 10);
  p.drawPath(visor);
  p.fillRect(QRectF(sv.x() + 10, 6, sv.width() - 20, 6), c.post.lighter(140));
  p.setBrush(c.post.lighter(120));
  p.drawRoundedRect(QRectF(sv.center().x() - 22, sv.bottom() - 16, 44, 10), 4, 4);
  text_at(p, QPointF(sv.center().x(), 50), QStringLiteral("SUN VISOR"), 13, c.legend, true);
}

void glare_shield(QPainter& p, const Paint& c) {
  const double top = main_panel::kGlareTop, bottom = main_panel::kGlareBottom;
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, c.glare_edge);
  g.setColorAt(0.06, c.glare);
  g.setColorAt(1, c.glare.darker(115));
  p.fillRect(QRectF(0, top, main_panel::kWidth, bottom - top), g);
  // The flight guidance panel and the two crews' groups on their plates.
  for (const QRectF& r : {QRectF(4, 120, 392, 98), QRectF(428, 103, 298, 136), QRectF(728, 108, 96, 128),
                          QRectF(1040, 196, 102, 38)}) {
    p.setPen(QPen(c.glare_edge, 1.5));
    p.setBrush(c.plate.darker(125));
    p.drawRoundedRect(r, 5, 5);
  }
  // The shield's padded lip over the panel.
  p.fillRect(QRectF(0, bottom - 3, main_panel::kWidth, 3), c.glare_edge);
}

void panel_face(QPainter& p, const Paint& c) {
  const double top = main_panel::kGlareBottom;
  sub_panel(p, QRectF(0, top, 431, 560), c);
  sub_panel(p, QRectF(431, top, 295, 560), c);
  sub_panel(p, QRectF(726, top, 426, 560), c);
  // The knee panel and the pedestal's head below.
  p.fillRect(QRectF(0, 800, main_panel::kWidth, 64), c.panel.darker(135));
  p.setPen(QPen(c.panel_line, 2));
  p.drawLine(QPointF(0, 800), QPointF(main_panel::kWidth, 800));
  text_at(p, QPointF(215, 776), QStringLiteral("CAPTAIN"), 11, c.legend, true);
  text_at(p, QPointF(940, 776), QStringLiteral("FIRST OFFICER"), 11, c.legend, true);
  text_at(p, QPointF(686, 408), QStringLiteral("CLOCK"), 8, c.legend, true);
}

// The GPS unit set in the panel: bezel, screen and its keys.
void gps_unit(QPainter& p, const Paint& c) {
  const QRectF g = box_of(link("GPS")).adjusted(3, 3, -3, -3);
  p.setPen(QPen(c.panel_line.darker(140), 2));
  p.setBrush(c.plate.darker(120));
  p.drawRoundedRect(g, 6, 6);
  const QRectF screen(g.x() + 8, g.y() + 24, g.width() - 16, 84);
  p.setPen(QPen(c.panel_line, 1));
  p.setBrush(QColor(14, 20, 16));
  p.drawRect(screen);
  text_at(p, QPointF(g.center().x(), g.y() + 12), QStringLiteral("GPS"), 11, c.legend, true);
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 3; ++k) link_button(p, QRectF(g.x() + 8 + k * 32, screen.bottom() + 8 + row * 22, 29, 19), "", c);
}

}  // namespace

void draw_main_panel(QPainter& p, const Row& r) {
  const Paint c = paint(r.lit);
  windscreen(p, c);
  glare_shield(p, c);
  panel_face(p, c);
  for (const auto& b : main_panel::kGauges) {
    QPointF centre;
    double radius = 0;
    if (round_face(b, centre, radius))
      round_cut_out(p, centre, radius, c);
    else
      cut_out(p, box_of(b), c);
  }
  gps_unit(p, c);
  for (const auto& l : main_panel::kLinks) {
    const std::string legend = l.legend;
    if (legend == "GPS" || legend == "SUN VISOR" || legend == "OVERHEAD PANEL") continue;
    if (legend == "PUSH") {
      link_button(p, box_of(l), QStringLiteral("TUG"), c);
      continue;
    }
    link_button(p, box_of(l), QString::fromLatin1(l.legend), c);
  }
}

// The approach view's foreground: the glare shield's edge and the panel top
// with the cut-outs of the displays that show through, and the close strip.
void draw_approach_panel(QPainter& p, const Row& r) {
  const Paint c = paint(r.lit);
  const auto& av = main_panel::kApproachPicture;
  QLinearGradient g(0, 0, 0, 56);
  g.setColorAt(0, c.glare_edge);
  g.setColorAt(0.1, c.glare);
  g.setColorAt(1, c.glare.darker(115));
  p.fillRect(QRectF(0, 0, r.width, 56), g);
  p.fillRect(QRectF(0, 53, r.width, 3), c.glare_edge);
  sub_panel(p, QRectF(0, 56, r.width, r.height - 56), c);
  for (const auto& b : main_panel::kApproachGauges) cut_out(p, QRectF(b.x - av.x, b.y - av.y, b.w, b.h), c);
  const QRectF close(6, 62, main_panel::kApproachCloseWidth - 12, r.height - 70);
  p.setPen(QPen(c.legend, 1.5, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(close, 6, 6);
  link_button(p, QRectF(close.x() + 8, close.bottom() - 58, close.width() - 16, 48), "", c);
}

// The sun visor let down over the captain's windscreen: a tinted plate on
// its hinge rod under the ceiling, the sky showing through it, and the
// windscreen's posts where the window lies over the panel's own (its window
// is the windscreen's height, so only the picture's top shows).
void draw_sun_visor(QPainter& p, const Row& r) {
  const Paint c = paint(r.lit);
  p.fillRect(QRectF(0, 0, r.width, r.height), c.post);
  windscreen_glass(p, c);
  const QRectF plate(22, 14, 566 - 22 - 8, main_panel::kGlareTop - 14 - 6);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(c.post.darker(150), 2));
  p.setBrush(QColor(20, 60, 36, 150));  // a green tint, the sky seen through it
  p.drawRoundedRect(plate, 10, 10);
  p.setPen(QPen(c.post.lighter(150), 4, Qt::SolidLine, Qt::RoundCap));  // the hinge rod
  p.drawLine(QPointF(plate.left() + 20, 12), QPointF(plate.right() - 20, 12));
  p.setPen(QPen(c.post.darker(150), 1));
  p.setBrush(c.post.lighter(120));
  for (double x : {plate.left() + 30, plate.right() - 54}) p.drawRoundedRect(QRectF(x, 8, 24, 12), 3, 3);
  // The pull tab at its lower edge.
  p.drawRoundedRect(QRectF(plate.center().x() - 30, plate.bottom() - 14, 60, 10), 4, 4);
}

// The FMC gauge: the CDU in miniature, its screen and a row of keys, that
// brings the CDU up when clicked.
void draw_fmc_button(QPainter& p, const Row& r) {
  const Paint c = paint(r.lit);
  p.setPen(QPen(QColor(20, 22, 24), 1.5));
  p.setBrush(QColor(58, 62, 68));
  p.drawRoundedRect(QRectF(0.75, 0.75, r.width - 1.5, r.height - 1.5), 4, 4);
  const QRectF screen(6, 4, 46, r.height - 8);
  p.setBrush(QColor(14, 16, 14));
  p.drawRect(screen);
  p.setPen(QPen(QColor(80, 230, 110), 1.6));
  for (int line = 0; line < 4; ++line) {
    const double y = screen.y() + 4 + line * 5;
    p.drawLine(QPointF(screen.x() + 4, y), QPointF(screen.right() - (line % 2 ? 14 : 6), y));
  }
  for (int k = 0; k < 4; ++k) {
    p.setPen(QPen(QColor(24, 26, 28), 1));
    p.setBrush(QColor(96, 100, 106));
    p.drawRoundedRect(QRectF(58 + k * 16, r.height - 11, 13, 7), 1.5, 1.5);
  }
  text_in(p, QRectF(56, 2, r.width - 60, 15), QStringLiteral("FMC"), 12, c.legend, true);
}

}  // namespace art
