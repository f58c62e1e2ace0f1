// A turn over the ground: in calm air a half turn ends a diameter abeam
// where it began; a wind carries the whole turn along by its speed times
// the turn's time, whichever way it blows; the turn stops where its track,
// not its heading, reaches the course asked for.
#include "gaugepack/guidance/ground_turn.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gp::test {
namespace {

constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

TEST(GroundTurn, AHalfTurnIsCarriedByTheWindForItsTime) {
  const double tas = 240, r = 2.5;
  const double seconds = 180.0 * kRadPerDeg * r / tas * 3600.0;
  for (const int side : {1, -1})
    for (const double from : {0.0, 45.0, 90.0, 200.0, 315.0})
      for (const double kt : {0.0, 30.0, 60.0}) {
        SCOPED_TRACE(std::to_string(side) + " wind " + std::to_string(from) + "/" + std::to_string(kt));
        const ground_turn::Air a = ground_turn::air(tas, r, from, kt);
        // Heading north; the track asked for is the one that flying south
        // gives in this wind.
        const double south = ground_turn::track_of(a, 180.0);
        const auto path = ground_turn::fly_turn(a, {}, 0.0, side, 0.0, south);
        ASSERT_FALSE(path.empty());
        const ground_turn::Place& end = path.back();
        const double t = (path.size() - 1) / 3600.0;  // a place a second
        EXPECT_NEAR(t * 3600.0, seconds, 1.5);
        const double drift_e = -kt * std::sin(from * kRadPerDeg) * t, drift_n = -kt * std::cos(from * kRadPerDeg) * t;
        EXPECT_NEAR(end.east - drift_e, 2 * r * side, 0.05);
        EXPECT_NEAR(end.north - drift_n, 0.0, 0.05);
        EXPECT_NEAR(std::remainder(end.track - south, 360.0), 0.0, 1.5);
      }
}

TEST(GroundTurn, RollingInFliesStraightFirstAndNoAirNoTurn) {
  const ground_turn::Air a = ground_turn::air(200, 2, 0, 0);
  const auto path = ground_turn::fly_turn(a, {}, 90.0, 1, 3.0, 180.0);
  ASSERT_GT(path.size(), 4u);
  EXPECT_NEAR(path[3].east, 3 * 200 / 3600.0, 1e-5);
  EXPECT_NEAR(path[3].north, 0.0, 1e-5);
  EXPECT_TRUE(ground_turn::fly_turn(ground_turn::air(50, 2, 0, 60), {}, 0, 1, 0, 90).empty());
  EXPECT_TRUE(ground_turn::fly_turn(ground_turn::air(200, 0, 0, 0), {}, 0, 1, 0, 90).empty());
}

// Figures no aircraft flies (a speed of the moment read as millions of
// knots, a radius of thousands of miles, a roll-in that never ends) give no
// turn, at once, rather than a path of billions of places.
TEST(GroundTurn, FiguresNoAircraftFliesGiveNoTurn) {
  const struct {
    double tas, radius, roll_in;
  } cases[] = {
      {1e9, 1e14, 0.0}, {200.0, 1e6, 0.0}, {200.0, INFINITY, 0.0}, {1e30, 1e30, 0.0}, {200.0, 2.0, 1e12},
      {200.0, 2.0, INFINITY}, {200.0, 2.0, NAN}, {200.0, 2.0, -1.0}, {NAN, 2.0, 0.0}, {200.0, NAN, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tas) + " kt, " + std::to_string(c.radius) + " nm, roll-in " + std::to_string(c.roll_in));
    EXPECT_TRUE(ground_turn::fly_turn(ground_turn::air(c.tas, c.radius, 0, 0), {}, 0, 1, c.roll_in, 90).empty());
  }
  // A jet at its top speed still turns (under a degree a second).
  const auto fast = ground_turn::fly_turn(ground_turn::air(600, 10.0, 0, 0), {}, 0, 1, 0, 90);
  ASSERT_FALSE(fast.empty());
  EXPECT_NEAR(fast.back().track, 90.0, 1.5);
}

// Slowing in the turn at the same bank: the radius shrinks with the
// speed's square, so a half turn slowing from one speed toward another is
// narrower than one held at the first and wider than one at the second, its
// last second flown at the speed it slowed to; held (no slowing, or a
// target above the speed) it is the held turn to the place.  A target under
// the wind's speed slows no further than just above it.
TEST(GroundTurn, ASlowingTurnNarrowsWithTheSquareOfItsSpeed) {
  const struct {
    double tas, slow_to, kt_s;
  } cases[] = {{240, 170, 1.5}, {210, 110, 1.5}, {200, 100, 3.0}, {160, 150, 0.5}, {270, 130, 2.0}};
  const auto r_at = [](double v) { return v * v / (68625.0 * std::tan(25 * kRadPerDeg)); };
  for (const auto& c : cases)
    for (const int side : {1, -1}) {
      SCOPED_TRACE(std::to_string(c.tas) + " to " + std::to_string(c.slow_to) + " at " + std::to_string(c.kt_s));
      ground_turn::Air a = ground_turn::air(c.tas, r_at(c.tas), 0, 0);
      const auto held = ground_turn::fly_turn(a, {}, 0.0, side, 0.0, 180.0);
      a.slow_to_kt = c.slow_to;
      a.slow_kt_s = c.kt_s;
      const auto path = ground_turn::fly_turn(a, {}, 0.0, side, 0.0, 180.0);
      ASSERT_GT(path.size(), 2u);
      ASSERT_FALSE(held.empty());
      EXPECT_NEAR(std::remainder(path.back().track - 180.0, 360.0), 0.0, 2.0);
      const double width = std::fabs(path.back().east);
      EXPECT_LT(width, std::fabs(held.back().east) - 0.01);
      EXPECT_GT(width, 2 * r_at(c.slow_to));
      // The speed of the last second: slowed for the turn's time, not
      // below the target.
      const double seconds = static_cast<double>(path.size() - 1);
      const double v_end = std::fmax(c.slow_to, c.tas - c.kt_s * (seconds - 1));
      const ground_turn::Place& p = path[path.size() - 2];
      const double step = std::hypot(path.back().east - p.east, path.back().north - p.north) * 3600.0;
      EXPECT_NEAR(step, v_end, 0.02 * v_end);
      // Held: a target above the speed, or no rate.
      for (const auto& [to, rate] : {std::pair{c.tas + 20, c.kt_s}, std::pair{c.slow_to, 0.0}}) {
        a.slow_to_kt = to;
        a.slow_kt_s = rate;
        const auto same = ground_turn::fly_turn(a, {}, 0.0, side, 0.0, 180.0);
        ASSERT_EQ(same.size(), held.size());
        EXPECT_EQ(same.back().east, held.back().east);
        EXPECT_EQ(same.back().north, held.back().north);
      }
    }
  // Toward 20 kt in 60 kt of wind: slows to just above the wind and still
  // comes round.
  ground_turn::Air windy = ground_turn::air(150, r_at(150), 270, 60);
  windy.slow_to_kt = 20;
  windy.slow_kt_s = 5;
  const auto round = ground_turn::fly_turn(windy, {}, 0.0, 1, 0.0, 180.0);
  ASSERT_GT(round.size(), 2u);
  // It comes round to the track: the last second crosses it.
  EXPECT_LE(std::remainder(round[round.size() - 2].track - 180.0, 360.0), 0.0);
  EXPECT_GE(std::remainder(round.back().track - 180.0, 360.0), 0.0);
}

// The turn's end alone is the path's last place to the bit and counts its
// places, whatever the wind, the side, the roll-in and the slowing; no end
// where there is no path.
TEST(GroundTurn, ItsEndAloneIsThePathsLastPlace) {
  const struct {
    double tas, radius, from, kt, slow_to, kt_s, heading, roll_in, track;
  } cases[] = {
      {240, 2.5, 0, 0, 0, 0, 0, 0, 180},       {240, 2.5, 45, 30, 0, 0, 10, 3, 200},
      {180, 1.6, 270, 60, 0, 0, 350, 0, 90},   {210, 2.0, 200, 45, 110, 1.5, 90, 2, 271},
      {150, 1.0, 315, 60, 20, 5, 0, 0, 180},   {300, 4.0, 90, 20, 0, 0, 123.4, 5, 123.0},
      {200, 2.0, 0, 0, 0, 0, 0, 0, 0.0},       {600, 10.0, 0, 0, 0, 0, 0, 0, 90},
      {50, 2.0, 0, 60, 0, 0, 0, 0, 90},        {200, 0.0, 0, 0, 0, 0, 0, 0, 90},
      {200, 2.0, 0, 0, 0, 0, 0, NAN, 90},      {200, 2.0, 0, 0, 0, 0, NAN, 0, 90},
  };
  for (const auto& c : cases)
    for (const int side : {1, -1}) {
      SCOPED_TRACE(std::to_string(c.tas) + " kt, wind " + std::to_string(c.from) + "/" + std::to_string(c.kt) + ", to " +
                   std::to_string(c.track) + " side " + std::to_string(side));
      ground_turn::Air a = ground_turn::air(c.tas, c.radius, c.from, c.kt);
      a.slow_to_kt = c.slow_to;
      a.slow_kt_s = c.kt_s;
      const ground_turn::Place start{0.3, -1.2, 0};
      const auto path = ground_turn::fly_turn(a, start, c.heading, side, c.roll_in, c.track);
      const auto end = ground_turn::turn_end(a, start, c.heading, side, c.roll_in, c.track);
      ASSERT_EQ(end.has_value(), !path.empty());
      if (path.empty()) continue;
      EXPECT_EQ(end->places, path.size());
      EXPECT_EQ(end->end.east, path.back().east);
      EXPECT_EQ(end->end.north, path.back().north);
      EXPECT_EQ(end->end.track, path.back().track);
    }
}

}  // namespace
}  // namespace gp::test
