// The route map's drawing recorded in map units: the fitting, the item
// texts, both views, the holds and FIX INFO, the zoom and the live view's
// message.
#include "navcomputer/extras/map_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navcomputer/extras/tests/map_fixture.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/holds.h"
#include "platform/winsys/services.h"
#include "sharedblocks/flight_plan.h"

namespace nc::test {
namespace {

namespace fp = blocks::flight_plan;

// Stands in for the real canvas. The setters only remember the pen, and add stamps that pen on
// each shape, so a test sees the colour, width and fill in force when the shape was drawn, not
// those left at the end.
struct Recorder : MapCanvas {
  struct Shape {
    enum Kind { Circle, Line, Dot, Text } kind;
    std::uint32_t colour;
    int width;
    bool dotted, filled;
    double x1, y1, x2, y2;  // circle: centre and radius in x2
    std::string text;
  };
  MapScale scale;
  std::uint32_t colour = 0;
  int width = 1;
  bool dotted = false, filled = false;
  std::vector<Shape> shapes;
  int clears = 0, refreshes = 0;
  void set_scale(const MapScale& s) override { scale = s; }
  // Drops the shapes but keeps the pen and the scale. After several redraws the counts therefore
  // belong to the last picture alone.
  void clear() override { ++clears, shapes.clear(); }
  void set_colour(std::uint32_t c) override { colour = c; }
  void set_pen_width(int w) override { width = w; }
  void set_dotted(bool d) override { dotted = d; }
  void set_filled(bool f) override { filled = f; }
  void add(Shape::Kind k, double x1, double y1, double x2, double y2, std::string s = {}) {
    shapes.push_back({k, colour, width, dotted, filled, x1, y1, x2, y2, std::move(s)});
  }
  void circle(double x, double y, double r) override { add(Shape::Circle, x, y, r, 0); }
  void line(double x1, double y1, double x2, double y2) override { add(Shape::Line, x1, y1, x2, y2); }
  void dot(double x, double y) override { add(Shape::Dot, x, y, 0, 0); }
  void text(double x, double y, std::string_view s) override { add(Shape::Text, x, y, 0, 0, std::string(s)); }
  void refresh() override { ++refreshes; }

  // Returns copies in drawing order, so a result stays valid after the next redraw. Width, dots
  // and fill are not matched; tests that care check them on the result.
  std::vector<Shape> of(Shape::Kind k, std::uint32_t c) const {
    std::vector<Shape> out;
    for (const Shape& s : shapes)
      if (s.kind == k && s.colour == c) out.push_back(s);
    return out;
  }
};

using K = Recorder::Shape;

class MapViewTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the export sources are unset while the route still
  // exists.
  void TearDown() override { clear_map_fixture(); }
  MapRoute route;
  Recorder pic;
  FakeMapLink gauge;
  ws::ScopedRecordingServices boxes;
};

// A short ident is padded and a long one cut to five characters, so the dash stands in the same
// column: DKB gets two blanks of padding before the separator.
TEST(MapItemText, IdentInFiveCharactersThenTheValue) {
  const struct {
    const char* ident;
    std::int32_t value;
    const char* text;
  } cases[] = {{"EDDF", 355, "EDDF  - 355"},
               {"ABCDEFGH", 12000, "ABCDE - 12000"},
               {"", 0, "      - 0"},
               {"DKB", -50, "DKB   - -50"}};
  for (const auto& c : cases) EXPECT_EQ(map_item_text(c.ident, c.value), c.text) << c.ident;
}

TEST_F(MapViewTest, TwoPointRouteGivesTwoBlackCirclesOneLegTwoItems) {
  build_map_fixture(route, {.waypoints = 0, .holds = 0, .fix_rows = 0, .runways = false, .abeam = false});
  MapView view(pic, gauge.link());
  ASSERT_TRUE(view.fit_view());
  // The ends show the elevations of origin() and destination(), not the alt1 of their points,
  // which the fixture sets to 0.
  EXPECT_EQ(view.route_items(), (std::vector<std::string>{"EDDF  - 364", "EDDM  - 1487"}));
  view.map_draw_route();
  const double w = view.scale().width();
  const auto black = pic.of(K::Circle, kMapBlack);
  ASSERT_EQ(black.size(), 2u);
  for (const auto& c : black) EXPECT_DOUBLE_EQ(c.x2, w / 60);
  EXPECT_NEAR(black[0].x1, route.from.lon, 1e-5);
  EXPECT_NEAR(black[1].y1, route.to.lat, 1e-5);
  ASSERT_EQ(pic.of(K::Line, kMapMagenta).size(), 1u);
  // The leg is magenta too, but with no waypoints there is no circle in that colour.
  EXPECT_TRUE(pic.of(K::Circle, kMapMagenta).empty());
  EXPECT_TRUE(pic.of(K::Text, kMapTeal).empty());  // nothing selected, no text
  // The fit before it must not refresh the canvas, or this would be 2.
  EXPECT_EQ(pic.refreshes, 1);
}

TEST_F(MapViewTest, FitIsASquareOfOneAndAQuarterTheDistanceAroundTheMidpoint) {
  build_map_fixture(route);
  MapView view(pic, gauge.link());
  ASSERT_TRUE(view.fit_view());
  const MapScale s = view.scale();
  EXPECT_LT(s.left, route.from.lon);
  EXPECT_GT(s.right, route.to.lon);
  EXPECT_GT(s.top, route.from.lat);
  EXPECT_LT(s.bottom, route.to.lat);
  // The distance is about 161 NM here, so the square is about 202 NM or 3.4 degrees high. The
  // tolerance below is two percent of the distance, about 3 NM.
  const float d = calc_dist_course(route.from.lat, route.from.lon, route.to.lat, route.to.lon);
  // North to south spans 1.25 d of latitude (60 NM a degree).
  EXPECT_NEAR((s.top - s.bottom) * 60, 1.25 * d, 0.02 * d);
  // The fit hands its scale to the canvas at once, before anything is drawn.
  EXPECT_EQ(pic.scale, s);
}

TEST_F(MapViewTest, AScaleOfNoSizeKeepsThePreviousOne) {
  MapView view(pic, gauge.link());
  // No route at all: one degree around the origin.
  EXPECT_FALSE(view.fit_view());
  // The order is left, top, right, bottom. This start value needs cleared export sources, which
  // the TearDown of each earlier test leaves behind.
  EXPECT_EQ(view.scale(), (MapScale{-0.5, 0.5, 0.5, -0.5}));
  build_map_fixture(route);
  ASSERT_TRUE(view.fit_view());
  const MapScale fitted = view.scale();
  // The sources point at this very object, so the change counts without building the fixture
  // again.
  route.to = route.from;  // origin and destination the same
  EXPECT_FALSE(view.fit_view());
  EXPECT_EQ(view.scale(), fitted);
  EXPECT_FALSE(view.zoom(9, 50, 9, 48));  // no width
  EXPECT_FALSE(view.zoom(8, 49, 10, 49));  // no height
  // NaN compares unequal to everything, so a check for equal edges alone would let it through.
  EXPECT_FALSE(view.zoom(8, NAN, 10, 49));
  EXPECT_EQ(view.scale(), fitted);
  view.map_draw_route();
  EXPECT_EQ(pic.scale, fitted);
}

TEST_F(MapViewTest, ZoomFromLowerRightToUpperLeftMirrorsAndSymbolsKeepTheirSize) {
  build_map_fixture(route);
  MapView view(pic, gauge.link());
  view.fit_view();
  // Left is greater than right and top is less than bottom, which turns the map round in both
  // directions.
  ASSERT_TRUE(view.zoom(10, 48.5, 9, 49.5));
  EXPECT_EQ(view.scale(), (MapScale{10, 48.5, 9, 49.5}));
  view.map_draw_route();
  // Right minus left is -1 here, yet the radius must come out as +1/80: symbols go by the size of
  // the width, not its sign.
  for (const auto& c : pic.of(K::Circle, kMapMagenta)) EXPECT_DOUBLE_EQ(c.x2, 1.0 / 80);
}

TEST_F(MapViewTest, SelectedItemTurnsItsPointTealWithItsText) {
  build_map_fixture(route, {.waypoints = 3});
  MapView view(pic, gauge.link());
  view.fit_view();
  const auto items = view.route_items();
  ASSERT_EQ(items.size(), 5u);
  // Point 2 has 5000 + 2 * 1000 feet.
  EXPECT_EQ(items[2], "DKB   - 7000");
  // The selection is the item's text, not its row, so it has to match what route_items returned.
  view.set_selected(items[2]);
  view.map_draw_route();
  const auto teal = pic.of(K::Circle, kMapTeal);
  ASSERT_EQ(teal.size(), 1u);
  EXPECT_NEAR(teal[0].x1, route.points[2].lon, 1e-6);
  const auto texts = pic.of(K::Text, kMapTeal);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "DKB   - 7000");
  // Three waypoints less the teal one.
  EXPECT_EQ(pic.of(K::Circle, kMapMagenta).size(), 2u);
  EXPECT_EQ(pic.of(K::Dot, kMapTeal).size(), 1u);

  view.set_selected(items[0]);  // the origin: teal text and circle of w / 60
  view.map_draw_route();
  ASSERT_EQ(pic.of(K::Circle, kMapTeal).size(), 1u);
  EXPECT_DOUBLE_EQ(pic.of(K::Circle, kMapTeal)[0].x2, view.scale().width() / 60);
  // Only the destination is left in black.
  EXPECT_EQ(pic.of(K::Circle, kMapBlack).size(), 1u);
}

TEST_F(MapViewTest, RouteViewDrawsRunwaysBySelectionStateAndTheTops) {
  build_map_fixture(route, {.fix_rows = 0, .abeam = false});
  MapView view(pic, gauge.link());
  view.fit_view();
  // With the arrival state at 0, any black line must be the departure runway. States 1 and 2 both
  // draw it; 0 hides it although its record is filled.
  for (const std::int16_t dep : {0, 1, 2}) {
    g_fmc.dep_rwy_state = dep;
    g_fmc.arr_rwy_state = 0;
    view.map_draw_route();
    EXPECT_EQ(pic.of(K::Line, kMapBlack).size(), dep != 0 ? 1u : 0u) << dep;
  }
  g_fmc.arr_rwy_state = 2;
  view.map_draw_route();
  const auto runways = pic.of(K::Line, kMapBlack);
  ASSERT_EQ(runways.size(), 2u);
  EXPECT_NEAR(runways[0].y1, 48.3640, 1e-4);  // the arrival runway first
  const auto tops = pic.of(K::Circle, kMapDarkGreen);
  // The fixture's default hold is drawn in the same dark green, so only a lower bound holds here.
  // The tops must come first for the index below.
  ASSERT_GE(tops.size(), 2u);
  EXPECT_EQ(tops[0].width, 2);
  EXPECT_DOUBLE_EQ(tops[0].x2, view.scale().width() / 40);
  const auto labels = pic.of(K::Text, kMapDarkGreen);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "Top of Climb");
  EXPECT_EQ(labels[1].text, "Top of Descent");
  // The tops' circles use width 2, so the pen has to be back at 1 for the dot.
  EXPECT_EQ(pic.of(K::Dot, kMapDarkGreen)[0].width, 1);
}

TEST_F(MapViewTest, FixInfoRowsRingsRadialsAndAbeam) {
  build_map_fixture(route, {.holds = 0, .fix_rows = 3});
  // The gauge's start values mark an empty row with 99999.
  g_read.flight_plan.set(fp::fix_info.rows, 3);
  // Row 2 had radial 240 from the fixture. Emptied, it must draw nothing even though the row count
  // still includes it.
  g_read.flight_plan.set(fp::fix_info.radial[2], 99999.0f);
  g_read.flight_plan.set(fp::fix_info.distance[2], 99999.0f);
  MapView view(pic, gauge.link());
  view.fit_view();
  view.map_draw_route();
  const auto green_circles = pic.of(K::Circle, kMapDarkGreen);
  std::vector<K> rings, lines;
  // The circles of the tops share this colour; only the dotted ones are distance rings.
  for (const auto& c : green_circles)
    if (c.dotted) rings.push_back(c);
  for (const auto& l : pic.of(K::Line, kMapDarkGreen))
    if (l.dotted) lines.push_back(l);
  ASSERT_EQ(rings.size(), 1u);
  // Row 1's 30 NM become half a degree of latitude.
  EXPECT_DOUBLE_EQ(rings[0].x2, 30.0 / 60);
  EXPECT_NEAR(rings[0].x1, g_fix_info.lon, 1e-6);
  ASSERT_EQ(lines.size(), 1u);  // row 0's radial 180: due south, 360 NM
  EXPECT_NEAR(lines[0].x2, g_fix_info.lon, 0.003);  // the helper's due-south quirk
  EXPECT_NEAR(lines[0].y1 - lines[0].y2, 6.0, 0.01);
  const auto abeam = pic.of(K::Circle, kMapDarkRed);
  ASSERT_EQ(abeam.size(), 1u);
  EXPECT_DOUBLE_EQ(abeam[0].x2, view.scale().width() / 100);
  ASSERT_EQ(pic.of(K::Line, kMapDarkRed).size(), 1u);
  EXPECT_FALSE(pic.of(K::Line, kMapDarkRed)[0].dotted);

  // A radial row with a distance as well still draws the radial alone.
  g_read.flight_plan.set(fp::fix_info.distance[0], 20.0f);
  // With the flag at 0 the abeam circle must vanish, although its position is still filled in.
  g_fix_info.abeam_valid = 0;
  view.map_draw_route();
  int dotted_lines = 0, dotted_rings = 0;
  for (const auto& s : pic.shapes) {
    if (!s.dotted) continue;
    (s.kind == K::Line ? dotted_lines : dotted_rings) += 1;
  }
  EXPECT_EQ(dotted_lines, 1);
  // The ring is still the one of row 1. Had row 0's new distance been drawn, there would be two.
  EXPECT_EQ(dotted_rings, 1);
  EXPECT_TRUE(pic.of(K::Circle, kMapDarkRed).empty());
}

TEST_F(MapViewTest, HoldsCornersFilledEntryPointsAndGuidePoints) {
  build_map_fixture(route, {.waypoints = 5, .holds = 2, .fix_rows = 0, .abeam = false});
  MapView view(pic, gauge.link());
  view.fit_view();
  // Drawing the holds alone keeps the tops out of the count; they have the same colour and the
  // same radius of w / 40.
  pic.clear();
  view.map_draw_holds();
  // Hold 0: entry points 0 to 2; hold 1: 0 to 5.
  std::size_t filled = 0, open = 0;
  for (const auto& c : pic.of(K::Circle, kMapDarkGreen)) {
    (c.filled ? filled : open) += 1;
    EXPECT_DOUBLE_EQ(c.x2, view.scale().width() / 40);
  }
  EXPECT_EQ(filled, 3u + 6u);
  // Each hold has four corners and three guide points, all left open.
  EXPECT_EQ(open, 2u * (4 + 3));
  EXPECT_TRUE(pic.of(K::Line, kMapDarkGreen).empty());  // nothing joins them
  // The fill must be off again, or the next circles drawn would come out solid.
  EXPECT_FALSE(pic.filled);

  g_holds[0].entry_last = NAN;  // a broken record draws no entry points
  g_hold_count = 9;             // and a count past the table stops at five
  pic.clear();
  view.map_draw_holds();
  filled = 0;
  // Adding the flag counts the filled circles. Hold 0 gives none, hold 1 gives six, and the three
  // zeroed holds give one each: nine.
  for (const auto& c : pic.of(K::Circle, kMapDarkGreen)) filled += c.filled;
  EXPECT_EQ(filled, 6u + 3 * 1u);  // holds 2 to 4 are zeroed: entry point 0 each
}

TEST_F(MapViewTest, LiveViewUsesTheBlockAndTheAircraft) {
  build_map_fixture(route, {.waypoints = 3, .holds = 0, .fix_rows = 0, .abeam = false});
  // The exported route differs from the FMC's: one waypoint fewer.
  g_read.flight_plan.set(fp::num_wpt, 3);
  // Record 3 moves onto the destination, so records 0 to 3 make a whole route of three legs with
  // two waypoints.
  g_read.flight_plan.set(fp::wpt(3).lat, route.to.lat);
  g_read.flight_plan.set(fp::wpt(3).lon, route.to.lon);
  g_read.flight_plan.set(fp::wpt(1).ident, "LONGNAME");
  // A latitude of 0 marks the record as empty, and the longitude left in it does not matter.
  g_read.flight_plan.set(fp::rwy(0).lat, 0.0f);  // no departure runway
  g_fmc.dep_rwy_state = 0, g_fmc.arr_rwy_state = 0;  // ignored by the live view
  MapView view(pic, gauge.link());
  view.fit_view();
  // The block's ident is cut to five characters before it is compared, and waypoint 1 is at 6000.
  view.set_selected("LONGN - 6000");
  ASSERT_TRUE(view.map_draw_live(true));
  EXPECT_EQ(gauge.refreshes, 1);
  EXPECT_EQ(pic.of(K::Line, kMapMagenta).size(), 3u);
  // Of the two waypoints the selected one is teal.
  EXPECT_EQ(pic.of(K::Circle, kMapMagenta).size(), 1u);
  EXPECT_EQ(pic.of(K::Text, kMapTeal).size(), 1u);
  EXPECT_EQ(pic.of(K::Line, kMapBlack).size(), 1u);  // the arrival runway only
  const auto aircraft = pic.of(K::Circle, kMapNavy);
  ASSERT_EQ(aircraft.size(), 1u);
  EXPECT_TRUE(aircraft[0].filled);
  EXPECT_DOUBLE_EQ(aircraft[0].x2, view.scale().width() / 80);
  EXPECT_FALSE(pic.filled);
  // The link is up, so even a draw on request shows no message.
  EXPECT_TRUE(boxes->boxes().empty());

  // A count past the block's records stops at its last record.
  g_read.flight_plan.set(fp::num_wpt, 2000000000);
  ASSERT_TRUE(view.map_draw_live(false));
  // Records 0 to kWptCount - 1 have one leg fewer than records. Without the limit the huge count
  // would index far outside the block.
  EXPECT_EQ(pic.of(K::Line, kMapMagenta).size(), fp::kWptCount - 1);
}

TEST_F(MapViewTest, UnlinkedLiveViewAsksOncePerRequestAndKeepsThePicture) {
  build_map_fixture(route);
  gauge.linked = false;
  MapView view(pic, gauge.link());
  view.fit_view();
  view.map_draw_route();
  // Remembered to show that the failed live draws below never wipe the route picture.
  const int clears = pic.clears;
  EXPECT_FALSE(view.draw(MapMode::Live, true));
  ASSERT_EQ(boxes->boxes().size(), 1u);
  EXPECT_EQ(boxes->boxes()[0].text, kMapNotConnected);
  // A timer tick passes false, which keeps a lost link from opening a box at each tick.
  for (int tick = 0; tick < 5; ++tick) EXPECT_FALSE(view.map_draw_live(false));
  EXPECT_EQ(boxes->boxes().size(), 1u);
  EXPECT_EQ(pic.clears, clears);
  // The link is checked first, so the block is not refreshed while it is down.
  EXPECT_EQ(gauge.refreshes, 0);
  // A new request shows the message again; it is not silenced for good after the first.
  EXPECT_FALSE(view.draw(MapMode::Live, true));
  EXPECT_EQ(boxes->boxes().size(), 2u);
  gauge.linked = true;
  // Once the link is back a plain tick is enough to draw, with no new request and no further box.
  EXPECT_TRUE(view.map_draw_live(false));
  EXPECT_EQ(boxes->boxes().size(), 2u);
}

}  // namespace
}  // namespace nc::test
