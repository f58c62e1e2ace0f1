/*
 * Lays test points along the equator into the shared plan, runs the profile on it into points_,
 * and serves that record to the target searches through a route service.
 */
#include "navcomputer/pages/perf/tests/vnav_fixture.h"

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"

namespace nc::vnav::test {

float fixture_tas(float ias, std::int32_t altitude) {
  const double h = static_cast<float>(altitude);
  // At 10000 ft the factor is 0.0256 + 0.1072 + 1 = 1.1328, so 280 kt gives about 317 kt.
  return static_cast<float>(((h * 0.000256 * h) / 1000000 + (h * 0.01072) / 1000 + 1) * ias);
}

void VnavTest::route(const std::vector<FixturePoint>& points, std::int32_t origin_elevation,
                     std::int32_t dest_elevation) {
  g_plan = FlightPlan{};
  // Index of the last point, so three points give 2; the list must not be empty.
  g_plan.point_count = static_cast<std::int16_t>(points.size() - 1);
  g_plan.origin.elevation = origin_elevation;
  g_plan.destination.elevation = dest_elevation;
  g_plan.destination.lon = points.back().nm / 60.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    g_plan.wpt_lat[i] = 0;
    g_plan.wpt_lon[i] = points[i].nm / 60.0f;
    g_plan.wpt_kind[i] = std::string(1, points[i].kind);
    g_plan.wpt_alt1[i] = points[i].alt1;
    g_plan.wpt_alt2[i] = points[i].alt2;
    g_plan.wpt_type[i] = points[i].proc == Procedure::Departure ? "SID"
                         : points[i].proc == Procedure::Arrival ? "STR"
                                                                : "ISC";
  }
  compute_legs();
}

Stats VnavTest::profile() { return calc_vnav_profile(view(), in_, tas_, points_); }

void VnavTargetsTest::SetUp() {
  g_fmc = FmcState{};
  g_hold_count = 0;
  g_holds = {};
  // Reads points_ at each call, so a later profile() is seen.
  route_services().vnav_points = [this] { return points_; };
}

// The lambda holds this fixture's pointer and must not outlive it.
void VnavTargetsTest::TearDown() { route_services().vnav_points = nullptr; }

}  // namespace nc::vnav::test
