// A fly-by begun with the aircraft a few hundredths of a mile beside the leg
// on the outside of the turn, as a crosswind leaves it: the turn's own
// track then closes on the leg it leaves, which is no join of that leg.
// Taken for one, the turn was dropped a few degrees in, the aircraft flown
// back to the leg and the turn begun again a quarter of a mile later: at
// an approach fix 10 NM out in 45 kt behind on the final course, it swung
// 0.8 dot through the localiser, and the glide slope was met 6 s after it.
// Turns of 30 to 120 degrees at 110 and 200 kt, calm and in 30 and 60 kt
// from eight directions (left turns for every other direction: the right
// turns in the mirrored winds are the same flights), begun 0.01, 0.03 and
// 0.05 NM outside the leg against the same turn begun on it.
#include <cmath>
#include <string>
#include <vector>

#include "gaugepack/guidance/tests/lnav_turns_fixture.h"

namespace gp::test::lnav_turns {
namespace {

// The leg's own heading band (a track within it is on the leg): a turn
// dropped for the leg has turned at least this far before it turns back.
constexpr double kDroppedTurnDeg = 5.0;
// The leg after the turn joined no later than from on the leg, by about
// three seconds' flight.
constexpr double kJoinedLaterNm = 0.15;

class LnavFlyByBegunBeside : public LnavTurns {};

TEST_F(LnavFlyByBegunBeside, IsFlownThroughAsFromTheLeg) {
  crabbed_ = true;
  struct Wind {
    double from, kt;
    double sign;  // the turn's side: 1 right
  };
  std::vector<Wind> winds{{0, 0, 1}, {0, 0, -1}};
  for (double kt : {30.0, 60.0})
    for (int i = 0; i < 8; ++i) winds.push_back({i * 45.0, kt, i % 2 == 0 ? 1.0 : -1.0});
  for (double angle : {30.0, 60.0, 90.0, 120.0})
    for (double tas : {110.0, 200.0})
      for (const Wind w : winds) {
        // The turn's point just inside where the fly-by begins at the
        // largest radius the wind can give, so that it begins at once.
        const double v = tas + w.kt, r = v * v / (68625.0 * std::tan(25 * kRad));
        const Xy d{0, 0}, a{r * std::tan(angle / 2 * kRad) + tas * 2.5 / 3600.0 - 0.02, 0};
        const Xy b = turned_point(plane_, d, a, w.sign * angle, 12);
        const Xy c = turned_point(plane_, a, b, 0, 10);
        const Xy route[4] = {d, a, b, c};
        const Flown on_leg = fly(route, tas, w.from, w.kt);
        ASSERT_TRUE(on_leg.ended);
        for (double beside : {0.01, 0.03, 0.05}) {
          // Outside the turn: left of the eastbound leg for a right turn.
          const Flown f = fly(route, tas, w.from, w.kt, 5000, w.sign * beside);
          const std::string what = std::to_string(static_cast<int>(w.sign * angle)) + " degrees at " +
                                   std::to_string(static_cast<int>(tas)) + " kt, wind " +
                                   std::to_string(static_cast<int>(w.kt)) + " kt from " +
                                   std::to_string(static_cast<int>(w.from)) + ", " + std::to_string(beside) + " NM outside";
          ASSERT_TRUE(f.ended) << what;
          EXPECT_LT(f.a_turned_back, kDroppedTurnDeg) << what;
          ASSERT_GE(f.ab_joined, 0) << what;
          EXPECT_LE(f.ab_joined, on_leg.ab_joined + kJoinedLaterNm) << what;
        }
      }
}

}  // namespace
}  // namespace gp::test::lnav_turns
