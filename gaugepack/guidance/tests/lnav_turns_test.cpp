// Turns flown closed-loop: a point-mass aircraft that holds the heading
// target the way the simulator's autopilot does (2.5 degrees of bank per
// degree of error, 25 degrees at most and 15 below 1,000 ft above the
// ground, the bank rolled in at 5 degrees a second), flown through a table of
// turns: every angle up to a reversal, both directions, legs shorter than the
// lead and the turn's radius, slow and fast, low and high, calm and in a
// crosswind.  Each turn is flown the short way round (a sharp one to the
// side the route turns), never as a loop, its heading changed by little more
// than the route's, and ends on the leg.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gaugepack/guidance/tests/lnav_turns_fixture.h"

namespace gp::test::lnav_turns {
namespace {

// One turn angle a test, so that the table's flights run side by side.
class LnavTurnAngles : public LnavTurns, public ::testing::WithParamInterface<double> {};

TEST_P(LnavTurnAngles, AreFlownTheShortWayAndEndOnTheLeg) {
  // The turn at A between east and the course turned by `angle` (positive
  // right), the leg A-B `leg` nm long, then a turn back onto east at B: past
  // 150 degrees the two make a pair of reversals, the second met while the
  // first's intercept still holds the heading off the leg.
  const double angle = GetParam();
  const double legs[] = {1.5, 4, 10, 25};
  const double speeds[] = {150, 300};
  const double heights[] = {600, 15000};  // ft above the ground
  const double winds[] = {0, 30};         // kt from the north
  for (double sign : {1.0, -1.0})
    for (double leg : legs)
      for (double tas : speeds)
        for (double height : heights)
          for (double wind : winds) {
            const Xy a{12, 0};
            const Xy b = turned_point(plane_, {0, 0}, a, sign * angle, leg);
            const Xy route[4] = {{0, 0}, a, b, {b.east + 40, b.north}};
            const Flown f = fly(route, tas, 360, wind, height);
            const std::string what = std::to_string(static_cast<int>(sign * angle)) + " degrees, leg " +
                                     std::to_string(leg) + " nm, " + std::to_string(static_cast<int>(tas)) + " kt, " +
                                     std::to_string(static_cast<int>(height)) + " ft, wind " +
                                     std::to_string(static_cast<int>(wind)) + " kt";
            ASSERT_TRUE(f.ended) << what;
            // Never a loop: a turn a fly-by can fly goes on little past the
            // leg's course; a sharper one turns to the route's side and
            // comes back to the leg at an intercept, and the turn back at B
            // goes the other way.
            EXPECT_LT(f.one_way, angle < 120 ? angle + 45 : 300) << what;
            // Each turn as the flight verdict judges it (from where it
            // begins until on the leg after it) turns no more than its angle
            // and a right angle one way, in the wind too: the turn at B
            // begun on a short A-B while the intercept back onto it from
            // A's turn still turns that way holds that return as its own
            // (135 degrees, a 4 NM leg, 150 kt, 600 ft: 45 degrees of that
            // return and B's own 199 in one, 244 one way).
            const double drift = std::asin(wind / tas) / kRad;
            EXPECT_LE(f.at_a.one_way, angle + 90) << what;
            EXPECT_LE(f.at_b.one_way, angle + 90) << what;
            // The two turns and the ways back onto the legs, no circling,
            // over the whole table, every degree of heading change counted
            // in both winds: a fly-by turns its angle and little more; a
            // sharper turn, flown from about its point, its angle and an
            // intercept of 45 degrees into and out of it, at each end.  In
            // the crosswind the heading also comes round twice the drift's
            // angle at each reversal (the crab changes sides), and the
            // whole-degree target held on a leg changes a degree only as
            // the aircraft drifts a band's width past the leg.
            // Nowhere farther off the route than its turns need, beside
            // the heading they change: a fly-by cuts inside its corner and
            // rolls out on the leg, a third of its turn's diameter at most
            // (at the ground speed with the wind behind and the bank flown
            // at the height); a sharp turn flown from its point comes round
            // beyond the leg and back to it, and after a short leg the turn
            // back the other way swings out once more: two diameters.
            {
              const double gs = tas + wind, bank_deg = height < 1000 ? 15.0 : 25.0;
              const double diameter = 2 * gs * gs / (68625.0 * std::tan(bank_deg * kRad));
              EXPECT_LT(f.off_route, diameter * (angle < 120 ? 0.33 : 2.0)) << what;
            }
            // A sharp turn's whole: its angle, the 45-degree intercepts into
            // and out of it, and the crab changing sides twice at each turn.
            EXPECT_LT(f.turned, 2 * angle + (angle < 120 ? (wind == 0 ? 60 : 80) : (wind == 0 ? 180.5 : 192 + 4 * drift))) << what;
            // Held on the last leg, the target changes a degree at most
            // every 10 s or so (a target toggled every second or two rocks
            // the wings along the whole leg).
            EXPECT_LE(f.target_changes, f.last_leg_s / 10 + 1) << what;
            // A sharp turn goes round to the side the route turns, whatever
            // the wind: the short way, never the other way into a loop (a
            // reversal of 180 degrees has no side).  A leg of 1.5 NM between
            // two sharp turns is passed by for the leg after it, and two
            // fly-bys of 120 degrees whose short leg makes them overlap are
            // flown as one, less than 90 degrees each way: there, and
            // everywhere, the first turn past 20 degrees goes the route's way.
            if (angle > 120 && angle < 180 && (leg > 1.5 || f.first != 0)) {
              EXPECT_GT(f.first * sign, 0) << what;
            }
            if (angle < 180 && f.first_any != 0) {
              EXPECT_GT(f.first_any * sign, 0) << what;
            }
            EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
            EXPECT_LT(f.final_error, 5) << what;
            // A fly-by rolls out on a long leg without overshooting it
            // (below 10,000 ft at 250 kt at most).
            if (angle < 120 && leg >= 25 && (height >= 10000 || tas <= 250)) {
              EXPECT_LT(f.overshoot, 0.3) << what;
            }
          }
}

INSTANTIATE_TEST_SUITE_P(FromSmallToReversals, LnavTurnAngles,
                         ::testing::Values(30.0, 60.0, 90.0, 120.0, 135.0, 150.0, 165.0, 175.0, 180.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                           return "Turn" + std::to_string(static_cast<int>(p.param));
                         });

// A reversal onto a short leg that ends in a fly-by onto a long last leg
// (a point a few miles before the approach fix, the final course met at 80
// degrees or so), either way round, slow and low to faster and higher, calm
// and in a tailwind on the way in: the reversal is flown from its point,
// not begun as the lead point reaches it a couple of miles before, over the
// short leg itself, where the aircraft came round beside the next point and
// the reversal's heading change was flown as that point's turn, 182 degrees
// one way.  The reversal goes the short way round; the fly-by after it
// turns less than its angle and a right angle one way (what the flight
// verdict takes for a loop).
TEST_F(LnavTurns, ReversalOntoAShortLegIsFlownFromItsPoint) {
  struct Flight {
    double tas, height;
  };
  struct Wind {
    double from, kt;  // the first leg runs east
  };
  for (double reversal : {165.0, 173.0, 180.0})
    for (double sign : {1.0, -1.0})
      for (double second : {82.0, -82.0})
        for (const Flight fl : {Flight{150, 600}, Flight{200, 2000}, Flight{220, 3000}})
          for (const Wind w : {Wind{0, 0}, Wind{270, 30}}) {
            const double c1 = (90 + sign * reversal) * kRad, c2 = c1 + second * kRad;
            const Xy a{20, 0};
            const Xy b{a.east + 3 * std::sin(c1), a.north + 3 * std::cos(c1)};
            const Xy route[4] = {{0, 0}, a, b, {b.east + 30 * std::sin(c2), b.north + 30 * std::cos(c2)}};
            const Flown f = fly(route, fl.tas, w.from, w.kt, fl.height);
            const std::string what = std::to_string(static_cast<int>(sign * reversal)) + " then " +
                                     std::to_string(static_cast<int>(second)) + " degrees, " +
                                     std::to_string(static_cast<int>(fl.tas)) + " kt, " +
                                     std::to_string(static_cast<int>(fl.height)) + " ft, wind " +
                                     std::to_string(static_cast<int>(w.kt)) + " kt from " +
                                     std::to_string(static_cast<int>(w.from));
            ASSERT_TRUE(f.ended) << what;
            // Sequenced where the turn's roll begins: 4 s before the point
            // at the ground speed the wind may give.
            EXPECT_GE(f.sequenced_at, -(fl.tas + w.kt) * 4 / 3600 - 0.05) << what;
            if (reversal < 180) {
              EXPECT_GT(f.first * sign, 0) << what;
            }
            EXPECT_LT(f.last_one_way, std::fabs(second) + 90) << what;
            EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
            EXPECT_LT(f.final_error, 5) << what;
          }
}

// A fly-by between long legs, of 15 degrees to the largest, either way,
// slow and low, fast and high, calm and in 25 to 80 kt of wind from ahead,
// behind or either side (strong winds aloft only): the turn begins where a
// fly-by of the aircraft's radius over the ground starts, so the aircraft
// stays as close to the route as the arc between the legs (r (1 -
// cos(angle / 2)) at its middle) and is on the next leg, tracking along it,
// as that arc ends, not closing on it from inside the corner a mile or more
// on; and it stays on the leg after, not held beside it by the wind.
TEST_F(LnavTurns, FlyByTurnsFollowTheArcBetweenTheLegsInWind) {
  struct Flight {
    double tas, height;
  };
  struct Wind {
    double from, kt;  // the first leg runs east
  };
  const Wind winds[] = {{0, 0}, {270, 25}, {270, 60}, {270, 80}, {90, 40}, {90, 80}, {360, 40}, {180, 80}};
  for (double angle : {15.0, 35.0, 60.0, 90.0, 105.0, 120.0})
    for (double sign : {1.0, -1.0})
      for (const Flight fl : {Flight{150, 600}, Flight{200, 5000}, Flight{300, 20000}})
        for (const Wind w : winds) {
          if (fl.height < 1000 && w.kt > 40) continue;  // strong winds aloft only
          const double c = (90 + sign * angle) * kRad;
          const Xy a{20, 0};
          const Xy b = turned_point(plane_, {0, 0}, a, sign * angle, 30);
          const Xy route[4] = {{0, 0}, a, b, {b.east + 40 * std::sin(c), b.north + 40 * std::cos(c)}};
          const Flown f = fly(route, fl.tas, w.from, w.kt, fl.height);
          const std::string what = std::to_string(static_cast<int>(sign * angle)) + " degrees, " +
                                   std::to_string(static_cast<int>(fl.tas)) + " kt, " +
                                   std::to_string(static_cast<int>(fl.height)) + " ft, wind " +
                                   std::to_string(static_cast<int>(w.kt)) + " kt from " +
                                   std::to_string(static_cast<int>(w.from));
          ASSERT_TRUE(f.ended) << what;
          // The radius over the ground at the fastest the wind makes it; a
          // turn into a strong tailwind widens over the ground as it goes
          // round (no circle), a fifth more, and settles on the leg within
          // 40 s of the arc's end.
          const double bank = fl.height < 1000 ? 15.0 : 25.0;
          const double v = fl.tas + w.kt;
          const double r = v * v / (68625.0 * std::tan(bank * kRad));
          const double half = angle / 2 * kRad;
          EXPECT_LT(f.corner_off, 1.2 * r * (1 - std::cos(half)) + 0.15) << what;
          EXPECT_GE(f.ab_joined, 0) << what;
          EXPECT_LT(f.ab_joined, r * std::tan(half) + v * 40 / 3600) << what;
          EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
        }
}

// A point the route runs straight on over (or turns a few degrees at) is
// sequenced abeam it, not a turn's radius before: the leg is flown to its
// end, slow and fast, low and high, in a crosswind, from either side.
TEST_F(LnavTurns, StraightOnPointIsSequencedAbeam) {
  for (double angle : {0.0, 2.0, -2.0, 5.0})
    for (double tas : {150.0, 300.0})
      for (double height : {600.0, 15000.0})
        for (double wind : {0.0, 30.0}) {
          const double c = (90 + angle) * kRad;
          const Xy a{12, 0};
          const Xy b{a.east + 20 * std::sin(c), a.north + 20 * std::cos(c)};
          const Xy route[4] = {{0, 0}, a, b, {b.east + 40, b.north}};
          const std::string what = std::to_string(angle) + " degrees, " + std::to_string(static_cast<int>(tas)) +
                                   " kt, " + std::to_string(static_cast<int>(height)) + " ft, wind " +
                                   std::to_string(static_cast<int>(wind)) + " kt";
          const Flown f = fly(route, tas, 360, wind, height);
          ASSERT_TRUE(f.ended) << what;
          EXPECT_GE(f.sequenced_at, -0.05) << what;
          EXPECT_LE(f.sequenced_at, 0.1) << what;
          EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
        }
}

// Rolled out beside a long leg (an intercept that ended short of it, or a
// leg joined from a point off it): the aircraft closes on the leg within a
// minute or so, from either side, slow and fast, low and high, in a
// crosswind, and stays on it, never crossing it by more than the heading
// target's whole degree.
TEST_F(LnavTurns, RolledOutBesideALegClosesOnItPromptlyWithoutOvershoot) {
  const Xy route[4] = {{0, 0}, {60, 0}, {60, 20}, {100, 20}};
  struct Flight {
    double tas, height;  // 250 kt at most below 10,000 ft
  };
  for (double off : {0.3, -0.3, 1.0, -1.0})
    for (const Flight fl : {Flight{150, 600}, Flight{250, 3000}, Flight{150, 15000}, Flight{300, 15000}})
      for (double wind : {0.0, 30.0}) {
        const std::string what = std::to_string(off) + " nm off, " + std::to_string(static_cast<int>(fl.tas)) + " kt, " +
                                 std::to_string(static_cast<int>(fl.height)) + " ft, wind " +
                                 std::to_string(static_cast<int>(wind)) + " kt";
        const Flown f = fly(route, fl.tas, 360, wind, fl.height, off);
        ASSERT_TRUE(f.ended) << what;
        EXPECT_GE(f.first_within, 0) << what;
        EXPECT_LE(f.first_within, std::fabs(off) < 0.5 ? 60 : 90) << what;
        EXPECT_LT(f.first_beyond, 0.03) << what;
        EXPECT_LT(f.first_after, 0.1) << what;
      }
}

// A leg after a turn too sharp for a fly-by, long enough for the turn onto
// it, its intercept back and half a minute on it, and ending in a reversal
// (the same way round or back) or a fly-by of 90 degrees (either way): the
// aircraft is on it before the turn at its end begins, slow and low (the
// autopilot's 15 degrees of bank), fast and high, in a crosswind.
class LnavReversalPairs : public LnavTurns, public ::testing::WithParamInterface<double> {};

TEST_P(LnavReversalPairs, TheLegAfterIsJoinedBeforeTheTurnAtItsEnd) {
  const double angle = GetParam();
  struct Flight {
    double tas, height;
  };
  for (double first : {1.0, -1.0})
    for (double second : {angle, -angle, 90.0, -90.0})
      for (const Flight fl : {Flight{150, 600}, Flight{250, 15000}, Flight{300, 15000}})
        for (double wind : {0.0, 30.0}) {
          // The turn's radius at the ground speed the wind may give, at the
          // bank limit; the turn onto the leg from its point, the way back
          // at 45 degrees (a turn into and out of it), 30 s on the leg and
          // a fly-by's anticipation at its end.
          const double bank = fl.height < 1000 ? 15.0 : 25.0;
          const double v = fl.tas + wind;
          const double r = v * v / (68625.0 * std::tan(bank * kRad));
          const double a = angle * kRad;
          const double anticipation = std::fabs(second) <= 120 ? r * std::tan(std::fabs(second) / 2 * kRad) : 0.0;
          const double need =
              r * (std::sin(a) + (1 - std::cos(a)) + 2 * std::tan(22.5 * kRad)) + v * 30 / 3600 + anticipation;
          for (double leg : {1.25 * need, 1.5 * need}) {
            const double c1 = (90 + first * angle) * kRad, c2 = c1 + second * kRad;
            const Xy pa{30, 0};
            const Xy pb{pa.east + leg * std::sin(c1), pa.north + leg * std::cos(c1)};
            const Xy route[4] = {{0, 0}, pa, pb, {pb.east + 40 * std::sin(c2), pb.north + 40 * std::cos(c2)}};
            const Flown f = fly(route, fl.tas, 360, wind, fl.height);
            const std::string what = std::to_string(static_cast<int>(first * angle)) + " then " +
                                     std::to_string(static_cast<int>(second)) + " degrees, leg " +
                                     std::to_string(leg) + " nm, " + std::to_string(static_cast<int>(fl.tas)) +
                                     " kt, " + std::to_string(static_cast<int>(fl.height)) + " ft, wind " +
                                     std::to_string(static_cast<int>(wind)) + " kt";
            ASSERT_TRUE(f.ended) << what;
            EXPECT_GE(f.ab_joined, 0) << what;
            EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
          }
        }
}

INSTANTIATE_TEST_SUITE_P(Reversals, LnavReversalPairs, ::testing::Values(150.0, 165.0, 175.0, 180.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                           return "Turns" + std::to_string(static_cast<int>(p.param));
                         });

// Every turn in the wind: 30 degrees to a reversal, either way, calm and 30
// and 60 kt from eight directions, at a cruise speed and slowing from 190
// to 130 kt in the turn, the leg after it long enough to be joined.  The
// heading turns one way no more than the angle and a right angle (what
// the flight verdict takes for a loop): a sharp turn's intercept back onto
// the leg gives way to the crab's change.
class LnavTurnsInWind : public LnavTurns, public ::testing::WithParamInterface<double> {};

TEST_P(LnavTurnsInWind, TurnNoFurtherThanTheAngleAndARightAngle) {
  const double angle = GetParam();
  struct Flight {
    double tas, slow_to, height;
  };
  struct Wind {
    double from, kt;  // the first leg runs east
  };
  std::vector<Wind> winds{{0, 0}};
  for (double kt : {30.0, 60.0})
    for (double from = 0; from < 360; from += 45) winds.push_back({from, kt});
  crabbed_ = true;
  for (double sign : {1.0, -1.0})
    for (const Flight fl : {Flight{220, 0, 8000}, Flight{190, 130, 3000}})
      for (const Wind w : winds) {
        slow_to_ = fl.slow_to;
        const double c = (90 + sign * angle) * kRad;
        const Xy a{20, 0};
        const Xy b = turned_point(plane_, {0, 0}, a, sign * angle, 14);
        const Xy route[4] = {{0, 0}, a, b, {b.east + 12 * std::sin(c), b.north + 12 * std::cos(c)}};
        const Flown f = fly(route, fl.tas, w.from, w.kt, fl.height);
        const std::string what = std::to_string(static_cast<int>(sign * angle)) + " degrees, " +
                                 std::to_string(static_cast<int>(fl.tas)) + " kt to " +
                                 std::to_string(static_cast<int>(fl.slow_to)) + ", wind " +
                                 std::to_string(static_cast<int>(w.kt)) + " kt from " +
                                 std::to_string(static_cast<int>(w.from));
        ASSERT_TRUE(f.ended) << what;
        // A fly-by its angle and the crab's change; a sharp turn its angle,
        // the intercept back and the crab's change, within the angle and 85
        // degrees (and the autopilot's roll-out).
        EXPECT_LT(f.one_way, angle + (angle <= 120 ? 45 : 90)) << what;
        if (angle < 180 && f.first_any != 0) {
          EXPECT_GT(f.first_any * sign, 0) << what;
        }
        // Back the other way onto the leg and no more: every degree of
        // heading change counted, the holding's on the legs too.
        EXPECT_LT(f.turned, 2 * angle + (angle <= 120 ? 90 : 60)) << what;
        // No farther off the route than the turn needs: a fly-by cuts
        // inside its corner by r (1 - cos(angle / 2)), a sharp turn swings
        // r (1 - cos(angle)) beyond its point, at the radius of the ground
        // speed with the wind behind, and the 4 s of rolling in; and the
        // flight verdict's 0.3 NM.
        {
          const double gs = fl.tas + w.kt, r = gs * gs / (68625.0 * std::tan(25 * kRad));
          const double swing = (angle <= 120 ? angle / 2 : angle) * kRad;
          EXPECT_LT(f.off_route, r * (1 - std::cos(swing)) + gs * 4 / 3600 + 0.3) << what;
        }
        EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
        EXPECT_LT(f.final_error, 5) << what;
      }
}

INSTANTIATE_TEST_SUITE_P(FromSmallToReversals, LnavTurnsInWind,
                         ::testing::Values(30.0, 60.0, 90.0, 120.0, 135.0, 150.0, 165.0, 180.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                           return "Turn" + std::to_string(static_cast<int>(p.param));
                         });

// A turn too sharp for a fly-by onto a leg of 5 to 5.5 NM before the
// approach fix, then 30 to 34 degrees onto the final course, in 55 kt of
// wind, slowing from 176 to 105 kt in the turn (the approach speed low
// down, the airspeed nearly the true airspeed), either way round: the
// heading turned one way stays within the angle and a right angle (it
// went to 232 and 259 degrees), and the aircraft is on the final course.
// The turn of 139 degrees goes its own way.  The reversal of 165 degrees,
// its legs crabbed 30 degrees apart, turns 195 degrees of heading its own
// way, downwind of the short leg: flown so, it went 252 degrees round and
// 1.76 NM beyond that leg; it goes the other way, into the wind, where its
// own leaves the leg no room, and so turns no more than its angle and 60
// degrees, no further beyond its point than a turn in still air swings,
// and captures the short leg.
TEST_F(LnavTurns, SharpTurnBeforeTheApproachFixInStrongWindIsNoLoop) {
  struct Case {
    double angle, leg, second, wind_from;  // the first leg runs east; positive right
  };
  crabbed_ = true;
  ias_per_tas_ = 0.97;
  slow_to_ = 105;
  for (const Case k : {Case{139, 5, 34, 354}, Case{-165, 5.5, -30, 166}})
    for (double sign : {1.0, -1.0}) {
      const double c1 = (90 + sign * k.angle) * kRad, c2 = c1 + sign * k.second * kRad;
      const Xy a{20, 0};
      const Xy b{a.east + k.leg * std::sin(c1), a.north + k.leg * std::cos(c1)};
      const Xy route[4] = {{0, 0}, a, b, {b.east + 30 * std::sin(c2), b.north + 30 * std::cos(c2)}};
      const double wind_from = sign > 0 ? k.wind_from : 180 - k.wind_from;  // mirrored across the first leg
      const Flown f = fly(route, 176, wind_from, 55, 2000);
      const std::string what = std::to_string(static_cast<int>(sign * k.angle)) + " then " +
                               std::to_string(static_cast<int>(sign * k.second)) + " degrees, wind from " +
                               std::to_string(static_cast<int>(wind_from));
      ASSERT_TRUE(f.ended) << what;
      EXPECT_LT(f.one_way, std::fabs(k.angle) + 90) << what;
      if (std::fabs(k.angle) < 150) {
        EXPECT_GT(f.first_any * sign * k.angle, 0) << what;
      } else {
        const double still_air = 176 * 176 / (68625.0 * std::tan(25 * kRad)) * (1 - std::cos(k.angle * kRad));
        EXPECT_LT(f.one_way, std::fabs(k.angle) + 60) << what;
        EXPECT_LE(f.at_a.off, still_air) << what;
        EXPECT_TRUE(f.ab_captured) << what;
      }
      EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
      EXPECT_LT(f.final_error, 5) << what;
    }
}

// A departure whose first leg lies 90 degrees to a reversal from the
// runway, either way, LNAV taking over one and two and a half miles out at
// 600 ft (15 degrees of bank), calm and in 30 kt from eight directions and
// 50 kt from four: a heading target far round from the heading is turned to
// one way, chosen once, never first one way and then back the other (the
// autopilot turns to its bug the shorter way, and an intercept target moving
// across the heading's reciprocal sent it round one way and then 250 degrees
// back), never the long way round, and once on the leg as the flight
// verdict takes it (within 0.1 NM, heading along it) the aircraft stays
// within the verdict's 0.3 NM: the turn that would carry it across the leg
// mid-turn and on beyond it is not the one taken.
class LnavDepartures : public LnavTurns, public ::testing::WithParamInterface<double> {};

TEST_P(LnavDepartures, BackPastTheRunwayTurnOneWayOntoTheFirstLeg) {
  const double angle = GetParam();
  std::vector<std::pair<double, double>> winds{{0, 0}};  // from, kt
  for (double from = 0; from < 360; from += 45) winds.push_back({from, 30});
  for (double from = 45; from < 360; from += 90) winds.push_back({from, 50});
  start_heading_ = 90;  // the runway
  for (double sign : {1.0, -1.0})
    for (double along : {1.0, 2.5})
      for (const auto& [from, kt] : winds) {
        if (angle == 180 && sign < 0) continue;
        start_along_ = along;
        const double c = (90 + sign * angle) * kRad;
        const Xy a{25 * std::sin(c), 25 * std::cos(c)};
        const Xy b{a.east + 20 * std::sin(c + 0.5), a.north + 20 * std::cos(c + 0.5)};
        const Xy route[4] = {{0, 0}, a, b, {b.east + 30 * std::sin(c + 0.5), b.north + 30 * std::cos(c + 0.5)}};
        const Flown f = fly(route, 150, from, kt, 600);
        const std::string what = "first leg " + std::to_string(static_cast<int>(sign * angle)) + " degrees round, " +
                                 std::to_string(along) + " nm out, wind " + std::to_string(static_cast<int>(kt)) +
                                 " kt from " + std::to_string(static_cast<int>(from));
        ASSERT_TRUE(f.ended) << what;
        EXPECT_LT(f.back_early, 3.5) << what;
        EXPECT_GE(f.first_held, 0) << what;
        EXPECT_LT(f.first_held, 0.3) << what;
        EXPECT_LT(f.one_way, 270) << what;
      }
}

INSTANTIATE_TEST_SUITE_P(FirstLegRound, LnavDepartures, ::testing::Values(90.0, 120.0, 150.0, 170.0, 180.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                           return "Turn" + std::to_string(static_cast<int>(p.param));
                         });

// The two departures that turned one way and back, in the runway's frame
// (the runway east): Elmira 06 to a first leg 192 degrees round (168 left)
// in 21 kt, LNAV at 1.55 NM; Medellin 02 to one 136 degrees right in 52 kt,
// and the same either way round, 1 to 2.5 NM out.
TEST_F(LnavTurns, DepartureReversalsOfTheKeptFlightsTurnOneWay) {
  struct Case {
    double angle, wind_from, wind_kt;  // the first leg's course less the runway's; wind in the runway's frame
  };
  start_heading_ = 90;
  for (const Case k : {Case{-168, 253, 21}, Case{136, 193, 52}})
    for (double sign : {1.0, -1.0})
      for (double along : {1.0, 1.55, 2.5}) {
        start_along_ = along;
        const double c = (90 + sign * k.angle) * kRad;
        const double wind_from = sign > 0 ? k.wind_from : 180 - k.wind_from;  // mirrored across the runway
        const Xy a{25 * std::sin(c), 25 * std::cos(c)};
        const Xy b{a.east + 20 * std::sin(c + 0.5), a.north + 20 * std::cos(c + 0.5)};
        const Xy route[4] = {{0, 0}, a, b, {b.east + 30 * std::sin(c + 0.5), b.north + 30 * std::cos(c + 0.5)}};
        const Flown f = fly(route, 150, wind_from, k.wind_kt, 600);
        const std::string what = std::to_string(static_cast<int>(sign * k.angle)) + " degrees, " +
                                 std::to_string(along) + " nm out, wind from " + std::to_string(static_cast<int>(wind_from));
        ASSERT_TRUE(f.ended) << what;
        EXPECT_LT(f.back_early, 3.5) << what;
        EXPECT_GE(f.first_held, 0) << what;
        EXPECT_LT(f.first_held, 0.3) << what;
        EXPECT_LT(f.one_way, 270) << what;
      }
}

}  // namespace
}  // namespace gp::test::lnav_turns
