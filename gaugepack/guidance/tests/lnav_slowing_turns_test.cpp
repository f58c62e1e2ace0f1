// Turns flown closed-loop while the aircraft slows to its approach speed
// in them, on the turn tables' aircraft: 30 degrees to a reversal, either
// way, calm and in 40 and 60 kt from eight directions, slowing from 170 kt
// to an approach speed under 100 kt indicated (the airspeed nearly the true
// airspeed low down).  The wind still drifts the aircraft at that speed (60
// kt across 105 kt is a crab of 35 degrees): a fly-by stays within its arc
// between the legs and is on the next leg as the arc ends, a sharp turn
// swings no further than its angle and a right angle, and the aircraft ends
// on the last leg, tracking along it.
#include <cmath>
#include <string>
#include <vector>

#include "gaugepack/guidance/tests/lnav_turns_fixture.h"

namespace gp::test::lnav_turns {
namespace {

// One turn angle a test, so that the table's flights run side by side.
class LnavSlowingTurns : public LnavTurns, public ::testing::WithParamInterface<double> {};

TEST_P(LnavSlowingTurns, DriftIsFlownAtTheApproachSpeed) {
  const double angle = GetParam();
  struct Wind {
    double from, kt;  // the first leg runs east
  };
  std::vector<Wind> winds{{0, 0}};
  for (double kt : {40.0, 60.0})
    for (double from = 0; from < 360; from += 45) winds.push_back({from, kt});
  constexpr double kFromKt = 170, kHeightFt = 2000;
  crabbed_ = true;
  ias_per_tas_ = 0.93;
  for (double slow_to : {105.0, 125.0})  // 98 and 116 kt indicated
    for (double sign : {1.0, -1.0})
      for (const Wind w : winds) {
        slow_to_ = slow_to;
        const double c = (90 + sign * angle) * kRad;
        const Xy a{20, 0};
        const Xy b = turned_point(plane_, {0, 0}, a, sign * angle, 14);
        const Xy route[4] = {{0, 0}, a, b, {b.east + 12 * std::sin(c), b.north + 12 * std::cos(c)}};
        const Flown f = fly(route, kFromKt, w.from, w.kt, kHeightFt);
        const std::string what = std::to_string(static_cast<int>(sign * angle)) + " degrees, to " +
                                 std::to_string(static_cast<int>(slow_to)) + " kt, wind " +
                                 std::to_string(static_cast<int>(w.kt)) + " kt from " +
                                 std::to_string(static_cast<int>(w.from));
        ASSERT_TRUE(f.ended) << what;
        const bool fly_by = angle <= 120;
        // The heading turns the angle and the crab's change (slowed, the
        // crab grows: 60 kt across is 21 degrees at 170 kt and 35 at 105),
        // a fly-by a little more, a sharp turn within the intercept back
        // and a right angle (what the flight verdict takes for a loop).  A
        // reversal of 180 degrees may go either way.
        const auto crab = [&](double course, double tas) {
          return std::asin(w.kt * std::sin((w.from - course) * kRad) / tas) / kRad;
        };
        const double crab_change = crab(90 + sign * angle, slow_to) - crab(90, kFromKt);
        const double heading_change = angle < 180 ? std::fabs(sign * angle + crab_change) : angle + std::fabs(crab_change);
        EXPECT_LT(f.one_way, heading_change + (fly_by ? 20 : 90)) << what;
        if (angle < 180 && f.first_any != 0) {
          EXPECT_GT(f.first_any * sign, 0) << what;
        }
        // The radius over the ground at the fastest the turn can see: its
        // speed at the start with the wind behind.
        const double gs = kFromKt + w.kt, r = gs * gs / (68625.0 * std::tan(25 * kRad));
        if (fly_by) {
          // Inside the corner no further than the arc between the legs (a
          // fifth more where a tailwind widens it as it goes round) and the
          // 4 s of rolling in; on the next leg, tracking along it, within 40
          // s of the arc's end, and held on it once there.
          const double half = angle / 2 * kRad;
          EXPECT_LT(f.corner_off, 1.2 * r * (1 - std::cos(half)) + gs * 4 / 3600 + 0.15) << what;
          EXPECT_GE(f.ab_joined, 0) << what;
          EXPECT_LT(f.ab_joined, r * std::tan(half) + gs * 40 / 3600) << what;
          EXPECT_LT(f.overshoot, 0.3) << what;
        } else {
          EXPECT_LT(f.off_route, r * (1 - std::cos(angle * kRad)) + gs * 4 / 3600 + 0.3) << what;
        }
        // Held on the last leg, the drift flown: no standing offset beside it.
        EXPECT_LT(std::fabs(f.final_xtk), 0.05) << what;
        EXPECT_LT(f.final_error, 3) << what;
      }
}

INSTANTIATE_TEST_SUITE_P(FromSmallToReversals, LnavSlowingTurns,
                         ::testing::Values(30.0, 45.0, 60.0, 90.0, 120.0, 150.0, 180.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                           return "Turn" + std::to_string(static_cast<int>(p.param));
                         });

}  // namespace
}  // namespace gp::test::lnav_turns
