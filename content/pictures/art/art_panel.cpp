// Panel faces: the main panel, overhead and pedestal backgrounds, the
// control stand with its quadrant, the pedestal trim panel and the approach
// view; lit pictures are the same under integral lighting (dark paint,
// glowing legends).
#include <QLinearGradient>
#include <QPainterPath>
#include <sstream>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_main_panel.h"

namespace art {

namespace {

QColor lit(const Row& r, QColor c) { return r.lit ? integral(c) : c; }
QColor legend_ink(const Row& r) { return r.lit ? kGlow : kMarking; }

std::vector<double> numbers(const std::string& s) {
  std::vector<double> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    try {
      out.push_back(std::stod(part));
    } catch (const std::exception&) {
      out.push_back(0);
    }
  }
  return out;
}

// Screw heads in the corners of a sub-panel.
void screws(QPainter& p, const QRectF& box, QColor c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c.darker(160));
  for (QPointF pt : {box.topLeft() + QPointF(6, 6), box.topRight() + QPointF(-6, 6), box.bottomLeft() + QPointF(6, -6),
                     box.bottomRight() + QPointF(-6, -6)})
    p.drawEllipse(pt, 2.2, 2.2);
}

// Sub-panels of a grid of cols x rows, each framed.
void grid(QPainter& p, const QRectF& area, int cols, int rows, QColor c) {
  const double w = area.width() / cols, h = area.height() / rows;
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      const QRectF box(area.x() + i * w + 2, area.y() + j * h + 2, w - 4, h - 4);
      p.setPen(QPen(c.darker(130), 2));
      p.setBrush(c);
      p.drawRect(box);
      screws(p, box, c);
    }
}

void quadrant(QPainter& p, const Row& r) {
  // Slots of the levers with their notch marks, on the see-through stand.
  const QColor plate = lit(r, QColor(48, 54, 60));
  const QColor slot(16, 16, 18);
  p.setPen(QPen(plate.darker(140), 2));
  p.setBrush(plate);
  p.drawRoundedRect(QRectF(180, 60, 520, 610), 14, 14);
  p.drawRoundedRect(QRectF(715, 130, 130, 380), 10, 10);
  p.drawRoundedRect(QRectF(2, 70, 150, 380), 10, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(slot);
  for (double x : {241.0, 365.0}) p.drawRoundedRect(QRectF(x - 6, 90, 12, 560), 5, 5);
  for (double x : {530.0, 621.0}) p.drawRoundedRect(QRectF(x - 6, 95, 12, 465), 5, 5);
  p.drawRoundedRect(QRectF(779 - 6, 160, 12, 330), 5, 5);
  p.drawRoundedRect(QRectF(60, 95, 12, 330), 5, 5);
  const QColor ink = legend_ink(r);
  auto legend = [&](double x, double y, const char* t, double size = 12) {
    text_at(p, QPointF(x, y), QString::fromLatin1(t), size, ink, true);
  };
  // Power levers: 0.77 of the travel is the notch (y from the lever's rest).
  for (auto [y, t] : {std::pair{461 - 282.0 + 30, "NOTCH"}, {461 - 366.0 + 30, "RAMP"}, {461.0 + 30, "FI"}, {600.0, "GI"}})
    legend(303, y, t, 11);
  for (auto [y, t] : {std::pair{428 - 328.0 + 25, "100 OVRD"}, {428 - 98.4 + 25, "AUTO"}, {428.0 + 25, "FTR"}})
    legend(576, y, t, 11);
  for (auto [y, t] : {std::pair{166 + 10.0, "0"}, {166 + 150.0, "15"}, {166 + 300.0, "30"}}) legend(822, y, t, 12);
  legend(780, 145, "FLAPS", 13);
  legend(76, 85, "OFF", 12);
  legend(76, 440, "PARK", 12);
  legend(440, 640, "POWER", 12);
  legend(576, 625, "CONDITION", 12);
  p.setPen(QPen(ink, 2));
  // Notch marks beside the power and condition slots.
  p.drawLine(QPointF(215, 461 - 282.0 + 30), QPointF(228, 461 - 282.0 + 30));
  p.drawLine(QPointF(505, 428 - 98.4 + 25), QPointF(518, 428 - 98.4 + 25));
  // The FSUIPC area and the fuel shut-off buttons.
  p.setPen(QPen(plate.darker(150), 2));
  p.setBrush(lit(r, QColor(70, 76, 84)));
  p.drawRoundedRect(QRectF(672, 702, 136, 56), 6, 6);
  legend(740, 730, "ENG START", 12);
  p.setBrush(lit(r, QColor(160, 36, 30)));
  p.drawEllipse(QPointF(536, 592), 30, 30);
  p.drawEllipse(QPointF(661, 592), 30, 30);
  legend(536, 592, "SO 1", 11);
  legend(661, 592, "SO 2", 11);
}

}  // namespace

// Parameters: style=main|overhead|pedestal|stand|quadrant|trim|approach|case,
// model (written on the panel), texts=x,y,size,TEXT|... legends.
QImage draw_panel(const Row& r) {
  const std::string style = r.param("style", "case");
  QImage img = canvas(r, style == "quadrant" ? Qt::black : lit(r, kPanel));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor panel = lit(r, kPanel);
  const QRectF all(0, 0, r.width, r.height);
  if (style == "quadrant") {
    quadrant(p, r);
  } else if (style == "main") {
    draw_main_panel(p, r);
  } else if (style == "approach_panel") {
    draw_approach_panel(p, r);
  } else if (style == "visor") {
    draw_sun_visor(p, r);
  } else if (style == "fmc") {
    draw_fmc_button(p, r);
  } else if (style == "overhead") {
    grid(p, all, 5, 4, panel);
  } else if (style == "pedestal") {
    grid(p, QRectF(0, 0, r.width, r.height * 0.55), 6, 1, panel);
    grid(p, QRectF(0, r.height * 0.55, r.width, r.height * 0.45), 3, 1, panel);
  } else if (style == "stand") {
    QLinearGradient g(0, 0, r.width, 0);
    g.setColorAt(0, lit(r, QColor(30, 34, 38)));
    g.setColorAt(0.5, lit(r, QColor(58, 66, 74)));
    g.setColorAt(1, lit(r, QColor(30, 34, 38)));
    p.fillRect(all, g);
    p.setPen(QPen(lit(r, QColor(24, 26, 30)), 3));
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(120, 10, 912, 800), 20, 20);
    p.fillRect(QRectF(0, 820, r.width, 44), lit(r, QColor(36, 40, 46)));
    text_at(p, QPointF(751, 847), QStringLiteral("PEDESTAL"), 14, legend_ink(r), true);
    text_at(p, QPointF(1072, 847), QStringLiteral("PEDESTAL"), 14, legend_ink(r), true);
  } else if (style == "trim") {
    grid(p, all, 1, 1, panel);
  } else if (style == "approach") {
    // The view ahead over the glare shield, the horizon above the
    // approach view's panel edge and the runway running down to it; below
    // the cockpit's dark lining, which the overhead and pedestal windows
    // show between their panels.
    const double horizon = r.height * 0.27, edge = r.height * 0.72;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, r.lit ? QColor(8, 12, 26) : QColor(70, 120, 190));
    sky.setColorAt(1, r.lit ? QColor(20, 28, 48) : QColor(170, 200, 230));
    p.fillRect(QRectF(0, 0, r.width, horizon), sky);
    p.fillRect(QRectF(0, horizon, r.width, edge - horizon), r.lit ? QColor(14, 18, 12) : QColor(90, 110, 70));
    QPainterPath runway;
    runway.moveTo(r.width / 2.0 - 8, horizon);
    runway.lineTo(r.width / 2.0 + 8, horizon);
    runway.lineTo(r.width / 2.0 + 200, edge);
    runway.lineTo(r.width / 2.0 - 200, edge);
    runway.closeSubpath();
    p.fillPath(runway, r.lit ? QColor(24, 24, 26) : QColor(70, 70, 74));
    p.fillRect(QRectF(0, r.height * 0.72, r.width, r.height * 0.28), r.lit ? QColor(16, 18, 20) : QColor(40, 44, 49));
  } else {
    p.setPen(QPen(panel.darker(140), 2));
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(1, 1, r.width - 2, r.height - 2), 4, 4);
  }
  for (std::stringstream ss(r.param("texts")); ss.good();) {
    std::string t;
    std::getline(ss, t, '|');
    const auto f = numbers(t);
    const auto comma = t.rfind(',');
    if (f.size() < 4 || comma == std::string::npos) continue;
    text_at(p, QPointF(f[0], f[1]), QString::fromStdString(t.substr(comma + 1)), f[2], legend_ink(r), true);
  }
  for (std::stringstream ss(r.param("windows")); ss.good();) {
    std::string t;
    std::getline(ss, t, '|');
    const auto f = numbers(t);
    if (f.size() < 4) continue;
    p.setPen(QPen(QColor(90, 92, 96), 1));
    p.setBrush(kInk);
    p.drawRect(QRectF(f[0] - 0.5, f[1] - 0.5, f[2] + 1, f[3] + 1));
  }
  if (!r.label.empty() && style != "quadrant" && style != "main")
    text_at(p, QPointF(90, r.height - 16), QString::fromStdString(r.label), 11, legend_ink(r), true);
  return img;
}

}  // namespace art
