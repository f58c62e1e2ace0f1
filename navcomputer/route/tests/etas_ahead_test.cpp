// The ETAs of the points ahead over routes of every shape: with a gap, with
// no cruise altitude or one the check refuses, with a modification waiting
// and with a hold.  Every ETA ahead lies after the present time, no ETA
// lies before the one of the point before it, and a leg of some length
// takes time; the LEGS list and the gauge's ETA words hold the same.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

namespace fs = blocks::fs2k;

constexpr double kNow = 12 * 60;  // 12:00

// Minutes from 12:00 to an ETA, within the day after it.
double minutes_ahead(float eta) {
  const double hours = std::trunc(eta / 100.0);
  double m = hours * 60 + (eta - hours * 100) - kNow;
  while (m < 0) m += 1440;
  return m;
}

class EtasAheadTest : public RouteTest {
 public:
  using RouteTest::run;
  void SetUp() override {
    RouteTest::SetUp();
    install_predictions();
    g_fmc.tgt_clb_spd = 250;
    g_fmc.tgt_crz_spd = 280;
    g_fmc.tgt_des_spd = 260;
    g_read.fs2k = {};
    g_read.fs2k.set(fs::sim_hour, 12);
    g_read.fs2k.set(fs::sim_minute, 0);
    // In flight near Frankfurt, climbing out at 240 kt.
    g_read.fs2k.set(fs::sim_latitude, 50.2f);
    g_read.fs2k.set(fs::sim_longitude, 8.8f);
    g_read.fs2k.set(fs::sim_height_agl, 5000.0f);
    g_read.fs2k.set(fs::sim_altitude, 5400.0f);
    g_read.fs2k.set(fs::sim_ground_speed, 240.0f);
  }

  // The ETAs of `p` from its active point.
  static void expect_ahead_and_in_order(const FlightPlan& p, const char* which) {
    SCOPED_TRACE(which);
    double previous = -1;
    for (int i = p.plan_current_point; i <= p.point_count; ++i) {
      const auto u = static_cast<std::size_t>(i);
      SCOPED_TRACE(std::string(rt::trim(p.wpt_ident[u].view())));
      const double m = minutes_ahead(p.wpt_eta[u]);
      EXPECT_LT(m, 720) << "an ETA before the present time";
      if (i > p.plan_current_point && p.leg_distance[u] > 5.0f)
        EXPECT_GT(m, previous + 0.5) << "a leg of " << p.leg_distance[u] << " NM taking no time";
      else
        EXPECT_GE(m, previous - 1e-3);
      previous = m;
    }
  }

  void expect_etas_ahead() {
    update_eta();
    const FlightPlan& flown = flown_route();
    expect_ahead_and_in_order(flown, "the route flown (PROGRESS, DES, FIX INFO)");
    expect_ahead_and_in_order(g_plan, "the working route (LEGS, RTE DATA)");
    for (int i = flown.plan_current_point; i <= flown.point_count; ++i) {
      const auto u = static_cast<std::size_t>(i);
      EXPECT_EQ(g_change_export.get(blocks::change::eta[u]), flown.wpt_eta[u]) << "the gauge's ETA of point " << i;
    }
    build_legs_list();
    double previous = -1;
    for (int k = 1; k <= g_legs.legs_count; ++k) {
      const auto u = static_cast<std::size_t>(k);
      if (g_legs.legs_ident[u] == "       ") continue;  // the gap's entry
      const double m = minutes_ahead(g_legs.legs_eta[u]);
      EXPECT_LT(m, 720) << "LEGS entry " << k;
      EXPECT_GE(m, previous - 1e-3) << "LEGS entry " << k;
      previous = m;
    }
  }

  void cruise_altitude(std::int32_t alt) {
    g_fmc.crz_alt = alt;
    g_flags.crz_alt_entered = alt > 0 ? kTrue : kFalse;
  }
  void gap_after(int point) {
    g_plan.connected[static_cast<std::size_t>(point)] = kFalse;
    recompute_route();
  }
  void execute() {
    g_fmc.route_status = 1;
    g_plan_active = g_plan;
  }
};

TEST_F(EtasAheadTest, EveryRouteShapeHasItsEtasAheadAndInOrder) {
  struct Shape {
    const char* name;
    std::int32_t crz_alt;
    std::function<void(EtasAheadTest&)> build;
  };
  const Shape shapes[] = {
      {"no cruise altitude", 0, [](EtasAheadTest&) {}},
      {"no cruise altitude, a gap", 0, [](EtasAheadTest& t) { t.gap_after(2); }},
      {"a gap in the middle", 20000, [](EtasAheadTest& t) { t.gap_after(2); }},
      {"a gap before the destination", 20000, [](EtasAheadTest& t) { t.gap_after(g_plan.point_count - 1); }},
      {"a cruise altitude UNABLE", 8000,
       [](EtasAheadTest& t) {
         g_plan.wpt_kind[3] = "A";
         g_plan.wpt_alt1[3] = 15000;
         recompute_route();
         EXPECT_TRUE(route_cruise_altitude_unable());
       }},
      {"a modification waiting (direct to BRAVO)", 20000,
       [](EtasAheadTest& t) {
         t.execute();
         ASSERT_NE(delete_waypoint(2), EditResult::Refused);
         EXPECT_EQ(g_fmc.route_status, 2);
       }},
      {"a modification waiting with a gap", 20000,
       [](EtasAheadTest& t) {
         t.execute();
         t.gap_after(3);
       }},
      {"a hold in the route", 20000, [](EtasAheadTest& t) { t.run("addhold 3"); }},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    g_fmc.route_status = 0;
    cruise_altitude(s.crz_alt);
    run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
    s.build(*this);
    expect_etas_ahead();
  }
}

// Without a cruise altitude each leg takes its distance at the aircraft's
// ground speed once it flies, and at 300 kt on the ground.
TEST_F(EtasAheadTest, WithoutACruiseAltitudeLegsTakeTheGroundSpeed) {
  cruise_altitude(0);
  for (const auto& [height, gs, expected] : {std::tuple{5000.0f, 240.0f, 240.0}, std::tuple{0.0f, 12.0f, 300.0},
                                             std::tuple{0.0f, 0.0f, 300.0}}) {
    SCOPED_TRACE(gs);
    g_read.fs2k.set(fs::sim_height_agl, height);
    g_read.fs2k.set(fs::sim_ground_speed, gs);
    run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
    const FlightPlan& p = g_plan;
    for (int i = 2; i <= p.point_count; ++i) {
      const auto u = static_cast<std::size_t>(i);
      EXPECT_NEAR(p.cum_time[u] - p.cum_time[u - 1], p.leg_distance[u] / expected * 60, 1e-3);
    }
  }
}

}  // namespace
}  // namespace nc::test
