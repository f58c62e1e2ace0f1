// The engine inside the route's recompute and the route export.
#include <gtest/gtest.h>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/perf/vnav/vnav_profile.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "sharedblocks/flight_plan.h"

namespace nc::test {
namespace {

namespace fp = blocks::flight_plan;

class VnavRouteLink : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    vnav::vnav_record() = VnavPoints{};
    vnav::install_vnav_services();
    g_fmc.crz_alt = 25000;
    g_fmc.tgt_clb_spd = 280;
    g_fmc.tgt_des_spd = 280;
    g_flags.crz_alt_entered = kTrue;
  }

  // Every exported point's phase follows the record's distances.
  void expect_phases() {
    const VnavPoints& v = vnav::vnav_record();
    const std::int32_t last = g_flight_plan_export.get(fp::num_wpt);
    ASSERT_GE(last, 4);
    int climb = 0, descent = 0;
    for (std::int32_t i = 0; i <= last; ++i) {
      const float cum = g_plan.cum_distance[static_cast<std::size_t>(i)];
      const std::int32_t want = cum < v.toc_distance ? 1 : cum >= g_plan.total_distance - v.tod_distance ? 3 : 2;
      EXPECT_EQ(g_flight_plan_export.get(fp::wpt(static_cast<std::size_t>(i)).phase), want) << i;
      climb += want == 1;
      descent += want == 3;
    }
    EXPECT_GT(climb, 0);
    EXPECT_GT(descent, 0);
  }
};

TEST_F(VnavRouteLink, RecomputeFillsTheRecordAndTheExportFollowsIt) {
  run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
  recompute_route();
  const VnavPoints v = vnav::vnav_record();
  // Hamburg at 53 ft: 5 NM level before it, 4 NM of deceleration and the
  // path from 1053 ft.
  EXPECT_NEAR(v.tod_distance, 5 + 4 + (25000 - 1053) / vnav::kPathFeetPerNm, 0.001);
  EXPECT_GT(v.toc_distance, 0);
  EXPECT_LT(v.toc_distance, g_plan.total_distance - v.tod_distance);
  EXPECT_EQ(vnav_points(), v);  // the route reads the engine's record

  export_route_points();
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::vpt[fp::kVptTocLat]), v.toc_lat);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::vpt[fp::kVptTocLon]), v.toc_lon);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::vpt[fp::kVptTodLat]), v.tod_lat);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::vpt[fp::kVptTodLon]), v.tod_lon);
  expect_phases();

  // A lower cruise altitude moves both points; the phases move with them.
  g_fmc.crz_alt = 12000;
  recompute_route();
  EXPECT_LT(vnav::vnav_record().tod_distance, v.tod_distance);
  EXPECT_LT(vnav::vnav_record().toc_distance, v.toc_distance);
  export_route_points();
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::vpt[fp::kVptTodLat]), vnav::vnav_record().tod_lat);
  expect_phases();
}

}  // namespace
}  // namespace nc::test
