// Sharp turns flown closed-loop on the turn tables' aircraft: a turn of
// about 120 degrees after a long leg where the meridians converge, in
// strong winds from every side, goes round one way no further than its
// angle and a right angle (what the flight verdict takes for a loop).
#include <cmath>
#include <string>
#include <utility>

#include "gaugepack/guidance/tests/lnav_turns_fixture.h"

namespace gp::test::lnav_turns {
namespace {

// A turn of about 120 degrees at the end of a leg of 120 NM at 40 N, where
// the leg's course at its start and at its end differ by a degree and a
// half (the meridians converge), either way round, calm and in 40 kt from
// four sides: every step of the turn takes it for the same kind (a fly-by
// or a turn from the point), so the turn goes one way onto the next leg.
// A fly-by begun on the one reading and not on the other was dropped half
// way for the leg behind: the heading turned 76 degrees, 90 back, then 176.
TEST_F(LnavTurns, TurnOfAboutARightAngleAndAHalfAfterALongLegIsOneKind) {
  plane_.lat0 = 40;
  constexpr double kInbound = 120, kLong = 120;
  start_heading_ = kInbound;
  start_along_ = kLong - 10;  // LNAV from 10 NM before the point
  const std::pair<double, double> winds[] = {{0, 0}, {277, 40}, {7, 40}, {97, 40}, {187, 40}};
  for (double angle : {119.0, 120.0, 121.0, 122.0})
    for (double sign : {1.0, -1.0})
      for (const auto& [from, kt] : winds) {
        const double c0 = kInbound * kRad, c1 = (kInbound + sign * angle) * kRad;
        const Xy d{-kLong * std::sin(c0), -kLong * std::cos(c0)}, a{0, 0};
        const Xy b{8 * std::sin(c1), 8 * std::cos(c1)};
        const Xy route[4] = {d, a, b, {b.east + 12 * std::sin(c1), b.north + 12 * std::cos(c1)}};
        const Flown f = fly(route, 220, from, kt, 3000);
        const std::string what = std::to_string(static_cast<int>(sign * angle)) + " degrees, wind " +
                                 std::to_string(static_cast<int>(kt)) + " kt from " + std::to_string(static_cast<int>(from));
        ASSERT_TRUE(f.ended) << what;
        EXPECT_GT(f.first_any * sign, 0) << what;
        EXPECT_LT(f.one_way, angle + 90) << what;
        EXPECT_LT(f.turned, 2 * angle + 90) << what;
        // Off the route no more than a turn from the point swings beyond
        // its leg at the ground speed with the wind behind, its roll-in and
        // the flight verdict's 0.3 NM.
        const double gs = 220 + kt, r = gs * gs / (68625.0 * std::tan(25 * kRad));
        EXPECT_LT(f.off_route, r * (1 - std::cos(angle * kRad)) + gs * 4 / 3600 + 0.3) << what;
        EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
      }
}

}  // namespace
}  // namespace gp::test::lnav_turns
