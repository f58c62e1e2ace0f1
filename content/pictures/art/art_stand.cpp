// The control-stand window's pictures, one per model by day and lit: the
// stand's body, the lever quadrant with the model's own markings (CSTD's
// background is see-through, so the quadrant under its levers is drawn
// here), the link that opens the aft pedestal and the window's close mark.
//
// What differs between the models on the real quadrant:
// - the power levers' notch and ramp: every model but the 42-300, whose
//   levers have no notch;
// - the condition levers: AUTO in a notch with 100 OVRD above on the -500
//   series, a MIN RPM to MAX RPM range on the older ones;
// - the flap lever's gates, the model's flap detents:
//   0/15/30/45 on the 42-300, 0/15/25/35 on the 42-500, 0/15/30 on the 72.
#include <QLinearGradient>
#include <QPainterPath>
#include <string>
#include <vector>

#include "content/pictures/art/art.h"
#include "content/pictures/art/art_stand.h"

namespace art {

namespace {

// CSTD's place in the control-stand window (the panel configuration puts
// it at 150,0, 911 wide for its 867 design pixels).
constexpr double kCstdX = 150, kCstdScale = 911.0 / 867.0;
// The stand window's links: APDT opens the aft pedestal, CSTC closes the
// window.
const QRectF kPedestalLink(175, 790, 802, 52);
const QRectF kCloseLink(1070, 0, 78, 30);

struct Gate {
  double travel;  // 0 = up (flaps 0) to 1 = fully down
  const char* legend;
};

struct Quadrant {
  const char* model;  // the picture row's label
  bool power_notch, condition_auto;
  std::vector<Gate> flaps;
};

const Quadrant kQuadrants[] = {
    {"ATR 42-300", false, false, {{0, "0"}, {1 / 3.0, "15"}, {2 / 3.0, "30"}, {1, "45"}}},
    {"ATR 42-500", true, true, {{0, "0"}, {1 / 3.0, "15"}, {2 / 3.0, "25"}, {1, "35"}}},
    {"ATR 72", true, false, {{0, "0"}, {0.5, "15"}, {1, "30"}}},
    {"ATR 72-500", true, true, {{0, "0"}, {0.5, "15"}, {1, "30"}}},
};

const Quadrant& quadrant_of(const std::string& model) {
  for (const auto& q : kQuadrants)
    if (model == q.model) return q;
  return kQuadrants[3];
}

// Where the levers' grips stand, in CSTD's pixels, for a lever value
// (fraction of full travel) or a flap gate: the lever pictures' places, the
// grips' centres in them and the offsets the gauge gives them.  The grips
// lie in the middle of their hot spots (the power levers' areas across 201
// to 281 and 373 to 430, the condition levers' 494 to 554 and 619 to 679),
// which take them over the whole of their travel.
double power_y(double v) { return 461 + 93 - 366.2463918 * v; }
// Power lever values: flight idle's gate, and full reverse (-4096 of
// 16383), the foot of the lever's travel, which a drag reaches.
constexpr double kFlightIdle = 0.1, kFullReverse = -0.25;
double condition_y(double v) { return 428 + 45 - 328.0 * v; }
double flap_y(double travel) { return 166 + 20 + 300 * travel; }
constexpr double kPowerSlots[] = {241, 401.5}, kConditionSlots[] = {524, 649}, kFlapSlot = 779;

void legend(QPainter& p, const Row& r, double x, double y, const char* t, double size = 12) {
  text_at(p, QPointF(x, y), QString::fromLatin1(t), size, ink_of(r), true);
}

// A detent across a slot: a notch cut into both its edges.
void notch(QPainter& p, const Row& r, double x, double y) {
  p.setPen(QPen(ink_of(r), 2));
  p.drawLine(QPointF(x - 16, y), QPointF(x - 8, y));
  p.drawLine(QPointF(x + 8, y), QPointF(x + 16, y));
}

void quadrant(QPainter& p, const Row& r, const Quadrant& q) {
  const QColor plate = paint_of(r, QColor(48, 54, 60));
  const QColor slot(16, 16, 18);
  p.setPen(QPen(plate.darker(140), 2));
  p.setBrush(plate);
  p.drawRoundedRect(QRectF(180, 60, 520, 640), 14, 14);
  p.drawRoundedRect(QRectF(705, 130, 140, 380), 10, 10);
  p.drawRoundedRect(QRectF(2, 70, 150, 380), 10, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(slot);
  // The power levers' slots end under the handles at full reverse, where
  // the levers' travel does.
  for (double x : kPowerSlots) p.drawRoundedRect(QRectF(x - 6, 90, 12, power_y(kFullReverse) + 30 - 90), 5, 5);
  for (double x : kConditionSlots) p.drawRoundedRect(QRectF(x - 6, 95, 12, 465), 5, 5);
  p.drawRoundedRect(QRectF(kFlapSlot - 6, 160, 12, 330), 5, 5);
  p.drawRoundedRect(QRectF(60, 95, 12, 330), 5, 5);

  // Power levers: ground idle where the simulator's idle puts them (the
  // lever at 0, as a flight starts), flight idle a gate above it, reverse
  // at the bottom of their travel; the notch and the ramp above where the
  // model has them.
  const double power_mid = (kPowerSlots[0] + kPowerSlots[1]) / 2;
  legend(p, r, power_mid, power_y(kFlightIdle), "FI", 11);
  for (double x : kPowerSlots) notch(p, r, x, power_y(kFlightIdle));
  legend(p, r, power_mid, power_y(0), "GI", 11);
  legend(p, r, power_mid, power_y(kFullReverse), "REV", 11);
  if (q.power_notch) {
    for (double x : kPowerSlots) notch(p, r, x, power_y(0.77));
    legend(p, r, power_mid, power_y(0.77), "NOTCH", 11);
    // The ramp: a wedge beside each slot from the notch to full travel.
    p.setPen(Qt::NoPen);
    p.setBrush(ink_of(r));
    for (double x : kPowerSlots) {
      QPainterPath ramp;
      ramp.moveTo(x + 10, power_y(0.77) - 6);
      ramp.lineTo(x + 20, power_y(1.0));
      ramp.lineTo(x + 10, power_y(1.0));
      ramp.closeSubpath();
      p.drawPath(ramp);
    }
    legend(p, r, power_mid, power_y(0.9), "RAMP", 11);
  }
  // Condition levers.
  const double cond_mid = (kConditionSlots[0] + kConditionSlots[1]) / 2;
  // A legend between the condition levers' grips is narrow: two short
  // lines where one would run under the grips resting there.
  const auto stacked = [&](double y, const char* first, const char* second) {
    legend(p, r, cond_mid, y - 5.5, first, 9);
    legend(p, r, cond_mid, y + 5.5, second, 9);
  };
  if (q.condition_auto) {
    stacked(condition_y(1.0), "100", "OVRD");
    for (double x : kConditionSlots) notch(p, r, x, condition_y(0.3));
    legend(p, r, cond_mid, condition_y(0.3), "AUTO", 11);
  } else {
    // The lever sets the propeller speed from 70 % at its foot (lever 0)
    // to 100 % at the top.
    stacked(condition_y(1.0), "MAX", "RPM");
    stacked(condition_y(0.0), "MIN", "RPM");
    // The range the propeller speed is set in.
    p.setPen(QPen(ink_of(r), 2));
    p.drawLine(QPointF(cond_mid, condition_y(1.0) + 14), QPointF(cond_mid, condition_y(0.0) - 14));
  }
  legend(p, r, cond_mid, condition_y(-0.25), "FTR", 11);

  // Flap lever: a gate at each setting, its figure beside the slot.
  legend(p, r, kFlapSlot, 145, "FLAPS", 13);
  for (const Gate& g : q.flaps) {
    notch(p, r, kFlapSlot, flap_y(g.travel));
    legend(p, r, 832, flap_y(g.travel), g.legend, 12);
  }
  legend(p, r, 76, 85, "OFF", 12);
  legend(p, r, 76, 440, "PARK", 12);
  legend(p, r, (kPowerSlots[0] + kPowerSlots[1]) / 2, 686, "POWER", 12);
  legend(p, r, 576, 640, "CONDITION", 12);

  // The engine start area and the fuel shut-off buttons.
  p.setPen(QPen(plate.darker(150), 2));
  p.setBrush(paint_of(r, QColor(70, 76, 84)));
  p.drawRoundedRect(QRectF(672, 702, 136, 44), 6, 6);
  legend(p, r, 740, 724, "ENG START", 12);
  p.setBrush(paint_of(r, QColor(160, 36, 30)));
  p.drawEllipse(QPointF(536, 592), 30, 30);
  p.drawEllipse(QPointF(661, 592), 30, 30);
  // Their legend between them: a lever at fuel shut-off lies over its button.
  legend(p, r, 598.5, 586, "FUEL", 9);
  legend(p, r, 598.5, 598, "SO", 9);
}

}  // namespace

void draw_stand(QPainter& p, const Row& r) {
  const QRectF all(0, 0, r.width, r.height);
  QLinearGradient g(0, 0, r.width, 0);
  g.setColorAt(0, paint_of(r, QColor(30, 34, 38)));
  g.setColorAt(0.5, paint_of(r, QColor(58, 66, 74)));
  g.setColorAt(1, paint_of(r, QColor(30, 34, 38)));
  p.fillRect(all, g);
  p.setPen(QPen(paint_of(r, QColor(24, 26, 30)), 3));
  p.setBrush(paint_of(r, kPanel));
  p.drawRoundedRect(QRectF(120, 10, 930, 776), 20, 20);

  p.save();
  p.translate(kCstdX, 0);
  p.scale(kCstdScale, kCstdScale);
  quadrant(p, r, quadrant_of(r.label));
  p.restore();

  // The aft pedestal lies below the stand: its link across the bottom.
  draw_window_link(p, r, kPedestalLink, QStringLiteral("PEDESTAL"), false, 90);
  draw_window_close(p, r, kCloseLink);
  text_at(p, QPointF(90, r.height - 16), QString::fromStdString(r.label), 11, ink_of(r), true);
}

}  // namespace art
