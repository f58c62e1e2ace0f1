// The recompute and the cruise-altitude check.

#include "navcomputer/route/recompute.h"

#include <gtest/gtest.h>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

// Builds a known route through the command line, bends one input such as a restriction, a service
// result or an airport code, then runs the recompute and reads the outcome from the shared globals
// g_plan, g_fmc, g_holds and g_frame. A refused cruise altitude shows only as a scratchpad
// message, so the scratchpad has to be cleared before a run and read after it. Tests of the whole
// chain call recompute_route, the others go straight to check_cruise_altitude. Point 0 is the
// origin and point 5 the destination of the default route.
class RecomputeTest : public RouteTest {
 protected:
  // EDDF - FUL - ALPHA - BRAVO - CHARL - EDDH with CRZ ALT entered.
  void SetUp() override {
    RouteTest::SetUp();
    run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
    g_flags.crz_alt_entered = kTrue;
    g_fmc.crz_alt = 20000;
  }
  // Writes the restriction straight into the plan without a recompute, so it takes effect only at
  // the next check. alt2 matters for a window (kind M), where alt1 is the bottom and alt2 the top.
  void constrain(std::size_t i, const char* kind, std::int32_t alt1, std::int32_t alt2 = 0) {
    g_plan.wpt_kind[i] = kind;
    g_plan.wpt_alt1[i] = alt1;
    g_plan.wpt_alt2[i] = alt2;
  }
  bool refused() const { return g_frame.scratchpad == kUnableCruiseAltitude; }
  // Clears the message and puts both restriction bounds back to their start values, so that what a
  // test reads afterwards comes from this one check and not from the recompute that built the
  // route.
  void check() {
    g_frame.scratchpad.clear();
    g_highest_restriction = 0;
    g_lowest_restriction = kNoLowestRestriction;
    check_cruise_altitude();
  }
};

// Leg i runs from point i-1 to point i, so index 0 has no leg and the loop starts at 1. The
// expected values are worked out anew from the coordinates; the running sum gets a looser
// tolerance because float rounding adds up over the legs.
TEST_F(RecomputeTest, LegsAddUpAlongTheRoute) {
  const FlightPlan& p = g_plan;
  float sum = 0;
  for (int i = 1; i <= p.point_count; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const DistCourse d = dist_course(p.wpt_lat[u - 1], p.wpt_lon[u - 1], p.wpt_lat[u], p.wpt_lon[u]);
    EXPECT_FLOAT_EQ(p.leg_distance[u], d.distance);
    EXPECT_FLOAT_EQ(p.leg_course[u], d.course);
    sum += d.distance;
    EXPECT_NEAR(p.cum_distance[u], sum, 1e-3);
  }
  EXPECT_FLOAT_EQ(p.total_distance, p.cum_distance[5]);
  EXPECT_NEAR(p.origin_dest_course, dist_course(50.0333f, 8.5706f, 53.6304f, 9.9882f).course, 1e-4);
  EXPECT_EQ(g_fmc.route_built, kTrue);

  // Origin and destination only: one leg, and any cruise altitude passes.
  run("route EDDF EDDH");
  // 100 ft is below even the origin's own 364 ft, so a pass shows that the altitudes of the two
  // ends do not count as restrictions.
  g_fmc.crz_alt = 100;
  g_frame.scratchpad.clear();
  recompute_route();
  EXPECT_FLOAT_EQ(g_plan.cum_distance[1], g_plan.total_distance);
  EXPECT_EQ(g_highest_restriction, 0);
  EXPECT_EQ(g_lowest_restriction, kNoLowestRestriction);
  EXPECT_FALSE(refused());
}

// The cruise altitude has to reach every restriction whatever its kind: "at or below 5000" also
// refuses 4000, and a window is measured by its top, so 8000 to 12000 refuses 11000. The point
// before the destination (4) is exempt only while arr_rwy_state is 1; point 3 is not.
TEST_F(RecomputeTest, CruiseAltitudeAgainstConstraints) {
  struct Case {
    const char* name;
    const char* kind;
    std::int32_t alt1, alt2, crz;
    std::int16_t arr_rwy_state;
    std::size_t point;
    bool refused;
  };
  const Case cases[] = {
      {"at or above, equal", "A", 20000, 0, 20000, 0, 2, false},
      {"at or above, lower", "A", 20000, 0, 19999, 0, 2, true},
      {"at, equal", "T", 9000, 0, 9000, 0, 2, false},
      {"at or below 5000, cruise 4000", "B", 5000, 0, 4000, 0, 2, true},
      {"at or below 5000, cruise 5000", "B", 5000, 0, 5000, 0, 2, false},
      {"window, below its top", "M", 8000, 12000, 11000, 0, 2, true},
      {"window, at its top", "M", 8000, 12000, 12000, 0, 2, false},
      {"none", "N", 30000, 0, 1000, 0, 2, false},
      {"last point before the destination, no runway", "A", 30000, 0, 20000, 0, 4, true},
      {"last point before the destination, runway active", "A", 30000, 0, 20000, 2, 4, true},
      {"last point before the destination, runway selected", "A", 30000, 0, 20000, 1, 4, false},
      {"second to last, runway selected", "A", 30000, 0, 20000, 1, 3, true},
      {"destination", "A", 30000, 0, 20000, 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The route is built afresh for each case, since the restriction of the case before sits at
    // another point or has another kind, and the check itself writes altitudes into the plan.
    run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
    constrain(c.point, c.kind, c.alt1, c.alt2);
    g_fmc.crz_alt = c.crz;
    g_fmc.arr_rwy_state = c.arr_rwy_state;
    check();
    EXPECT_EQ(refused(), c.refused);
  }
  run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
  constrain(2, "M", 8000, 12000);
  g_fmc.arr_rwy_state = 0;
  check();
  // A single window feeds both bounds: its top goes to the highest restriction, its bottom to the
  // lowest.
  EXPECT_EQ(g_highest_restriction, 12000);
  EXPECT_EQ(g_lowest_restriction, 8000);
}

TEST_F(RecomputeTest, CruiseSegmentBoundsAreInclusive) {
  std::vector<std::string> calls;
  route_services().calc_vnav_profile = [&] { calls.push_back("vnav"); };
  route_services().apply_cruise_wind = [&] { calls.push_back("wind"); };
  route_services().calc_target_speeds = [&] { calls.push_back("speeds"); };
  route_services().predict_waypoints = [&] { calls.push_back("predict"); };
  hooks().calc_climb_target_altitude = [&](std::int16_t point, bool flag) {
    calls.push_back("climb " + std::to_string(point) + (flag ? " export" : ""));
  };
  hooks().calc_descent_target_altitude = [&](std::int16_t point, bool flag) {
    calls.push_back("descent " + std::to_string(point) + (flag ? " export" : ""));
  };
  const float toc = g_plan.cum_distance[2], tod_at = g_plan.cum_distance[4];
  // The top of climb is measured from the origin but the top of descent back from the destination,
  // hence the subtraction. Both are put exactly on points 2 and 4, so a strict comparison at
  // either end would leave that point without the cruise altitude.
  const float tod = g_plan.total_distance - tod_at;
  route_services().vnav_points = [&] { return VnavPoints{toc, tod}; };
  g_plan.plan_current_point = 2;
  check();
  // The distances in the test are those the check computes itself.
  ASSERT_FLOAT_EQ(g_plan.cum_distance[2], toc);
  ASSERT_FLOAT_EQ(g_plan.total_distance - tod, tod_at);
  EXPECT_EQ(g_plan.wpt_alt1[1], 0);
  EXPECT_EQ(g_plan.wpt_alt1[2], 20000);
  EXPECT_EQ(g_plan.wpt_alt1[3], 20000);
  EXPECT_EQ(g_plan.wpt_alt1[4], 20000);
  EXPECT_EQ(g_plan.wpt_alt1[5], 53);  // the destination keeps its elevation
  // The order matters: profile, speeds, prediction, then the target altitudes for the active
  // point, here 2, with the flag false. The cruise wind is missing because no wind speed has been
  // entered.
  EXPECT_EQ(calls, (std::vector<std::string>{"vnav", "speeds", "predict", "climb 2", "descent 2"}));

  calls.clear();
  g_flags.crz_wind_speed_entered = kTrue;
  check();
  // With a wind speed entered, the wind step comes in between the profile and the target speeds.
  EXPECT_EQ(calls.at(1), "wind");
}

TEST_F(RecomputeTest, DescentBeforeClimbZeroesEveryUnconstrainedPoint) {
  // The climb ends 500 NM after the origin and the descent starts 500 NM before the destination,
  // so on a route shorter than 1000 NM the descent would begin first and no cruise segment is
  // left.
  route_services().vnav_points = [] { return VnavPoints{500.0f, 500.0f}; };
  // The destination loses its own restriction here, so it is zeroed like the other free points
  // instead of keeping its elevation.
  g_plan.wpt_kind[5] = "N";
  // The 7000 is a marker: a zero found later must have been written by the check. Point 3 gets its
  // 9000 afterwards, or this loop would overwrite it.
  for (std::size_t i = 1; i <= 5; ++i) g_plan.wpt_alt1[i] = 7000;
  constrain(3, "T", 9000);
  g_frame.scratchpad = "TYPED";
  g_highest_restriction = 0;
  g_lowest_restriction = kNoLowestRestriction;
  // Called directly because the helper would wipe the typed text that has to be saved. The only
  // restriction on the way, 9000, is under the 20000 cruise altitude, so the refusal comes from
  // the order of climb and descent alone.
  check_cruise_altitude();
  EXPECT_EQ(g_frame.scratchpad, kUnableCruiseAltitude);
  EXPECT_EQ(g_cdu.saved_scratchpad, "TYPED");
  EXPECT_EQ(g_plan.wpt_alt1[0], 364);  // origin, kind T
  for (std::size_t i : {1u, 2u, 4u, 5u}) EXPECT_EQ(g_plan.wpt_alt1[i], 0) << i;
  EXPECT_EQ(g_plan.wpt_alt1[3], 9000);
}

// Hold levels are whole thousands, and a tie goes to the even one: 2500 gives 2000, where rounding
// half up would give 3000, and 3500 gives 4000.
TEST_F(RecomputeTest, HoldAltitudesRoundHalfToEven) {
  constrain(2, "T", 2500);
  constrain(3, "T", 3500);
  run("addhold 2 0");
  run("addhold 3 0");
  check();
  EXPECT_EQ(g_holds[0].hold_alt, 2000);
  EXPECT_EQ(g_holds[1].hold_alt, 4000);
}

// A hold at a fix "at or below" a level the path passes under is flown
// where the path has the aircraft there (its predicted altitude, rounded as
// any hold level), as the gauge flies it: a STAR's first fix whose ceiling
// lies over the cruise level, the path down through it.  Where the path
// comes at or over the ceiling, or predicts nothing, the ceiling; every
// other restriction keeps its own altitude.
TEST_F(RecomputeTest, AHoldUnderItsFixsCeilingIsFlownAtThePathsAltitude) {
  struct Case {
    const char* kind;
    std::int32_t alt1, predicted, hold_alt;
  } cases[] = {
      {"B", 21000, 15400, 15000}, {"B", 21000, 16600, 17000}, {"B", 21000, 20000, 20000},
      {"B", 12000, 12000, 12000}, {"B", 12000, 14000, 12000}, {"B", 21000, 0, 21000},
      {"A", 9000, 15400, 9000},   {"T", 8000, 15400, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.alt1 << ", predicted " << c.predicted);
    // The holds are emptied so that the one added below is entry 0 in each case.
    g_hold_count = 0;
    g_holds = {};
    constrain(3, c.kind, c.alt1);
    constrain(4, "T", 3000);  // the approach's, under the cruise
    run("addhold 3 0");
    const std::int32_t predicted = c.predicted;
    // The prediction is put in through the service, so the expected level comes out only if the
    // check sets hold levels after it has run the prediction.
    route_services().predict_waypoints = [predicted] { g_plan.predicted_altitude[3] = predicted; };
    check();
    route_services().predict_waypoints = nullptr;
    EXPECT_EQ(g_holds[0].hold_alt, c.hold_alt);
  }
}

TEST_F(RecomputeTest, RecomputeStepsAndWhenTheCheckRuns) {
  // A restriction above the 20000 cruise altitude makes the check visible: the refusal message
  // appears exactly when the check has run.
  constrain(2, "A", 30000);
  g_plan.plan_current_point = 0;
  g_route_exported = kTrue;
  recompute_route();
  EXPECT_EQ(g_plan.plan_current_point, 1);
  EXPECT_EQ(g_legs.legs_count, 5);  // points 0 to 5, built once the current point is 1
  EXPECT_EQ(g_route_rows.row_count, 3);
  EXPECT_EQ(g_route_exported, kFalse);
  EXPECT_TRUE(refused());

  // A discontinuity right after the first entry: no check.
  g_plan.connected[0] = kFalse;
  g_frame.scratchpad.clear();
  recompute_route();
  EXPECT_FALSE(refused());
}

TEST_F(RecomputeTest, RouteEndsComeFromTheAirportTable) {
  auto& airports = nav_database().airports;
  // A table past 32767 records: the destination lies beyond.
  AirportRecord filler;
  filler.icao = "ZZZZ";
  airports.insert(airports.begin() + 1, 40000, filler);
  ASSERT_EQ(rt::trim(airports.back().icao.view()), "YSSY");
  airports.back().runway_count = 3;
  airports.back().runway_record = 81;
  // Only the code is changed; position, elevation and runway data still belong to the old
  // destination until the recompute looks the airport up. The zeroed origin values likewise show
  // that both ends are read from the table.
  g_plan.destination.icao = "YSSY";
  g_plan.origin.lat = 0;
  g_plan.origin.elevation = 0;
  recompute_route();
  EXPECT_EQ(g_plan.destination.icao, "YSSY");
  EXPECT_FLOAT_EQ(g_plan.destination.lat, -33.94f);
  EXPECT_EQ(g_plan.destination.elevation, 21);
  EXPECT_EQ(g_plan.destination.runway_count, 3);
  EXPECT_EQ(g_plan.destination.runways_listed, 3);
  EXPECT_EQ(g_plan.destination.runway_record, 81);
  EXPECT_FLOAT_EQ(g_plan.origin.lat, 50.0333f);
  EXPECT_EQ(g_plan.origin.elevation, 364);

  // Origin and destination alike: only the origin is refreshed.
  g_plan.destination.icao = "EDDF";
  g_plan.destination.lat = 1.0f;
  g_plan.origin.lat = 2.0f;
  recompute_route();
  EXPECT_FLOAT_EQ(g_plan.origin.lat, 50.0333f);
  EXPECT_FLOAT_EQ(g_plan.destination.lat, 1.0f);

  // An airport not in the table keeps its data.
  g_plan.origin.icao = "QQQQ";
  g_plan.origin.lat = 3.0f;
  recompute_route();
  EXPECT_FLOAT_EQ(g_plan.origin.lat, 3.0f);
}

}  // namespace
}  // namespace nc::test
