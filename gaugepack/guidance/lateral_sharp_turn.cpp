// Where a turn too sharp for a fly-by, short of a reversal, begins.  Flown from its point, it
// swings out beyond the leg after it by the turn's r (1 - cos(angle)), and
// further in a wind that blows the aircraft that way as it comes round.
// Begun before the point, from the leg before (which lies inside the turn),
// the turn rolls out that much nearer the leg after it: its start is placed
// from the turn flown over the ground in the wind of the moment, not by the
// lead point (a couple of miles ahead whatever the turn's radius: a turn of
// 140 degrees at an approach speed was begun two miles early and rolled out
// over a mile inside the leg after it).
#include <cmath>
#include <optional>

#include "gaugepack/guidance/ground_turn.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/lateral_route.h"
#include "gaugepack/guidance/thrust.h"

namespace gp::lateral_route {

namespace {

// Begun early only where that brings the roll-out at least this much
// nearer the leg after the turn than a turn begun at the point: a reversal
// of 180 degrees comes round as far beyond the leg wherever it begins.
constexpr double kNearerNm = 0.1;
// Still coming round: the track more than this short of the leg's course,
// the turn's way.
constexpr double kComingRoundDeg = 2.0;
constexpr double kOnLegNm = 0.05;
// A route point's phase past the top of descent, VNAV's phase while it
// holds the cruise level (FM_Performance vnav_mode), and the true airspeed
// an ATR gains a second as its descent begins from the cruise level (about
// 20 kt in the first half-minute).
constexpr std::int32_t kDescentPhase = 3, kCruiseVnavMode = 5;
constexpr double kDescentGainKtS = 0.6;

}  // namespace

// The air a turn at the active point is flown in: the true airspeed and
// the wind of the moment, and, at a point past the top of descent while
// VNAV still holds the cruise level, the speed the descent gains from its
// top on, toward the descent's (DES, within the speed limit) at the
// present ratio of true to indicated airspeed.  Reckoned at the cruise's
// speed, a turn of 103 degrees begun as the descent began, a 49 kt wind
// behind on the next leg, gained 20 kt and came round 0.37 NM beyond it.
ground_turn::Air turn_air() {
  const SimSample& s = sim_sample;
  ground_turn::Air air = ground_turn::air(s.sim_tas, radius_at(s.sim_tas), s.sim_wind_direction, wind_kt());
  const auto b = lateral_blocks();
  const auto idx = route_index();
  if (!b || !idx || b->panel.get(pnl::vnav) != 1 || b->perf.get(prf::vnav_mode) != kCruiseVnavMode) return air;
  if (idx->current < 0 || idx->current > idx->last ||
      b->plan.get(fp::wpt(static_cast<std::size_t>(idx->current)).phase) != kDescentPhase)
    return air;
  const Point tod{b->plan.get(fp::vpt[fp::kVptTodLat]), b->plan.get(fp::vpt[fp::kVptTodLon])};
  const Leg to_tod = leg(aircraft(), tod);
  if (!tod.finite() || (tod.lat == 0.0f && tod.lon == 0.0f) || !to_tod.finite() || !(s.sim_airspeed > 0.0f)) return air;
  const double ias = std::fmin(static_cast<double>(b->perf.get(prf::desspd)), static_cast<double>(speed_limit_kt()));
  air.gain_to_kt = air.tas_kt * ias / s.sim_airspeed;
  air.gain_kt_s = kDescentGainKtS;
  air.gain_after_s = to_tod.distance / std::fmax(speed_kt(), 1.0) * 3600.0;
  return air;
}

std::optional<GroundRollOut> ground_roll_out(Point to, Point next, int side) {
  const Leg to_aircraft = leg(to, aircraft());
  if (!to_aircraft.finite()) return std::nullopt;
  // Where the aircraft stands to the leg after the turn, by exact courses
  // (the guidance's own formula turns the course to an aircraft a couple of
  // miles from the point by a degree, a twentieth of a mile off).
  const double course = exact_course(to, next), bearing = exact_course(to, aircraft());
  GroundRollOut r;
  r.x_now = std::sin((bearing - course) * kGuideDegToRad) * to_aircraft.distance;
  r.along_now = std::cos((bearing - course) * kGuideDegToRad) * to_aircraft.distance;
  const SimSample& s = sim_sample;
  const ground_turn::Air air = turn_air();
  const auto turn = ground_turn::turn_end(air, {}, s.sim_heading_true, side, kRollInSeconds, course);
  if (!turn || !std::isfinite(r.x_now)) return std::nullopt;
  // Where the turn rolls out onto the leg's course, from where it begins.
  const double c = course * kGuideDegToRad;
  r.across_end = turn->end.east * std::cos(c) - turn->end.north * std::sin(c);
  r.along_end = turn->end.east * std::sin(c) + turn->end.north * std::cos(c);
  return r;
}

bool sharp_turn_due(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  return sharp_turn_due_along(b, idx, from, to).has_value();
}

std::optional<double> sharp_turn_due_along(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current + 1 > idx.last) return std::nullopt;
  const Point next = route_point(b, idx.current + 1);
  const Leg in = leg(from, to), out_leg = leg(to, next);
  if (!in.finite() || !out_leg.finite()) return std::nullopt;
  // The side the turn goes: the legs' own, as the turn is latched.
  const int side = std::remainder(static_cast<double>(out_leg.course) - in.course, 360.0) < 0.0 ? -1 : 1;
  const auto r = ground_roll_out(to, next, side);
  if (!r) return std::nullopt;
  // Begun now: off the leg at the roll-out and its way along the leg.
  // Begun at the point, the same turn rolls out across_end off it.
  const double x = r->x_now + r->across_end, along = r->along_now + r->along_end;
  // The roll-out on the leg or beyond it (the turn swings out to the side
  // away from its own: a left turn beyond the leg's right), never still
  // inside it; past the point; and nearer the leg than from the point.
  const bool reaches = side * x <= 0.0;
  if (reaches && along >= 0.0 && std::fabs(x) + kNearerNm < std::fabs(r->across_end)) return along;
  return std::nullopt;
}

// A sharp turn rolls out on the leg after it or a little beyond it, and
// crosses the leg on its way round, its track still short of the leg's
// course: there it neither closes on the leg nor lies on it.  Read as a
// short leg not joined (or as a fly-by at the leg's end due from the
// heading of the moment), a turn the same way at the leg's end was begun
// from the middle of this one, 1.7 NM before its point in a tailwind where
// its own start lay 1.3 NM before it, and the two went round as one turn
// of 260 degrees, most of it charged to the first.  The turn at the leg's
// end the same way waits until this one has come round, or the aircraft is
// back inside the leg and closing on it, or it is within that turn's own
// start: a leg too short to roll out on between them is flown round, the
// next turn begun where it would begin.  A turn the other way is the roll
// from one into the other, begun as before.
bool sharp_turn_coming_round(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current < 1) return false;
  const double onto = turn_at(b, idx.current - 1), after = turn_at(b, idx.current);
  if (std::isnan(onto) || fly_by(onto)) return false;
  // The way the turn onto the leg is flown (a reversal may go the other).
  const int side = turn_way(b, idx.current - 1, onto < 0.0 ? -1 : 1);
  if (!(side * after > 0.0)) return false;
  const auto active = active_across(from, to);
  if (!active) return false;
  // The next turn's own start: its radius over the ground now (the air's
  // rate at the greater of the ground speed and the airspeed), r tan(angle
  // / 2), and the roll into it.
  const double tas = sim_sample.sim_tas, v = speed_kt();
  const double next_start = radius_at(tas) * v / std::fmax(tas, 1.0) * std::tan(std::fabs(after) * 0.5 * kGuideDegToRad) +
                            v * kRollInSeconds / 3600.0;
  const Leg ahead = leg(aircraft(), to);
  if (!ahead.finite() || ahead.distance <= next_start) return false;
  const double short_by = side * std::remainder(active->course - track_true(), 360.0);
  return side * active->x < kOnLegNm && short_by > kComingRoundDeg;
}

}  // namespace gp::lateral_route
