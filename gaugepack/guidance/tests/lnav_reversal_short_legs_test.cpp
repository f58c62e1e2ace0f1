// Sharp turns and reversals onto short legs flown closed-loop on the turn
// tables' aircraft, then a second turn onto a long leg (the final course
// from a point a few miles before the approach fix), calm and in 45 and 60
// kt from eight directions, slowing from 170 kt to the approach speed in the
// sharp turn, and at the approach speed of 112 kt in 45 kt (60 kt across the
// short leg at 112 kt, over half the airspeed, the way back onto it after
// the reversal closes on it too slowly to capture it: not yet met).  The
// rows:
// - reversals of 155 to 180 degrees onto legs of 3.5 and 5 NM, then 40 and
//   80 degrees either way;
// - a turn of 140 degrees onto a leg of 4 NM, then 60 and 120 degrees the
//   same way: begun as the lead point reached its point, a couple of miles
//   before it whatever its radius, it rolled out inside the leg at the
//   approach speed, still closing on it as the 120-degree turn at its end
//   came, and that turn swung wide;
// - reversals of 154 degrees at 210 kt slowing to 180 onto a leg of 7.5 NM
//   (room for an early start), the first turn held to its still-air swing:
//   begun at its point, a wind toward the turn's outside swung it 0.2 NM
//   wider than that;
// - reversals of 158 degrees at 170 kt onto a leg of 4.5 NM, then 90
//   degrees either way, in winds to 60 kt;
// - a turn of 125 degrees at 167 kt onto a leg of 3.5 NM, then 90 degrees
//   either way, slowing to 103 kt in the turn or 40 s after its point,
//   in 45 and 60 kt from every 15 degrees: crossing the leg beyond it with
//   its track still short of the leg's course, the aircraft read as not
//   joining the leg, and the turn the same way at its end was begun from
//   the middle of this one, the two flown as one turn of 230 degrees and
//   more.
// - reversals of 175 degrees at 150 kt slowing to 105 onto legs of 3.5
//   and 4.5 NM, then 40 degrees either way: begun early to swing a little
//   less wide, a reversal spent the leg the way back onto it needed;
// - a turn of 125 degrees at 230 kt slowing to 107 onto a leg of 3.5 NM,
//   then 45 degrees the same way: the short leg read as not joined, the
//   turn at its end flown as the route's fly-by, its point stayed active
//   with the aircraft on the next leg already.
// - reversals of 172 and 178 degrees at an approach speed held (127 kt
//   true) onto legs of 4 to 6 NM, then 60 to 90 degrees either way, in 45
//   and 60 kt from every 15 degrees: begun as the lead point reached the
//   point, two miles before it, where a still-air reckoning found room on
//   the leg after it, the reversal rolled out two miles along that leg and
//   its tailwind drift further, and the way back met the next turn; and
//   where the wind blew the turn downwind of a leg crabbed 27 degrees, it
//   swung 1.85 NM wide and came back against the wind too slowly, where
//   the other way round turned 100 degrees less into the wind.
// - reversals of 160 and 165 degrees at 150 and 186 kt true held onto a
//   leg of 6 NM, then 32 degrees either way, in 45 and 60 kt from every 15
//   degrees: with the legs crabbed apart, the heading turned 200 degrees
//   the route's way, downwind of the short leg, which it swung 3 NM beyond
//   and never captured (6 of 392 flights of each row).
// Each turn is judged as the flight verdict judges it: no further off the
// nearer of its two legs than it needs (its radius over the ground at the
// fastest it was flown, the roll into it, and the verdict's 0.3 NM), round
// one way no more than its angle and a right angle, the leg between them
// captured where it is long enough for a capture, no more than the
// verdict's 0.3 NM off it once captured, and the aircraft on the last leg.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gaugepack/guidance/tests/lnav_turns_fixture.h"

namespace gp::test::lnav_turns {
namespace {

// A flight's true airspeed, the speed it slows to in the first turn (0:
// held), the strongest wind it meets, and the seconds after the first
// point before the slowing begins.
struct Flight {
  double tas, slow_to, most_wind, slow_delay = 0;
};
// A turn's angle, the legs after it (nm), the second turns (degrees,
// positive the same way as the first) and the flights (empty: from 170 kt
// slowing to 112 in winds to 60 kt, and 112 kt in winds to 45); and
// whether the first turn keeps to the swing of a turn in still air at its
// greatest ground speed (what it needs, without the verdict's 0.3 NM over
// it): a reversal onto a leg with room for an early start.
struct Row {
  double angle;
  std::vector<double> legs, seconds;
  std::vector<Flight> flights = {};
  bool still_air_swing = false;
  double wind_step = 45;  // degrees between the winds' directions
};

class LnavReversalShortLegs : public LnavTurns, public ::testing::WithParamInterface<Row> {};

TEST_P(LnavReversalShortLegs, BothTurnsKeepToWhatTheyNeed) {
  const Row row = GetParam();
  const double angle = row.angle;
  struct Wind {
    double from, kt;  // the first leg runs east
  };
  const std::vector<Flight> flights = row.flights.empty() ? std::vector<Flight>{{170, 112, 60}, {112, 0, 45}} : row.flights;
  std::vector<Wind> winds{{0, 0}};
  for (double kt : {45.0, 60.0})
    for (double from = 0; from < 360; from += row.wind_step) winds.push_back({from, kt});
  crabbed_ = true;
  ias_per_tas_ = 0.95;
  int failed = 0, flown = 0;
  for (double sign : {1.0, -1.0})
    for (double second : row.seconds)
      for (double leg : row.legs)
        for (const Flight fl : flights)
          for (const Wind w : winds) {
            if (w.kt > fl.most_wind) continue;
            slow_to_ = fl.slow_to;
            slow_delay_ = fl.slow_delay;
            const double c1 = (90 + sign * angle) * kRad, c2 = c1 + sign * second * kRad;
            const Xy a{10, 0};
            const Xy b{a.east + leg * std::sin(c1), a.north + leg * std::cos(c1)};
            const Xy route[4] = {{0, 0}, a, b, {b.east + 12 * std::sin(c2), b.north + 12 * std::cos(c2)}};
            const Flown f = fly(route, fl.tas, w.from, w.kt, 2500);
            ++flown;
            const std::string what = std::to_string(static_cast<int>(sign * angle)) + " onto " + std::to_string(leg).substr(0, 3) +
                                     " nm then " + std::to_string(static_cast<int>(sign * second)) + ", " +
                                     std::to_string(static_cast<int>(fl.tas)) + " kt to " +
                                     std::to_string(static_cast<int>(fl.slow_to)) +
                                     (fl.slow_delay > 0 ? " after " + std::to_string(static_cast<int>(fl.slow_delay)) + " s" : "") +
                                     ", wind " +
                                     std::to_string(static_cast<int>(w.kt)) + " kt from " +
                                     std::to_string(static_cast<int>(w.from));
            const double rev_needs = f.at_a.radius * (1 - std::cos(angle * kRad)) + f.at_a.roll + (row.still_air_swing ? 0.0 : 0.3);
            const double next_needs = f.at_b.radius * (1 - std::cos(second / 2 * kRad)) + f.at_b.roll + 0.3;
            // The capture of the short leg, as the verdict reckons it: the
            // reversal onto it, the way back at 45 degrees, the fly-by's
            // anticipation at its end and half a minute on it.
            const double r = std::max(f.at_a.radius, f.at_b.radius), ar = angle * kRad;
            const double capture = r * (std::sin(ar) + (1 - std::cos(ar)) + 2 * std::tan(22.5 * kRad)) +
                                   r * std::tan(std::fabs(second) / 2 * kRad) + f.at_a.roll + (fl.tas + w.kt) * 30 / 3600;
            const bool ok = f.ended && f.at_a.off <= rev_needs && f.at_a.one_way <= angle + 90 && f.at_b.off <= next_needs &&
                            f.ab_xtk <= 0.3 &&
                            f.at_b.one_way <= std::fabs(second) + 90 && (leg < capture || f.ab_captured) &&
                            std::fabs(f.final_xtk) < 0.1 && f.final_error < 5;
            if (!ok) ++failed;
            EXPECT_TRUE(f.ended) << what;
            EXPECT_LE(f.at_a.off, rev_needs) << what;
            EXPECT_LE(f.at_a.one_way, angle + 90) << what;
            EXPECT_LE(f.at_b.off, next_needs) << what;
            EXPECT_LE(f.at_b.one_way, std::fabs(second) + 90) << what;
            EXPECT_LE(f.ab_xtk, 0.3) << what << " (off the short leg once captured)";
            if (leg >= capture) {
              EXPECT_TRUE(f.ab_captured) << what << " (a capture takes " << capture << " nm)";
            }
            EXPECT_LT(std::fabs(f.final_xtk), 0.1) << what;
            EXPECT_LT(f.final_error, 5) << what;
          }
  std::printf("reversal %d: %d of %d flights failed\n", static_cast<int>(angle), failed, flown);
}

INSTANTIATE_TEST_SUITE_P(OntoShortLegs, LnavReversalShortLegs,
                         ::testing::Values(Row{155, {3.5, 5}, {40, -40, 80, -80}},
                                           Row{170, {3.5, 5}, {40, -40, 80, -80}},
                                           Row{180, {3.5, 5}, {40, -40, 80, -80}},
                                           Row{140, {4}, {60, 120}},
                                           Row{154, {7.5}, {50, -50}, {{210, 180, 60}}, true},
                                           Row{158, {4.5}, {90, -90}, {{170, 112, 60}}},
                                           Row{125, {3.5}, {90, -90}, {{167, 103, 60, 40}, {167, 103, 60}}, false, 15},
                                           Row{175, {3.5, 4.5}, {40, -40}, {{150, 105, 60}}},
                                           Row{125, {3.5}, {45}, {{230, 107, 60}}},
                                           Row{178, {5}, {84, -84}, {{127, 0, 60}}, false, 15},
                                           Row{172, {4, 6}, {60, -90}, {{127, 0, 60}}, false, 15},
                                           Row{165, {6}, {32, -32}, {{186, 0, 60}, {150, 0, 60}}, false, 15},
                                           Row{160, {6}, {32, -32}, {{186, 0, 60}, {150, 0, 60}}, false, 15}),
                         [](const ::testing::TestParamInfo<Row>& p) {
                           return "Turn" + std::to_string(static_cast<int>(p.param.angle)) +
                                  (p.param.flights.empty() ? "" : "At" + std::to_string(static_cast<int>(p.param.flights[0].tas)));
                         });

}  // namespace
}  // namespace gp::test::lnav_turns
