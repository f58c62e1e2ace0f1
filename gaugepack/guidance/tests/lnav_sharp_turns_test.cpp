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

// Turns on either side of the largest fly-by (120 degrees as the flight
// verdict and the guidance reckon the turn at the point), either way round,
// calm and in 50 kt from four sides: up to 120 the turn is a fly-by, begun
// before its point and cut inside it along the arc between the legs; past
// it (by as little as a twentieth of a degree) the aircraft holds the leg
// before to the point (the verdict charges as cross-track anything off it
// short of the roll-in) and turns from there.  The guidance took turns up
// to 120.5 degrees for fly-bys and began one of 120.3 2.6 NM before its
// point: 1.2 NM off the leg before as the verdict judged it.
TEST_F(LnavTurns, TurnsAtTheLargestFlyByAreFlownAsTheVerdictJudgesThem) {
  const std::pair<double, double> winds[] = {{0, 0}, {360, 50}, {90, 50}, {180, 50}, {270, 50}};
  constexpr double kTas = 220, kHeight = 3000;
  for (double angle : {119.4, 119.8, 120.0, 120.05, 120.2, 120.45})
    for (double sign : {1.0, -1.0})
      for (const auto& [from, kt] : winds) {
        const Xy d{0, 0}, a{20, 0};
        const Xy b = turned_point(plane_, d, a, sign * angle, 14);
        const double c = std::atan2(b.east - a.east, b.north - a.north);
        const Xy route[4] = {d, a, b, {b.east + 12 * std::sin(c), b.north + 12 * std::cos(c)}};
        // The roll into the turn at the fastest ground speed, as the verdict
        // allows it before the point of a turn flown from there (half the
        // 5 s the bank takes to roll in).
        const double v = kTas + kt;
        turn_from_nm_ = v * 2.5 / 3600;
        const Flown f = fly(route, kTas, from, kt, kHeight);
        const std::string what = std::to_string(sign * angle) + " degrees, wind " + std::to_string(static_cast<int>(kt)) +
                                 " kt from " + std::to_string(static_cast<int>(from));
        ASSERT_TRUE(f.ended) << what;
        EXPECT_GT(f.first_any * sign, 0) << what;
        const double r = v * v / (68625.0 * std::tan(25 * kRad)), half = angle / 2 * kRad;
        if (angle <= 120) {
          EXPECT_LT(f.corner_off, 1.2 * r * (1 - std::cos(half)) + 0.15) << what;
          EXPECT_GE(f.ab_joined, 0) << what;
          EXPECT_LT(f.ab_joined, r * std::tan(half) + v * 40 / 3600) << what;
        } else {
          EXPECT_LT(f.first_to_turn, 0.3) << what;
          EXPECT_LT(f.one_way, angle + 90) << what;
        }
        EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
      }
}

// A turn too sharp for a fly-by at a cruise's speed, onto a long leg: its
// turn over the ground reaches further than the lead point's few miles (a
// turn of 122 degrees at 297 kt rolls out 4.2 NM beyond the leg's line
// begun at its point), so it begins where that turn rolls out on the leg
// after it, not as the lead point reaches the point.  Begun there (3 NM
// before it), the turn at 297 kt swung 1.8 NM beyond the leg after it.
// Either way round, calm and in 40-47 kt.
TEST_F(LnavTurns, SharpTurnAtCruiseSpeedRollsOutOnTheNextLeg) {
  struct Case {
    double angle, tas, height, from, kt;
  };
  const Case cases[] = {{122, 297, 15000, 0, 0},   {122, 283, 20000, 310, 47}, {122, 283, 20000, 130, 47},
                        {130, 300, 20000, 90, 40}, {140, 260, 12000, 0, 0},    {125, 250, 10000, 270, 45}};
  for (const Case c : cases)
    for (double sign : {1.0, -1.0}) {
      const Xy d{0, 0}, a{30, 0};
      const Xy b = turned_point(plane_, d, a, sign * c.angle, 24);
      const Xy e = turned_point(plane_, a, b, 0, 10);
      const Xy route[4] = {d, a, b, e};
      const Flown f = fly(route, c.tas, c.from, c.kt, c.height);
      const std::string what = std::to_string(static_cast<int>(sign * c.angle)) + " degrees at " +
                               std::to_string(static_cast<int>(c.tas)) + " kt, wind " +
                               std::to_string(static_cast<int>(c.kt)) + " kt from " + std::to_string(static_cast<int>(c.from));
      ASSERT_TRUE(f.ended) << what;
      EXPECT_GT(f.first_any * sign, 0) << what;
      EXPECT_LT(f.at_a.one_way, c.angle + 90) << what;
      // Never more than the flight verdict's 0.3 NM beyond the leg after
      // the turn, from where the turn crosses it on.
      EXPECT_LT(f.overshoot, 0.3) << what;
      EXPECT_LT(f.ab_xtk, 0.3) << what;
    }
}

}  // namespace
}  // namespace gp::test::lnav_turns
