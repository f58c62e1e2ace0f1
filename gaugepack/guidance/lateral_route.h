#pragma once
// What the lateral steps share: the blocks they use, the route's points and
// the active index, great-circle legs between points, the heading target,
// sequencing, and whether the simulator's sample can be steered by.  Used by
// lateral.cpp (the route's legs), lateral_flyby.cpp (fly-by turns),
// lateral_wind.cpp (the wind's figures), lateral_reversal.cpp (far turns),
// lateral_short_leg.cpp (the turn after a short leg not joined),
// lateral_sharp_turn.cpp (where a turn too sharp for a fly-by begins) and
// lateral_hold.cpp (holds) only.

#include <cmath>
#include <cstdint>
#include <optional>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/ground_turn.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::lateral_route {

using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace chg = blocks::change;
namespace prf = blocks::performance;
namespace pnl = blocks::panel;

inline constexpr float kMinHeightAgl = 100.0f;
// nm the lead point advances per pass; seconds of rolling into a turn.
inline constexpr float kPassStep = 0.25f;
inline constexpr double kRollInSeconds = 4.0;
// A reversal: a turn this sharp or sharper comes back over the leg after it.
inline constexpr double kReversalDeg = 150.0;
inline constexpr std::int32_t kLastRoutePoint = static_cast<std::int32_t>(fp::kWptCount) - 1;

struct Point {
  float lat = 0, lon = 0;
  bool finite() const { return std::isfinite(lat) && std::isfinite(lon); }
};

// The four blocks the lateral steps use, all mapped.
struct Blocks {
  blocks::View<BlockId::FlightPlan> plan;
  blocks::View<BlockId::Change> change;
  blocks::View<BlockId::Performance> perf;
  blocks::View<BlockId::Panel> panel;
};

inline std::optional<Blocks> lateral_blocks() {
  auto plan = block_view<BlockId::FlightPlan>();
  auto change = block_view<BlockId::Change>();
  auto perf = block_view<BlockId::Performance>();
  auto panel = block_view<BlockId::Panel>();
  if (!plan || !change || !perf || !panel) return std::nullopt;
  return Blocks{*plan, *change, *perf, *panel};
}

// The active point (0..98) and the last route index (num_wpt, at most 98):
// nullopt when Navcomputer's values lie outside the route block.
struct RouteIndex {
  std::int32_t current, last;
};
inline std::optional<RouteIndex> route_index() {
  const std::optional<int> current = fmc_active_point();
  const std::optional<int> count = fmc_route_point_count();
  if (!current || !count) return std::nullopt;
  return RouteIndex{*current, *count < kLastRoutePoint ? *count : kLastRoutePoint};
}

inline Point aircraft() { return {sim_sample.sim_latitude, sim_sample.sim_longitude}; }

// Route point i; -1 is the departure.
inline Point route_point(const Blocks& b, std::int32_t i) {
  if (i < 0) return {b.plan.get(fp::dept_lat), b.plan.get(fp::dept_lon)};
  const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
  return {b.plan.get(w.lat), b.plan.get(w.lon)};
}

struct Leg {
  float distance, course;
  bool finite() const { return std::isfinite(distance) && std::isfinite(course); }
};
inline Leg leg(Point from, Point to) {
  const float d = gc_distance_course(from.lat, from.lon, to.lat, to.lon);
  return {d, last_course};
}

inline Point along(Point from, float course, float distance) {
  const float lat = gc_point_latitude(from.lat, course, distance);
  return {lat, gc_point_longitude(from.lat, from.lon, course, lat, distance)};
}

// Into 0..360, 360 itself kept.
inline double wrap_360(double a) {
  if (a > 360.0) return a - 360.0;
  if (a < 0.0) return a + 360.0;
  return a;
}

inline double bring_below_360(double a) {
  if (a >= 360.0) return a - 360.0;
  if (a < 0.0) return a + 360.0;
  return a;
}

// The common heading target: the true course rounded, less the variation.
inline void set_heading_target(Blocks& b, double course_true) {
  const double h = bring_below_360(std::floor(course_true + 0.5) - sim_sample.sim_magvar);
  if (!std::isfinite(h)) return;
  b.perf.set(prf::hdg_hold, 1);
  b.perf.set(prf::hdg_var, static_cast<float>(saturate_i32(h)));
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

inline void sequence_to(Blocks& b, std::int32_t index) {
  b.change.set(chg::current_point, index);
  b.plan.set(fp::current_point, index);
  fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Reread);
}

inline bool sample_usable() {
  const SimSample& s = sim_sample;
  return std::isfinite(s.sim_latitude) && std::isfinite(s.sim_longitude) && std::isfinite(s.sim_magvar) &&
         std::isfinite(s.sim_height_agl) && std::isfinite(s.sim_heading_true) && std::isfinite(s.sim_heading_mag) &&
         std::isfinite(s.sim_tas) && std::isfinite(s.sim_airspeed);
}

// Steering shared by the route's legs and the hold's (lateral.cpp): the
// exact great-circle course from a to b (degrees true), the radius of a
// turn at a speed at the bank the aircraft flies where it is, the radius of the aircraft's own turn at its bank where it is (nm), the true
// track over the ground, where the aircraft stands to the leg from `from`
// to `to` (its course, the distance off it, positive right, and the angle
// the track closes on it at), the course that captures such a leg the
// shorter way, and the wind correction to add to a course to make the
// heading.
double exact_course(Point a, Point b);
double radius_at(double speed_kt);
double own_turn_radius();
// The magnetic track the wind gives the present heading (the direct leg's,
// at any airspeed); the track the route's legs and the hold steer by
// (magnetic, then true): the heading on the ground, that track in flight.
double wind_drift_track();
double flown_track_mag();
double track_true();
struct Across {
  double course, x, closing;
};
std::optional<Across> across(Point from, Point to);
double capture_course(const Across& a, double r);
bool roll_out_now(const Across& a, double r);  // a turn begun now onto the leg rolls out on it
double wind_correction();
// The aircraft's speed for its turns (kt): the greater of its true airspeed
// and its ground speed.
double speed_kt();
// Where the aircraft stands to the active leg (its course where the
// aircraft is); on it (close, tracking along it); its way along the leg to
// the leg's end point (nm, negative past it); and whether it still joins
// the leg before that point with the roll into the next turn to come.
std::optional<Across> active_across(Point from, Point to);
bool on_leg(const Across& a);
bool beside_leg(const Across& a);  // tracking along it, a few tenths of a mile off it at most
double along_to_go(Point from, Point to);
bool joins_before_point(const Across& a, double to_go);
// Fly-by turns (lateral_flyby.cpp): whether a course change (degrees,
// either way) is flown as one; the turn at route point i, from the leg to it
// onto the leg after it (the figure that decides it); the radius of a turn onto a leg of a true
// course and where the fly-by onto it begins before its point (nm); the
// course to steer on the active leg (its own, or the next leg's once its
// fly-by has begun) and the leg it captures; and the tests that sequence a
// fly-by's point: a point the route runs straight on over, not yet abeam; a
// fly-by not yet begun; a fly-by's middle passed.
bool fly_by(double turn);
double turn_at(const Blocks& b, std::int32_t i);
double turn_radius_onto(double course_true);
double fly_by_start_nm(double turn, double course_true);
// Whether the fly-by at the active point (a turn of `turn` degrees,
// positive right, onto the next leg's true course), begun now, rolls out on
// the next leg as its turn goes over the ground in the wind of the moment.
bool fly_by_due(const Blocks& b, const RouteIndex& idx, Point to, double turn, double course_true);
struct Steer {
  double course;
  std::optional<Across> leg;  // the leg it captures, where it is one
};
Steer steering_course(const Blocks& b, const RouteIndex& idx, Point from, Point to, const Leg& to_lead);
bool straight_on_short_of(const Blocks& b, const RouteIndex& idx, Point from, Point to, double lead_nm);
bool fly_by_not_begun(const Blocks& b, const RouteIndex& idx, Point from, Point to);
bool fly_by_passed(const Blocks& b, const RouteIndex& idx, Point from, Point to);
// A turn begun now from the present heading toward the leg from `to` to
// `next` (turning `side`, 1 right), flown over the ground at the true
// airspeed's radius in the wind of the moment with the roll into it: where
// the aircraft stands to that leg now (across it, positive right, and along
// it from `to`) and how far the turn carries it across and along the leg
// by its roll-out.  Nullopt where the turn cannot be flown out.
struct GroundRollOut {
  double x_now = 0, along_now = 0, across_end = 0, along_end = 0;
};
std::optional<GroundRollOut> ground_roll_out(Point to, Point next, int side);
// The air a turn at the active point is flown in (lateral_sharp_turn.cpp):
// the true airspeed and wind of the moment, and the speed the descent gains
// from its top on where the point lies past it and VNAV still cruises.
ground_turn::Air turn_air();
// Whether a turn too sharp for a fly-by at the active point, begun now
// from the leg to it and flown over the ground in the wind of the moment,
// rolls out on the leg after it or beyond it (past its point), nearer it
// than begun at the point (lateral_sharp_turn.cpp).
bool sharp_turn_due(const Blocks& b, const RouteIndex& idx, Point from, Point to);
// The same, and where that turn rolls out along the leg after it (nm past
// its point); nullopt where it is not due.
std::optional<double> sharp_turn_due_along(const Blocks& b, const RouteIndex& idx, Point from, Point to);
// Whether the turn onto the active leg, too sharp for a fly-by, is still
// coming round onto it, where the turn at the leg's end goes the same way
// and is short of its own start: the aircraft beyond the leg (or on it),
// its track short of the leg's course the turn's way.  The turn at the
// leg's end waits for it (lateral_sharp_turn.cpp).
bool sharp_turn_coming_round(const Blocks& b, const RouteIndex& idx, Point from, Point to);
// The turn at the end of a short leg not joined after a turn too sharp
// for a fly-by (lateral_short_leg.cpp): whether the active leg is one (the
// aircraft never on it and no longer joining it before its point); the
// turn onto the next leg flown from the aircraft's track, once a turn begun
// there rolls out on that leg (nullopt: not such a turn, or not yet); the
// active point kept while the aircraft is on its way to that turn or in it;
// and the turn done (the aircraft nearly on the next leg).
bool short_leg_unjoined(const Blocks& b, const RouteIndex& idx, Point from, Point to);
std::optional<Steer> turn_from_track(const Blocks& b, const RouteIndex& idx, Point from, Point to);
bool track_turn_holds(const Blocks& b, const RouteIndex& idx, Point from, Point to);
bool track_turn_done(const Blocks& b, const RouteIndex& idx, Point to);
// The wind's figures (lateral_wind.cpp).  The ground speed (kt) the wind
// gives the aircraft tracking a true course; the crab (degrees, heading less
// track) that holds a true course at the present true airspeed (a 55 kt
// crosswind at 110 kt is 30 degrees either way), the correction of the
// moment where the wind is not known.
double ground_speed_on(double course_true);
double crab_on(double course_true);
double wind_kt();  // the wind's speed as the simulator reports it
// A heading target far round from the heading (lateral_reversal.cpp): the
// side to turn to it, chosen once from the two turns onto the leg `toward`
// flown over the ground in the wind (what each flies, and the way back onto
// the leg from where it ends), and the heading to send the autopilot
// (`wanted`, or a right angle round the held side).  `side` other than 0 is
// the side already chosen for the turn (a route's sharp turn).
double reversal_cost(const ground_turn::Air& air, double heading, const Across& toward, int side);
int reversal_side(const Across& toward);
// Whether a reversal at the active point, flown over the ground in the
// wind of the moment, begins now, before its point: begun at the point it
// would swing beyond the leg after it wider than in still air at its
// greatest ground speed, and the leg has room for it (lateral_reversal.cpp).
bool reversal_due(const Blocks& b, const RouteIndex& idx, Point from, Point to);
// Whether a reversal at the active point, begun now and flown over the
// ground in the wind of the moment, leaves the leg after it room for the
// way back onto it, half a minute settled on it and the fly-by at its end
// (nullopt: no wind's figures to fly it by).
std::optional<bool> reversal_fits_now(const Blocks& b, const RouteIndex& idx, Point from, Point to);
double held_turn_heading(std::int32_t point, const Across& toward, double wanted, int side);
// The side a turn too sharp for a fly-by at route point i is flown (-1
// left, 1 right): the legs' own, or the other way round a reversal too near
// 180 degrees to have a side of its own where the two turns flown over the
// ground in the wind make that way much the cheaper (lateral_reversal.cpp);
// `own` is the caller's reading of the route's side.
// The way is chosen once, on the leg to the point (`choose_reversal_way`
// with the point active), and kept for the point while its legs stand.
void choose_reversal_way(const Blocks& b, const RouteIndex& idx, Point from, Point to);
int turn_way(const Blocks& b, std::int32_t i, int own);

}  // namespace gp::lateral_route
