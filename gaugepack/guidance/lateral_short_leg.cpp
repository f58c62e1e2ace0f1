// The turn at the end of a short leg the aircraft has not joined after a
// turn too sharp for a fly-by (a reversal onto a leg of a few miles, swung
// wide of it in a strong wind, the aircraft still on its way back to it as
// the next turn comes).  The next turn is not begun where the route's own
// fly-by would begin: from the aircraft's track, 100 degrees or more off
// the course it turns onto, it swung through the next leg and back.  It is
// flown from where the aircraft is, the shorter way from its track onto the
// next leg, begun where that turn, flown over the ground in the wind, rolls
// out on the leg; the point stays active until the aircraft is nearly on the
// next leg, so that the leg it turns onto is the one it is judged against.
#include <cmath>
#include <optional>

#include "gaugepack/guidance/ground_turn.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/lateral_route.h"

namespace gp::lateral_route {

namespace {

// Nearly on the next leg: this close to it, the track within this angle
// of its course.
constexpr double kNearNm = 0.2;
constexpr double kNearDeg = 30.0;

// Where the turn from the aircraft's track onto the next leg (from `at`,
// its course `next.course`), the `side` way, begun now and flown over the
// ground in the present wind, rolls out: off the leg (nm, positive right)
// and along it past `at`.  Nullopt where the wind's figures fly no turn.
struct RollOut {
  double x, along;
};
std::optional<RollOut> roll_out(Point at, const Across& next, int side) {
  const SimSample& s = sim_sample;
  const ground_turn::Air air = ground_turn::air(s.sim_tas, radius_at(s.sim_tas), s.sim_wind_direction, wind_kt());
  const auto turn = ground_turn::turn_end(air, {}, s.sim_heading_true, side, kRollInSeconds, next.course);
  const Leg to_aircraft = leg(at, aircraft());
  if (!turn || !to_aircraft.finite()) return std::nullopt;
  const double c = next.course * kGuideDegToRad;
  const double along = to_aircraft.distance * std::cos((to_aircraft.course - next.course) * kGuideDegToRad);
  return RollOut{next.x + turn->end.east * std::cos(c) - turn->end.north * std::sin(c),
                 along + turn->end.east * std::sin(c) + turn->end.north * std::cos(c)};
}

// A turn begun now the `side` way rolls out on the next leg (past its
// point, not on the line behind it) or beyond it.
bool due(Point at, const Across& next, int side) {
  if (!(next.closing > 0.0)) return false;
  const auto end = roll_out(at, next, side);
  if (!end) return roll_out_now(next, turn_radius_onto(next.course));
  return end->along >= 0.0 && (next.x > 0.0 ? end->x <= 0.0 : end->x >= 0.0);
}

std::optional<Across> next_leg(const Blocks& b, const RouteIndex& idx, Point to) {
  return across(to, route_point(b, idx.current + 1));
}

}  // namespace

bool short_leg_unjoined(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current < 1 || idx.current + 1 >= idx.last) return false;
  if (lateral.joined_point == idx.current) return false;
  // Once found not joining it while closing on it, the leg stays so until
  // the aircraft is on it: closing on it late, at a shallow angle, it would
  // read as joining it one moment and not the next.
  if (lateral.unjoined_point == idx.current) {
    const auto active = active_across(from, to);
    if (active && on_leg(*active)) {
      lateral.joined_point = idx.current;
      return false;
    }
    return true;
  }
  // The turns at the points, by the rule the fly-bys are flown by (a leg of
  // no length turns by no figure).
  const double onto = turn_at(b, idx.current - 1), after = turn_at(b, idx.current);
  if (std::isnan(onto) || std::isnan(after) || fly_by(onto) || !fly_by(after)) return false;
  const auto active = active_across(from, to);
  if (!active) return false;
  if (on_leg(*active)) {
    lateral.joined_point = idx.current;
    return false;
  }
  if (joins_before_point(*active, along_to_go(from, to))) return false;
  if (sharp_turn_coming_round(b, idx, from, to)) return false;
  // Still coming round (not yet closing on it), it may yet join it.
  if (active->closing > 0.0) lateral.unjoined_point = idx.current;
  return true;
}

std::optional<Steer> turn_from_track(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  const bool latched = lateral.track_turn_point == idx.current;
  if (!latched && !short_leg_unjoined(b, idx, from, to)) return std::nullopt;
  const auto next = next_leg(b, idx, to);
  if (!next) return std::nullopt;
  const int side = latched ? lateral.track_turn_side : std::remainder(next->course - track_true(), 360.0) >= 0.0 ? 1 : -1;
  const bool now_due = due(to, *next, side);
  if (!latched) {
    if (!now_due) return std::nullopt;
    // The reversal's latch and its budget end here: this turn goes its
    // own way, the shorter from the track.
    lateral.track_turn_point = idx.current;
    lateral.track_turn_side = side;
    lateral.turn_side = 0;
    lateral.budget_point = -1;
    lateral.reverse_side = 0;
  }
  const double course = now_due ? next->course : capture_course(*next, turn_radius_onto(next->course));
  return Steer{course, next};
}

bool track_turn_holds(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (lateral.track_turn_point != idx.current) return short_leg_unjoined(b, idx, from, to);
  return !track_turn_done(b, idx, to);
}

// Done once nearly on the next leg.  A turn at the short leg's end that
// never came due from the track (the aircraft was turned onto the next leg
// by the route's own fly-by, closing on the short leg still) is done the
// same way, once past the point along the next leg: held active until a
// turn from the track came due, the point stayed so with the aircraft on the
// next leg already, and what it flew there was judged against the short
// leg's line run on past its end, half a mile off it.
bool track_turn_done(const Blocks& b, const RouteIndex& idx, Point to) {
  const bool latched = lateral.track_turn_point == idx.current;
  const auto next = next_leg(b, idx, to);
  if (!next) return latched;
  const double off = std::fabs(std::remainder(track_true() - next->course, 360.0));
  const bool near = std::fabs(next->x) <= kNearNm && off <= kNearDeg;
  if (latched || !near) return near;
  const Leg at = leg(to, aircraft());
  return at.finite() && std::cos((at.course - next->course) * kGuideDegToRad) >= 0.0;
}

}  // namespace gp::lateral_route
