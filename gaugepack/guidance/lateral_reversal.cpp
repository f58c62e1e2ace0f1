// A heading target far round from the heading (a first leg back past the
// runway, a way back onto a leg after a turn too sharp for a fly-by, a
// hold's exit): the autopilot turns to its bug the shorter way, and a target
// that moves across the heading's reciprocal as the intercept changes sent
// it round one way and then back the other.  The side is chosen once, where
// the target first lies that far round, from the two turns flown over the
// ground in the wind, and held until the turn is done; a target past the
// reciprocal on that side is sent as a right angle ahead of the heading.
// Also where a reversal at a route point begins in a wind that blows it wide.
#include <cmath>
#include <optional>

#include "gaugepack/guidance/ground_turn.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/lateral_route.h"

namespace gp::lateral_route {

namespace {

// A target this far round from the heading (either way) is turned to on a
// side chosen once; the side is let go once the target is within a right
// angle of the heading the side's way (or come round past it by a little).
constexpr double kLatchDeg = 120.0;
constexpr double kLeadDeg = 90.0;
constexpr double kPastDeg = 60.0;
constexpr double kShortOfReciprocalDeg = 5.0;
constexpr double kRollInS = 4.0;
// A turn's way back onto the leg from beside it, per nm off it: what the
// 45 degrees of the intercept fly beyond the leg's own way (a mile off is
// about 1.4 flown for a mile along).  A turn that carries the aircraft
// across the leg and on beyond it (more than the capture's tenth of a mile)
// meets the leg mid-turn, heading along it, and swings off it the other
// side: it is taken only where the other way does the same.
constexpr double kBackPerNm = 0.41421356;
constexpr double kBeyondNm = 0.1;
constexpr double kBeyondCost = 1000.0;
// The longer way round is weighed only where it turns no more than this
// beyond the shorter (a target 135 to 180 degrees round): a loop of three
// quarters of a circle to stay short of a leg is no way to join it.
constexpr double kMostLongerDeg = 90.0;
// A reversal begun before its point rolls out at least this much nearer
// the leg after it than begun at the point.
constexpr double kNearerNm = 0.1;
// Half a minute settled on a leg after the way back onto it; the seconds
// flown steady on it that capture it.
constexpr double kSettleS = 30.0;
constexpr double kSteadyS = 5.0;

// Degrees from `from` round to `to` the `side` way (1 right, -1 left), 0 to 360.
double round_to(double from, double to, int side) {
  const double d = std::fmod(side * (to - from), 360.0);
  return d < 0.0 ? d + 360.0 : d;
}

}  // namespace

namespace {

// A turn onto the leg `a` flown over the ground: what it flies (nm) and
// where it ends off the leg (positive right); nullopt where the wind's
// figures fly no turn.
struct TurnFlown {
  double flown, x;
};
std::optional<TurnFlown> turn_onto(const ground_turn::Air& air, double heading, const Across& a, int side) {
  const auto turn = ground_turn::turn_end(air, {}, heading, side, kRollInS, a.course);
  if (!turn) return std::nullopt;
  const ground_turn::Place end = turn->end;
  const double c = a.course * kGuideDegToRad;
  return TurnFlown{static_cast<double>(turn->places) * air.tas_kt / 3600.0,
                   a.x + end.east * std::cos(c) - end.north * std::sin(c)};
}

}  // namespace

double reversal_cost(const ground_turn::Air& air, double heading, const Across& a, int side) {
  const auto t = turn_onto(air, heading, a, side);
  if (!t) return INFINITY;
  const bool beyond = (a.x >= 0.0 ? -t->x : t->x) > kBeyondNm;
  return t->flown + kBackPerNm * std::fabs(t->x) + (beyond ? kBeyondCost : 0.0);
}

// A reversal within kNoSideDeg of 180 degrees has no side of its own (its
// figure's sign is a few degrees of the legs' geometry), and in a strong
// wind its two ways differ by miles: 178 degrees right from a leg crabbed
// 27 degrees into 57 kt from its left turned 232 degrees of heading
// downwind, swung 1.85 NM beyond the leg after it and came back against
// the wind too slowly to capture a leg of 5 NM, where the other way turns
// 128 degrees into the wind, which brings it back.  The way is the one
// that flies less to the roll-out and the way back from it at the
// intercept's 45 degrees, the route's own unless the other is cheaper by
// kOtherWayNm; never where the turn at the leg's end is a reversal as
// well (two of them the same way round, onto and off a short leg, make a
// loop).  A reversal further from 180 degrees is weighed so too where the
// heading turns within kNoSideDeg of 180 or beyond, the drift of its two
// legs counted, and its own way leaves the leg after it no room: 165
// degrees left at 186 kt true in 59 kt from the right of the leg before
// turns 200 degrees of heading its own way, downwind, and went 237 round
// and 3.3 NM beyond a leg of 6 NM, which it never captured.
constexpr double kNoSideDeg = 10.0;
constexpr double kOtherWayNm = 0.25;

namespace {

// The way chosen stands for route point i while its legs keep the courses
// it was chosen for.
bool way_stands(std::int32_t i, const Leg& in, const Leg& out) {
  return lateral.way_point == i && in.finite() && out.finite() &&
         std::fabs(std::remainder(lateral.way_in - in.course, 360.0)) < 0.5 &&
         std::fabs(std::remainder(lateral.way_out - out.course, 360.0)) < 0.5;
}

}  // namespace

// A reversal at the active point flown over the ground in the wind of the
// moment, begun now and begun at its point: where it rolls out along the
// leg after it and how far beyond that leg (a left turn's swing lies right
// of it), the radius of its turn at its greatest ground speed, and what the
// leg must hold after it (the way back onto it from beyond its swing at the
// intercept's 45 degrees, its two turns, and the fly-by at the leg's end).
// Nullopt where the wind's figures fly no turn.
struct Reversal {
  double angle, along, swing, from_point, along_from_point, ground_r, speed, turns, next_start, out_nm;
  bool room(double along_at, double beyond, double settle_s) const {
    return along_at + std::fmax(beyond, 0.0) + turns + speed * settle_s / 3600.0 + next_start <= out_nm;
  }
};

namespace {

// The reversal so reckoned flown `side` (1 right, -1 left).
std::optional<Reversal> reckon_reversal_on(const Blocks& b, const RouteIndex& idx, Point from, Point to, int side) {
  if (idx.current + 1 > idx.last) return std::nullopt;
  const Point next = route_point(b, idx.current + 1);
  const Leg in = leg(from, to), out = leg(to, next);
  if (!in.finite() || !out.finite()) return std::nullopt;
  const double turn = std::remainder(static_cast<double>(out.course) - in.course, 360.0);
  const double tas = sim_sample.sim_tas, wind = wind_kt();
  const auto r = ground_roll_out(to, next, side);
  if (!r || !(tas > 0.0)) return std::nullopt;
  Reversal v{};
  v.angle = side * turn >= 0.0 ? std::fabs(turn) : 360.0 - std::fabs(turn);
  v.along = r->along_now + r->along_end;
  v.along_from_point = r->along_end;
  v.swing = -side * (r->x_now + r->across_end);
  v.from_point = -side * r->across_end;
  v.speed = tas + wind;
  v.ground_r = radius_at(tas) * v.speed / tas;
  v.turns = 2.0 * v.ground_r * std::tan(22.5 * kGuideDegToRad);
  v.out_nm = out.distance;
  v.next_start = 0.0;
  if (idx.current + 2 <= idx.last) {
    const Leg after = leg(next, route_point(b, idx.current + 2));
    const double next_turn = std::fabs(turn_at(b, idx.current + 1));
    if (after.finite() && fly_by(next_turn)) v.next_start = fly_by_start_nm(next_turn, after.course);
  }
  return v;
}

// The heading whose track over the ground is `course` in that air: the
// drift taken out of the wind's part across it (nullopt where that is as
// fast as the aircraft).
std::optional<double> heading_for(const ground_turn::Air& air, double course) {
  const double c = course * kGuideDegToRad;
  const double right = air.wind_east_kt * std::cos(c) - air.wind_north_kt * std::sin(c);
  if (!(std::fabs(right) < air.tas_kt)) return std::nullopt;
  return course - std::asin(right / air.tas_kt) / kGuideDegToRad;
}

}  // namespace

void choose_reversal_way(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current + 1 > idx.last) return;
  const Point next = route_point(b, idx.current + 1);
  const Leg in = leg(from, to), out = leg(to, next);
  if (!in.finite() || !out.finite() || way_stands(idx.current, in, out)) return;
  const double turn = std::remainder(static_cast<double>(out.course) - in.course, 360.0);
  const int own = turn < 0.0 ? -1 : 1;
  lateral.way_point = idx.current;
  lateral.way_in = in.course;
  lateral.way_out = out.course;
  lateral.way_side = own;
  if (idx.current + 2 <= idx.last && std::fabs(turn_at(b, idx.current + 1)) >= kReversalDeg) return;
  const auto onto = across(to, next);
  const SimSample& s = sim_sample;
  if (!onto || !(s.sim_tas > 0.0)) return;
  const ground_turn::Air air = ground_turn::air(s.sim_tas, radius_at(s.sim_tas), s.sim_wind_direction, wind_kt());
  if (std::fabs(turn) < 180.0 - kNoSideDeg) {
    // A reversal with a side of its own turns near or past 180 degrees of
    // heading where the wind crabs its two legs apart, and its own way is
    // then the one downwind of the leg after it: weighed against the other
    // only where, flown its own way from its point, it leaves that leg no
    // room for the way back onto it and half a minute settled.
    const auto h_in = heading_for(air, in.course), h_out = heading_for(air, out.course);
    if (!h_in || !h_out || round_to(*h_in, *h_out, own) < 180.0 - kNoSideDeg) return;
    const auto v = reckon_reversal_on(b, idx, from, to, own);
    if (!v || v->room(v->along_from_point, v->from_point, kSettleS)) return;
  }
  const auto cost = [&](int side) {
    const auto t = turn_onto(air, s.sim_heading_true, *onto, side);
    return t ? t->flown + kBackPerNm * std::fabs(t->x) : INFINITY;
  };
  if (cost(-own) + kOtherWayNm < cost(own)) lateral.way_side = -own;
}

int turn_way(const Blocks& b, std::int32_t i, int own) {
  if (lateral.way_point != i || i < 0) return own;
  const Leg in = leg(route_point(b, i - 1), route_point(b, i)), out = leg(route_point(b, i), route_point(b, i + 1));
  return way_stands(i, in, out) ? lateral.way_side : own;
}

int reversal_side(const Across& a) {
  const SimSample& s = sim_sample;
  const double heading = s.sim_heading_true;
  const double right_deg = round_to(heading, a.course, 1), left_deg = round_to(heading, a.course, -1);
  if (std::fabs(right_deg - left_deg) > kMostLongerDeg) return right_deg <= left_deg ? 1 : -1;
  const ground_turn::Air air = ground_turn::air(s.sim_tas, radius_at(s.sim_tas), s.sim_wind_direction, wind_kt());
  const double right = reversal_cost(air, heading, a, 1), left = reversal_cost(air, heading, a, -1);
  if (std::isfinite(right) || std::isfinite(left)) return right <= left ? 1 : -1;
  // No wind's figures to fly it by: the shorter way to the leg's course.
  return std::remainder(a.course - heading, 360.0) >= 0.0 ? 1 : -1;
}

double held_turn_heading(std::int32_t point, const Across& toward, double wanted, int side) {
  const double heading = sim_sample.sim_heading_true;
  if (!std::isfinite(wanted) || !std::isfinite(heading)) return wanted;
  if (lateral.reverse_point != point) lateral.reverse_side = 0;
  if (lateral.reverse_side == 0) {
    if (std::fabs(std::remainder(wanted - heading, 360.0)) < kLatchDeg) return wanted;
    lateral.reverse_side = side != 0 ? side : reversal_side(toward);
    lateral.reverse_point = point;
  }
  side = lateral.reverse_side;
  const double to_go = round_to(heading, wanted, side);
  if (to_go <= kLeadDeg || to_go >= 360.0 - kPastDeg) {
    lateral.reverse_side = 0;
    return wanted;
  }
  // Short of the reciprocal the autopilot takes the held side itself: the
  // target is sent as it is.
  if (to_go < 180.0 - kShortOfReciprocalDeg) return wanted;
  return wrap_360(heading + side * kLeadDeg);
}

std::optional<Reversal> reckon_reversal(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current + 1 > idx.last) return std::nullopt;
  const Leg in = leg(from, to), out = leg(to, route_point(b, idx.current + 1));
  if (!in.finite() || !out.finite()) return std::nullopt;
  const double turn = std::remainder(static_cast<double>(out.course) - in.course, 360.0);
  return reckon_reversal_on(b, idx, from, to, turn_way(b, idx.current, turn < 0.0 ? -1 : 1));
}

std::optional<bool> reversal_fits_now(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  const auto v = reckon_reversal(b, idx, from, to);
  if (!v) return std::nullopt;
  return v->along >= 0.0 && v->room(v->along, v->swing, kSettleS);
}

// A reversal flown from its point swings beyond the leg after it by its
// radius times (1 - cos(angle)), and further where the wind blows the
// aircraft toward the turn's outside as it comes round: flown over the
// ground, 154 degrees at 200 kt in 58 kt swung 3.1 NM wide where a turn at
// the greatest ground speed it met swings 2.7.  Begun before the point (the
// leg before lies inside the turn), the reversal rolls out nearer that leg
// (sin(angle) per nm begun early) but further along it (cos(angle) per nm):
// it is begun early only by what brings its swing back to that of a turn
// in still air at its greatest ground speed and the roll into it, and only
// where the leg after it still has room for the way back onto it at the
// intercept's 45 degrees before the turn at its end begins.
bool reversal_due(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  const auto v = reckon_reversal(b, idx, from, to);
  if (!v) return false;
  const double a = v->angle * kGuideDegToRad;
  const double still_air = v->ground_r * (1.0 - std::cos(a)) + v->speed * kRollInS / 3600.0 * std::sin(a);
  // Begun now: no wider than that, and nearer than from the point (a
  // reversal of 180 degrees swings as wide wherever it begins, and begun
  // early would only eat the leg after it).
  if (!(v->swing >= still_air) || !(v->swing + kNearerNm <= v->from_point)) return false;
  if (!(v->along >= 0.0 && v->along + std::fmax(v->swing, 0.0) + v->next_start <= v->out_nm)) return false;
  // The way back onto the leg beyond the swing closed at 45 degrees over
  // the ground: the turns onto that intercept and off it, and then half a
  // minute settled on the leg, or at least the few seconds steady on it
  // that capture it.  The turn is begun early only where, begun now, the leg
  // still holds the way back and the half minute, or where even from the
  // point it would not hold the way back and a capture: begun 1.8 NM early
  // for 0.2 NM less swing, a reversal at an approach speed in 57 kt left
  // 1.4 NM of a 3.5 NM leg to come back 1.2 NM, and the leg was never
  // captured; from its point it was.
  return v->room(v->along, v->swing, kSettleS) || !v->room(v->along_from_point, v->from_point, kSteadyS);
}

}  // namespace gp::lateral_route
