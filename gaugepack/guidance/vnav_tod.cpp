// The top of descent: where the gauge places its own (the FMC's rule, from
// the cruise level), the point passed in the cruise, and a point met in
// the climb before the cruise level.
#include <cmath>
#include <optional>

#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "gaugepack/guidance/vnav_route.h"
#include "gaugepack/guidance/vnav_state.h"

namespace gp {

using namespace vnav_route;

namespace {

// The level the descent begins from: the cruise level once the cruise
// has begun near it (the level still being captured, up to kNearCruiseFt
// under or over it, is the one the descent leaves, and the one the FMC's
// point is reckoned from), the altitude flown elsewhere.
float descent_top_ft(const Blocks& b) {
  const float a = finite_or_nought(sim_sample.sim_altitude);
  const float crz = finite_or_nought(b.perf.get(prf::crz_altitude));
  return std::fabs(a - crz) <= kNearCruiseFt ? crz : a;
}

// The distance before the reference point at which the path from the
// level the descent begins from down to the target begins: the target is
// reached the path's end before the point (the feet are divided by 5280).
float descent_distance(const Blocks& b) {
  return static_cast<float>(
      (descent_top_ft(b) - finite_or_nought(b.perf.get(prf::tgt_altitude))) / std::tan(0.05235983333333333) *
          0.0001893939393939394 +
      descent_end_nm(b, finite_or_nought(b.perf.get(prf::crz_altitude))));
}

// Whether the FMC has handed its descent's target: one under the level
// the descent begins from.  Until then (the first cycles of the cruise,
// the climb's target still the cruise level) there is no path to place a
// point by, and the point shown stays.
bool descent_target_handed(const Blocks& b) {
  return finite_or_nought(b.perf.get(prf::tgt_altitude)) < descent_top_ft(b);
}

// A top of descent on a leg after a reversal lies behind the aircraft long
// before that leg is flown: it counts as passed only once the aircraft is
// also within the descent's distance (and a margin) of the reference point
// along the route.
constexpr float kTopOfDescentReachNm = 2.0f;
bool descent_within_reach(const Blocks& b) {
  return distance_to_reference(b) <= descent_distance(b) + kTopOfDescentReachNm;
}

}  // namespace

namespace {

// The route point of the hold to be flown (or being flown) at or after
// `cur` and up to the reference point (the FMC's descent target may be the
// hold itself), when it is flown at the cruise level: its fix's
// restriction leaves the cruise altitude as it is.
constexpr float kHoldAtCruiseFt = 200.0f;
constexpr float kSameFixNm = 0.05f;
std::optional<std::int32_t> hold_at_cruise(const Blocks& b, std::int32_t cur) {
  const std::optional<int> k = fmc_active_hold();
  if (!k) return std::nullopt;
  const fp::HoldPt h = fp::hold_pt(static_cast<std::size_t>(*k));
  const float fix_lat = b.plan.get(h.corner_lat[0]), fix_lon = b.plan.get(h.corner_lon[0]);
  const float crz = finite_or_nought(b.perf.get(prf::crz_altitude));
  for (std::int32_t i = cur; i <= descent_reference_point(); ++i) {
    const auto w = fp::wpt(static_cast<std::size_t>(i));
    if (gc_distance_course(fix_lat, fix_lon, b.plan.get(w.lat), b.plan.get(w.lon)) > kSameFixNm) continue;
    const float level = hold_level_for(b.plan.get(w.restriction), static_cast<float>(b.plan.get(w.alt1)),
                                       static_cast<float>(b.plan.get(w.alt2)), crz);
    if (level < crz - kHoldAtCruiseFt) return std::nullopt;
    return i;
  }
  return std::nullopt;
}

// The hold's exit at point i (descent_path::hold_exit_nm), from its inbound
// course onto the next leg at the hold's speed and the cruise level.
float hold_exit_nm(const Blocks& b, std::int32_t i) {
  const std::optional<int> k = fmc_active_hold();
  if (!k || i + 1 > last_point(b)) return static_cast<float>(descent_path::kHoldExitLeastNm);
  const fp::HoldPt h = fp::hold_pt(static_cast<std::size_t>(*k));
  const auto w = fp::wpt(static_cast<std::size_t>(i));
  const auto n = fp::wpt(static_cast<std::size_t>(i + 1));
  const float next_leg = gc_course(b.plan.get(w.lat), b.plan.get(w.lon), b.plan.get(n.lat), b.plan.get(n.lon));
  return static_cast<float>(descent_path::hold_exit_nm(b.plan.get(h.inbound_course), next_leg, b.plan.get(h.speed),
                                                       finite_or_nought(b.perf.get(prf::crz_altitude))));
}

}  // namespace

void top_of_descent_point(std::int32_t current_point) {
  auto b = blocks_now();
  if (!b) return;
  const float D = descent_distance(*b);
  const std::int32_t cur = current_point < 0 ? 0 : current_point > kLastRoutePoint ? kLastRoutePoint : current_point;
  // A hold at the cruise level whose exit the point falls before: the fix.
  if (const std::optional<std::int32_t> fix = hold_at_cruise(*b, cur)) {
    // The hold its own reference (the FMC's descent target) or not, the
    // point D before the reference: after the hold's arrival the hold is
    // flown at the cruise level.
    float after_fix = 0.0f;
    for (std::int32_t k = *fix + 1; k <= descent_reference_point(); ++k) after_fix += leg_length(*b, k);
    if (descent_path::top_of_descent_at_hold_exit(after_fix - D, hold_exit_nm(*b, *fix))) {
      const auto w = fp::wpt(static_cast<std::size_t>(*fix));
      b->plan.set(fp::vpt[fp::kVptTodLat], finite_or_nought(b->plan.get(w.lat)));
      b->plan.set(fp::vpt[fp::kVptTodLon], finite_or_nought(b->plan.get(w.lon)));
      fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Reread);
      vnav_data.descent_at_hold_exit = true;
      return;
    }
  }
  vnav_data.descent_at_hold_exit = false;
  if (!descent_target_handed(*b)) return;
  // The leg the point falls on, back from the reference point over every
  // leg of the route, those before the active one too: a fly-by's point
  // sequenced as its turn begins leaves the point on the leg before it,
  // where the FMC places its own (placed back along the active leg it
  // would lie off the route, a chord of the turn's angle from the FMC's).
  // A path longer than the route: back from the first leg's end.
  float sum = 0.0f;
  std::int32_t i = 1;
  for (std::int32_t k = descent_reference_point(); k >= 1; --k) {
    const float leg = leg_length(*b, k);
    i = k;
    if (sum + leg > D || k == 1) break;
    sum += leg;
  }
  if (descent_reference_point() < 1) return;
  // R back from point i along the leg that ends there, the one LNAV flies
  // from point i - 1 (on the active leg too, wherever the aircraft stands
  // off it): the great circle's own course at i toward i - 1.
  const float R = D - sum;
  const auto w = fp::wpt(static_cast<std::size_t>(i));
  const auto v = fp::wpt(static_cast<std::size_t>(i - 1));
  const float lat = b->plan.get(w.lat), lon = b->plan.get(w.lon);
  const float course = gc_course(lat, lon, b->plan.get(v.lat), b->plan.get(v.lon));
  const float plat = gc_point_latitude(lat, course, R);
  const float plon = gc_point_longitude(lat, lon, course, plat, R);
  b->plan.set(fp::vpt[fp::kVptTodLat], finite_or_nought(plat));
  b->plan.set(fp::vpt[fp::kVptTodLon], finite_or_nought(plon));
  fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Reread);
}

void top_of_descent_step() {
  auto b = blocks_now();
  if (!b) return;
  if (low()) {
    vertical_take_aircraft();
    return;
  }
  // The top of descent at the fix of a hold at the cruise level: the
  // descent begins as the hold is left (the point stays where it is shown).
  if (vnav_data.descent_at_hold_exit) {
    if (fmc_active_hold()) {
      if (++vnav_data.td_counter >= 50) {
        vnav_data.td_counter = 0;
        top_of_descent_point(active_point());
      }
    } else if (vnav_data.td_armed) {
      vnav_data.td_passed = true;
      if (b->perf.get(prf::mcp_altitude) < b->perf.get(prf::crz_altitude)) {
        vnav_state = 2;
        vnav_data.descent_at_hold_exit = false;
      }
    }
    const float plat = b->plan.get(fp::vpt[fp::kVptTodLat]), plon = b->plan.get(fp::vpt[fp::kVptTodLon]);
    if (plat != -90.0f &&
        gc_distance_course(sim_sample.sim_latitude, sim_sample.sim_longitude, plat, plon) <= 5.0f &&
        b->panel.get(pnl::descent_warning) == 0) {
      b->panel.set(pnl::descent_warning, 1);
      b->change.set(chg::panel_change, 3);
    }
    return;
  }
  if (++vnav_data.td_counter >= 50 && vnav_state == 1) {
    vnav_data.td_counter = 0;
    top_of_descent_point(active_point());
  }
  const float plat = b->plan.get(fp::vpt[fp::kVptTodLat]), plon = b->plan.get(fp::vpt[fp::kVptTodLon]);
  if (plat == -90.0f) return;
  const float d = gc_distance_course(sim_sample.sim_latitude, sim_sample.sim_longitude, plat, plon);
  const float course = last_course;
  if (d <= 5.0f && b->panel.get(pnl::descent_warning) == 0) {
    b->panel.set(pnl::descent_warning, 1);
    b->change.set(chg::panel_change, 3);
  }
  float off = std::fmod(sim_sample.sim_heading_true - course, 360.0f);
  if (off < 0.0f) off += 360.0f;
  // A top of descent passed in a hold (the hold fix's own, lap after lap)
  // waits for the hold's exit.
  if (vnav_data.td_armed && off > 90.0f && off < 270.0f && descent_within_reach(*b) && !hold_level()) {
    vnav_data.td_passed = true;
    if (b->perf.get(prf::mcp_altitude) < b->perf.get(prf::crz_altitude)) vnav_state = 2;
  }
}

namespace {

// How far off a leg a point may lie and still count as on it, nm; of two
// legs through it (a reversal flown back over the first), an earlier one
// counts only when it is this much nearer.
constexpr float kOnLegNm = 0.5f;
constexpr float kSameLegNm = 0.05f;
// The top-of-descent alert comes this far before the point.
constexpr float kTopOfDescentAlertNm = 5.0f;

// The distance along the route from the aircraft to a point on one of the
// route's legs up to the reference point, negative once the point lies
// behind; none when it lies on none of them.
std::optional<float> route_distance_to(const Blocks& b, float lat, float lon) {
  std::optional<float> nearest, to_reference;
  float beyond = 0.0f;  // the legs after the one examined, to the reference point
  for (std::int32_t k = descent_reference_point(); k >= 1; --k) {
    const float leg = leg_length(b, k);
    const auto w = fp::wpt(static_cast<std::size_t>(k));
    const auto v = fp::wpt(static_cast<std::size_t>(k - 1));
    const float to_end = gc_distance_course(lat, lon, b.plan.get(w.lat), b.plan.get(w.lon));
    const float off = to_end + gc_distance_course(lat, lon, b.plan.get(v.lat), b.plan.get(v.lon)) - leg;
    if (off <= kOnLegNm && (!nearest || off < *nearest - kSameLegNm)) {
      nearest = off;
      to_reference = to_end + beyond;
    }
    beyond += leg;
  }
  if (!to_reference) return std::nullopt;
  return distance_to_reference(b) - *to_reference;
}

bool top_of_descent_set(float lat, float lon) {
  return std::isfinite(lat) && std::isfinite(lon) && lat != -90.0f && !(lat == 0.0f && lon == 0.0f);
}

// The climb's end anticipated like a level-off: a climb of v ft/min takes
// the vertical guidance a few seconds and then about a second for each
// kPitchOverFpmPerS to bring down to level, and climbs on meanwhile.  The
// descent toward the point begins that long before it, so that the climb
// tops out there and never above it.
constexpr float kPitchOverSeconds = 5.0f;
constexpr float kPitchOverFpmPerS = 70.0f;
float climb_end_lead_nm() {
  const float vs = finite_or_nought(sim_sample.sim_vertical_speed);
  const float gs = finite_or_nought(sim_sample.sim_ground_speed);
  if (!(vs > 0.0f) || !(gs > 0.0f)) return 0.0f;
  return gs * (kPitchOverSeconds + vs / kPitchOverFpmPerS) / 3600.0f;
}

}  // namespace

void climb_top_of_descent_step() {
  if (vnav_data.cruise_reached || low()) return;
  auto b = blocks_now();
  if (!b) return;
  const float plat = b->plan.get(fp::vpt[fp::kVptTodLat]), plon = b->plan.get(fp::vpt[fp::kVptTodLon]);
  if (top_of_descent_set(plat, plon)) vnav_data.climb_tod = {true, plat, plon};
  if (!vnav_data.climb_tod.set) return;
  const std::optional<float> to_go = route_distance_to(*b, vnav_data.climb_tod.lat, vnav_data.climb_tod.lon);
  if (!to_go) {
    vnav_data.climb_tod_alerted = false;  // no longer on the route ahead (a direct-to)
    return;
  }
  // Within the alert's distance along the route, or straight to it (as the
  // cruise's alert and a crew reading the map measure it) where the route
  // bends on the way, the point not much further along it: the crew's
  // answer to an alert it sees a moment before the route's is the same.
  const float direct = gc_distance_course(sim_sample.sim_latitude, sim_sample.sim_longitude, vnav_data.climb_tod.lat,
                                          vnav_data.climb_tod.lon);
  if (*to_go <= kTopOfDescentAlertNm || (direct <= kTopOfDescentAlertNm && *to_go <= 2.0f * kTopOfDescentAlertNm)) {
    vnav_data.climb_tod_alerted = true;
    if (b->panel.get(pnl::descent_warning) == 0) {
      b->panel.set(pnl::descent_warning, 1);
      b->change.set(chg::panel_change, 3);
    }
  }
  // Climbing, levelled under a restriction, or capturing the cruise
  // altitude the point comes before.
  const bool climbing = vnav_state == 0 || vnav_state == 3 || vnav_state == 5 || vnav_state == 10;
  const bool cleared = b->perf.get(prf::mcp_altitude) < b->perf.get(prf::crz_altitude);
  const bool descends = vnav_data.td_armed && climbing && cleared;
  if (*to_go > (descends ? climb_end_lead_nm() : 0.0f) || hold_level()) return;
  // Passed, or so near that the climb tops out there: the FMC's targets are
  // the descent's from here, as after a cruise; the climb ends once the MCP
  // altitude is lowered.
  vnav_data.cruise_reached = true;
  vnav_data.td_passed = true;
  vnav_data.climb_tod_alerted = false;
  if (descends) vnav_state = 2;
}

}  // namespace gp
