// Panel faces: the main panel, overhead and pedestal backgrounds, the
// control stand (art_stand.cpp), the pedestal trim panel and the approach
// view; lit pictures are the same under integral lighting (dark paint,
// glowing legends).
#include <QLinearGradient>
#include <QPainterPath>
#include <sstream>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_main_panel.h"
#include "content/pictures/art/art_pedestal.h"
#include "content/pictures/art/art_stand.h"
#include "content/pictures/pedestal_layout.h"

namespace art {

namespace {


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

}  // namespace

// Parameters: style=main|overhead|pedestal|stand|quadrant|close|trim|approach|case,
// model (written on the panel), texts=x,y,size,TEXT|... legends.
QImage draw_panel(const Row& r) {
  const std::string style = r.param("style", "case");
  QImage img = canvas(r, style == "quadrant" || style == "close" ? Qt::black : paint_of(r, kPanel));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor panel = paint_of(r, kPanel);
  const QRectF all(0, 0, r.width, r.height);
  if (style == "quadrant") {
    // See-through: the stand picture under CSTD draws the model's quadrant.
  } else if (style == "close") {
    // A window's close zone, see-through around its mark (the control
    // stand's look).
    draw_close_mark(p, all.adjusted(r.width / 2.0 - 19, 2, 19 - r.width / 2.0, -2),
                    {QColor(24, 26, 30), 1.5, QColor(58, 66, 74), kMarking, 2.5, QPointF(12, 7)});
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
    p.fillRect(all, paint_of(r, QColor(40, 44, 49)));
    draw_pedestal(p, r, QPointF(0, 0));
  } else if (style == "stand") {
    draw_stand(p, r);
  } else if (style == "trim") {
    grid(p, all, 1, 1, panel);
  } else if (style == "approach") {
    // The view ahead over the glare shield, the horizon above the
    // approach view's panel edge and the runway running down to it; below
    // the cockpit's dark lining, which the overhead window shows between
    // its panels.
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
    // The aft pedestal, where the approach view's own picture covers this
    // one: the pedestal window shows it from here.
    draw_pedestal(p, r, QPointF(pedestal::kAtlasX, pedestal::kAtlasY));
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
    text_at(p, QPointF(f[0], f[1]), QString::fromStdString(t.substr(comma + 1)), f[2], ink_of(r), true);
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
  if (!r.label.empty() && style != "quadrant" && style != "main" && style != "stand")
    text_at(p, QPointF(90, r.height - 16), QString::fromStdString(r.label), 11, ink_of(r), true);
  return img;
}

}  // namespace art
