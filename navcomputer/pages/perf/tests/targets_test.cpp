// Climb and descent target searches and the waypoint target speeds on small
// fixture routes: points at given distances from the origin, a top of
// climb at 50 NM and a top of descent 50 NM before the end.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "navcomputer/pages/perf/vnav/targets.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/performance.h"

namespace nc::vnav {
namespace {

namespace pf = blocks::performance;

struct Pt {
  float nm;
  char kind = 'N';
  std::int32_t alt1 = 0, alt2 = 0, predicted = 0;
  const char* ident = "WPT";
  const char* type = "   ";
};

class TargetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fmc = FmcState{};
    g_fmc.crz_alt = 25000;
    reset_flight_latches();
    g_hold_count = 0;
    g_holds = {};
    g_route_exported = 0;
    g_changes.clear();
    g_performance_export = {};
    spd_rest_speed = kDefaultSpdRestSpeed;
    spd_rest_alt = kDefaultSpdRestAlt;
    points_ = {.toc_distance = 50, .tod_distance = 50};
    route_services().vnav_points = [this] { return points_; };
  }
  void TearDown() override { route_services().vnav_points = nullptr; }

  void route(const std::vector<Pt>& pts) {
    g_plan = FlightPlan{};
    g_plan.point_count = static_cast<std::int16_t>(pts.size() - 1);
    g_plan.destination.elevation = 500;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      g_plan.cum_distance[i] = pts[i].nm;
      g_plan.wpt_kind[i] = std::string(1, pts[i].kind);
      g_plan.wpt_alt1[i] = pts[i].alt1;
      g_plan.wpt_alt2[i] = pts[i].alt2;
      g_plan.predicted_altitude[i] = pts[i].predicted;
      g_plan.wpt_ident[i] = pts[i].ident;
      g_plan.wpt_type[i] = pts[i].type;
    }
    g_plan.total_distance = pts.back().nm;
  }
  void hold(std::int16_t point, std::int32_t alt) {
    g_holds[static_cast<std::size_t>(g_hold_count)].plan_index = point;
    g_holds[static_cast<std::size_t>(g_hold_count)].hold_alt = alt;
    ++g_hold_count;
  }
  float exported_target() const { return g_performance_export.get(pf::tgt_altitude); }
  std::int32_t descent_pt() const { return g_performance_export.get(pf::descent_pt); }
  bool queued(const char* field) const {
    for (std::size_t i = 0; i < g_changes.size(); ++i)
      if (g_changes.at(i).field == field) return true;
    return false;
  }

  VnavPoints points_;
};

TEST_F(TargetsTest, ClimbTargetByConstraintKind) {
  struct Case {
    const char* what;
    std::vector<Pt> pts;
    std::int32_t alt;
    std::int16_t point;
    float exported;
  };
  const std::vector<Case> cases = {
      {"no constraint: CRZ ALT", {{0}, {20}, {40}, {200}, {300}}, 25000, 888, 25000},
      {"B before the TOC", {{0}, {20, 'B', 9000}, {200}, {300}}, 9000, 1, 9000},
      {"A before the TOC is no target", {{0}, {20, 'A', 9000}, {200}, {300}}, 25000, 888, 25000},
      {"T on the TOC", {{0}, {50, 'T', 12000}, {200}, {300}}, 12000, 1, 12000},
      {"B beyond the TOC is no target", {{0}, {60, 'B', 9000}, {200}, {300}}, 25000, 888, 25000},
      {"M window: half-sum stored half-even", {{0}, {20, 'M', 6000, 7001}, {200}, {300}}, 6500, 1, 6500.5f},
      {"M window 6000/7003", {{0}, {20, 'M', 6000, 7003}, {200}, {300}}, 6502, 1, 6501.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    route(c.pts);
    g_performance_export = {};
    calc_climb_target_altitude(1, true);
    EXPECT_EQ(g_fmc.clb_tgt_alt, c.alt);
    EXPECT_EQ(g_fmc.clb_tgt_index, c.point);
    EXPECT_EQ(exported_target(), c.exported);
  }
}

TEST_F(TargetsTest, HoldBeatsConstraintAndEmptyRangeExportsNothing) {
  route({{0}, {20, 'B', 9000}, {40, 'T', 7000}, {200}, {300}});
  hold(2, 11000);
  hold(1, 8000);
  calc_climb_target_altitude(1, true);
  EXPECT_EQ(g_fmc.clb_tgt_index, 1);
  EXPECT_EQ(g_fmc.clb_tgt_alt, 8000);

  g_changes.clear();
  g_fmc.clb_tgt_alt = 1;
  calc_climb_target_altitude(4, true);  // beyond the search end (point_count - 1 = 3)
  EXPECT_EQ(g_fmc.clb_tgt_alt, 25000);
  EXPECT_EQ(g_fmc.clb_tgt_index, 888);
  EXPECT_FALSE(queued("tgt_altitude"));
}

TEST_F(TargetsTest, DescentTargetAfterTheTod) {
  struct Case {
    const char* what;
    Pt at_tod;
    std::int32_t alt;
    std::int16_t point;
  };
  // TOD at 250 NM; the point under test at 260 NM.
  const std::vector<Case> cases = {
      {"A reached: target", {260, 'A', 9000, 0, 9000}, 9000, 2},
      {"A with the path above: no target", {260, 'A', 9000, 0, 9500}, 1500, 999},
      {"B with the path held at its ceiling", {260, 'B', 9000, 0, 9000}, 9000, 2},
      {"B with the path over it", {260, 'B', 9000, 0, 12000}, 9000, 2},
      {"B with the path under it: no target", {260, 'B', 9000, 0, 8500}, 1500, 999},
      {"T", {260, 'T', 8000, 0, 12000}, 8000, 2},
      {"M with the path inside: no target", {260, 'M', 6000, 8000, 7000}, 1500, 999},
      {"M with the path on its floor", {260, 'M', 6000, 7001, 6000}, 6500, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    route({{0}, {100, 'T', 20000}, c.at_tod, {300}});
    calc_descent_target_altitude(1, false);
    EXPECT_EQ(g_fmc.des_tgt_alt, c.alt);
    EXPECT_EQ(g_fmc.des_tgt_index, c.point);
  }
  // A hold at the point takes precedence over its constraint.
  route({{0}, {100}, {260, 'T', 8000}, {300}});
  hold(2, 10000);
  calc_descent_target_altitude(1, true);
  EXPECT_EQ(g_fmc.des_tgt_alt, 10000);
  EXPECT_EQ(exported_target(), 10000.0f);
  // A hold whose level lies at or above the cruise level (its fix "at or
  // below" a level over the cruise, a STAR's first fix) anchors no descent:
  // the target is the next restriction after it, as the profile plans it.
  for (const std::int32_t level : {25000, 26000}) {
    SCOPED_TRACE(level);
    g_hold_count = 0;
    g_holds = {};
    route({{0}, {100}, {260, 'B', level, 0, 25000}, {280, 'M', 12000, 9000, 14000}, {300}});
    hold(2, level);
    calc_descent_target_altitude(1, true);
    EXPECT_EQ(g_fmc.des_tgt_index, 3);
    EXPECT_EQ(g_fmc.des_tgt_alt, 10500);
    EXPECT_EQ(exported_target(), 10500.0f);
  }
}

TEST_F(TargetsTest, ACeilingOverTheTopOfAClimbThatMetTheTodHoldsNothing) {
  // The top of descent met at 12,200 ft in the climb to FL250: the path
  // from FL250 is held at the arrival's first ceiling, which the aircraft
  // is already under; the descent's target is the next restriction.
  struct Case {
    const char* what;
    float top;  // the level the descent begins from
    std::int32_t ceiling;
    std::int32_t alt;
    std::int16_t point;
  };
  const std::vector<Case> cases = {
      {"ceiling over the top: the window after it", 12200, 17000, 10500, 3},
      {"ceiling on the top: the window after it", 17000, 17000, 10500, 3},
      {"ceiling under the top: the ceiling", 17300, 17000, 17000, 2},
      {"top at the cruise level: the ceiling", 25000, 17000, 17000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_flight_latches();
    flight_latches().cruise_reached = true;
    flight_latches().descent_top_ft = c.top;
    route({{0}, {100}, {260, 'B', c.ceiling, 0, c.ceiling}, {280, 'M', 12000, 9000, 8800}, {300}});
    calc_descent_target_altitude(1, true);
    EXPECT_EQ(g_fmc.des_tgt_alt, c.alt);
    EXPECT_EQ(g_fmc.des_tgt_index, c.point);
    EXPECT_EQ(descent_pt(), c.point);
  }
  // A window whose middle lies at or above that top, the top inside it, is
  // met there: the target is the next restriction.  Under its middle, or
  // at the cruise level (a window across the cruise level), it is the
  // target.
  const struct {
    const char* what;
    std::int32_t crz;
    float top;
    std::int32_t alt;
    std::int16_t point;
  } windows[] = {
      {"top in the window's lower half", 25000, 12200, 5000, 3},
      {"top on the window's middle", 25000, 13000, 5000, 3},
      {"top in the window's upper half", 25000, 14000, 13000, 2},
      {"top at the cruise level", 25000, 25000, 13000, 2},
      {"top at a cruise level inside the window", 12200, 12200, 13000, 2},
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(c.what);
    g_fmc.crz_alt = c.crz;
    reset_flight_latches();
    flight_latches().cruise_reached = true;
    flight_latches().descent_top_ft = c.top;
    route({{0}, {100}, {260, 'M', 11000, 15000, 15000}, {280, 'A', 5000, 0, 5000}, {300}});
    calc_descent_target_altitude(1, true);
    EXPECT_EQ(g_fmc.des_tgt_alt, c.alt);
    EXPECT_EQ(g_fmc.des_tgt_index, c.point);
  }
}

TEST_F(TargetsTest, SearchEndFollowsArrivalRunwayState) {
  // The last point before the end carries the only constraint.
  route({{0}, {100}, {260}, {280, 'T', 3000}, {300}});
  for (auto [state, alt] : {std::pair<std::int16_t, std::int32_t>{1, 1500}, {2, 3000}, {0, 3000}}) {
    g_fmc.arr_rwy_state = state;
    calc_descent_target_altitude(1, false);
    EXPECT_EQ(g_fmc.des_tgt_alt, alt) << "state " << state;
  }
}

TEST_F(TargetsTest, EdAltitudeAndDescentPoint) {
  route({{0}, {100, 'T', 20000}, {260, 'B', 9000}, {280, 'N', 4000, 0, 2000, " RW27L "}, {300, 'N', 500}});
  calc_descent_target_altitude(1, false);
  EXPECT_EQ(g_fmc.ed_alt, 4000);  // point_count itself is not looked at
  EXPECT_EQ(g_fmc.des_tgt_index, 999);
  // Not yet exported: the descent point is the 999 itself, queued anyway.
  EXPECT_EQ(descent_pt(), 999);
  EXPECT_TRUE(queued("descent_pt"));
  EXPECT_FALSE(queued("tgt_altitude"));

  g_route_exported = -1;
  calc_descent_target_altitude(1, false);
  EXPECT_EQ(descent_pt(), 4);  // no arrival runway: point_count

  g_fmc.arr_rwy_state = 2;
  RunwayRecord rwy;
  rwy.ident = "27L";
  nav_database().arrival_runways = {rwy};
  g_fmc.arr_rwy_index = 0;
  calc_descent_target_altitude(1, false);
  EXPECT_EQ(descent_pt(), 3);

  // No point after the TOD from the start.
  route({{0}, {100}, {200}});
  points_.tod_distance = 0;
  g_plan.total_distance = 250;
  calc_descent_target_altitude(1, false);
  EXPECT_EQ(g_fmc.ed_alt, 99999);
  nav_database().arrival_runways.clear();
}

TEST_F(TargetsTest, TargetSpeedsByPhase) {
  g_fmc.tgt_clb_spd = 280;
  g_fmc.tgt_crz_spd = 300;
  g_fmc.tgt_des_spd = 240;
  route({{0},
         {20, 'N', 8000},
         {30, 'N', 12000},
         {50, 'N', 25000},
         {150, 'N', 25000},
         {250, 'N', 25000},
         {270, 'N', 8000},
         {280, 'N', 8000, 0, 0, "RW27", "RWY"},
         {300}});
  g_plan.target_speed[4] = 1290;  // a fixed speed at a cruise point is overwritten
  g_plan.target_speed[6] = 1230;  // and kept at a descent point
  calc_target_speeds();
  const std::vector<std::int16_t> want = {0, 250, 280, 300, 300, 300, 1230, 210, 0};
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(g_plan.target_speed[k], want[k]) << k;

  g_fmc.tgt_clb_spd = 240;
  g_plan.target_speed[6] = 0;
  calc_target_speeds();
  EXPECT_EQ(g_plan.target_speed[1], 240);
  EXPECT_EQ(g_plan.target_speed[6], 250);  // the restriction, though the descent speed is lower
  const std::int16_t max_des = g_fmc.max_des_spd;
  g_fmc.max_des_spd = 230;  // lowered on PERF LIMITS after the restriction was entered
  calc_target_speeds();
  EXPECT_EQ(g_plan.target_speed[6], 230);
  g_fmc.max_des_spd = max_des;

  g_fmc.arr_rwy_state = 1;
  calc_target_speeds();
  EXPECT_EQ(g_plan.target_speed[7], 0);

  points_.toc_distance = kNoTocDistance;
  calc_target_speeds();
  EXPECT_EQ(g_plan.target_speed[5], 240);
  EXPECT_EQ(g_plan.target_speed[6], 240);
}

TEST_F(TargetsTest, TargetSpeedsRunwayWithOriginAlone) {
  route({{0}});
  g_fmc.arr_rwy_state = 2;
  g_plan.target_speed[0] = 123;
  calc_target_speeds();
  EXPECT_EQ(g_plan.target_speed[0], 123);
}

// The holding speed of a new hold: the model's value within the descent
// limits, the restriction below its altitude and the RTE HOLD page's range.
TEST_F(TargetsTest, HoldSpeedBoundedLikeThePhaseTargets) {
  g_fmc.min_des_spd = 210;
  g_fmc.max_des_spd = 320;
  struct Case {
    const char* what;
    float model;
    std::int32_t altitude;
    float expected;
  };
  const Case cases[] = {
      {"within every bound", 261.15f, 12000, 261.15f},
      {"a light aircraft's 545 kt: the descent maximum", 545.0f, 12000, 320.0f},
      {"below the restriction altitude", 545.0f, 10000, 250.0f},
      {"a slow model speed: the descent minimum", 150.0f, 12000, 210.0f},
      {"outside the model's altitudes (0)", 0.0f, 100000, 210.0f},
      {"not a number", std::nanf(""), 12000, 210.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(bounded_hold_speed(c.model, c.altitude), c.expected);
  }
  // The page's own range holds beyond PERF LIMITS entries.
  g_fmc.max_des_spd = 400;
  g_fmc.min_des_spd = 180;
  EXPECT_FLOAT_EQ(bounded_hold_speed(545.0f, 30000), kHighestHoldSpeed);
  EXPECT_FLOAT_EQ(bounded_hold_speed(150.0f, 30000), kLowestHoldSpeed);
  spd_rest_speed = 200;
  EXPECT_FLOAT_EQ(bounded_hold_speed(300.0f, 5000), kLowestHoldSpeed);
}

// The restriction's start values come with the part globals of the start-up,
// after whatever was installed there before.
TEST_F(TargetsTest, StartValuesOfTheRestrictionWrapThePartGlobals) {
  bool earlier = false;
  hooks().init_part_globals = [&] { earlier = true; };
  install_target_speeds();
  spd_rest_speed = 230;
  spd_rest_alt = 8000;
  hooks().init_part_globals();
  EXPECT_TRUE(earlier);
  EXPECT_EQ(spd_rest_speed, 250);
  EXPECT_EQ(spd_rest_alt, 10000);
  EXPECT_TRUE(route_services().calc_target_speeds);
  hooks().init_part_globals = {};
  route_services().calc_target_speeds = {};
}

}  // namespace
}  // namespace nc::vnav
