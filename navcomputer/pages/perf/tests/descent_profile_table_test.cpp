// The descent of a route against its restrictions: where the top of descent
// lies, the altitude predicted at each point after it, and the target the
// gauge is handed first. Every ceiling of the descent ("at", "at or below",
// a window's upper altitude) is met by the path, however far from the
// destination it lies; a climb's restriction stays the climb's.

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
#include "sharedblocks/tests/descent_cases.h"

namespace nc::vnav::test {
namespace {

constexpr int kDestinationBase = -1;
constexpr std::int16_t kNoTarget = 999;

struct Row {
  const char* what;
  std::vector<FixturePoint> points;
  std::int32_t crz_alt = 25000;
  std::int16_t runway = 0;  // arrival runway state
  int anchor = kDestinationBase;  // the point the path from the cruise meets
  std::int32_t anchor_alt = 0;
  std::int16_t target = kNoTarget;  // the first descent target and its altitude
  std::int32_t target_alt = 1500;
};

class DescentTable : public VnavTargetsTest {
 protected:
  // The top of descent, from the origin, of a 3-degree path from the cruise
  // altitude down to the anchor's altitude the allowance before the anchor:
  // 5 NM, and 1 NM for each 10 kt of descent speed above 240 kt for an
  // anchor under 10,000 ft.
  double top_of_descent(const Row& r) const {
    const double anchor_alt = r.anchor == kDestinationBase ? 1500 : r.anchor_alt;
    const double decel = (r.crz_alt > 10000 && anchor_alt < 10000 ? std::max(0.0, (in_.tgt_des_spd - 240) / 10.0) : 0.0);
    const double allowance = 5.0 + decel;
    if (r.anchor == kDestinationBase) return r.points.back().nm - allowance - (r.crz_alt - 1500) / kPathFeetPerNm;
    return r.points[static_cast<std::size_t>(r.anchor)].nm - allowance - (r.crz_alt - r.anchor_alt) / kPathFeetPerNm;
  }
};

std::optional<std::int32_t> floor_of(const FixturePoint& p) {
  if (p.kind == 'A' || p.kind == 'T') return p.alt1;
  if (p.kind == 'M') return std::min(p.alt1, p.alt2);
  return std::nullopt;
}
std::optional<std::int32_t> ceiling_of(const FixturePoint& p) {
  if (p.kind == 'B' || p.kind == 'T') return p.alt1;
  if (p.kind == 'M') return std::max(p.alt1, p.alt2);
  return std::nullopt;
}

TEST_F(DescentTable, EveryRestrictionOfTheDescentIsMet) {
  const Row rows[] = {
      {"at or below, far from the destination", {{0}, {50}, {120, 'B', 12000}, {300}}, 25000, 0, 2, 12000, 2, 12000},
      {"at or below, close to the destination", {{0}, {50}, {250, 'B', 9000}, {300}}, 25000, 0, 2, 9000, 2, 9000},
      {"at or below over the path", {{0}, {50}, {250, 'B', 20000}, {300}}},
      {"cruise level under the ceiling", {{0}, {50}, {120, 'B', 12000}, {300}}, 11000},
      {"window far from the destination: its middle, the gauge's target", {{0}, {50}, {120, 'M', 9000, 12000}, {300}},
       25000, 0, 2, 10500, 2, 10500},
      {"window close to the destination", {{0}, {50}, {250, 'M', 9000, 12000}, {300}}, 25000, 0, 2, 10500, 2, 10500},
      {"at, far from the destination", {{0}, {50}, {120, 'T', 12000}, {300}}, 25000, 0, 2, 12000, 2, 12000},
      {"at or above under the path", {{0}, {50}, {250, 'A', 20000}, {300}}, 25000, 0, 2, 20000, 2, 20000},
      {"several in a row: the first ceiling sets the top",
       {{0}, {50}, {150, 'B', 14000}, {200, 'M', 9000, 11000}, {250, 'A', 6000}, {300}}, 25000, 0, 2, 14000, 2, 14000},
      {"at or below with an arrival runway",
       {{0}, {50}, {120, 'B', 12000}, {280, 'N', 3000}, {290}, {305}}, 25000, 2, 2, 12000, 2, 12000},
      {"arrival runway: the path meets its base, 1000 ft above the destination",
       {{0}, {50}, {200}, {280, 'N', 3000}, {290}, {305}}, 25000, 2, 3, 1500, kNoTarget, 1500},
      {"a climb's ceiling stays the climb's", {{0}, {10, 'B', 5000}, {250}, {300}}},
      {"an at the restricted climb reaches after its descent would begin: the climb's",
       {{0}, {30, 'M', 4000, 6000}, {70, 'T', 20000}, {300}}},
      {"an arrival's ceiling at the cruise level: neither anchor nor target",
       {{0}, {50}, {150, 'B', 25000, 0, Procedure::Arrival}, {230, 'B', 25000, 0, Procedure::Arrival}, {300}}},
      {"an arrival's ceiling under the cruise before the top of descent",
       {{0}, {50}, {150, 'B', 14000, 0, Procedure::Arrival}, {300}}, 25000, 0, 2, 14000, 2, 14000},
      {"an at the restricted climb reaches before its descent begins: the descent's",
       {{0}, {30, 'M', 4000, 6000}, {100, 'T', 20000}, {300}}, 25000, 0, 2, 20000, 2, 20000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    route(r.points);
    in_.crz_alt = g_fmc.crz_alt = r.crz_alt;
    in_.arr_rwy_state = r.runway;
    g_fmc.arr_rwy_state = r.runway;
    profile();
    const double tod = tod_at();
    EXPECT_NEAR(tod, top_of_descent(r), 0.01);
    EXPECT_LT(points_.toc_distance, tod);

    // From the top of descent on, each point's prediction lies within its
    // restriction, and no ceiling lies under the straight path to the anchor.
    const int last = static_cast<int>(r.points.size()) - 1;
    for (int i = 1; i < last; ++i) {
      const FixturePoint& p = r.points[static_cast<std::size_t>(i)];
      if (p.nm < tod || p.kind == 'N') continue;
      SCOPED_TRACE(i);
      if (const auto c = ceiling_of(p)) {
        EXPECT_LE(predicted(i), *c);
      }
      if (const auto f = floor_of(p)) {
        EXPECT_GE(predicted(i), *f);
      }
      if (const auto c = ceiling_of(p); c && (r.anchor == kDestinationBase || i <= r.anchor)) {
        const double path = r.crz_alt - (p.nm - tod) * kPathFeetPerNm;
        EXPECT_LE(path, *c + 1);
      }
    }

    calc_descent_target_altitude(1, false);
    EXPECT_EQ(g_fmc.des_tgt_index, r.target);
    EXPECT_EQ(g_fmc.des_tgt_alt, r.target_alt);
  }
}

// The table the gauge's test flies too: the FMC's top of descent lies where
// the gauge begins its descent, and the gauge is handed the reference point
// and target it aims that descent at.
TEST_F(DescentTable, TheGaugeBeginsTheDescentAtThisTopOfDescent) {
  for (const descent_cases::Case& c : descent_cases::cases()) {
    SCOPED_TRACE(c.what);
    std::vector<FixturePoint> points;
    for (const descent_cases::Point& p : c.points) points.push_back({p.nm, p.kind, p.alt, p.alt2});
    route(points, 0, c.destination_ft);
    in_.crz_alt = g_fmc.crz_alt = c.cruise_ft;
    in_.tgt_des_spd = g_fmc.tgt_des_spd = static_cast<std::int16_t>(c.descent_kt);
    in_.arr_rwy_state = g_fmc.arr_rwy_state = static_cast<std::int16_t>(c.runway);
    profile();
    EXPECT_NEAR(tod_at(), descent_cases::top_of_descent_nm(c), 0.02);
    EXPECT_NEAR(points_.tod_lon * 60, descent_cases::top_of_descent_nm(c), 0.02);
    calc_descent_target_altitude(1, false);
    const bool to_the_end = c.reference == static_cast<int>(c.points.size()) - 1;
    EXPECT_EQ(g_fmc.des_tgt_index, to_the_end ? kNoTarget : c.reference);
    EXPECT_EQ(g_fmc.des_tgt_alt, c.target_ft);
  }
}

// A hold in the descent is the gauge's target at its level: the path
// reaches that level the allowance (5 NM above 10,000 ft) before the fix, as at a restriction; a
// hold before the top of descent anchors nothing.  A hold whose arrival
// (10 NM before its fix) comes before the top of descent is flown at the
// cruise level and holds the descent back: a top of descent after its
// arrival or in its exit (from the inbound course onto the next leg, east here, at
// 210 kt and FL250: 15.5 NM for a turn back, 9.3 NM for a right angle, 2 NM
// straight on) is its fix; one beyond the exit stays where the path puts
// it, 206.1 NM out.
TEST_F(DescentTable, AHoldInTheDescentAnchorsThePathAtItsLevelOneAtTheCruiseLevelHoldsItBack) {
  const double unanchored = 300 - 9 - (25000 - 1500) / kPathFeetPerNm;
  enum class Tod { Anchored, Unanchored, AtFix };
  struct Case {
    const char* what;
    float fix_nm;
    std::int32_t level;
    float inbound;
    Tod tod;
  };
  g_fmc.crz_alt = in_.crz_alt;  // the FMC's cruise level, the profile's
  const Case cases[] = {
      {"in the descent at 12000 ft", 250, 12000, 90, Tod::Anchored},
      {"before the top of descent", 120, 12000, 90, Tod::Unanchored},
      {"at the cruise level, the top of descent 6 NM before its fix, after its arrival", 212, 25000, 90, Tod::AtFix},
      {"predicted at 12000 ft, the path's top of descent 6 NM before its fix: held at the cruise level", 212, 12000, 90,
       Tod::AtFix},
      {"at the cruise level, the top of descent 12 NM before its fix, before its arrival", 218, 25000, 90, Tod::Unanchored},
      {"at the cruise level, a turn back out of it and the top of descent 12 NM on", 194, 25000, 270, Tod::AtFix},
      {"at the cruise level, a right angle out of it and the top of descent 8 NM on", 198, 25000, 0, Tod::AtFix},
      {"at the cruise level, a right angle out of it and the top of descent 12 NM on", 194, 25000, 180, Tod::Unanchored},
      {"at the cruise level, straight on out of it and the top of descent 12 NM on", 194, 25000, 90, Tod::Unanchored},
      {"at the cruise level, a turn back out of it and the top of descent 20 NM on", 186, 25000, 270, Tod::Unanchored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    route({{0}, {50}, {c.fix_nm}, {300}});
    g_hold_count = 1;
    g_holds[0] = HoldRecord{};
    g_holds[0].plan_index = 2;
    g_holds[0].hold_alt = c.level;
    g_holds[0].inbd_crs = c.inbound;
    g_holds[0].tgt_spd = 210;
    profile();
    // A hold at 12000 ft: no slow-down before it (it lies above 10,000 ft).
    const double want = c.tod == Tod::Anchored ? c.fix_nm - 5 - (25000 - c.level) / kPathFeetPerNm
                        : c.tod == Tod::AtFix  ? c.fix_nm
                                               : unanchored;
    EXPECT_NEAR(tod_at(), want, 0.02);
    // The point shown lies there on the route.
    EXPECT_NEAR(points_.tod_lon * 60, want, 0.05);
    EXPECT_NEAR(points_.tod_lat, 0.0, 1e-4);
    calc_descent_target_altitude(1, false);
    // Held at the cruise level with the path's point before the fix: the fix
    // passed at the cruise level, the hold's level.
    if (c.tod == Tod::AtFix && c.fix_nm > unanchored) {
      EXPECT_EQ(predicted(2), 25000);
    }
    if (c.tod == Tod::Anchored) {
      EXPECT_EQ(g_fmc.des_tgt_index, 2);
      EXPECT_EQ(g_fmc.des_tgt_alt, c.level);
      EXPECT_EQ(predicted(2), c.level);
    }
  }
  g_hold_count = 0;
}

}  // namespace
}  // namespace nc::vnav::test
