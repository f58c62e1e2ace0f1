#include <gtest/gtest.h>

#include "navcomputer/pages/perf/tests/vnav_fixture.h"

namespace nc::vnav::test {
namespace {

TEST(VerticalRate, FitsBlendAndFloor) {
  struct Case {
    float fuel;
    std::int32_t altitude;
    std::int16_t ias;
    std::int32_t rate;
  };
  const Case cases[] = {
      {100, 0, 290, 6010},  // fast curve, full tanks
      {100, 0, 230, 3264},  // slow curve, full tanks
      {0, 0, 290, 8445},    // fast curve, empty tanks
      {0, 0, 230, 7454},    // slow curve, empty tanks
      {50, 0, 260, 6293},   // the middle of all four: (7227.75 + 5358.75) / 2 rounded
      {100, 0, 350, 8757},  // beyond 290 kt the blend extrapolates: 3263.6 + 2 x 2746.8
      {100, 80000, 230, 500},
      {100, 40000, 290, 500},  // high and heavy: the floor
  };
  for (const Case& c : cases)
    EXPECT_EQ(calc_vertical_rate(c.fuel, c.altitude, 0, c.ias), c.rate)
        << c.fuel << " % " << c.altitude << " ft " << c.ias << " kt";
  // A speed whose 16-bit product (V - 230) x 100 would not fit saturates
  // rather than failing the recompute.
  EXPECT_EQ(calc_vertical_rate(100, 0, 0, 600), calc_vertical_rate(100, 0, 0, 700));
}

class ConstraintLookup : public VnavTest {};

TEST_F(ConstraintLookup, ClimbCapSkipsAPointsAndPointsPastTheDescent) {
  route({{0}, {20}, {40, 'A', 9000}, {60, 'M', 12000, 16000}, {80, 'B', 7000}, {100, 'T', 3000}});
  const RouteView r = view();
  // From point 0 the search starts at point 2: "A" skipped, the window's middle.
  EXPECT_FLOAT_EQ(find_next_climb_constraint(r, 0, 200), 14000.0f);
  // The window and everything after it lie at or after the top of descent.
  EXPECT_FLOAT_EQ(find_next_climb_constraint(r, 0, g_plan.cum_distance[3]), 0.0f);
  EXPECT_FLOAT_EQ(find_next_climb_constraint(r, 0, g_plan.cum_distance[4]), 14000.0f);
  EXPECT_FLOAT_EQ(find_next_climb_constraint(r, 3, 200), 3000.0f);
  EXPECT_FLOAT_EQ(find_next_climb_constraint(r, 4, 200), 0.0f);  // no point beyond
  g_plan.wpt_kind[3] = "X";
  EXPECT_FLOAT_EQ(find_next_climb_constraint(r, 0, 200), 0.0f);  // an unknown letter ends the search
  // An odd window's middle keeps its half foot.
  g_plan.wpt_kind[3] = "M";
  g_plan.wpt_alt2[3] = 16001;
  EXPECT_FLOAT_EQ(find_next_climb_constraint(r, 0, 200), 14000.5f);
}

TEST_F(ConstraintLookup, DescentFloorIsTheNextAtTOrWindowTop) {
  route({{0}, {20, 'B', 9000}, {40, 'M', 5000, 8000}, {60, 'A', 4000}, {80}}, 0, 1200);
  const RouteView r = view();
  EXPECT_FLOAT_EQ(find_next_descent_constraint(r, 1), 5000.0f);  // "B" is never a floor; a window's is its lower altitude
  EXPECT_FLOAT_EQ(find_next_descent_constraint(r, 3), 4000.0f);
  EXPECT_FLOAT_EQ(find_next_descent_constraint(r, 4), 1200.0f);  // the last point is not searched
}

// The gauge's level stretch before the reference point, 5 NM, and the
// deceleration from a descent speed above 240 kt for a descent from the
// cruise through 10000 ft to a base under it (none to a base above it); the
// arrival runway adds nothing.
TEST_F(ConstraintLookup, DescentAllowance) {
  struct Case {
    std::int16_t runway;
    std::int32_t crz, dest;
    std::int16_t speed;
    float allowance;
  };
  const Case cases[] = {{0, 25000, 500, 280, 9},  {1, 25000, 500, 280, 9},   {1, 10000, 500, 280, 5},
                        {0, 25000, 10000, 280, 5}, {0, 25000, 500, 240, 5},  {0, 25000, 500, 210, 5},
                        {1, 10001, 9999, 250, 6},  {0, 25000, 12000, 280, 5}};
  for (const Case& c : cases) {
    Inputs in = in_;
    in.arr_rwy_state = c.runway;
    in.crz_alt = c.crz;
    in.tgt_des_spd = c.speed;
    EXPECT_FLOAT_EQ(calc_descent_allowance(in, c.dest), c.allowance)
        << c.runway << " " << c.crz << " " << c.dest << " " << c.speed;
  }
}

// Zero wind, 50 % fuel, origin at 0 ft, a first leg of more than 40 NM: the
// below-10000 phase, then the climb at the climb speed to 25000 ft.
TEST_F(ConstraintLookup, ClimbStepsIntegrateOneSecondAtATime) {
  route({{0}, {45}, {300}});
  Stats stats;
  const RouteView r = view();
  const Context c{r, in_, tas_, stats};
  ClimbState s{.S = 250, .V = 250, .A = 0, .L = 25000, .X = 0};
  calc_climb_step_below_10000(c, s, g_plan.cum_distance[1], 0);
  EXPECT_EQ(stats.climb_steps, 111);
  EXPECT_NEAR(s.A, 10014.33, 0.005);
  EXPECT_NEAR(s.X, 8.2131, 0.00005);
  // Above 10000 ft the below-10000 step does nothing.
  const ClimbState before = s;
  calc_climb_step_below_10000(c, s, g_plan.cum_distance[1], 0);
  EXPECT_EQ(s.A, before.A);
  EXPECT_EQ(s.X, before.X);

  s.V = 280;
  s.S = fixture_tas(280, 10014);
  calc_climb_step(c, s, g_plan.cum_distance[1], 0);
  EXPECT_EQ(stats.climb_steps, 402);
  EXPECT_NEAR(s.X, 37.3845, 0.00005);
  EXPECT_GE(s.A, 25000.0f);
}

}  // namespace
}  // namespace nc::vnav::test
