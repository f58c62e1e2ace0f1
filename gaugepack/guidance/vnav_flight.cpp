// The flight steps of each VNAV state: climb, cruise and the top of descent,
// path and speed descents, the path capture, the level-offs, the level
// change and the takeoff and go-around guidance, with their speed targets.
#include <algorithm>
#include <cmath>
#include <optional>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_descent_rate.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "gaugepack/guidance/vnav_state.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/descent_path.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

namespace {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;

constexpr float kFlightMachAltitude = 26000.0f;
constexpr double kTan3 = 0.05240777928304121;  // tan(3 degrees)
constexpr std::int32_t kLastRoutePoint = 98;

struct Blocks {
  blocks::View<BlockId::Performance> perf;
  blocks::View<BlockId::Panel> panel;
  blocks::View<BlockId::Change> change;
  blocks::View<BlockId::FlightPlan> plan;
  blocks::View<BlockId::Autopilot> autopilot;
};

std::optional<Blocks> blocks_now() {
  auto p = block_view<BlockId::Performance>();
  auto n = block_view<BlockId::Panel>();
  auto c = block_view<BlockId::Change>();
  auto f = block_view<BlockId::FlightPlan>();
  auto a = block_view<BlockId::Autopilot>();
  if (!p || !n || !c || !f || !a) return std::nullopt;
  return Blocks{*p, *n, *c, *f, *a};
}

float finite_or_nought(float v) { return std::isfinite(v) ? v : 0.0f; }

std::int32_t rounded_vs() {
  return saturate_i32(std::trunc(std::trunc(finite_or_nought(sim_sample.sim_vertical_speed) * 0.01f) * 100.0f));
}

// The last route point's index, 0..98.
std::int32_t last_point(const Blocks& b) {
  const std::int32_t n = b.plan.get(fp::num_wpt);
  return n < 0 ? 0 : n > kLastRoutePoint ? kLastRoutePoint : n;
}

std::int32_t active_point() { return fmc_active_point().value_or(0); }

float leg_length(const Blocks& b, std::int32_t i) {
  const auto w = fp::wpt(static_cast<std::size_t>(i));
  const auto v = fp::wpt(static_cast<std::size_t>(i - 1));
  return gc_distance_course(b.plan.get(w.lat), b.plan.get(w.lon), b.plan.get(v.lat), b.plan.get(v.lon));
}

float distance_to_point(const Blocks& b, std::int32_t i) {
  const auto w = fp::wpt(static_cast<std::size_t>(i));
  return gc_distance_course(sim_sample.sim_latitude, sim_sample.sim_longitude, b.plan.get(w.lat), b.plan.get(w.lon));
}

// Distance to the active point plus the legs from it to the reference point.
float distance_to_reference(const Blocks& b) {
  const std::int32_t cur = active_point();
  float d = distance_to_point(b, cur);
  for (std::int32_t i = cur + 1; i <= descent_reference_point(); ++i) d += leg_length(b, i);
  return d;
}

// The hold speed while a hold is flown; none once cur_hold names no record.
std::optional<std::int32_t> hold_speed(const Blocks& b) {
  if (b.change.get(chg::hold_status) == 0) return std::nullopt;
  const auto k = fmc_active_hold();
  if (!k) return std::nullopt;
  return b.plan.get(fp::hold_pt(static_cast<std::size_t>(*k)).speed);
}

// The restriction of spd_alt_rest: speed q and altitude h.
struct LevelRestriction {
  std::int32_t q, h;
};
LevelRestriction restriction(const Blocks& b) {
  const std::int32_t r = b.change.get(chg::spd_alt_rest);
  return {r / 1000, (r % 1000) * 100};
}

// The active point's speed constraint, whole knots; none when not positive.
std::optional<std::int32_t> constraint_speed(const Blocks& b, std::int32_t i) {
  const float s = b.plan.get(fp::wpt(static_cast<std::size_t>(i)).speed);
  if (!(s > 0.0f)) return std::nullopt;
  return saturate_i32(s);
}

std::int32_t climb_target(const Blocks& b, float height, float altitude, bool kind_test) {
  if (const auto h = hold_speed(b)) return *h;
  std::int32_t s = height < static_cast<float>(b.perf.get(prf::tr_alt)) ? b.panel.get(pnl::v2_plus_20) : b.perf.get(prf::clbspd);
  const LevelRestriction r = restriction(b);
  if (altitude <= static_cast<float>(r.h) && s > r.q) s = r.q;
  if (b.panel.get(pnl::lnav) == 1) {
    const std::int32_t cur = active_point();
    const auto w = fp::wpt(static_cast<std::size_t>(cur));
    const float crz = b.perf.get(prf::crz_altitude);
    const bool applies = (!kind_test || b.plan.get(w.phase) != 3) && static_cast<float>(b.plan.get(w.alt1)) < crz &&
                         static_cast<float>(b.plan.get(w.alt2)) < crz;
    const auto c = constraint_speed(b, cur);
    if (applies && c && s > *c) s = *c;
  }
  return capped_speed(s);
}

void clear_holds(Blocks& b) {
  b.perf.set(prf::alt_hold, 0);
  b.perf.set(prf::spd_hold, 0);
  b.perf.set(prf::mach_hold, 0);
  b.perf.set(prf::alt_var, 0);
  b.perf.set(prf::vvi_var, 0);
  b.change.set(chg::vguid_flag, 0);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

bool low(float limit = 100.0f) { return sim_sample.sim_height_agl < limit; }

// How far before the reference point the path from `from_ft` reaches its
// target: the rule the FMC places its top of descent by, so that the point
// it shows is the one flown.
float descent_end_nm(const Blocks& b, float from_ft) {
  return static_cast<float>(descent_path::end_before_reference_nm(b.perf.get(prf::desspd), finite_or_nought(from_ft),
                                                                  finite_or_nought(b.perf.get(prf::tgt_altitude))));
}

// The altitude the descent to the FMC's present target began at: taken
// when the target is handed over (the cruise level at the top of descent,
// the level of the target before after a level-off).  The descent that
// crosses 10,000 ft slows down there once, whatever targets follow.
float descent_from_ft(const Blocks& b) {
  const float tgt = b.perf.get(prf::tgt_altitude);
  VnavData::DescentFrom& f = vnav_data.descent_from;
  if (!f.set || f.target != tgt) f = {true, tgt, finite_or_nought(sim_sample.sim_altitude)};
  return f.altitude;
}

constexpr float kHoldDescentFpm = 1000.0f;

}  // namespace

void hold_speed_or_mach(float altitude, std::int32_t speed, float mach) {
  auto p = block_view<BlockId::Performance>();
  if (!p) return;
  const bool by_mach = altitude >= kFlightMachAltitude;
  p->set(prf::spd_hold, by_mach ? 0 : 1);
  p->set(prf::spd_var, by_mach ? mach_to_cas(altitude, mach) : capped_speed(speed));
  p->set(prf::mach_hold, by_mach ? 1 : 0);
  p->set(prf::mach_var, by_mach ? finite_or_nought(mach) : 0.0f);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

std::int32_t climb_speed_target() {
  auto b = blocks_now();
  if (!b) return 0;
  return climb_target(*b, sim_sample.sim_height_agl, sim_sample.sim_altitude, true);
}

std::int32_t level_off_speed_target() {
  auto b = blocks_now();
  if (!b) return 0;
  return climb_target(*b, vnav_data.target_altitude, vnav_data.target_altitude, false);
}

std::int32_t descent_speed_target() {
  auto b = blocks_now();
  if (!b) return 0;
  if (const auto h = hold_speed(*b)) return *h;
  std::int32_t s = b->perf.get(prf::desspd);
  std::int32_t& memory = vnav_data.descent_speed_memory;
  if (memory == 0) memory = s;
  if (s > memory) s = memory;
  const LevelRestriction r = restriction(*b);
  const float a = sim_sample.sim_altitude;
  const float h = static_cast<float>(r.h);
  const bool approaching = a >= h && a <= h + 1500.0f && vnav_data.target_altitude < h;
  if ((approaching || a < h) && s > r.q) s = r.q;
  if (b->panel.get(pnl::lnav) == 1) {
    const std::int32_t cur = active_point();
    std::optional<std::int32_t> c;
    if (cur > last_point(*b))
      c = cur < 2 ? std::optional<std::int32_t>(250) : constraint_speed(*b, cur - 1);
    else
      c = constraint_speed(*b, cur);
    if (c && *c <= s) {
      const float reach = (finite_or_nought(sim_sample.sim_airspeed) - static_cast<float>(*c)) * 0.1f + 5.0f;
      if (distance_to_point(*b, cur) <= reach) s = *c;
    }
  }
  memory = s;
  return capped_speed(s);
}

void climb_step() {
  auto b = blocks_now();
  if (!b) return;
  b->autopilot.set(ap::ap_mode, 7);
  clear_holds(*b);
  const bool step = b->perf.get(prf::step_trigger) == 1;
  const std::int32_t speed = step ? b->perf.get(prf::crzspd) : climb_speed_target();
  const float mach = step ? b->perf.get(prf::crzmach) : b->perf.get(prf::clbmach);
  if (low()) {
    vertical_take_aircraft();
    return;
  }
  climb_pitch_for_speed(sim_sample.sim_altitude, speed, mach);
  climb_trim_step(1);
}

void cruise_step() {
  auto b = blocks_now();
  if (!b) return;
  const float a = sim_sample.sim_altitude;
  const float T = vnav_data.target_altitude;
  if (b->perf.get(prf::step_trigger) == 1 && std::fabs(a - T) >= 100.0f) {
    vnav_state = a < T ? 0 : 2;
    return;
  }
  if (b->change.get(chg::descent_capture) == 1) {
    vnav_state = 16;
    return;
  }
  const auto hold = hold_speed(*b);
  if (!vnav_data.cruise_setup) {
    b->autopilot.set(ap::ap_mode, 9);
    b->autopilot.set(ap::ap_target_alt, saturate_i32(b->perf.get(prf::crz_altitude)));
    b->autopilot.set(ap::ap_target_vs, 0);
    b->change.set(chg::vguid_flag, 0);
    if (hold) {
      b->perf.set(prf::spd_hold, 1);
      b->perf.set(prf::spd_var, *hold);
      b->perf.set(prf::mach_hold, 0);
      b->perf.set(prf::mach_var, 0.0f);
    } else {
      const bool by_mach = a >= kFlightMachAltitude;
      b->perf.set(prf::spd_hold, by_mach ? 0 : 1);
      b->perf.set(prf::spd_var, b->perf.get(prf::crzspd));
      b->perf.set(prf::mach_hold, by_mach ? 1 : 0);
      b->perf.set(prf::mach_var, by_mach ? b->perf.get(prf::crzmach) : 0.0f);
    }
    fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
    vnav_data.cruise_setup = true;
  } else if (!hold && (b->perf.get(prf::crzspd) != 0 || b->perf.get(prf::crzmach) != 0.0f)) {
    vnav_data.cruise_setup = false;
  }
}

namespace {

// The distance before the reference point at which the path from the
// present altitude down to the target begins: the target is reached the
// path's end before the point (the feet are divided by 5280).
float descent_distance(const Blocks& b) {
  return static_cast<float>(
      (finite_or_nought(sim_sample.sim_altitude) - finite_or_nought(b.perf.get(prf::tgt_altitude))) /
          std::tan(0.05235983333333333) * 0.0001893939393939394 +
      descent_end_nm(b, finite_or_nought(b.perf.get(prf::crz_altitude))));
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
  if (*to_go <= kTopOfDescentAlertNm) {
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

void descent_step() {
  auto b = blocks_now();
  if (!b) return;
  if (low()) {
    vertical_take_aircraft();
    return;
  }
  const bool step = b->perf.get(prf::step_trigger) == 1;
  const bool by_speed = step || b->perf.get(prf::destype) == 1;
  const float a = sim_sample.sim_altitude;
  const float tgt = b->perf.get(prf::tgt_altitude);
  float d = 0.0f;
  const float end = descent_end_nm(*b, descent_from_ft(*b));
  if (!step) {
    vnav_data.td_armed = false;
    d = distance_to_reference(*b);
    const float P = std::fmin(static_cast<float>((d - end) * 5280.0 * kTan3 + tgt), b->perf.get(prf::crz_altitude));
    b->change.set(chg::gld_altitude, b->perf.get(prf::destype) == 0 ? saturate_i32(a - P) : 0);
  }
  if (by_speed) {
    b->autopilot.set(ap::ap_mode, 7);
    vnav_state = 2;
    clear_holds(*b);
    const std::int32_t speed = step ? b->perf.get(prf::crzspd) : descent_speed_target();
    const float mach = step ? b->perf.get(prf::crzmach) : b->perf.get(prf::desmach);
    descent_pitch_for_speed(speed, mach);
    descent_trim_step(1);
    return;
  }
  vnav_state = 2;
  hold_speed_or_mach(a, descent_speed_target(), b->perf.get(prf::desmach));
  b->autopilot.set(ap::ap_mode, 10);
  b->autopilot.set(ap::ap_target_alt, saturate_i32(vnav_data.target_altitude));
  // Down to a hold's level in the hold, where the path's distance stands
  // still lap after lap: at a hold's usual rate.
  const float path = hold_level() ? -kHoldDescentFpm : path_vertical_speed(tgt, a, d, end);
  const float V = give_way_to_speed(path, static_cast<float>(b->perf.get(prf::spd_var)));
  b->autopilot.set(ap::ap_target_vs, saturate_i32(V));
  b->change.set(chg::vguid_flag, 1);
}

void path_capture_step() {
  auto b = blocks_now();
  if (!b) return;
  vnav_data.td_armed = false;
  const float a = sim_sample.sim_altitude;
  const float d = distance_to_reference(*b);
  const float P =
      static_cast<float>((d - descent_end_nm(*b, descent_from_ft(*b))) * 5280.0 * kTan3 + b->perf.get(prf::tgt_altitude));
  b->change.set(chg::gld_altitude, saturate_i32(a - P));
  if (std::fabs(a - P) <= 50.0f) {
    vnav_state = 2;
    b->change.set(chg::descent_capture, 3);
    return;
  }
  vnav_state = 16;
  b->autopilot.set(ap::ap_mode, 10);
  b->autopilot.set(ap::ap_target_alt, saturate_i32(vnav_data.target_altitude));
  b->autopilot.set(ap::ap_target_vs, -1000);
  hold_speed_or_mach(a, descent_speed_target(), b->perf.get(prf::desmach));
  b->change.set(chg::vguid_flag, 0);
}

namespace {

enum class LevelOff { Climb, CruiseClimb, Descent, CruiseDescent };

struct LevelOffRow {
  LevelOff kind;
  std::int32_t state;  // the level-off state when it captures
  bool to_cruise;      // always captures (8); else only at the target altitude
};

constexpr LevelOffRow kLevelOffs[] = {
    {LevelOff::Climb, 3, false},
    {LevelOff::CruiseClimb, 10, true},
    {LevelOff::Descent, 4, false},
    {LevelOff::CruiseDescent, 11, true},
};

void level_off(LevelOff kind) {
  auto b = blocks_now();
  if (!b) return;
  const LevelOffRow& row = kLevelOffs[static_cast<int>(kind)];
  const float T = vnav_data.target_altitude;
  // At the route's target (a descent floor included) VNAV levels off and
  // stays engaged; elsewhere (the MCP altitude) it hands over.
  if (row.to_cruise || T == vnav_route_target()) {
    vnav_state = row.state;
    b->autopilot.set(ap::ap_mode, 8);
  } else {
    vnav_state = -1;
    b->panel.set(pnl::vnav, 0);
    b->autopilot.set(ap::ap_mode, 6);
  }
  std::int32_t speed = b->perf.get(prf::crzspd);
  float mach = b->perf.get(prf::crzmach);
  switch (kind) {
    case LevelOff::Climb:
      speed = level_off_speed_target();
      mach = b->perf.get(prf::clbmach);
      b->panel.set(pnl::n1_request, 0);
      break;
    case LevelOff::Descent: {
      speed = constraint_speed(*b, active_point()).value_or(0);
      mach = b->perf.get(prf::desmach);
      std::int32_t& memory = vnav_data.descent_speed_memory;
      if (memory == 0 || speed <= memory) memory = speed;
      break;
    }
    case LevelOff::CruiseClimb:
    case LevelOff::CruiseDescent:
      if (b->perf.get(prf::step_trigger) == 1) b->perf.set(prf::step_trigger, 0);
      break;
  }
  // Levelled in a hold, at the hold's speed.
  if (const auto h = hold_speed(*b); h && hold_level()) speed = *h;
  b->autopilot.set(ap::ap_target_vs, rounded_vs());
  b->autopilot.set(ap::ap_target_alt, saturate_i32(T));
  b->change.set(chg::vguid_flag, 0);
  hold_speed_or_mach(T, speed, mach);
  fmc_mark_changed(BlockId::Panel, ChangeKind::Acknowledge);
}

// A cruise this far from a hold's level flies to it.
constexpr float kHoldLevelBandFt = 250.0f;

float capture_band(float target) {
  const float factor = target <= 10000.0f ? 1.0f : target <= 15000.0f ? 0.75f : 0.5f;
  return finite_or_nought(sim_sample.sim_vertical_speed) * factor;
}

// Levels off from state 0 (climbing) or 2 and 16 (descending).
void begin_level_off(const Blocks& b, bool climbing) {
  const bool cruise = vnav_data.target_altitude == b.perf.get(prf::crz_altitude);
  if (climbing) level_off(cruise ? LevelOff::CruiseClimb : LevelOff::Climb);
  else level_off(cruise ? LevelOff::CruiseDescent : LevelOff::Descent);
}

}  // namespace

void vertical_take_aircraft() {
  const std::int32_t t = sim_trunc<std::int32_t>(sim_sample.sim_trim_value);
  vertical.trim_value = t > kTrimLimit ? kTrimLimit : t < -kTrimLimit ? -kTrimLimit : t;
  const float pitch = sim_sample.sim_pitch_up;
  if (std::isfinite(pitch)) vertical.pitch_command = pitch < kPitchMin ? kPitchMin : pitch > kPitchMax ? kPitchMax : pitch;
}

void vnav_flight_step() {
  auto b = blocks_now();
  if (!b) return;
  const float a = sim_sample.sim_altitude;
  // In a hold VNAV keeps the hold's level: from the cruise a level
  // elsewhere is climbed or descended to, and a level reached by the
  // transitions alone (states 5 and 6, which fly nothing) is captured, as
  // is the hold's level in place of the cruise level being captured
  // (states 10 and 11, which no new target moves on): a hold begun in the
  // climb's last few hundred feet levels at its own level, not above it.
  if (const std::optional<float> h = hold_level()) {
    const bool levelling = vnav_state == 5 || vnav_state == 6 || vnav_state == 10 || vnav_state == 11;
    if (vnav_state == 1 && std::fabs(a - *h) > kHoldLevelBandFt) {
      vnav_state = a < *h ? 0 : 2;
    } else if (levelling && b->autopilot.get(ap::ap_target_alt) != saturate_i32(*h)) {
      return begin_level_off(*b, a < *h);
    }
  }
  const float edge = vnav_data.target_altitude - capture_band(vnav_data.target_altitude);
  switch (vnav_state) {
    case 0:
      if (a > edge) return begin_level_off(*b, true);
      climb_step();
      break;
    case 1:
      cruise_step();
      top_of_descent_step();
      break;
    case 2:
      if (a < edge) return begin_level_off(*b, false);
      descent_step();
      break;
    case 16:
      if (a < edge) {
        b->change.set(chg::descent_capture, 3);
        return begin_level_off(*b, false);
      }
      path_capture_step();
      break;
    default:
      break;
  }
  const bool descending = vnav_state == 2 || vnav_state == 4 || vnav_state == 6 || vnav_state == 11;
  const float plat = b->plan.get(fp::vpt[fp::kVptTodLat]), plon = b->plan.get(fp::vpt[fp::kVptTodLon]);
  if (descending && plat != -90.0f && plon != 0.0f) {
    b->plan.set(fp::vpt[fp::kVptTodLat], -90.0f);
    b->plan.set(fp::vpt[fp::kVptTodLon], 0.0f);
  }
}

void level_change_step() {
  auto b = blocks_now();
  if (!b) return;
  const float a = sim_sample.sim_altitude;
  const float mcp = b->perf.get(prf::mcp_altitude);
  if (a == mcp || vnav_state == 14 || vnav_state == 15) return;
  const float edge = mcp - capture_band(mcp);
  const bool climbing = a < mcp;
  if (climbing ? a > edge : a < edge) {
    vnav_state = climbing ? 14 : 15;
    // The capture: a vertical speed capture of the MCP altitude.
    b->autopilot.set(ap::ap_target_vs, rounded_vs());
    b->autopilot.set(ap::ap_mode, 6);
    b->autopilot.set(ap::ap_target_alt, saturate_i32(mcp));
    const bool by_mach = mcp >= kFlightMachAltitude;
    b->perf.set(prf::spd_hold, by_mach ? 0 : 1);
    b->perf.set(prf::mach_hold, by_mach ? 1 : 0);
    vnav_state = -1;
    b->panel.set(pnl::lvl_change, 0);
    b->change.set(chg::vguid_flag, 0);
    fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
    fmc_mark_changed(BlockId::Panel, ChangeKind::Acknowledge);
    return;
  }
  b->autopilot.set(ap::ap_mode, 5);
  vnav_state = climbing ? 12 : 13;
  const std::int32_t kind = b->panel.get(pnl::lvl_change);
  if (low()) {
    vertical_take_aircraft();
    return;
  }
  if (kind != 1 && kind != 2) return;
  const std::int32_t speed = b->perf.get(prf::spd_var);
  const float mach = b->perf.get(prf::mach_var) * 0.01f;
  clear_holds(*b);
  level_change_pitch_for_speed(speed, mach, kind);
  if (climbing) climb_trim_step(1);
  else descent_trim_step(1);
}

void takeoff_go_around_step() {
  auto b = blocks_now();
  if (!b) return;
  clear_holds(*b);
  const std::int32_t S = climb_speed_target();
  const std::int32_t request = b->panel.get(pnl::n1_request);
  if (request == 1) {
    vnav_state = 7;
    // On the runway the flight director's -10 lies below the command limit.
    if (low())
      vertical.pitch_command = sim_sample.sim_airspeed < 80.0f ? -10.0f : 15.0f;
    else if (sim_sample.sim_vertical_speed < 500.0f)
      vertical.pitch_command = 15.0f;
    else
      takeoff_pitch_for_speed(S);
    b->change.set(chg::FltDir_Vertical, vertical.pitch_command);
    return;
  }
  if (request != 2) return;
  if (!vnav_data.toga_engaged) {
    vertical_take_aircraft();
    vnav_data.toga_engaged = true;
  }
  const float mcp = b->perf.get(prf::mcp_altitude);
  vnav_data.target_altitude = mcp;
  if (vnav_state == 3) return;
  if (sim_sample.sim_altitude > mcp - std::fabs(finite_or_nought(sim_sample.sim_vertical_speed) * 0.5f)) {
    vnav_state = 3;
    level_off(LevelOff::Climb);
  } else {
    vnav_state = 7;
    climb_step();
  }
}

}  // namespace gp
