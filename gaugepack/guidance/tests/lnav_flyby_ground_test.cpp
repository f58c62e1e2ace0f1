// Fly-bys flown over the ground in strong winds: turns of 60 to 120
// degrees either way, fast and high (200 and 300 kt at 15,000 ft) and
// slowing in the turn lower down (170 kt to 110 at 5,000 ft), calm and in
// 45 and 60 kt from eight directions.  Judged as the flight verdict judges
// a fly-by (the fixture's judge_turns): from where it may begin to where the
// aircraft is on the next leg, no further off the nearer leg than the arc
// between them at the largest ground radius seen, its roll-in and the
// verdict's 0.3 NM, turned one way no more than its angle and a right
// angle; then on the next leg without crossing it.  In a strong wind the
// turn over the ground is no circle: tight across the wind, wide with it
// behind.  Begun at r tan(angle / 2) of one radius, a turn onto a leg with
// the wind behind began early, came round short of the leg and closed on it
// at an intercept, a mile inside the corner.
#include <cmath>
#include <string>
#include <vector>

#include "gaugepack/guidance/tests/lnav_turns_fixture.h"

namespace gp::test::lnav_turns {
namespace {

// The flight verdict's allowance beyond a turn's need, and the heading it
// takes for a loop past the angle.
constexpr double kVerdictToleranceNm = 0.3;
constexpr double kLoopMarginDeg = 90;

class LnavFlyByOverTheGround : public LnavTurns, public ::testing::WithParamInterface<double> {};

TEST_P(LnavFlyByOverTheGround, StaysWithinItsArcAndJoinsTheLeg) {
  const double angle = GetParam();
  struct Flight {
    double tas, height, slow_to;
  };
  struct Wind {
    double from, kt;  // the legs before the turn run east
  };
  std::vector<Wind> winds{{0, 0}};
  for (double kt : {45.0, 60.0})
    for (double from = 0; from < 360; from += 45) winds.push_back({from, kt});
  crabbed_ = true;
  slow_after_ = 1;  // slowing once the turn's point is sequenced, in the turn
  for (double sign : {1.0, -1.0})
    for (const Flight fl : {Flight{200, 15000, 0}, Flight{300, 15000, 0}, Flight{170, 5000, 110}})
      for (const Wind w : winds) {
        slow_to_ = fl.slow_to;
        // A straight-on point at A, the turn at B.
        const Xy d{0, 0}, a{6, 0}, b{24, 0};
        const Xy c = turned_point(plane_, a, b, sign * angle, 22);
        const Xy route[4] = {d, a, b, c};
        const Flown f = fly(route, fl.tas, w.from, w.kt, fl.height);
        const std::string what = std::to_string(static_cast<int>(sign * angle)) + " degrees, " +
                                 std::to_string(static_cast<int>(fl.tas)) + " kt" +
                                 (fl.slow_to > 0 ? " slowing to " + std::to_string(static_cast<int>(fl.slow_to)) : "") +
                                 ", wind " + std::to_string(static_cast<int>(w.kt)) + " kt from " +
                                 std::to_string(static_cast<int>(w.from));
        ASSERT_TRUE(f.ended) << what;
        const double half = angle / 2 * kRad, r = f.at_b.radius;
        EXPECT_LE(f.at_b.off, r * (1 - std::cos(half)) + f.at_b.roll + kVerdictToleranceNm) << what;
        EXPECT_LE(f.at_b.one_way, angle + kLoopMarginDeg) << what;
        // On the next leg, tracking along it, within 40 s of the arc's end
        // at the fastest the turn went, and held on it.
        const double v = fl.tas + w.kt;
        EXPECT_GE(f.last_joined, 0) << what;
        EXPECT_LT(f.last_joined, r * std::tan(half) + v * 40 / 3600) << what;
        EXPECT_LT(f.last_overshoot, 0.2) << what;
        EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
      }
}

INSTANTIATE_TEST_SUITE_P(SixtyToTheLargest, LnavFlyByOverTheGround, ::testing::Values(60.0, 90.0, 110.0, 120.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                           return "Turn" + std::to_string(static_cast<int>(p.param));
                         });

}  // namespace
}  // namespace gp::test::lnav_turns
