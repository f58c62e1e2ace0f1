// Fly-by turns on the route's legs: which turns are flown as fly-bys, where
// one begins before its point and on what radius, the steering through it
// onto the next leg, a leg too short for the fly-bys at its two ends, and
// when the point of a fly-by is sequenced (not before its turn begins, once
// the turn's middle is passed).
#include <cmath>
#include <optional>

#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/lateral_route.h"
#include "sharedblocks/route_turn.h"

namespace gp::lateral_route {

// A course change (degrees, either way) flown as a fly-by: the rule the
// flight verdict judges turns by, on the figure turn_at gives.  With a
// slack of its own (half a degree, for the figures of the guidance's course
// formula) a turn a little past 120 degrees was begun as a fly-by 2.6 NM
// before its point and the verdict, taking it for a turn from the point,
// charged the anticipation as cross-track on the leg before.
bool fly_by(double turn) { return route_turn::fly_by(turn); }

// The turn at route point i, from the leg that arrives there to the leg
// that leaves it (degrees, positive right; NaN without one of the legs).
double turn_at(const Blocks& b, std::int32_t i) {
  const Point p0 = route_point(b, i - 1), p1 = route_point(b, i), p2 = route_point(b, i + 1);
  return route_turn::turn_deg(p0.lat, p0.lon, p1.lat, p1.lon, p2.lat, p2.lon);
}

// The radius of a turn onto a leg: at the ground speed on it where that is
// the larger.  Turned onto a leg with the wind behind, the aircraft gains
// the wind's speed over the ground as it comes round, and its circle over
// the ground widens: begun where the radius of the moment starts it, it
// ran a mile or more past the leg before coming back.
double turn_radius_onto(double course_true) { return radius_at(std::fmax(speed_kt(), ground_speed_on(course_true))); }

// Where a fly-by turn onto a leg begins, before its point (nm): r tan(angle
// / 2) and the roll into it.
double fly_by_start_nm(double turn, double course_true) {
  return turn_radius_onto(course_true) * std::tan(turn * 0.5 * kGuideDegToRad) + speed_kt() * kRollInSeconds / 3600.0;
}

namespace {

// The smallest fly-by whose start is planned over the ground.  Under a
// right angle the arc is short and its path over the ground stays close to
// the circle of its largest radius, whose start already keeps it within
// the turn's allowance in 60 kt; planned over the ground there, the later
// start rolled out against a crab still growing and held the leg with
// more heading dither, for nothing gained.  (Half a degree under the
// right angle: the turn figured from the legs' stored positions.)
constexpr double kGroundPlannedDeg = 89.5;

// How far before its point a fly-by may begin at most (nm): a circle at the
// true airspeed and the whole wind behind, its r tan(angle / 2) and a
// radius more, and the roll into it.  Beyond it the turn is not planned.
double fly_by_reach_nm(double turn) {
  const ground_turn::Air air = turn_air();
  const double r = radius_at(std::fmax(air.tas_kt, air.gain_to_kt) + wind_kt());
  return r * (std::tan(std::fabs(turn) * 0.5 * kGuideDegToRad) + 1.0) + speed_kt() * kRollInSeconds / 3600.0;
}

// Whether a fly-by onto the leg from `to` to `next` (turning `side`, 1
// right), begun now from the present heading and flown over the ground in
// the wind of the moment at the true airspeed and the bank flown here,
// rolls out on that leg or beyond it.  In a strong wind the turn over the
// ground is no circle (tight across the wind, wide with it behind): begun
// where r tan(angle / 2) of the largest radius puts it, a turn onto a leg
// with the wind behind began early, came round short of the leg and closed
// on it at an intercept, a mile inside the corner.  Nullopt where the turn
// cannot be flown out (no speed, a wind as fast).
std::optional<bool> ground_turn_reaches(Point to, Point next, int side) {
  const auto r = ground_roll_out(to, next, side);
  if (!r) return std::nullopt;
  // A right turn comes onto the leg from its right (x positive, the leg's
  // course behind the aircraft's right wing): on it or past it to its left.
  return side * (r->x_now + r->across_end) <= 0.0;
}

}  // namespace

// Whether the fly-by at the active point is due: begun now, its turn over
// the ground rolls out on the next leg or beyond it (ground_turn_reaches);
// where the wind leaves no turn to plan, where r tan(angle / 2) of the
// radius onto the next leg starts it.
bool fly_by_due(const Blocks& b, const RouteIndex& idx, Point to, double turn, double course_true) {
  if (idx.current + 1 > idx.last) return false;
  const Leg ahead = leg(aircraft(), to);
  if (!ahead.finite() || ahead.distance > fly_by_reach_nm(turn)) return false;
  const auto reaches = ground_turn_reaches(to, route_point(b, idx.current + 1), turn < 0.0 ? -1 : 1);
  return reaches ? *reaches : ahead.distance <= fly_by_start_nm(std::fabs(turn), course_true);
}

namespace {

// Whether the leg to route point i is too short for the fly-by turns at its
// two ends (the second would begin before the first rolls out): it is not
// flown, the aircraft goes from the leg before it onto the leg after it the
// shorter way, as one turn.  Flown one after the other, the first would go
// on to the short leg's course past the leg itself and the second come back
// from beyond it, further round than the route turns.
bool leg_skipped(const Blocks& b, const RouteIndex& idx, std::int32_t i, double r) {
  if (i < 1 || i + 1 >= idx.last) return false;
  const Leg short_leg = leg(route_point(b, i - 1), route_point(b, i));
  if (!short_leg.finite()) return false;
  const double first = std::fabs(turn_at(b, i - 1)), second = std::fabs(turn_at(b, i));
  if (!fly_by(first) || !fly_by(second)) return false;
  const double k = 0.5 * kGuideDegToRad;
  return short_leg.distance < r * (std::tan(first * k) + std::tan(second * k));
}

}  // namespace

// The course to fly on the active leg: its own where a turn begun now rolls
// out on it, else the intercept that closes on it (the lead point marks the
// progress along the leg and its end).  Near the active point a turn onto
// the next leg of 120 degrees or less begins where its turn flown over the
// ground in the wind rolls out on that leg (fly_by_due), unless the
// aircraft is still joining the active leg and can join it before the
// point; a sharper one is flown over the point.  A leg too short for the
// fly-bys at its ends is passed by for the leg after it.
Steer steering_course(const Blocks& b, const RouteIndex& idx, Point from, Point to, const Leg& to_lead) {
  const double r = own_turn_radius();
  auto active = active_across(from, to);
  if (!active || !(r > 0.0)) return {to_lead.course, std::nullopt};
  if (const auto from_track = turn_from_track(b, idx, from, to)) return *from_track;
  if (leg_skipped(b, idx, idx.current, r)) {
    if (const auto after = across(to, route_point(b, idx.current + 1))) return {capture_course(*after, r), after};
  }
  if (idx.current + 1 < idx.last) {
    const auto next = across(to, route_point(b, idx.current + 1));
    const Leg ahead = leg(aircraft(), to), in = leg(from, to);
    if (next && ahead.finite() && in.finite()) {
      const double turn = std::fabs(std::remainder(next->course - active->course, 360.0));
      // A fly-by or not as every other step of the turn takes it (where it
      // begins, when its point is passed, the latch of a sharp one) and as
      // the flight verdict judges it: by the turn at the point.  Judged from
      // the active leg's course where the aircraft is, a long leg's turn of
      // about 120 degrees was a fly-by here and a turn from the point there,
      // and the fly-by begun here was dropped mid-way for the leg behind,
      // flown back to and turned round from.
      const double at = turn_at(b, idx.current);
      const bool by = fly_by(at);
      const double r_onto = turn_radius_onto(next->course);
      // Begun: the track turned toward the next leg already, within the
      // start of a turn of the radius onto it (after a short leg still
      // being joined, where the track already lies off the leg).
      const double start = fly_by_start_nm(turn, next->course);
      const bool begun = next->closing < turn - 2.0 && ahead.distance <= start;
      const double signed_turn = std::isfinite(at) ? std::copysign(turn, at) : turn;
      // A turn of a right angle or more begins where its turn over the
      // ground is due; a smaller one, whose path over the ground the
      // circle of its largest radius bounds closely, where that circle
      // starts it, once a turn begun now would roll out on the leg.
      const bool due = turn >= kGroundPlannedDeg ? begun || fly_by_due(b, idx, to, signed_turn, next->course)
                                                 : ahead.distance <= start && (begun || roll_out_now(*next, r_onto));
      // Still joining the active leg, it is joined first; but a fly-by
      // begun from on the leg where its own rule starts it is flown
      // through: its own track then closes on the leg from beside it (a
      // few hundredths of a mile outside the turn, as a crosswind leaves
      // the aircraft), and that is no join.  Dropped for it, the turn came
      // back to the leg and began again a quarter of a mile later, and
      // swung past the next leg by as much.  (A track that only leans
      // toward the next leg as it settles on this one has begun nothing.)
      // Begun tracking along the leg a few hundredths of a mile inside the
      // turn, as whole-degree heading targets leave it closing on the leg at
      // under a degree, the turn's first degrees read as a join: a fly-by of
      // 88 degrees at 340 kt was dropped so 3.5 NM before its point, begun
      // again as the lead point reached the point 0.8 NM later and swung
      // 0.9 NM beyond the leg after it.  It is flown through from beside
      // the leg as from on it.
      const bool begun_here = lateral.flyby_point == idx.current;
      if (by && due && (begun_here || !joins_before_point(*active, along_to_go(from, to))) &&
          !sharp_turn_coming_round(b, idx, from, to)) {
        // Not begun, `due` is that rule already; begun, it is asked again.
        if (!begun_here && beside_leg(*active) &&
            (!begun || (turn >= kGroundPlannedDeg ? fly_by_due(b, idx, to, signed_turn, next->course) : roll_out_now(*next, r_onto))))
          lateral.flyby_point = idx.current;
        if (leg_skipped(b, idx, idx.current + 1, r)) {
          if (const auto after = across(route_point(b, idx.current + 1), route_point(b, idx.current + 2)))
            return {capture_course(*after, r), after};
        }
        return {capture_course(*next, r_onto), next};
      }
    }
  }
  return {capture_course(*active, r), active};
}

// Whether the aircraft has turned onto the next leg past the bisector of a
// fly-by turn at the active point.  The lead point stays behind on a turn
// begun well before the point (a large radius, a turn of up to 120
// degrees), so the point is sequenced here, as the turn's middle is passed.
// Whether the active point is one the route runs straight on over (a turn
// onto the next leg whose fly-by would begin less than a pass step before
// it: nothing to anticipate) and the aircraft is not yet abeam it.  Such a
// point is sequenced abeam, not where the lead point reaches it a turn's
// radius before: the leg's end, and any restriction on it, is flown to.
// A next leg shorter than the lead (`lead_nm`) is not held for: its own
// point would be reached by the lead point, and sequenced, in the same step.
bool straight_on_short_of(const Blocks& b, const RouteIndex& idx, Point from, Point to, double lead_nm) {
  if (idx.current + 1 > idx.last) return false;
  const Leg in = leg(from, to), out = leg(to, route_point(b, idx.current + 1)), at = leg(to, aircraft());
  if (!in.finite() || !out.finite() || !at.finite() || out.distance < lead_nm) return false;
  const double turn = std::fabs(turn_at(b, idx.current));
  if (!(own_turn_radius() * std::tan(turn * 0.5 * kGuideDegToRad) < kPassStep)) return false;
  if (at.distance <= kPassStep * 0.1) return false;  // over the point
  return std::cos((at.course - in.course) * kGuideDegToRad) < 0.0;
}

// Whether the active point is a fly-by whose turn has not yet begun: the
// lead point, a turn radius ahead, reaches the point before the turn's own
// start (r tan(angle / 2) and the roll-in) for every turn short of about
// 100 degrees at the ATR's speeds.  Sequenced there, the next leg would be
// closed on from beside it at the intercept's 45 degrees, cutting the corner
// by more than the fly-by and joining the leg a mile or more after it (a
// localiser joined at 90 degrees at an approach fix close in would be met
// only after its glide slope).  The point stays active until the turn
// begins; the steering begins it where the fly-by is due.  A leg passed by
// as too short for its fly-bys is left to that logic.
bool fly_by_not_begun(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current + 1 >= idx.last) return false;
  const Leg in = leg(from, to), out = leg(to, route_point(b, idx.current + 1)), ahead = leg(aircraft(), to);
  if (!in.finite() || !out.finite() || !ahead.finite()) return false;
  const double turn = std::fabs(turn_at(b, idx.current));
  const double r = own_turn_radius();
  if (!fly_by(turn) || !(r > 0.0)) return false;
  if (leg_skipped(b, idx, idx.current, r) || leg_skipped(b, idx, idx.current + 1, r)) return false;
  const double start = fly_by_start_nm(turn, out.course);
  if (start < kPassStep) return false;  // straight on: sequenced abeam (straight_on_short_of)
  if (!(along_to_go(from, to) > 0.0)) return false;
  if (sharp_turn_coming_round(b, idx, from, to)) return true;
  return turn >= kGroundPlannedDeg ? !fly_by_due(b, idx, to, turn_at(b, idx.current), out.course) : ahead.distance > start;
}

bool fly_by_passed(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current + 1 >= idx.last) return false;
  const Leg in = leg(from, to), out = leg(to, route_point(b, idx.current + 1)), at = leg(to, aircraft());
  if (!in.finite() || !out.finite() || !at.finite()) return false;
  const double turn = std::fabs(turn_at(b, idx.current));
  if (!fly_by(turn)) return false;
  const double r = own_turn_radius();
  if (!(at.distance <= r * std::tan(turn * 0.5 * kGuideDegToRad) + r)) return false;
  const double k = kGuideDegToRad;
  return std::cos((at.course - in.course) * k) + std::cos((at.course - out.course) * k) >= 0.0;
}

}  // namespace gp::lateral_route
