#include <gtest/gtest.h>

#include "navcomputer/pages/perf/tests/vnav_fixture.h"

namespace nc::vnav::test {
namespace {

class CruiseWind : public VnavTest {
 protected:
  void SetUp() override {
    in_.crz_alt = 30000;
    in_.crz_wind_dir = 270;
    in_.crz_wind_speed = 40;
    points_.toc_distance = 100;
  }
  float speed(int i) const { return g_plan.wpt_wind_speed[static_cast<std::size_t>(i)]; }
  float dir(int i) const { return g_plan.wpt_wind_dir[static_cast<std::size_t>(i)]; }
};

TEST_F(CruiseWind, SharesOfTheCruiseWind) {
  route({{0},
         {50, 'N', 15000},     // climb
         {90, 'N', 29950},     // just below CRZ ALT before the TOC: still a share
         {200, 'N', 30000},    // cruise
         {300, 'N', 30050},    // within 100 ft after the TOC
         {400, 'N', 31000},    // above: keeps its speed
         {500, 'N', 16000},    // descent
         {600, 'N', 2000}},
        0, 2000);
  g_plan.wpt_wind_speed[5] = 7;
  apply_cruise_wind(view(), in_, points_);
  const float expected[] = {0, 20, 40.0f * 29950 / 30000, 40, 40, 7, 20, 0};
  for (int i = 0; i <= 7; ++i) {
    EXPECT_FLOAT_EQ(speed(i), expected[i]) << i;
    EXPECT_EQ(dir(i), 270) << i;
  }
}

TEST_F(CruiseWind, NoWindEnteredGivesCalm) {
  route({{0}, {50, 'N', 15000}, {200, 'N', 30000}, {500}});
  g_plan.wpt_wind_speed.fill(9);
  g_plan.wpt_wind_dir.fill(9);
  in_.crz_wind_dir = in_.crz_wind_speed = 0;
  apply_cruise_wind(view(), in_, points_);
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(speed(i), 0) << i;
    EXPECT_EQ(dir(i), 0) << i;
  }
  EXPECT_EQ(speed(4), 9);  // beyond the route
}

TEST_F(CruiseWind, ZeroSpansGiveNoWind) {
  // CRZ ALT at the origin's and the destination's elevation.
  route({{0}, {50, 'N', 1500}, {200, 'N', 500}, {500}}, 2000, 2000);
  in_.crz_alt = 2000;
  points_.toc_distance = 100;
  apply_cruise_wind(view(), in_, points_);
  EXPECT_EQ(speed(1), 0);  // climb side
  EXPECT_EQ(speed(2), 0);  // descent side
}

TEST_F(CruiseWind, FullRouteStopsAtTheArrays) {
  std::vector<FixturePoint> pts;
  for (int i = 0; i < 100; ++i) pts.push_back({i * 1.0f, 'N', 30000});
  route(pts);
  g_plan.point_count = 120;  // a damaged count never reaches past index 99
  apply_cruise_wind(view(), in_, points_);
  EXPECT_EQ(speed(99), 40);
}

}  // namespace
}  // namespace nc::vnav::test
