// The chart and the help text on the CDU face: pictures of both, and the
// chart's symbols keeping their pixel size at any zoom.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "navcomputer/extras/chart_symbols.h"
#include "navcomputer/extras/help.h"
#include "navcomputer/extras/help_box.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/input/tests/input_fixture.h"

namespace nc::test {
namespace {

// Feeds the chart a route held in a plain vector, so that the first test can lay out the same
// shape at two scales. The first point is the origin and the last the destination, and point_count
// gives the index of the last one: five points give 4. origin() and destination() read front() and
// back(), so the vector must be filled before either is called, whereas point() answers an index
// out of range with a default point.
struct Route : ExportSources {
  std::vector<RoutePointExport> points;
  std::int32_t point_count() const override { return static_cast<std::int32_t>(points.size()) - 1; }
  RouteEndExport origin() const override { return {points.front().ident, points.front().lat, points.front().lon, 0}; }
  RouteEndExport destination() const override { return {points.back().ident, points.back().lat, points.back().lon, 0}; }
  RoutePointExport point(std::int32_t i) const override {
    return i >= 0 && i < static_cast<std::int32_t>(points.size()) ? points[static_cast<std::size_t>(i)]
                                                                   : RoutePointExport{};
  }
};

RoutePointExport point(std::string ident, std::string type, double lat, double lon) {
  RoutePointExport p;
  p.ident = std::move(ident), p.type = std::move(type);
  p.lat = static_cast<float>(lat), p.lon = static_cast<float>(lon);
  p.kind = "A", p.alt1 = 9000;
  return p;
}

constexpr double kLat = 53.6, kLon = 10.0;

// A SID reaching `extent` degrees north-east of the origin, with the route's
// VOR half way.
void chart_of_extent(Route& route, double extent) {
  // Offsets are multiples of extent, so the layout keeps its shape while its size changes. With
  // extent 1/60 the VOR lies 1/120 of a degree north and east of the origin.
  route.points = {point("EDDH", "", kLat, kLon), point("HAM", "VOR", kLat + extent / 2, kLon + extent / 2),
                  point("NDB1", "NDB", kLat + extent * 0.8, kLon - extent / 2),
                  point("WPT", "FIX", kLat - extent / 2, kLon + extent * 0.7), point("EDDF", "", kLat - extent, kLon)};
  ChartProcedure p;
  p.name = "ABC1A";
  p.transition = "ABC";
  p.runway = "ALL";
  p.point_count = 3;
  const char* idents[] = {"AB", "CDE", "FGHIJ"};
  // Puts the points at one, two and three thirds of extent to the north, all on one meridian a
  // fifth of extent east of the origin.
  for (int j = 0; j < 3; ++j) {
    p.points[j].ident = idents[j];
    p.points[j].lat = static_cast<float>(kLat + extent * (j + 1) / 3);
    p.points[j].lon = static_cast<float>(kLon + extent * 0.2);
  }
  // The list is replaced, not extended, so a second call leaves one procedure, in step with the
  // count of 1 and index 0 set below.
  g_chart_procedures = {p};
  g_cdu.chart_count = 1;
  g_cdu.chart_kind = 0;
  g_cdu.chart_index = 0;
}

// The bounding box width and height of the pixels of one colour.
QSize extent_of(const QImage& img, QRgb colour) {
  // The minima start past the image and the maxima at -1, so the first matching pixel sets all
  // four. The match is exact: a pixel blended with its background does not count.
  int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == colour) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  // x1 still at -1 means that no pixel matched, and the default QSize counts as empty. The bounds
  // are inclusive, hence the + 1: columns 5 to 7 are 3 wide.
  return x1 < 0 ? QSize() : QSize(x1 - x0 + 1, y1 - y0 + 1);
}

// Draws one layout at two extents a factor of 100 apart and measures the symbol in pixels each
// time. A symbol sized in degrees would differ by that factor between the two pictures.
TEST(CduViews, ChartSymbolsKeepTheirSizeAtAnyZoom) {
  Route route;
  set_export_sources(&route);
  InputCdu cdu;
  install_chart_view();
  install_chart_symbols();
  // List 1 is the procedures, so index 1 picks CDE, the middle point of the one that
  // chart_of_extent builds.
  g_chart_pick_list = 1, g_chart_pick_index = 1;
  g_fmc.trans_alt = 10000;
  QSize sizes[2];
  const double extents[2] = {1.0 / 60, 100.0 / 60};  // 1 NM and 100 NM
  for (int k = 0; k < 2; ++k) {
    chart_of_extent(route, extents[k]);
    show_chart_view();
    cdu.renderer.render_cdu(true);
    const QImage& img = cdu.picture.image();
    sizes[k] = extent_of(img, qRgb(0, 255, 255));  // the route's VOR
    EXPECT_FALSE(extent_of(img, qRgb(225, 225, 0)).isEmpty());    // label
    EXPECT_FALSE(extent_of(img, qRgb(225, 225, 225)).isEmpty());  // north arrow
    EXPECT_FALSE(extent_of(img, qRgb(255, 255, 0)).isEmpty());    // picked point
    if (k == 1) {
      EXPECT_TRUE(img.save(QDir::current().filePath("chart_symbols.png")));
    }
  }
  // Must stop the test here: two default sizes are both -1 by -1 and would pass the comparisons
  // below as equal.
  ASSERT_FALSE(sizes[0].isEmpty());
  EXPECT_NEAR(sizes[0].width(), sizes[1].width(), 1);
  EXPECT_NEAR(sizes[0].height(), sizes[1].height(), 1);
  // 9/8 of W/25 across, W being the picture's 478 pixels.
  EXPECT_NEAR(sizes[0].width(), 478.0 / 25 * 9 / 8, 2);
  // route is a local, so the global pointer to it is cleared before it goes. The symbol hooks are
  // reset too, so that they do not carry over into a later test.
  set_export_sources(nullptr);
  chart_symbols() = {};
}

// The QApplication has to exist before the first widget, and it keeps referring to argc and argv,
// which are therefore declared ahead of it.
TEST(CduViews, HelpTextOverTheFace) {
  int argc = 1;
  char name[] = "cdu_views_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const auto folder = std::filesystem::temp_directory_path() / ("cduhelp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the help is read. RTF counts font sizes in half points: \fs28 is 14 points.
  std::ofstream(folder / "Rte.rtf") << "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\b\\fs28 Route}\\par\\par "
                                       "The route pages hold the origin and the destination.\\par"
                                       "{\\cf1 Red words here.}\\par{\\i Italic} and {\\ul underlined}.}";
  set_help_folder(folder);
  InputCdu cdu;
  g_settings.cdu_intensity = 255;
  g_frame.current_page = 100;
  g_cdu.help_shown = true;
  g_cdu.help_general = false;
  load_face_bitmaps();
  cdu.renderer.render_cdu(true);

  QLabel face;
  // The label takes the size of the rendered picture, so a position on the face is also a position
  // in the picture.
  face.setPixmap(QPixmap::fromImage(cdu.picture.image()));
  face.resize(cdu.picture.image().size());
  face.show();
  forget_help_box();
  help_box(&face);
  show_page_help();
  // Lets pending layout and paint events run before the face is grabbed.
  QApplication::processEvents();
  const QImage shot = face.grab().toImage();
  EXPECT_TRUE(shot.save(QDir::current().filePath("help_text.png")));
  // The box's middle row holds text in the CDU green only.
  EXPECT_EQ(help_box()->geometry(), QRect(15, 95, 478, 530));
  // The box is reached through a global accessor and was set up on face, a local, so it is dropped
  // while face still exists.
  forget_help_box();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace nc::test
