// The climb of a route against the restrictions of its departure: a
// departure's restrictions are the climb's wherever the predicted climb
// meets the cruise level, an arrival's are the descent's, and only an
// en-route point's fall to the climb or the descent by where it lies. The
// climb is held level under each of its ceilings to the point, never above
// the cruise level, and hands the gauge each ceiling in turn as its target.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/pages/perf/tests/vnav_fixture.h"
#include "navcomputer/pages/perf/vnav/targets.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"

namespace nc::vnav::test {
namespace {

constexpr Procedure kSid = Procedure::Departure;
constexpr Procedure kStar = Procedure::Arrival;

std::optional<std::int32_t> top_of(const FixturePoint& p) {
  if (p.kind == 'B' || p.kind == 'T') return p.alt1;
  if (p.kind == 'M') return std::max(p.alt1, p.alt2);
  return std::nullopt;
}

// A route shape; the `cruise_relative` points take the cruise level plus their alt1.
struct Shape {
  const char* what;
  std::vector<FixturePoint> points;
  std::vector<int> cruise_relative = {};  // points whose alt1 is relative to the cruise level
  std::vector<int> climb = {};            // en-route points whose restriction is the climb's
  std::vector<int> descent = {};          // en-route points whose restriction is the descent's
};

struct Climber {
  std::int16_t speed;
  float fuel;
};

class ClimbTable : public VnavTargetsTest {
 protected:
  static std::vector<FixturePoint> at_level(const Shape& s, std::int32_t crz) {
    std::vector<FixturePoint> pts = s.points;
    for (int i : s.cruise_relative) pts[static_cast<std::size_t>(i)].alt1 += crz;
    return pts;
  }
};

const Shape kShapes[] = {
    {"a departure's ceiling far under the cruise, after a window",
     {{0}, {8, 'A', 3000, 0, kSid}, {20, 'M', 5000, 7000, kSid}, {35, 'A', 8000, 0, kSid}, {60, 'B', 11000, 0, kSid},
      {150}, {520}}},
    {"a departure's ceiling just under the cruise",
     {{0}, {10, 'A', 3000, 0, kSid}, {45, 'B', -500, 0, kSid}, {200}, {520}},
     {2}},
    {"the cruise level under a departure's ceiling",
     {{0}, {12, 'A', 3000, 0, kSid}, {40, 'B', 3000, 0, kSid}, {520}},
     {2}},
    {"several ceilings in a row",
     {{0}, {6, 'B', 3000, 0, kSid}, {15, 'T', 5000, 0, kSid}, {30, 'B', 9000, 0, kSid}, {45, 'B', 11000, 0, kSid},
      {70, 'B', 11500, 0, kSid}, {520}}},
    {"an at and a window",
     {{0}, {10, 'T', 4000, 0, kSid}, {25, 'M', 6000, 8000, kSid}, {50, 'A', 9000, 0, kSid}, {90}, {520}}},
    {"en-route ceilings before the top of climb and after it",
     {{0}, {10, 'B', 5000, 0, kSid}, {18, 'B', 7000}, {40}, {300, 'B', -4000}, {520}},
     {4},
     {2},
     {4}},
    {"an arrival's ceilings",
     {{0}, {10, 'A', 4000, 0, kSid}, {40, 'B', 10000, 0, kSid}, {200}, {440, 'B', 9000, 0, kStar},
      {480, 'T', 5000, 0, kStar}, {520}}},
};

TEST_F(ClimbTable, EveryRestrictionOfTheDepartureHoldsTheClimb) {
  const std::int32_t levels[] = {12000, 16000, 20000, 25000};
  const Climber climbers[] = {{180, 90}, {280, 20}};
  for (const Shape& shape : kShapes)
    for (std::int32_t crz : levels)
      for (const Climber& c : climbers) {
        SCOPED_TRACE(std::string(shape.what) + ", FL" + std::to_string(crz / 100) + ", " +
                     std::to_string(c.speed) + " kt");
        const std::vector<FixturePoint> pts = at_level(shape, crz);
        in_.crz_alt = g_fmc.crz_alt = crz;
        in_.tgt_clb_spd = c.speed;
        in_.fuel_quantity = c.fuel;
        in_.tgt_des_spd = 240;

        // The same route without the departure's restrictions: its descent
        // is the one the departure must leave as it is.
        std::vector<FixturePoint> plain = pts;
        for (FixturePoint& p : plain)
          if (p.proc == kSid) p.kind = 'N', p.alt1 = p.alt2 = 0;
        route(plain);
        profile();
        const double plain_tod = tod_at();

        route(pts);
        profile();
        const float toc = points_.toc_distance, tod = static_cast<float>(tod_at());
        ASSERT_NE(toc, kNoTocDistance);
        EXPECT_LT(toc, tod);
        if (shape.climb.empty() && shape.descent.empty()) {
          EXPECT_NEAR(tod, plain_tod, 0.01);
        }

        const int last = static_cast<int>(pts.size()) - 1;
        std::vector<int> climb_ceilings;
        for (int i = 1; i < last; ++i) {
          SCOPED_TRACE(i);
          const FixturePoint& p = pts[static_cast<std::size_t>(i)];
          const std::optional<std::int32_t> top = top_of(p);
          const bool listed_climb = std::ranges::count(shape.climb, i) > 0;
          const bool listed_descent = std::ranges::count(shape.descent, i) > 0;
          if (p.nm < toc) {
            EXPECT_LE(predicted(i), crz);  // the climb never passes the cruise level
          }
          if (!top || *top >= crz) continue;
          EXPECT_LE(predicted(i), *top);
          if (p.proc == kSid || listed_climb) {
            EXPECT_LT(p.nm, toc);  // a climb point: the climb is held under it to its point
            climb_ceilings.push_back(i);
          }
          if (p.proc == kStar || listed_descent) {
            EXPECT_GE(p.nm, tod);
          }
        }

        // The gauge is handed each ceiling of the climb in turn; the descent
        // never targets a departure's point.
        std::int16_t start = 1;
        for (int i : climb_ceilings) {
          calc_climb_target_altitude(start, false);
          EXPECT_EQ(g_fmc.clb_tgt_index, i);
          start = static_cast<std::int16_t>(i + 1);
        }
        calc_descent_target_altitude(1, false);
        if (g_fmc.des_tgt_index != kNoDescentTarget) {
          EXPECT_NE(pts[static_cast<std::size_t>(g_fmc.des_tgt_index)].proc, kSid);
        }
      }
}

}  // namespace
}  // namespace nc::vnav::test
