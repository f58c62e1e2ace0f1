// The glass displays in the simulator stand-in: the headless scenario run by
// the simhost program with screenshots, and the pictures probed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "content/pictures/main_panel_layout.h"

namespace {

namespace fs = std::filesystem;

fs::path simroot() {
  const char* root = std::getenv("AV_SIMROOT");
  return root != nullptr ? fs::path(root) : fs::path(GP_SIMROOT);
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct HostRun {
  int status = -1;
  std::string output;
  fs::path dir;
  QImage window(int ident) const { return QImage(QString::fromStdString((dir / ("window-" + std::to_string(ident) + ".png")).string())); }
};

// Runs the scenario with extra lines after it and takes the screenshots.
HostRun run_scenario(const std::string& name, const std::string& extra) {
  HostRun r;
  r.dir = fs::temp_directory_path() / ("efis-host-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(r.dir);
  fs::create_directories(r.dir);
  const fs::path script = r.dir / "efis.scn";
  std::ofstream(script) << read_file(GP_EFIS_SCENARIO) << extra;
  const std::string command = "AV_NAMESPACE=efis" + std::to_string(::getpid()) + " QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null '" + std::string(GP_SIMHOST_PROGRAM) +
                              "' --simroot '" + simroot().string() + "' --module '" +
                              (simroot() / "Gauges" / "Gaugepack.gau").string() + "' --aircraft '" +
                              (simroot() / "Aircraft" / "ATR 42-500 Aerovane Pro").string() + "' --scenario '" +
                              script.string() + "' --screenshot '" + r.dir.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) r.output += buf;
  r.status = ::pclose(pipe);
  return r;
}

// Where the panels place the displays: the main panel's at their own width
// (178 mm), so their surfaces are the 174 x 140 picture, drawn at 0.99; the
// zoom window's at twice that width, a 348 x 280 surface at 2.0.
struct Placement {
  double x, y, scale;
};
constexpr Placement kMainPfd{main_panel::at("PFD").x, main_panel::at("PFD").y, 0.99};
constexpr Placement kSecondPfd{main_panel::at("PFDA").x, main_panel::at("PFDA").y, 0.99};
constexpr Placement kMainNd{main_panel::at("ND").x, main_panel::at("ND").y, 0.99};
constexpr Placement kZoomPfd{0, 0, 2.0};

// The aircraft of the scenario: 5 degrees nose up, banked 20 degrees right.
constexpr double kBankRad = 20.0 * 3.14159265358979 / 180.0;
constexpr double kHorizon = -5.0 * -1.926;  // below the centre in the turned frame

// A point of the turned sphere (origin at the centre) in window pixels.
QPoint sphere_point(const Placement& p, double x, double y) {
  const double fx = 87 + x * std::cos(kBankRad) - y * std::sin(kBankRad);
  const double fy = 70 + x * std::sin(kBankRad) + y * std::cos(kBankRad);
  return {static_cast<int>(std::lround(p.x + fx * p.scale)), static_cast<int>(std::lround(p.y + fy * p.scale))};
}
QPoint frame_point(const Placement& p, double fx, double fy) {
  return {static_cast<int>(std::lround(p.x + fx * p.scale)), static_cast<int>(std::lround(p.y + fy * p.scale))};
}

bool any_near(const QImage& img, QPoint at, int radius, const std::function<bool(QRgb)>& test) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const QPoint q = at + QPoint(dx, dy);
      if (img.valid(q) && test(img.pixel(q))) return true;
    }
  return false;
}
bool is_sky(QRgb c) { return (c & 0xFFFFFF) == 0x00BFFF; }
bool is_ground(QRgb c) { return (c & 0xFFFFFF) == 0xB8860B; }
bool is_yellow(QRgb c) { return qRed(c) > 120 && qGreen(c) > 120 && std::abs(qRed(c) - qGreen(c)) < 40 && qBlue(c) < 60; }
bool is_white(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }
bool is_black(QRgb c) { return (c & 0xFFFFFF) == 0; }

void expect_attitude(const QImage& img, const Placement& p, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_TRUE(is_sky(img.pixel(sphere_point(p, 2, -33)))) << "sky above the centre";
  EXPECT_TRUE(is_ground(img.pixel(sphere_point(p, -1, 32)))) << "ground below it";
  // The horizon is turned: 30 units either side of the centre it lies
  // 9.63 units below the centre line of the turned frame (a level horizon
  // would put the left ground probe in the sky and the right sky probe in
  // the ground).
  for (double x : {-30.0, 30.0}) {
    const QPoint above = sphere_point(p, x, kHorizon - 4), below = sphere_point(p, x, kHorizon + 4);
    EXPECT_TRUE(is_sky(img.pixel(above))) << x << " at " << above.x() << "," << above.y() << ": " << std::hex
                                          << img.pixel(above);
    EXPECT_TRUE(is_ground(img.pixel(below))) << x << " at " << below.x() << "," << below.y() << ": " << std::hex
                                             << img.pixel(below);
  }
  EXPECT_TRUE(any_near(img, frame_point(p, 87 - 20, 70 - 2), 1, is_yellow)) << "the left wing of the symbol";
  EXPECT_TRUE(any_near(img, frame_point(p, 87 + 20, 70 - 2), 1, is_yellow)) << "the right wing";
}

bool all_black(const QImage& img, const Placement& p) {
  for (int y = 2; y < 138; y += 3)
    for (int x = 2; x < 172; x += 3)
      if (!is_black(img.pixel(frame_point(p, x, y)))) return false;
  return true;
}

TEST(EfisInHost, PrimaryDisplaysAndTheZoomWindow) {
  const HostRun r = run_scenario("main", "");
  ASSERT_EQ(r.status, 0) << r.output;
  const QImage main = r.window(0), zoom = r.window(50);
  ASSERT_FALSE(main.isNull()) << r.output;
  ASSERT_FALSE(zoom.isNull()) << r.output;
  expect_attitude(main, kSecondPfd, "PFDA on the main panel");
  EXPECT_TRUE(all_black(main, kMainPfd)) << "the main PFD is covered by its zoom window";
  EXPECT_FALSE(all_black(main, kMainNd)) << "the ND shows its compass rose";
  EXPECT_EQ(zoom.size(), QSize(356, 290));
  expect_attitude(zoom, kZoomPfd, "zoom window");

  // The advisory display, once the autopilot panel carries its surface.
  if (r.output.find("picture 1480") != std::string::npos) {
    constexpr main_panel::Box aplt = main_panel::at("APLT");
    int text = 0;
    for (int y = aplt.y; y < aplt.y + 60; ++y)
      for (int x = aplt.x; x < aplt.x + aplt.w; ++x) {
        // Text drawn at the panel's own scale is smoothed: its pixels come
        // near the label and mode colours rather than on them.
        const QRgb c = main.pixel(x, y);
        auto near = [c](QRgb want) {
          return std::abs(qRed(c) - qRed(want)) < 48 && std::abs(qGreen(c) - qGreen(want)) < 48 &&
                 std::abs(qBlue(c) - qBlue(want)) < 48;
        };
        text += near(0xDCDCDC) || near(0x32CD32);
      }
    EXPECT_GT(text, 30) << "ADU text pixels";
  }
  fs::remove_all(r.dir);
}

TEST(EfisInHost, CompositeWhenTheNavigationDisplayIsDimmedOut) {
  const HostRun r = run_scenario("composite", "close 50\nreinstall ATR_DSPP_ND_DIM=10\nframes 3\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const QImage main = r.window(0);
  ASSERT_FALSE(main.isNull()) << r.output;
  EXPECT_TRUE(all_black(main, kMainNd));
  // The heading box's bottom line, black inside it, and no sphere below
  // 30 units under the centre.
  EXPECT_TRUE(any_near(main, frame_point(kMainPfd, 87 - 6, 70 + 29), 1, is_white)) << "heading box";
  EXPECT_TRUE(any_near(main, frame_point(kMainPfd, 87, 70 + 24), 3, is_white)) << "heading digits";
  EXPECT_TRUE(is_black(main.pixel(frame_point(kMainPfd, 87 - 25, 70 + 35))));
  EXPECT_TRUE(is_sky(main.pixel(sphere_point(kMainPfd, 2, -33))));
  EXPECT_TRUE(r.window(50).isNull()) << "the zoom window was closed";
  fs::remove_all(r.dir);
}

}  // namespace
