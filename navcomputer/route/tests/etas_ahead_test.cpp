// The ETAs of the points ahead over routes of every shape: with a gap, with
// no cruise altitude or one the check refuses, with a modification waiting
// and with a hold.  Every ETA ahead lies after the present time, no ETA
// lies before the one of the point before it, and a leg of some length
// takes time; the LEGS list and the gauge's ETA words hold the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/candidates.h"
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


// A modification with a discontinuity near the active point, the aircraft
// in flight on a route with a long first leg: the points the modified route
// flies as the route flown (its active point and the legs after it up to its
// gap) show the flown route's times on the MOD pages, as ACT, PROGRESS and the
// gauge show them, before the clock moves on (a paused simulator) and after;
// the points after the gap follow the modified route's own leg times.  The
// profile descends 80 NM before the end, so that the flown route descends
// over the legs the modified (longer) route's trial still cruises.
TEST_F(EtasAheadTest, AModifiedRouteShowsTheFlownTimesUpToItsGap) {
  for (const auto& [where, lat, lon] : {std::tuple{"in flight", 51.8f, 10.2f},
                                        std::tuple{"on the zero meridian, far from the active point", 51.8f, 0.0f}}) {
    SCOPED_TRACE(where);
    g_read.fs2k.set(fs::sim_latitude, lat);
    g_read.fs2k.set(fs::sim_longitude, lon);
    g_created_waypoint_count = 0;
    add_created_waypoint("SUDPT", 45.0f, 8.0f);  // 300 NM south of Frankfurt
    add_created_waypoint("DOWN1", 53.0f, 10.1f);
    add_created_waypoint("DOWN2", 53.3f, 10.0f);
    route_services().vnav_points = [] {
      VnavPoints v;
      v.toc_distance = 100;
      v.tod_distance = 80;
      return v;
    };
    g_fmc.route_status = 0;
    cruise_altitude(20000);
    run("route EDDF SUDPT FUL ALPHA BRAVO CHARL DOWN1 DOWN2 EDDH");
    execute();
    // Flying to CHARL: the gauge's point, then a cycle of the clock.
    set_plan_current_point(5);
    update_eta();
    // FFM before EDDH, a discontinuity after it.
    run("insert 8 FFM");
    gap_after(8);
    ASSERT_EQ(g_fmc.route_status, 2);
    ASSERT_EQ(idents()[8], "FFM");
    for (const char* clock : {"the clock stopped", "the clock running"}) {
      SCOPED_TRACE(clock);
      const FlightPlan& flown = flown_route();
      for (int i = 5; i <= 7; ++i) {
        const auto u = static_cast<std::size_t>(i);
        SCOPED_TRACE(std::string(rt::trim(g_plan.wpt_ident[u].view())));
        EXPECT_NEAR(minutes_ahead(g_plan.wpt_eta[u]), minutes_ahead(flown.wpt_eta[u]), 1e-3);
        EXPECT_EQ(eta_clock_text(flown.wpt_eta[u]), eta_clock_text(g_change_export.get(blocks::change::eta[u])));
      }
      for (int i = 8; i <= 9; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_NEAR(minutes_ahead(g_plan.wpt_eta[u]) - minutes_ahead(g_plan.wpt_eta[u - 1]),
                    g_plan.cum_time[u] - g_plan.cum_time[u - 1], 1e-3)
            << "the leg to point " << i;
      }
      EXPECT_GT(g_plan.cum_time[8] - g_plan.cum_time[7], flown.cum_time[8] - flown.cum_time[7] + 10)
          << "the way to FFM and back";
      expect_ahead_and_in_order(g_plan, "the modified route");
      update_eta();
    }
  }
}


// A prediction of the route flown sends the gauge its new ETAs at once: with
// the simulator's clock stopped (paused) no cycle would.
TEST_F(EtasAheadTest, APredictionSendsTheFlownRoutesEtas) {
  cruise_altitude(20000);
  run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
  update_eta();
  for (const std::int16_t status : {0, 1}) {
    SCOPED_TRACE(status);
    g_fmc.route_status = status;
    if (status == 1) execute();
    g_changes.clear();
    cruise_altitude(status == 0 ? 12000 : 24000);
    recompute_route();
    for (int i = g_plan.plan_current_point; i <= g_plan.point_count; ++i)
      EXPECT_EQ(g_change_export.get(blocks::change::eta[static_cast<std::size_t>(i)]),
                g_plan.wpt_eta[static_cast<std::size_t>(i)])
          << "point " << i;
    if (status == 1) {
      EXPECT_EQ(g_plan_active.wpt_eta, g_plan.wpt_eta);
    }
    const std::vector<std::string> q = queued();
    EXPECT_NE(std::find(q.begin(), q.end(), "CHNG eta"), q.end());
  }
}

}  // namespace
}  // namespace nc::test
