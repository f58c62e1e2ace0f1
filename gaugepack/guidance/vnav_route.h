#pragma once
// What the VNAV flight steps share: the blocks they use, the route's legs
// and the distance along them to the descent's reference point, and where
// the descent's path reaches its target.  Used by vnav_flight.cpp (the
// flight steps) and vnav_tod.cpp (the top of descent) only.

#include <cmath>
#include <cstdint>
#include <optional>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/descent_path.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::vnav_route {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;

inline constexpr std::int32_t kLastRoutePoint = 98;

struct Blocks {
  blocks::View<BlockId::Performance> perf;
  blocks::View<BlockId::Panel> panel;
  blocks::View<BlockId::Change> change;
  blocks::View<BlockId::FlightPlan> plan;
  blocks::View<BlockId::Autopilot> autopilot;
};

inline std::optional<Blocks> blocks_now() {
  auto p = block_view<BlockId::Performance>();
  auto n = block_view<BlockId::Panel>();
  auto c = block_view<BlockId::Change>();
  auto f = block_view<BlockId::FlightPlan>();
  auto a = block_view<BlockId::Autopilot>();
  if (!p || !n || !c || !f || !a) return std::nullopt;
  return Blocks{*p, *n, *c, *f, *a};
}

inline float finite_or_nought(float v) { return std::isfinite(v) ? v : 0.0f; }

// The last route point's index, 0..98.
inline std::int32_t last_point(const Blocks& b) {
  const std::int32_t n = b.plan.get(fp::num_wpt);
  return n < 0 ? 0 : n > kLastRoutePoint ? kLastRoutePoint : n;
}

inline std::int32_t active_point() { return fmc_active_point().value_or(0); }

inline float leg_length(const Blocks& b, std::int32_t i) {
  const auto w = fp::wpt(static_cast<std::size_t>(i));
  const auto v = fp::wpt(static_cast<std::size_t>(i - 1));
  return gc_distance_course(b.plan.get(w.lat), b.plan.get(w.lon), b.plan.get(v.lat), b.plan.get(v.lon));
}

inline float distance_to_point(const Blocks& b, std::int32_t i) {
  const auto w = fp::wpt(static_cast<std::size_t>(i));
  return gc_distance_course(sim_sample.sim_latitude, sim_sample.sim_longitude, b.plan.get(w.lat), b.plan.get(w.lon));
}

// Distance to the active point plus the legs from it to the reference point.
inline float distance_to_reference(const Blocks& b) {
  const std::int32_t cur = active_point();
  float d = distance_to_point(b, cur);
  for (std::int32_t i = cur + 1; i <= descent_reference_point(); ++i) d += leg_length(b, i);
  return d;
}

inline bool low(float limit = 100.0f) { return sim_sample.sim_height_agl < limit; }

// How far before the reference point the path from `from_ft` reaches its
// target: the rule the FMC places its top of descent by, so that the point
// it shows is the one flown.
inline float descent_end_nm(const Blocks& b, float from_ft) {
  return static_cast<float>(descent_path::end_before_reference_nm(b.perf.get(prf::desspd), finite_or_nought(from_ft),
                                                                  finite_or_nought(b.perf.get(prf::tgt_altitude))));
}

}  // namespace gp::vnav_route
