// Needles: pointers with a tail, bugs (a marker at the tip), clock hands and
// the striped maximum-speed pointer, all pointing right from the rotation
// centre (the picture's reference point), on black (see-through).
#include <QPainterPath>
#include <algorithm>

#include "content/pictures/art/art.h"
#include "gaugepack/gauges/dials.h"

namespace art {

// Parameters: style=pointer|bug|hand|barber, colour, tip (bug marker length).
QImage draw_needle(const Row& r) {
  QImage img = canvas(r, Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const gp::dials::NeedleShape* shape = gp::dials::find_needle(r.id);
  const double cx = shape ? shape->ref_x : 0, cy = shape ? shape->ref_y + 0.5 : r.height / 2.0;
  const double w = r.width, h = r.height;
  const std::string style = r.param("style", "pointer");
  const QColor colour = r.colour("colour", kMarking);
  p.setPen(Qt::NoPen);
  if (style == "bug") {
    // A marker at the rim: a notched block whose point looks at the centre.
    const double len = r.number("tip", std::min(8.0, w / 3));
    QPainterPath bug;
    bug.moveTo(w - len, cy);
    bug.lineTo(w, 0.5);
    bug.lineTo(w, h - 0.5);
    bug.closeSubpath();
    p.setBrush(colour);
    p.drawPath(bug);
    return img;
  }
  const double half = std::max(0.5, (h - 1) / 2.0);
  QPainterPath body;
  body.moveTo(0.5, cy - half * 0.7);
  body.lineTo(cx, cy - half);
  body.lineTo(w - std::min(6.0, w / 5), cy - half * 0.8);
  body.lineTo(w, cy);
  body.lineTo(w - std::min(6.0, w / 5), cy + half * 0.8);
  body.lineTo(cx, cy + half);
  body.lineTo(0.5, cy + half * 0.7);
  body.closeSubpath();
  p.setBrush(colour);
  p.drawPath(body);
  if (style == "barber") {
    p.setClipPath(body);
    for (double x = cx; x < w; x += 6) p.fillRect(QRectF(x, 0, 3, h), QColor(220, 30, 30));
    p.setClipping(false);
  }
  if (style != "hand" && cx > 1) {
    p.setBrush(QColor(40, 40, 44));
    p.drawEllipse(QPointF(cx, cy), std::min(half + 1, 3.0), std::min(half + 1, 3.0));
  }
  return img;
}

}  // namespace art
