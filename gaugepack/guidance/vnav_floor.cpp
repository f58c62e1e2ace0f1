#include "gaugepack/guidance/vnav_floor.h"

#include <algorithm>
#include <cmath>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/vnav_state.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/performance.h"

namespace gp {

namespace {

using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace prf = blocks::performance;

constexpr std::int32_t kMaxRoutePoint = static_cast<std::int32_t>(fp::kWptCount) - 1;
// Below this height the guidance rests: a take-off or a landing ends the
// descent of the flight before.
constexpr float kOnGroundFt = 100.0f;
// The FMC hands over the descent's targets once the aircraft has come
// within this of the cruise altitude.
constexpr float kCruiseReachedFt = 250.0f;
// A hold begun in a climb or descent levels where the vertical speed of the
// moment takes the aircraft in this time (minutes).
constexpr float kHoldLevelLeadMin = 10.0f / 60.0f;

// The restrictions of a route point record, and the climb's phase.
enum Restriction : std::int32_t { kAtOrAbove = 1, kAtOrBelow = 2, kAt = 3, kWindow = 4 };
constexpr std::int32_t kClimbPhase = 1;

std::optional<float> floor_of(const blocks::View<BlockId::FlightPlan>& plan, std::int32_t i) {
  const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
  const std::int32_t a1 = plan.get(w.alt1), a2 = plan.get(w.alt2);
  switch (plan.get(w.restriction)) {
    case kAtOrAbove:
    case kAt: return static_cast<float>(a1);
    case kWindow: return static_cast<float>(a1 < a2 ? a1 : a2);
    default: return std::nullopt;
  }
}

// The altitude a climb restriction holds the climb to: an "at" or "at or
// below" its altitude, a window its ceiling; at the point whose restriction
// the FMC made the target (`own_target`), a window its middle as there.
std::optional<float> climb_cap_of(const blocks::View<BlockId::FlightPlan>& plan, std::int32_t i, bool own_target) {
  const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
  const float a1 = static_cast<float>(plan.get(w.alt1)), a2 = static_cast<float>(plan.get(w.alt2));
  switch (plan.get(w.restriction)) {
    case kAtOrBelow:
    case kAt: return a1;
    case kWindow: return own_target ? (a1 + a2) / 2.0f : std::fmax(a1, a2);
    default: return std::nullopt;
  }
}

std::int32_t last_route_point(const blocks::View<BlockId::FlightPlan>& plan) {
  const std::int32_t n = plan.get(fp::num_wpt);
  return n < 0 ? 0 : n > kMaxRoutePoint ? kMaxRoutePoint : n;
}

// A point 90 degrees or more off the nose lies abeam or behind.
bool abeam_or_behind(const blocks::View<BlockId::FlightPlan>& plan, std::int32_t i) {
  const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
  gc_distance_course(sim_sample.sim_latitude, sim_sample.sim_longitude, plan.get(w.lat), plan.get(w.lon));
  const float off = std::fabs(std::remainder(last_course - sim_sample.sim_heading_true, 360.0f));
  return !(off < 90.0f);
}

bool passed(const blocks::View<BlockId::FlightPlan>& plan, std::int32_t i) {
  const VnavData::PassedPoint& p = vnav_data.floor_passed;
  const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
  return p.index == i && p.lat == plan.get(w.lat) && p.lon == plan.get(w.lon);
}

void mark_passed(const blocks::View<BlockId::FlightPlan>& plan, std::int32_t i) {
  const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
  vnav_data.floor_passed = {i, plan.get(w.lat), plan.get(w.lon)};
}

// The first point not yet passed: the one sequenced last until the aircraft
// has it abeam or behind, then the active point.  Once passed, a point stays
// passed while it is the one sequenced last, at the same place in the route.
std::int32_t first_point_ahead(const blocks::View<BlockId::FlightPlan>& plan, std::int32_t current) {
  const std::int32_t previous = current - 1;
  if (previous < 0 || passed(plan, previous)) return current;
  if (abeam_or_behind(plan, previous)) {
    mark_passed(plan, previous);
    return current;
  }
  return previous;
}

}  // namespace

std::int32_t descent_reference_point() {
  const auto plan = block_view<BlockId::FlightPlan>();
  const auto perf = block_view<BlockId::Performance>();
  if (!plan || !perf) return 0;
  const std::int32_t last = last_route_point(*plan);
  const std::int32_t r = perf->get(prf::descent_pt);
  return r >= 0 && r <= last ? r : last;
}

std::optional<float> descent_floor() {
  const auto plan = block_view<BlockId::FlightPlan>();
  const std::optional<int> current = fmc_active_point();
  if (!plan || !current) return std::nullopt;
  std::optional<float> out;
  const std::int32_t reference = descent_reference_point();
  for (std::int32_t i = first_point_ahead(*plan, *current); i <= reference; ++i)
    if (const auto f = floor_of(*plan, i); f && (!out || *f > *out)) out = f;
  return out;
}

std::optional<float> climb_ceiling() {
  const auto plan = block_view<BlockId::FlightPlan>();
  const std::optional<int> current = fmc_active_point();
  if (!plan || !current) return std::nullopt;
  std::optional<float> out;
  // Point 0 is the departure airport, with its elevation as an "at".
  const std::int32_t first = std::max(first_point_ahead(*plan, *current), 1), last = last_route_point(*plan);
  for (std::int32_t i = first; i <= last; ++i) {
    if (plan->get(fp::wpt(static_cast<std::size_t>(i)).phase) != kClimbPhase) break;
    // The point sequenced last, not yet abeam, keeps the target the FMC gave it.
    if (const auto c = climb_cap_of(*plan, i, i < *current); c && (!out || *c < *out)) out = c;
  }
  return out;
}

void descent_phase_step() {
  if (sim_sample.sim_height_agl < kOnGroundFt) {
    vnav_data.cruise_reached = false;
    vnav_data.floor_passed = {};
    vnav_data.climb_tod = {};
    vnav_data.descent_at_hold_exit = false;
    return;
  }
  const auto perf = block_view<BlockId::Performance>();
  if (!perf) return;
  const float crz = perf->get(prf::crz_altitude);
  if (crz > 0.0f && sim_sample.sim_altitude >= crz - kCruiseReachedFt) vnav_data.cruise_reached = true;
}

float hold_level_for(std::int32_t restriction, float alt1, float alt2, float entry) {
  switch (restriction) {
    case kAt: return alt1;
    case kAtOrAbove: return std::fmax(entry, alt1);
    case kAtOrBelow: return std::fmin(entry, alt1);
    case kWindow: return std::clamp(entry, std::fmin(alt1, alt2), std::fmax(alt1, alt2));
    default: return entry;
  }
}

std::optional<float> hold_level() {
  const auto perf = block_view<BlockId::Performance>();
  const auto plan = block_view<BlockId::FlightPlan>();
  const std::optional<int> current = fmc_active_point();
  if (!perf || !plan || !current || perf->get(prf::holding) == 0 || !fmc_active_hold()) {
    vnav_data.hold_entry = {};
    return std::nullopt;
  }
  if (!vnav_data.hold_entry.set) {
    const float vs = std::isfinite(sim_sample.sim_vertical_speed) ? sim_sample.sim_vertical_speed : 0.0f;
    float level = std::round((sim_sample.sim_altitude + vs * kHoldLevelLeadMin) / 100.0f) * 100.0f;
    // Met within the capture of the level the climb or descent is going
    // to (the cruise level among them): that level, not one short of it.
    const float target = vnav_data.target_altitude;
    if (std::isfinite(target) && target > 0.0f && std::fabs(level - target) <= kNearCruiseFt) level = target;
    vnav_data.hold_entry = {true, level};
  }
  // The hold fix stays the active point while the hold is flown.
  const fp::Wpt w = fp::wpt(static_cast<std::size_t>(*current));
  return hold_level_for(plan->get(w.restriction), static_cast<float>(plan->get(w.alt1)), static_cast<float>(plan->get(w.alt2)),
                        vnav_data.hold_entry.altitude);
}

float vnav_route_target() {
  const auto perf = block_view<BlockId::Performance>();
  if (!perf) return vnav_data.target_altitude;
  if (const std::optional<float> h = hold_level()) return *h;
  const float t = perf->get(prf::tgt_altitude);
  if (!vnav_data.cruise_reached) {
    const std::optional<float> c = climb_ceiling();
    return c && *c < t ? *c : t;
  }
  if (!(sim_sample.sim_altitude > t)) return t;
  const std::optional<float> f = descent_floor();
  return f && *f > t ? *f : t;
}

}  // namespace gp
