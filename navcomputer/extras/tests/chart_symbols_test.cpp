// The chart view's symbols, north arrow and picked-point label, recorded in
// user coordinates.
#include "navcomputer/extras/chart_symbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/navdata/geo_helpers.h"

namespace nc {
namespace {

// Stands in for the route that the symbol code reads through the global export sources. The tests
// fill the vector through the fixture, call a drawing or placement function, and compare what
// Recorder noted with values worked out by hand. An empty vector gives a point_count of -1, and an
// index out of range a default point.
struct Route : ExportSources {
  std::vector<RoutePointExport> points;  // 0 = origin ... last = destination
  std::int32_t point_count() const override { return static_cast<std::int32_t>(points.size()) - 1; }
  RoutePointExport point(std::int32_t i) const override {
    return i >= 0 && i < static_cast<std::int32_t>(points.size()) ? points[static_cast<std::size_t>(i)]
                                                                   : RoutePointExport{};
  }
};

// Texts measure 0.1 units wide per character and 0.05 high.
struct Recorder : ChartPicture {
  struct Line {
    std::uint32_t colour;
    double x1, y1, x2, y2;
  };
  struct Text {
    std::uint32_t colour;
    double x, y;
    std::string s;
  };
  // The default picture is 10 by 10 units with its top left corner at x 0, y 10. y grows upwards,
  // so north is up.
  double left = 0, top = 10, w = 10;
  std::uint32_t colour = 0;
  int pen = 1;
  std::vector<Line> lines;
  std::vector<double> radii;
  std::vector<std::uint32_t> circle_colours;
  std::vector<Text> texts;
  // The bottom edge is ignored; the width follows from the left and right edges.
  void set_scale(double l, double t, double r, double) override { left = l, top = t, w = r - l; }
  // Keeps what was recorded. A test that reuses a recorder empties the vectors itself.
  void clear() override {}
  void set_colour(std::uint32_t c) override { colour = c; }
  void set_pen_width(int p) override { pen = p; }
  // Drops the centre. Radius and colour go into two vectors in step, so the same index in both
  // means the same circle.
  void circle(double, double, double r) override { radii.push_back(r), circle_colours.push_back(colour); }
  void line(double x1, double y1, double x2, double y2) override { lines.push_back({colour, x1, y1, x2, y2}); }
  void text(double x, double y, std::string_view s) override { texts.push_back({colour, x, y, std::string(s)}); }
  double scale_width() const override { return w; }
  double scale_left() const override { return left; }
  double scale_top() const override { return top; }
  // Counts bytes, not characters, so a degree sign in UTF-8 measures 0.2.
  double text_width(std::string_view s) const override { return 0.1 * static_cast<double>(s.size()); }
  double text_height(std::string_view) const override { return 0.05; }
};

class ChartSymbolsTest : public ::testing::Test {
 protected:
  // The chart state is global and outlives a test, so each test starts from an empty chart, pick
  // list 0 and index 0, and a transition altitude of 10000.
  void SetUp() override {
    set_export_sources(&route);
    g_cdu = {};
    g_chart_procedures.clear();
    g_chart_pick_list = 0;
    g_chart_pick_index = 0;
    g_fmc.trans_alt = 10000;
  }
  // Runs before the fixture's members are destroyed, so the global pointer never refers to a dead
  // route.
  void TearDown() override { set_export_sources(nullptr); }
  // Latitude comes first, so in picture terms the arguments are y, then x. Idents follow the
  // position: P0, P1 and so on.
  void add_route_point(double lat, double lon) {
    RoutePointExport p;
    p.ident = "P" + std::to_string(route.points.size());
    p.lat = static_cast<float>(lat), p.lon = static_cast<float>(lon);
    route.points.push_back(p);
  }
  Route route;
};

constexpr std::uint32_t kYellow = gfx::rgb(255, 255, 0);

// The symbol is an outline of twelve sides plus three chords. At latitude 10 and longitude 20 its
// centre is x 20, y 10.
TEST_F(ChartSymbolsTest, VorShapeCornersAndChords) {
  Recorder pic;
  pic.w = 25;  // unit s = 1
  draw_vor_symbol(pic, 10.f, 20.f, false);
  ASSERT_EQ(pic.lines.size(), 15u);
  const double r = std::sqrt(3.0);
  // Offsets from the centre, east then north, in units of W/25, running clockwise from the upper
  // right. The outermost corners lie at 9/16 on either side, which makes the symbol 9/8 units
  // wide.
  const double corners[12][2] = {{0.25, r / 4},   {7.0 / 16, 5 * r / 16}, {9.0 / 16, 3 * r / 16},
                                 {3.0 / 8, r / 8}, {1.0 / 8, -r / 8},     {1.0 / 8, -r / 4},
                                 {-1.0 / 8, -r / 4}, {-1.0 / 8, -r / 8},  {-3.0 / 8, r / 8},
                                 {-9.0 / 16, 3 * r / 16}, {-7.0 / 16, 5 * r / 16}, {-0.25, r / 4}};
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-5; };
  // The modulo closes the outline: side 11 ends at corner 0.
  for (int k = 0; k < 12; ++k) {
    const auto& l = pic.lines[static_cast<std::size_t>(k)];
    EXPECT_TRUE(near(l.x1, 20 + corners[k][0]) && near(l.y1, 10 + corners[k][1])) << "corner " << k;
    EXPECT_TRUE(near(l.x2, 20 + corners[(k + 1) % 12][0])) << "side " << k;
  }
  // Chord c joins corners 4c and 4c + 3, that is 0 to 3, 4 to 7 and 8 to 11, cutting each of the
  // three lobes off from the middle.
  for (int c = 0; c < 3; ++c) {
    const auto& l = pic.lines[12 + static_cast<std::size_t>(c)];
    EXPECT_TRUE(near(l.x1, 20 + corners[4 * c][0]) && near(l.x2, 20 + corners[4 * c + 3][0])) << "chord " << c;
    EXPECT_TRUE(near(l.y1, 10 + corners[4 * c][1]) && near(l.y2, 10 + corners[4 * c + 3][1])) << "chord " << c;
  }
  EXPECT_EQ(pic.lines[0].colour, gfx::rgb(0, 255, 255));
  EXPECT_EQ(pic.pen, 1);
}

TEST_F(ChartSymbolsTest, OtherShapesColoursAndPick) {
  Recorder pic;
  pic.w = 100;  // unit W/100 = 1
  draw_isc_symbol(pic, 0.f, 0.f, false);
  ASSERT_EQ(pic.lines.size(), 3u);
  EXPECT_DOUBLE_EQ(pic.lines[0].y1, 1);  // apex north
  EXPECT_DOUBLE_EQ(pic.lines[1].y1, -1);
  EXPECT_EQ(pic.lines[0].colour, gfx::rgb(255, 128, 0));

  pic.lines.clear();
  draw_fix_symbol(pic, 0.f, 0.f, false);
  ASSERT_EQ(pic.lines.size(), 6u);  // four sides, two diagonals
  int diagonals = 0;
  // The sides run along one axis, so only a diagonal of the 2 by 2 square spans 2 in both
  // directions.
  for (const auto& l : pic.lines)
    if (std::fabs(l.x1 - l.x2) == 2 && std::fabs(l.y1 - l.y2) == 2) ++diagonals;
  EXPECT_EQ(diagonals, 2);
  EXPECT_EQ(pic.lines[0].colour, gfx::rgb(196, 0, 196));

  // 1440 divides evenly by 160, 90 and 60, so the radii W/160, W/90 and W/60 are the whole numbers
  // 9, 16 and 24 and can be compared exactly.
  pic.w = 1440;
  draw_ndb_symbol(pic, 0.f, 0.f, false);
  EXPECT_EQ(pic.radii, (std::vector<double>{9, 16, 24}));
  EXPECT_EQ(pic.circle_colours[0], gfx::rgb(196, 196, 0));

  // The chart twins are green, every symbol yellow when picked.
  struct Case {
    void (*draw)(ChartPicture&, float, float, bool);
    std::uint32_t colour;
  };
  const Case cases[] = {{draw_chart_vor_symbol, gfx::rgb(0, 255, 0)}, {draw_chart_isc_symbol, gfx::rgb(0, 255, 0)},
                        {draw_vor_symbol, gfx::rgb(0, 255, 255)}};
  for (const auto& c : cases) {
    Recorder a, b;
    c.draw(a, 0, 0, false);
    c.draw(b, 0, 0, true);
    EXPECT_EQ(a.lines.front().colour, c.colour);
    EXPECT_EQ(b.lines.front().colour, kYellow);
  }
  // The NDB symbol is made of circles and records no lines, so it cannot go through the loop
  // above, which reads lines.front().
  Recorder n;
  draw_chart_ndb_symbol(n, 0, 0, true);
  EXPECT_EQ(n.circle_colours, std::vector<std::uint32_t>(3, kYellow));
}

TEST_F(ChartSymbolsTest, ZeroWidthDrawsNothing) {
  Recorder pic;
  pic.w = 0;
  // Pick list 0 with index 0 selects this point, so there is something to label and only the zero
  // width can keep the texts away.
  add_route_point(5, 5);
  for (auto f : {draw_vor_symbol, draw_isc_symbol, draw_ndb_symbol, draw_fix_symbol})
    f(pic, 5.f, 5.f, true);
  draw_north_mark(pic);
  draw_chart_labels(pic);
  EXPECT_TRUE(pic.lines.empty());
  EXPECT_TRUE(pic.radii.empty());
  EXPECT_TRUE(pic.texts.empty());
}

TEST_F(ChartSymbolsTest, ConstraintTexts) {
  struct Case {
    const char* letter;
    std::int32_t a1, a2;
    const char* text;
  };
  // Each altitude is formatted by itself against the transition altitude of 10000. Below it come
  // five digits, 9000 as 09000; from it upwards a flight level in hundreds, 10000 as FL100 and
  // 12345 as FL123. A range may therefore mix both forms. An unknown letter or a blank gives an
  // empty text.
  const Case cases[] = {
      {"A", 10000, 0, "AT OR ABOVE FL100"}, {"A", 9000, 0, "AT OR ABOVE 09000"},
      {"B", 12345, 0, "AT OR BELOW FL123"}, {"T", 500, 0, "AT 00500"},
      {"M", 5000, 12000, "05000 - FL120"},  {"N", 0, 0, "NO RESTRICTION"},
      {"X", 5000, 0, ""},                   {" ", 5000, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(chart::constraint_text(c.letter, c.a1, c.a2, 10000), c.text) << c.letter;
}

TEST_F(ChartSymbolsTest, LabelOfThePickedPoint) {
  add_route_point(0.5, 0.5);
  // Both values are exact in single precision, so the minutes come out even: 0.25 of a degree is
  // 15.0 and 0.5 is 30.0.
  add_route_point(48.25f, 11.5f);
  // The blanks around the ident must not reach the label, and the letter X has no constraint text,
  // which leaves the fourth line empty.
  route.points[1].ident = " WPT1 ";
  route.points[1].kind = "X";
  g_chart_pick_index = 1;
  Recorder pic;
  draw_chart_labels(pic);
  ASSERT_EQ(pic.texts.size(), 3u);  // the empty fourth line is not printed
  EXPECT_EQ(pic.texts[0].s, "ID - WPT1");
  // The degree sign reaches the picture in UTF-8.
  EXPECT_EQ(pic.texts[1].s, "N48\xC2\xB0" "15.0");
  // Longitude has three digits for the degrees, latitude two. The literal is split because a hex
  // escape would otherwise swallow the digits after it.
  EXPECT_EQ(pic.texts[2].s, "E011\xC2\xB0" "30.0");
  EXPECT_EQ(chart::label_lines()[1], format_lat(48.25f));
  EXPECT_EQ(pic.texts[0].colour, gfx::rgb(225, 225, 0));
  // Top right: the widest line's width from the right margin; lines 1.25
  // text heights apart.
  const double m = 10.0 / 60, width = 0.1 * static_cast<double>(pic.texts[1].s.size() > pic.texts[2].s.size()
                                                                   ? pic.texts[1].s.size()
                                                                   : pic.texts[2].s.size());
  // The longitude line is the widest with 10 bytes, so the width is 1.0 and the margin 10/60: x is
  // about 8.833 and the first line's y about 9.833. The whole block shares this x.
  EXPECT_NEAR(pic.texts[0].x, 10 - m - width, 1e-9);
  EXPECT_NEAR(pic.texts[0].y, 10 - m, 1e-9);
  EXPECT_NEAR(pic.texts[1].y, 10 - m - 0.0625, 1e-9);

  // A procedure slot past the points of the procedure shown still labels.
  ChartProcedure p;
  // Only five points count as shown, yet slot 10 is filled and picked: the label goes by the slot,
  // not by point_count.
  p.point_count = 5;
  p.points[10].ident = "SLOT10";
  p.points[10].restriction = "A";
  p.points[10].alt1 = 9000;
  g_chart_procedures = {p};
  g_cdu.chart_count = 1;
  g_chart_pick_list = 1;
  g_chart_pick_index = 10;
  auto lines = chart::label_lines();
  EXPECT_EQ(lines[0], "ID - SLOT10");
  EXPECT_EQ(lines[3], "AT OR ABOVE 09000");
  // A list number that is neither route nor procedures gives four empty lines.
  g_chart_pick_list = 2;
  EXPECT_EQ(chart::label_lines(), (std::array<std::string, 4>{}));
}

// Box numbers run 0 top left, 1 bottom left, 2 top right. The arrow prefers 0 and the label 2, and
// each falls back to its preferred box when it finds no free one.
TEST_F(ChartSymbolsTest, BoxSearches) {
  Recorder pic;  // 0..10 across, 0..10 up
  // Nothing in the way: arrow top left, label top right.
  EXPECT_EQ(chart::north_mark_choice(pic), 0);
  EXPECT_EQ(chart::label_choice(pic), 2);
  // A point in the top-left box sends the arrow bottom left.
  add_route_point(9.0, 0.5);
  // At this width the top left box spans latitudes of about 7.83 to 9.83, so a point at 9.0 near
  // the left edge lies inside it.
  EXPECT_EQ(chart::north_mark_choice(pic), 1);
  // The label never takes the top-left box, even when free.
  route.points = {};
  add_route_point(9.8, 9.8);  // top right
  add_route_point(0.2, 9.8);  // bottom right
  EXPECT_EQ(chart::label_choice(pic), 1);
  add_route_point(0.2, 0.2);  // bottom left too: back to top right
  EXPECT_EQ(chart::label_choice(pic), 2);
  // Every corner taken still ends, the arrow at its first box.
  add_route_point(9.0, 0.5);
  // All four corners now hold a point.
  EXPECT_EQ(chart::north_mark_choice(pic), 0);
  // Points outside the picture occupy nothing; a point on an edge is not inside.
  route.points = {};
  add_route_point(20, 20);
  add_route_point(-5, 0.5);
  EXPECT_EQ(chart::north_mark_choice(pic), 0);
  EXPECT_EQ(chart::label_choice(pic), 2);
  Recorder whole;  // unit 1, so the edge is exact in single precision
  whole.w = 60, whole.top = 60;
  const auto box = chart::north_mark_boxes(whole)[0];
  route.points = {};
  // Puts the point on the top edge, midway across, so that this edge alone decides. A comparison
  // that included the edge would report the box as occupied.
  add_route_point(box.top, (box.left + box.right) / 2);
  EXPECT_FALSE(chart::box_occupied(box));
}

TEST_F(ChartSymbolsTest, NorthArrowGeometry) {
  Recorder pic;
  pic.w = 60;  // u = 1
  pic.top = 60;
  draw_north_mark(pic);
  ASSERT_EQ(pic.lines.size(), 5u);
  // Box 0: left 1, top 59, bottom 47; a = 2, b = 3.
  const double expected[5][4] = {{2, 59, 2, 47}, {2, 59, 3, 53}, {3, 53, 2, 55}, {3, 47, 2, 49}, {3, 49, 2, 51}};
  // Compares both ends in order, so the direction of each stroke is fixed too. The strokes are the
  // shaft, a head on its right side only, and two parallel tail strokes.
  for (int k = 0; k < 5; ++k) {
    const auto& l = pic.lines[static_cast<std::size_t>(k)];
    EXPECT_DOUBLE_EQ(l.x1, expected[k][0]);
    EXPECT_DOUBLE_EQ(l.y1, expected[k][1]);
    EXPECT_DOUBLE_EQ(l.x2, expected[k][2]);
    EXPECT_DOUBLE_EQ(l.y2, expected[k][3]);
  }
  ASSERT_EQ(pic.texts.size(), 1u);
  EXPECT_EQ(pic.texts[0].s, "NORTH");
  // The text starts one unit right of the head, at b + 1. Its y is its upper edge: the box bottom
  // at 47 plus the text height of 0.05, so the word rests on the bottom of the box.
  EXPECT_DOUBLE_EQ(pic.texts[0].x, 4);
  EXPECT_DOUBLE_EQ(pic.texts[0].y, 47.05);
  EXPECT_EQ(pic.texts[0].colour, gfx::rgb(225, 225, 225));
  EXPECT_EQ(pic.pen, 1);
}

}  // namespace
}  // namespace nc
