#include <gtest/gtest.h>

#include <cmath>

#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/tests/vnav_fixture.h"
#include "navcomputer/route/recompute.h"

namespace nc::vnav::test {
namespace {

// Distance of the 3-degree path between two altitudes.
double path_nm(double feet) { return feet / kPathFeetPerNm; }

class Descent : public VnavTest {};

TEST_F(Descent, TopOfDescentFromTheDestination) {
  route({{0}, {100}, {300}});
  profile();
  // 5 NM level before the destination, 4 to slow from 280 kt, the path from
  // FL250 to 1500 ft.
  EXPECT_NEAR(points_.tod_distance, 93.9255, 0.0001);
  // At 10000 ft cruise there is no deceleration term (strictly above only).
  in_.crz_alt = 10000;
  profile();
  EXPECT_NEAR(points_.tod_distance, 35.7177, 0.0001);
}

// The top of descent lies on the leg into the point it is placed back from,
// however the leg runs: a long leg away from the equator turns by the
// meridians' convergence along its great circle.
TEST_F(Descent, TopOfDescentLiesOnItsLeg) {
  struct Case {
    const char* what;
    float lat[3], lon[3];
  };
  const Case cases[] = {
      {"west-south-west at 52 N", {52.31f, 51.85f, 51.51f}, {4.76f, 1.15f, 0.06f}},
      {"north-east at 41 N", {40.61f, 42.09f, 42.35f}, {-72.69f, -71.22f, -71.01f}},
      {"east at 60 N", {60.0f, 60.0f, 60.0f}, {5.0f, 10.0f, 10.5f}},
      {"south-east at 33 S", {-32.9f, -34.6f, -34.8f}, {-60.8f, -58.7f, -58.5f}},
      {"along the equator", {0.0f, 0.0f, 0.0f}, {0.0f, 2.5f, 3.0f}},
      // A turn at the leg's end (the gauge's own table has the same routes,
      // its point placed after the turn's point is sequenced).
      {"north-east at 37 N, then a 53-degree right turn", {36.26611f, 37.38667f, 37.41f},
       {120.37444f, 121.35667f, 122.16666f}},
      {"west-south-west at 18 N, then a 75-degree right turn", {18.2048f, 17.73444f, 18.45f},
       {-63.05386f, -64.70072f, -65.16333f}},
  };
  constexpr double kNmPerRadian = 3437.7467707849;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    route({{0}, {100}, {110}});
    for (std::size_t i = 0; i < 3; ++i) g_plan.wpt_lat[i] = c.lat[i], g_plan.wpt_lon[i] = c.lon[i];
    g_plan.destination.lat = c.lat[2], g_plan.destination.lon = c.lon[2];
    compute_legs();
    profile();
    ASSERT_GT(tod_at(), 0.0f);
    ASSERT_LT(tod_at(), g_plan.cum_distance[1]) << "on the first leg";
    // Cross-track and along-track from the leg's start.
    const DistCourse leg = dist_course(c.lat[0], c.lon[0], c.lat[1], c.lon[1]);
    const DistCourse to = dist_course(c.lat[0], c.lon[0], points_.tod_lat, points_.tod_lon);
    const double d = to.distance / kNmPerRadian;
    const double xtk = std::asin(std::sin(d) * std::sin((to.course - leg.course) * M_PI / 180.0)) * kNmPerRadian;
    EXPECT_LT(std::fabs(xtk), 0.05) << "off the leg";
    EXPECT_NEAR(to.distance, tod_at(), 0.05) << "along it";
  }
}

TEST_F(Descent, ArrivalRunwayBase) {
  // The base is the runway's point (the last but one) at 1000 ft above the
  // destination, as the gauge aims its descent there; every leg after it
  // counts, so the path meets the base the allowance before it.
  route({{0}, {50}, {200, 'N', 3000}, {260}, {266}});
  in_.arr_rwy_state = 2;
  profile();
  const double expected = 5 + 4 + path_nm(23500) + g_plan.leg_distance[3] + g_plan.leg_distance[4];
  EXPECT_NEAR(tod_at(), 200 - 9 - path_nm(23500), 0.002);
  EXPECT_NEAR(points_.tod_distance, expected, 0.001);
}

TEST_F(Descent, ShortRouteWithARunwayTakesTheDestinationBase) {
  route({{0}, {300}});
  profile();
  const VnavPoints without = points_;
  in_.arr_rwy_state = 1;
  profile();
  EXPECT_FLOAT_EQ(points_.tod_distance, without.tod_distance);
  EXPECT_NEAR(points_.tod_distance, 93.9255, 0.0001);
}

TEST_F(Descent, ConstraintsAtOrAfterTheTopOfDescentReanchor) {
  struct Case {
    char kind;
    std::int32_t alt;
    int reanchors;
    double tod;  // 0: the unconstrained distance
  };
  route({{0}, {100}, {250}, {300}});
  // Path altitude at point 2, 50 NM before the end: inside the descent.
  const std::int32_t on_path = static_cast<std::int32_t>(std::lround(1500 + g_plan.leg_distance[3] * kPathFeetPerNm));
  const double after = g_plan.leg_distance[3];
  // Judged on the path as flown (level at its anchor 9 NM before it, the
  // slow-down of 4 NM at 280 kt only for an anchor under 10,000 ft): an
  // anchor at or above 10,000 ft is reached 5 NM before it.
  const Case cases[] = {
      {'T', 15000, 1, 5 + path_nm(10000) + after},
      // Re-anchors although the path passes at its altitude; above 10,000 ft
      // it is reached without the slow-down.
      {'T', on_path, 1, 5 + path_nm(25000 - on_path) + after},
      {'A', 20000, 1, 5 + path_nm(5000) + after},
      {'A', 10000, 0, 0},  // the path flown passes above it: no anchor
      {'M', 10000, 1, 5 + path_nm(14000) + after},  // path flown above the window (12,845 ft): to its middle
      {'M', 16000, 0, 0},                          // path through the window (12000-16000): no anchor
      {'B', 10000, 1, 5 + path_nm(15000) + after},  // the path above its ceiling: down to it
      {'B', 20000, 0, 0},  // the path under its ceiling: no anchor
      {'A', 13000, 1, 5 + path_nm(12000) + after},  // the path meeting the anchor exactly passes above it, the path flown under
      {'B', 8000, 1, 9 + path_nm(17000) + after},   // under 10,000 ft: the slow-down before it
  };
  for (const Case& c : cases) {
    route({{0}, {100}, {250, c.kind, c.alt, 12000}, {300}});
    const Stats s = profile();
    EXPECT_EQ(s.reanchors, c.reanchors) << c.kind << c.alt;
    EXPECT_NEAR(points_.tod_distance, c.tod == 0 ? 93.9255 : c.tod, 0.002) << c.kind << c.alt;
  }
  // A climb's constraint (before the top of climb) is not examined.
  route({{0}, {20, 'T', 15000}, {300}});
  EXPECT_EQ(profile().reanchors, 0);
}

TEST_F(Descent, ReanchorAllowanceFollowsTheAnchor) {
  // The re-anchor at the T point: 5 NM for an anchor at or above 10,000 ft
  // (whatever the destination), and the deceleration of 4 NM at 280 kt
  // for one under it, reached from the cruise above 10,000 ft.
  struct Case {
    std::int32_t anchor, dest;
    double allowance;
  };
  for (const Case c : {Case{15000, 500, 5}, Case{15000, 11000, 5}, Case{8000, 500, 9}}) {
    route({{0}, {100}, {250, 'T', c.anchor}, {280, 'N', 6000}, {295}, {300}}, 0, c.dest);
    in_.arr_rwy_state = 1;
    profile();
    const double expected = c.allowance + path_nm(25000 - c.anchor) + g_plan.leg_distance[3] + g_plan.leg_distance[4] +
                            g_plan.leg_distance[5];
    EXPECT_NEAR(points_.tod_distance, expected, 0.001) << c.anchor << " " << c.dest;
  }
}

TEST_F(Descent, PredictionsDownThePath) {
  route({{0}, {100}, {230}, {260, 'A', 14000}, {280}, {300}});
  g_plan.predicted_altitude[5] = -7;
  profile();
  const float tod = tod_at();
  EXPECT_NEAR(tod, 300 - (5 + path_nm(11000) + 40), 0.002);
  EXPECT_NEAR(predicted(2), 25000 - (g_plan.cum_distance[2] - tod) * kPathFeetPerNm, 1);
  EXPECT_EQ(alt1(2), predicted(2));    // an unconstrained point takes the path
  EXPECT_EQ(predicted(3), 14000);      // the floor of the A point
  EXPECT_EQ(alt1(3), 14000);           // a constraint keeps its altitude
  EXPECT_NEAR(predicted(4), 14000 - g_plan.leg_distance[4] * kPathFeetPerNm, 1);
  EXPECT_EQ(alt1(4), predicted(4));
  EXPECT_EQ(predicted(5), -7);  // the last point gets no prediction
  // The TOD lies on the leg into point 2, back along its course.
  EXPECT_NEAR(points_.tod_lat, 0, 1e-4);
  EXPECT_NEAR(points_.tod_lon * 60, tod, 0.01);
}

TEST_F(Descent, NoPointAfterTheTopOfDescentUsesTheOrigin) {
  // Cruise so far below the destination crossing height that the path
  // ends past the destination: the TOD lies beyond the end.
  route({{0}, {20}, {40}});
  in_.crz_alt = 0;
  profile();
  EXPECT_NEAR(points_.tod_distance, 5 - path_nm(1500), 0.0001);
  EXPECT_NEAR(predicted(0), (40 - points_.tod_distance) * kPathFeetPerNm, 2);
}

class Climb : public VnavTest {};

TEST_F(Climb, TopOfClimbAndCruiseFill) {
  route({{0}, {45}, {100}, {200}, {600}});
  points_.toc_lat = 5;
  const Stats s = profile();
  EXPECT_EQ(s.climb_steps, 402);
  EXPECT_NEAR(points_.toc_distance, 37.3845, 0.00005);
  EXPECT_NEAR(points_.toc_lat, 0, 1e-5);
  EXPECT_NEAR(points_.toc_lon * 60, 37.3845, 0.005);
  for (int i : {1, 2, 3}) {  // between the TOC and the TOD
    EXPECT_EQ(alt1(i), 25000) << i;
    EXPECT_EQ(predicted(i), 25000) << i;
  }
}

TEST_F(Climb, UnreachableCruiseAltitudeOnAFullRoute) {
  // 100 points, 9.9 NM: the climb ends at the last point below CRZ ALT.
  std::vector<FixturePoint> pts;
  for (int i = 0; i < 100; ++i) pts.push_back({i * 0.1f});
  route(pts);
  in_.crz_alt = 37000;
  points_.toc_lat = 1.5f;
  points_.toc_lon = 2.5f;
  profile();
  EXPECT_EQ(points_.toc_distance, kNoTocDistance);
  EXPECT_EQ(points_.toc_lat, 1.5f);
  EXPECT_EQ(points_.toc_lon, 2.5f);
  for (int i = 1; i <= 99; ++i) EXPECT_LT(alt1(i), 37000) << i;
}

TEST_F(Climb, ClimbThatEndsAtOnceHasItsTopAtTheOrigin) {
  route({{0}, {100}, {200}, {400}}, 25000, 500);
  points_.toc_distance = 150;  // a previous route's value
  profile();
  EXPECT_EQ(points_.toc_distance, 0);
  EXPECT_NEAR(points_.toc_lon * 60, 0, 0.2);  // the origin, to the position helper's precision
  EXPECT_EQ(alt1(1), 25000);  // cruise fill from the origin on
  EXPECT_EQ(alt1(2), 25000);
}

TEST_F(Climb, TopOfClimbAtTheLastPoint) {
  route({{0}, {45}, {100}});
  profile();
  const float toc = points_.toc_distance;
  // The route ends exactly where the climb reaches CRZ ALT.
  g_plan.cum_distance[2] = g_plan.total_distance = toc;
  g_plan.cum_distance[1] = toc / 2;
  g_plan.wpt_lon[1] = toc / 120;
  g_plan.wpt_lon[2] = toc / 60;
  profile();
  EXPECT_EQ(points_.toc_distance, toc);
  EXPECT_EQ(points_.toc_lat, g_plan.wpt_lat[2]);
  EXPECT_EQ(points_.toc_lon, g_plan.wpt_lon[2]);
}

TEST_F(Climb, CappedSegmentFliesLevelToItsPoint) {
  // The B point at 5000 ft caps the segment to point 1 (the cap is one point
  // beyond the point flown to).
  route({{0}, {40}, {80, 'B', 5000}, {200}, {600}});
  profile();
  EXPECT_NEAR(predicted(1), 5000, 60);  // the step that passes the cap ends the segment
  EXPECT_EQ(alt1(1), predicted(1));
  EXPECT_EQ(alt1(2), 5000);  // the constraint keeps its altitude
  // The B point holds the climb level at its 5000 ft to the point, never
  // above it; the climb goes on from there.
  EXPECT_EQ(predicted(2), 5000);
  EXPECT_GT(points_.toc_distance, g_plan.cum_distance[2] + 20);
  EXPECT_LT(points_.toc_distance, g_plan.cum_distance[3]);
}

TEST_F(Climb, APointStoresTheSimulatedAltitudeAndLiftsTheNextLeg) {
  route({{0}, {5, 'A', 8000}, {10}, {300}, {700}});
  profile();
  const std::int32_t at_a = predicted(1), after_a = predicted(2);
  EXPECT_LT(at_a, 8000);
  EXPECT_EQ(alt1(1), 8000);
  route({{0}, {5}, {10}, {300}, {700}});
  profile();
  EXPECT_EQ(predicted(1), at_a);
  EXPECT_GT(after_a, 8000);
  EXPECT_GT(after_a, predicted(2) + 500);  // the climb on goes on from 8000 ft
}

TEST_F(Climb, UnknownLetterBeforeTheDescentIsFlownOver) {
  route({{0}, {20, 'X', 3000}, {45}, {300}, {700}});
  g_plan.predicted_altitude[1] = -7;
  profile();
  EXPECT_EQ(predicted(1), -7);  // no prediction, no step
  EXPECT_EQ(alt1(1), 3000);
  // The aircraft stays at the origin's altitude to the point (the segment
  // ended below its limit) and climbs from there: 25 NM of climb to point 2.
  const std::int32_t at_2 = predicted(2);
  route({{0}, {25}, {300}, {700}});
  profile();
  EXPECT_NEAR(at_2, predicted(1), 100);
}

TEST_F(Climb, CoursesStayAsTheRouteHasThem) {
  route({{0}, {45}, {100}, {200}, {600}});
  for (std::size_t i = 0; i < 5; ++i) {
    g_plan.wpt_wind_speed[i] = 30;
    g_plan.wpt_wind_dir[i] = 300;
  }
  in_.magvar = 12;
  const auto courses = g_plan.leg_course;
  profile();
  EXPECT_EQ(g_plan.leg_course, courses);
}

}  // namespace
}  // namespace nc::vnav::test
