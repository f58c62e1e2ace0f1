// The chart view: the map's extent, legs and symbols of a procedure with the
// route around it, the pick of the nearest point, and the picture on the
// CDU's back buffer.
#include "navcomputer/input/chart_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "navcomputer/link/export_sources.h"
#include "navcomputer/input/tests/input_fixture.h"

namespace nc::test {
namespace {

// A route for the view: origin at 53.6N 10.0E, its points, a destination.
struct TestRoute : ExportSources {
  struct Point {
    std::string ident, type;
    float lat, lon;
  };
  std::vector<Point> points;  // 0 = origin ... last = destination
  std::int32_t point_count() const override { return static_cast<std::int32_t>(points.size()) - 1; }
  RouteEndExport origin() const override { return end(points.front()); }
  RouteEndExport destination() const override { return end(points.back()); }
  RoutePointExport point(std::int32_t i) const override {
    RoutePointExport e;
    if (i < 0 || i >= static_cast<std::int32_t>(points.size())) return e;
    const Point& p = points[static_cast<std::size_t>(i)];
    e.ident = p.ident, e.type = p.type, e.lat = p.lat, e.lon = p.lon;
    return e;
  }
  static RouteEndExport end(const Point& p) { return {p.ident, p.lat, p.lon, 0}; }
};

// Records what the map draws, in user coordinates.
struct RecordingPicture : ChartPicture {
  struct Line {
    std::uint32_t colour;
    double x1, y1, x2, y2;
  };
  struct Circle {
    std::uint32_t colour;
    double x, y, r;
  };
  double left = 0, top = 0, right = 0, bottom = 0;
  std::uint32_t colour = 0;
  std::vector<Line> lines;
  std::vector<Circle> circles;
  std::vector<std::string> texts;
  void set_scale(double l, double t, double r, double b) override { left = l, top = t, right = r, bottom = b; }
  void clear() override { lines.clear(), circles.clear(), texts.clear(); }
  void set_colour(std::uint32_t c) override { colour = c; }
  void set_pen_width(int) override {}
  void circle(double x, double y, double r) override { circles.push_back({colour, x, y, r}); }
  void line(double x1, double y1, double x2, double y2) override { lines.push_back({colour, x1, y1, x2, y2}); }
  void text(double, double, std::string_view s) override { texts.emplace_back(s); }
  double scale_width() const override { return right - left; }
  double scale_left() const override { return left; }
  double scale_top() const override { return top; }
  double text_width(std::string_view) const override { return 0; }
  double text_height(std::string_view) const override { return 0; }

  bool has_line(std::uint32_t c, double x1, double y1, double x2, double y2) const {
    for (const Line& l : lines)
      if (l.colour == c && std::fabs(l.x1 - x1) < 1e-4 && std::fabs(l.y1 - y1) < 1e-4 && std::fabs(l.x2 - x2) < 1e-4 &&
          std::fabs(l.y2 - y2) < 1e-4)
        return true;
    return false;
  }
  int circles_at(double x, double y, std::uint32_t c) const {
    int n = 0;
    for (const Circle& k : circles)
      if (k.colour == c && std::fabs(k.x - x) < 1e-4 && std::fabs(k.y - y) < 1e-4) ++n;
    return n;
  }
};

constexpr std::uint32_t kGreen = gfx::rgb(0, 255, 0), kYellow = gfx::rgb(255, 255, 0),
                        kMagenta = gfx::rgb(196, 0, 196), kWhite = gfx::rgb(255, 255, 255);
constexpr float kLat = 53.6f, kLon = 10.0f;

ChartProcedure procedure(std::vector<TestRoute::Point> pts) {
  ChartProcedure p;
  p.name = "ABC1A";
  p.transition = "ABC";
  p.runway = "ALL";
  p.point_count = static_cast<std::int16_t>(pts.size());
  for (std::size_t j = 0; j < pts.size(); ++j) {
    p.points[j].ident = pts[j].ident;
    p.points[j].lat = pts[j].lat;
    p.points[j].lon = pts[j].lon;
  }
  return p;
}

class ChartViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    route.points = {{"EDDH", "", kLat, kLon},
                    {"ALPHA", "ISC", kLat + 0.3f, kLon + 0.3f},
                    {"HAM", "VOR", kLat + 0.6f, kLon + 0.2f},
                    {"EDDF", "", kLat + 1.0f, kLon}};
    set_export_sources(&route);
    g_cdu = {};
    g_chart_pick_list = 0;
    g_chart_pick_index = 0;
    chart_symbols() = {};
    // A SID 0.2 to 0.5 degrees north of the origin, within 0.1 east and west.
    g_chart_procedures = {procedure({{"AB", "", kLat + 0.2f, kLon - 0.1f},
                                     {"C", "", kLat + 0.3f, kLon + 0.1f},
                                     {"DEF", "", kLat + 0.4f, kLon},
                                     {"GHIJK", "", kLat + 0.5f, kLon + 0.05f}})};
    g_cdu.chart_count = 1;
  }
  void TearDown() override { set_export_sources(nullptr); }
  RecordingPicture draw() {
    RecordingPicture pic;
    draw_procedure_chart(pic);
    return pic;
  }
  TestRoute route;
};

TEST_F(ChartViewTest, SidMapAroundTheOrigin) {
  const RecordingPicture pic = draw();
  // E = 0.5 degrees, the view 1.15 E from the airport every way.
  EXPECT_NEAR(pic.left, kLon - 0.575, 1e-5);
  EXPECT_NEAR(pic.right, kLon + 0.575, 1e-5);
  EXPECT_NEAR(pic.top, kLat + 0.575, 1e-5);
  EXPECT_NEAR(pic.bottom, kLat - 0.575, 1e-5);
  // The airport in white, its ident; the last SID point's ident in green.
  EXPECT_EQ(pic.circles_at(kLon, kLat, kWhite), 1);
  EXPECT_EQ(pic.texts, (std::vector<std::string>{"EDDH", "GHIJK"}));
  // Legs: origin to point 0, then point to point; the one-letter point "C"
  // has no symbol but is joined.
  EXPECT_TRUE(pic.has_line(kGreen, kLon, kLat, kLon - 0.1f, kLat + 0.2f));
  EXPECT_TRUE(pic.has_line(kGreen, kLon - 0.1f, kLat + 0.2f, kLon + 0.1f, kLat + 0.3f));
  EXPECT_TRUE(pic.has_line(kGreen, kLon + 0.1f, kLat + 0.3f, kLon, kLat + 0.4f));
  EXPECT_EQ(pic.circles_at(kLon + 0.1f, kLat + 0.3f, kGreen), 0);
  EXPECT_EQ(pic.circles_at(kLon - 0.1f, kLat + 0.2f, kGreen), 1);
  // Route symbols for the points between the ends only; route legs.
  EXPECT_EQ(pic.circles_at(kLon + 0.3f, kLat + 0.3f, kYellow) + pic.circles_at(kLon + 0.3f, kLat + 0.3f, gfx::rgb(255, 128, 0)), 1);
  EXPECT_EQ(pic.circles_at(kLon, kLat + 1.0f, kMagenta), 0);
  EXPECT_TRUE(pic.has_line(kMagenta, kLon, kLat, kLon + 0.3f, kLat + 0.3f));
  EXPECT_TRUE(pic.has_line(kMagenta, kLon + 0.3f, kLat + 0.3f, kLon + 0.2f, kLat + 0.6f));
  EXPECT_TRUE(pic.has_line(kMagenta, kLon + 0.2f, kLat + 0.6f, kLon, kLat + 1.0f));
}

TEST_F(ChartViewTest, StarEndsAtTheDestinationAndMissedApproachIsNotJoined) {
  g_cdu.chart_kind = 1;
  for (const auto& [ident, joined] : {std::pair<std::string, bool>{"MA-23", false}, {"RW23", true}}) {
    route.points[2].ident = ident;
    const RecordingPicture pic = draw();
    EXPECT_EQ(pic.has_line(kMagenta, kLon + 0.2f, kLat + 0.6f, kLon, kLat + 1.0f), joined) << ident;
    // Reference airport: the destination; the last STAR point joins it.
    EXPECT_NEAR(pic.top, kLat + 1.0f + 1.15 * 0.8, 1e-5);
    EXPECT_TRUE(pic.has_line(kGreen, kLon + 0.05f, kLat + 0.5f, kLon, kLat + 1.0f));
    EXPECT_EQ(pic.texts.back(), "AB");
  }
}

TEST_F(ChartViewTest, PickingTheNearestPoint) {
  // The one-letter procedure point is pickable.
  term_pic_MouseDown(1, 0, kLon + 0.1f, kLat + 0.29f);
  EXPECT_EQ(g_chart_pick_list, 1);
  EXPECT_EQ(g_chart_pick_index, 1);
  RecordingPicture pic = draw();
  EXPECT_EQ(pic.texts.back(), "GHIJK");
  // A right click leaves the pick.
  term_pic_MouseDown(2, 0, kLon, kLat);
  EXPECT_EQ(g_chart_pick_list, 1);
  // A tie goes to the route point; the ends of the route can be picked.
  g_chart_procedures[0].points[2].lat = kLat + 0.6f;
  g_chart_procedures[0].points[2].lon = kLon + 0.2f;
  term_pic_MouseDown(1, 0, kLon + 0.2f, kLat + 0.6f);
  EXPECT_EQ(g_chart_pick_list, 0);
  EXPECT_EQ(g_chart_pick_index, 2);
  EXPECT_EQ(draw().circles_at(kLon + 0.2f, kLat + 0.6f, kYellow), 1);
  term_pic_MouseDown(1, 0, kLon, kLat + 1.01f);
  EXPECT_EQ(g_chart_pick_index, 3);

  // The pick stays across paging; it shows where the new procedure has the index.
  term_pic_MouseDown(1, 0, kLon + 0.05f, kLat + 0.5f);
  ASSERT_EQ(g_chart_pick_list, 1);
  ASSERT_EQ(g_chart_pick_index, 3);
  g_chart_procedures.push_back(procedure({{"XY", "", kLat - 0.1f, kLon}, {"ZZZ", "", kLat - 0.2f, kLon}}));
  g_chart_procedures.push_back(g_chart_procedures[0]);
  g_cdu.chart_count = 3;
  g_cdu.chart_index = 1;
  pic = draw();
  EXPECT_EQ(g_chart_pick_index, 3);
  for (const auto& c : pic.circles) EXPECT_NE(c.colour, kYellow);
  g_cdu.chart_index = 2;
  EXPECT_EQ(draw().circles_at(kLon + 0.05f, kLat + 0.5f, kYellow), 1);
}

TEST_F(ChartViewTest, EmptyOrOddHeadersDrawAFixedSmallMap) {
  for (const std::int16_t count : {std::int16_t{0}, std::int16_t{-5}}) {
    g_chart_procedures[0].point_count = count;
    const RecordingPicture pic = draw();
    EXPECT_GT(pic.scale_width(), 0.0);
    EXPECT_TRUE(std::isfinite(pic.scale_width()));
    for (const auto& l : pic.lines) EXPECT_NE(l.colour, kGreen);
  }
  // All points at the airport: E = 0.
  g_chart_procedures[0] = procedure({{"AB", "", kLat, kLon}});
  EXPECT_GT(draw().scale_width(), 0.0);
  // A count above 100 is taken as 100; a route of the origin alone has no
  // legs, one of the two airports the leg between them.
  g_chart_procedures[0].point_count = 30000;
  EXPECT_EQ(chart_point_count(g_chart_procedures[0]), 100);
  route.points.erase(route.points.begin() + 1, route.points.end() - 1);
  EXPECT_TRUE(draw().has_line(kMagenta, kLon, kLat, kLon, kLat + 1.0f));
  route.points.resize(1);
  for (const auto& l : draw().lines) EXPECT_NE(l.colour, kMagenta);
}

// The chart over the CDU face: the mouse's press in picture pixels picks,
// and the frame shows the map.
TEST_F(ChartViewTest, ChartOnTheCduFace) {
  InputCdu cdu;
  set_export_sources(&route);
  g_chart_procedures.resize(1);
  g_cdu.chart_count = 1;
  install_chart_view();
  show_chart_view();
  EXPECT_TRUE(g_cdu.chart_view_shown);
  cdu.renderer.render_cdu(true);
  ASSERT_TRUE(cdu.renderer.last_frame_complete());
  const QImage& img = cdu.picture.image();
  EXPECT_TRUE(img.save(QDir::current().filePath("chart_view.png")));

  SurfaceChartPicture probe(*cdu.images.back_buffer, chart_picture_rect(), kChartBackground);
  probe.set_scale(kLon - 0.575, kLat + 0.575, kLon + 0.575, kLat - 0.575);
  // Whether a pixel within one of a user point has the colour.
  auto near = [&](double lon, double lat, QRgb colour) {
    const int x = static_cast<int>(std::lround(probe.px(lon))), y = static_cast<int>(std::lround(probe.py(lat)));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (img.pixel(x + dx, y + dy) == colour) return true;
    return false;
  };
  auto pixel = [&](double lon, double lat) {
    return img.pixel(static_cast<int>(std::lround(probe.px(lon))), static_cast<int>(std::lround(probe.py(lat))));
  };
  // Midpoints of a green procedure leg and a magenta route leg; the white
  // airport circle d = H / 30 to the right of the airport; dark background.
  EXPECT_TRUE(near(kLon - 0.05, kLat + 0.1, qRgb(0, 255, 0)));
  EXPECT_TRUE(near(kLon + 0.15, kLat + 0.15, qRgb(196, 0, 196)));
  EXPECT_TRUE(near(kLon + 0.575 / 30, kLat, qRgb(255, 255, 255)));
  EXPECT_EQ(pixel(kLon - 0.4, kLat - 0.4), qRgb(13, 13, 13));

  // A left press at the pixel of point "DEF" picks it.
  MouseEvent e{kButtonLeft, 0, static_cast<float>(probe.px(kLon)), static_cast<float>(probe.py(kLat + 0.4))};
  cdu.mouse.mouse_down(e);
  cdu.mouse.mouse_up(e);
  EXPECT_EQ(g_chart_pick_list, 1);
  EXPECT_EQ(g_chart_pick_index, 2);
  g_input.mouse_pointer = kPointerCustom;
  term_pic_MouseMove();
  EXPECT_EQ(g_input.mouse_pointer, kPointerDefault);
}

}  // namespace
}  // namespace nc::test
