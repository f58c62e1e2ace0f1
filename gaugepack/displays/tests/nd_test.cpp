// The navigation display's pictures on the recording canvas, unscaled:
// device coordinates are reference-frame units.  The rose's centre is
// (87, 74), the arc's (87, 100).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/displays/nd.h"
#include "gaugepack/displays/tests/display_fixture.h"

namespace gp::test {
namespace {

// Draws the rose and the arc of the navigation display onto a recording canvas and checks the
// recorded calls by operation, colour and position. A test sets fields of the unit, the
// simulator's variables or the shared state, redraws through rose() or arc(), and counts or
// locates what was recorded. Both helpers empty the recording first, so each check sees the latest
// picture alone, while the values set earlier in the same test stay in force. Expected places on a
// dial come from at().
constexpr gfx::PointF kRose{87, 74};

struct Nd : DisplayRig {
  gfx::RecordingCanvas canvas;
  Nd() { unit.kind = kKindNavigation; }
  void rose() {
    canvas.clear_calls();
    nd_draw_rose(unit, canvas);
  }
  void arc(bool map = false) {
    canvas.clear_calls();
    nd_draw_arc(unit, canvas, map);
  }
  // The colour must match exactly, so marks of one shape are told apart by colour alone.
  std::size_t count(Op op, std::uint32_t argb) const { return in_colour(canvas, op, argb).size(); }
  // The cyan circles of pointer 1 (8 x 8) and the green diamonds of pointer 2.
  std::size_t pointer1() const {
    std::size_t n = 0;
    // The width of 8 keeps other cyan ellipses out; the comparison adds 0 or 1.
    for (const Call* e : in_colour(canvas, Op::ellipse, kCyan)) n += e->box.width == 8;
    return n;
  }
  std::size_t yellow_polygons() const { return count(Op::polygon, kYellow); }
};

// Degrees run clockwise from the top, and y grows downwards, hence the minus before the cosine:
// at(kRose, 52, 90) is (139, 74).
gfx::PointF at(gfx::PointF centre, float r, float deg) {
  const float a = deg * 0.017453292f;
  return {centre.x + r * std::sin(a), centre.y - r * std::cos(a)};
}

TEST(NdRose, CardTurnsUnderFixedMarks) {
  Nd n;
  std::set<std::pair<int, int>> fixed_at_0;
  // Captures the rig by reference, so each call reads the recording as it is then. A fixed mark is
  // known by its ends, 60 and 65 units from the centre.
  const auto fixed_marks = [&n] {
    std::set<std::pair<int, int>> out;
    for (const Call* l : in_colour(n.canvas, Op::line, kWhite)) {
      const float r0 = std::hypot(l->device[0].x - kRose.x, l->device[0].y - kRose.y);
      const float r1 = std::hypot(l->device[1].x - kRose.x, l->device[1].y - kRose.y);
      if (std::fabs(r0 - 60) < 0.01f && std::fabs(r1 - 65) < 0.01f)
        out.insert({static_cast<int>(std::lround(l->device[1].x * 10)), static_cast<int>(std::lround(l->device[1].y * 10))});
    }
    return out;
  };
  n.rose();
  fixed_at_0 = fixed_marks();
  EXPECT_EQ(fixed_at_0.size(), 7u);  // every 45 degrees; the heading index takes the top
  n.unit.heading = 90;
  n.rose();
  EXPECT_EQ(fixed_marks(), fixed_at_0);
  // The card: E at the top, N on the left, S on the right, W below.
  const std::pair<const char*, float> labels[] = {{"E", 0}, {"N", 270}, {"S", 90}, {"W", 180}, {"12", 30}};
  // Each angle is the label's bearing less the heading of 90: N is 0 - 90 = 270, "12" is 120 - 90
  // = 30.
  for (const auto& [text, deg] : labels) {
    const auto s = strings(n.canvas, text);
    ASSERT_EQ(s.size(), 1u) << text;
    EXPECT_TRUE(near(s[0]->device[0], at(kRose, 52, deg), 0.02f)) << text;
  }
  EXPECT_EQ(strings(n.canvas, "HDG").size(), 1u);
  EXPECT_EQ(strings(n.canvas, "360").size(), 2u);  // the selected heading and the course, both 0
}

TEST(NdArc, CompassNearNorthLabelsEachMarkOnce) {
  Nd n;
  // Just short of 360, so the marks to the right of the top lie across the wrap to 0.
  n.unit.heading = 359.95f;
  n.arc();
  EXPECT_EQ(strings(n.canvas, "N").size(), 1u);
  EXPECT_EQ(strings(n.canvas, "33").size(), 1u);
  EXPECT_EQ(strings(n.canvas, "03").size(), 1u);
  std::set<std::pair<int, int>> ticks;
  std::size_t lines = 0;
  for (const Call* l : in_colour(n.canvas, Op::line, kWhite)) {
    if (std::fabs(std::hypot(l->device[0].x - kArc.x, l->device[0].y - kArc.y) - 80) > 0.01f) continue;
    ++lines;
    ticks.insert({static_cast<int>(std::lround(l->device[0].x * 10)), static_cast<int>(std::lround(l->device[0].y * 10))});
  }
  // The set drops equal positions, so a tick drawn twice would make the line count larger than the
  // set.
  EXPECT_EQ(lines, ticks.size());
  EXPECT_EQ(lines, 19u);  // 315 to 045 every 5 degrees
  const auto north = strings(n.canvas, "N");
  // N is expected 0.1 degrees right, 0.13 units at radius 74. The plain difference of 0.05 degrees
  // would give 0.065, which the tolerance of 0.02 tells apart.
  EXPECT_TRUE(near(north[0]->device[0], at(kArc, 74, 0.1f), 0.02f));
}

TEST(NdArc, PointersAndCourseGroupOnlyWithinTheArc) {
  Nd n;
  state.ATR_DSPP_BRG1 = 2;
  n.unit.adf_signal = 1;
  n.unit.nav1_signal = 1;
  n.unit.nav1_to_from = 1;
  // Exactly 90 degrees to either side still shows the pointer; 100 does not.
  for (const auto& [bearing, shown] : {std::pair{90.0f, true}, {100.0f, false}, {-90.0f, true}}) {
    n.unit.adf_bearing = bearing;
    n.arc();
    EXPECT_EQ(n.pointer1(), shown ? 1u : 0u) << bearing;
  }
  // The signal stays valid here, so it is the course, 120 degrees off the heading, that takes the
  // whole group away.
  n.unit.nav1_course = 120;
  n.arc();
  EXPECT_EQ(n.yellow_polygons(), 0u);
  EXPECT_EQ(n.count(Op::polygon, kEfisPalette[5]), 0u);
  EXPECT_EQ(n.count(Op::line, kRed), 0u);
  n.unit.nav1_course = 30;
  n.arc();
  EXPECT_EQ(n.yellow_polygons(), 3u);  // head, tail, bar
}

TEST(NdCourseGroup, CrossWithoutSignalBarCentredWithRnav) {
  Nd n;
  n.unit.nav1_deviation = 60;  // 11 units right
  n.rose();
  EXPECT_EQ(n.count(Op::line, kRed), 2u);
  EXPECT_EQ(n.yellow_polygons(), 2u);  // no bar
  n.unit.nav1_signal = 1;
  n.rose();
  ASSERT_EQ(n.yellow_polygons(), 3u);
  // The bar is taken as the last polygon recorded, so this check relies on the drawing order.
  // World coordinates are those before the group is turned, which keeps the course out of the
  // numbers.
  EXPECT_TRUE(near(n.canvas.of(Op::polygon).back()->world[1], {11, -22}, 0.01f));
  state.ATR_DSPP_RNAV = true;
  n.unit.nav1_signal = 0;
  n.rose();
  EXPECT_EQ(n.count(Op::line, kRed), 0u);
  // The deviation is still 60, yet the bar returns at x = 0: RNAV replaces both the cross and the
  // offset.
  ASSERT_EQ(n.yellow_polygons(), 3u);
  EXPECT_TRUE(near(n.canvas.of(Op::polygon).back()->world[1], {0, -22}, 0.01f));
}

TEST(NdSelectedHeading, ArrowOnTheArcMarkerOnTheRose) {
  Nd n;
  n.unit.selected_heading = 50;
  n.arc();
  const auto cyan = in_colour(n.canvas, Op::line, kCyan);
  ASSERT_EQ(cyan.size(), 3u);
  // 50 degrees lies beyond the arc's 45, so an arrow of three lines at (140, 33) stands in for the
  // marker.
  EXPECT_TRUE(near(cyan[0]->device[0], {kArc.x + 53, kArc.y - 67}));
  EXPECT_TRUE(in_colour(n.canvas, Op::lines, kCyan).empty());
  n.rose();
  const auto marker = in_colour(n.canvas, Op::lines, kCyan);
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_TRUE(near(marker[0]->device[3], at(kRose, 60, 50), 0.02f));
  n.unit.selected_heading = 310;  // 50 left
  n.arc();
  EXPECT_TRUE(near(in_colour(n.canvas, Op::line, kCyan)[0]->device[0], {kArc.x - 53, kArc.y - 67}));
}

TEST(NdDataFields, DistancesAndTimeToGo) {
  Nd n;
  // 99.96 keeps its decimal because it is below 100 before rounding. 7.25 and 100.5 are exact
  // ties, and both go to the even digit.
  const std::pair<float, const char*> distances[] = {{99.96f, "100.0"}, {100.5f, " 100"}, {7.25f, "7.2"}};
  for (const auto& [nm, text] : distances) {
    n.unit.nav2_dme = nm;
    n.arc();
    EXPECT_EQ(strings(n.canvas, text).size(), 1u) << nm;
  }
  n.sim.vars[31] = 30;
  n.sim.vars[46] = 1;
  // 30 nm at 120 knots is 15 minutes; at 60 knots dashes appear although the distance is valid.
  const std::pair<float, const char*> ttg[] = {{60, "---"}, {120, " 15"}};
  for (const auto& [gs, text] : ttg) {
    n.unit.ground_speed = gs;
    n.arc();
    EXPECT_EQ(strings(n.canvas, text).size(), 1u) << gs;
  }
  n.sim.vars[46] = 2;  // bit 0 clear: no distance
  n.arc();
  EXPECT_EQ(strings(n.canvas, "---").size(), 1u);
  // Bit 0 is still clear, so the ground speed, 120 from the last case, needs no distance.
  state.ATR_DSPP_GSPD = true;
  n.arc();
  EXPECT_EQ(strings(n.canvas, "120").size(), 1u);
  EXPECT_EQ(strings(n.canvas, "GSPD").size(), 1u);
}

TEST(NdLegends, RnvWithoutRouteKeepsLegendAndMapHidesPointers) {
  Nd n;
  state.ATR_DSPP_BRG1 = 3;
  state.ATR_DSPP_BRG2 = 1;
  n.unit.nav2_signal = 1;
  n.rose();
  EXPECT_EQ(strings(n.canvas, "RNV").size(), 1u);
  EXPECT_EQ(strings(n.canvas, "VOR2").size(), 1u);
  EXPECT_EQ(n.pointer1(), 0u);
  EXPECT_EQ(n.count(Op::polygon, kGreen), 2u);  // pointer 2's diamond and its legend
  // The map flag in the state and the argument of arc() are separate inputs, so both are set.
  state.ATR_DSPP_MAP = state.ATR_DSPP_RNAV = true;
  n.arc(true);
  EXPECT_EQ(n.count(Op::polygon, kGreen), 0u);
  EXPECT_EQ(n.yellow_polygons(), 0u);
  EXPECT_TRUE(strings(n.canvas, "VOR2").empty());
  EXPECT_TRUE(strings(n.canvas, "RNV").empty());
}

TEST(NdMarkers, TrackMarkerAndWindNeedAirspeedAndWind) {
  Nd n;
  n.unit.wind_speed = 20;
  n.unit.wind_direction = 90;
  n.unit.tas = 0;
  n.arc();
  EXPECT_EQ(n.count(Op::polygon, kEfisPalette[5]), 0u);
  // The wind's figure appears without airspeed; the marker does not.
  EXPECT_EQ(strings(n.canvas, "20").size(), 1u);
  n.unit.tas = 200;
  n.arc();
  EXPECT_EQ(n.count(Op::polygon, kEfisPalette[5]), 1u);
  // Wind and airspeed stay as they were, so being on the ground alone removes both.
  n.unit.on_ground = true;
  n.arc();
  EXPECT_EQ(n.count(Op::polygon, kEfisPalette[5]), 0u);
  EXPECT_TRUE(strings(n.canvas, "20").empty());
}

}  // namespace
}  // namespace gp::test
