// The navigation display's map and the TCAS indicators in the simulator
// stand-in: the headless scenario with screenshots, and the pictures probed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "content/pictures/main_panel_layout.h"

namespace {

namespace fs = std::filesystem;

struct NdTcasRun {
  int status = -1;
  std::string output;
  fs::path dir;
  QImage window(int ident) const {
    return QImage(QString::fromStdString((dir / ("window-" + std::to_string(ident) + ".png")).string()));
  }
};

NdTcasRun run_nd_tcas() {
  const char* env_root = std::getenv("AV_SIMROOT");
  const fs::path root = env_root != nullptr ? fs::path(env_root) : fs::path(GP_SIMROOT);
  NdTcasRun r;
  r.dir = fs::temp_directory_path() / ("nd-tcas-host-" + std::to_string(::getpid()));
  fs::remove_all(r.dir);
  fs::create_directories(r.dir);
  const std::string command = "AV_NAMESPACE=ndtcas" + std::to_string(::getpid()) +
                              " QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null '" + std::string(GP_SIMHOST_PROGRAM) +
                              "' --simroot '" + root.string() + "' --module '" +
                              (root / "Gauges" / "Gaugepack.gau").string() + "' --aircraft '" +
                              (root / "Aircraft" / "ATR 42-500 Aerovane Pro").string() + "' --scenario '" +
                              std::string(GP_ND_TCAS_SCENARIO) + "' --screenshot '" + r.dir.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) r.output += buf;
  r.status = ::pclose(pipe);
  return r;
}

bool pixel_near(const QImage& img, QPoint at, int radius, const std::function<bool(QRgb)>& test) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const QPoint q = at + QPoint(dx, dy);
      if (img.valid(q) && test(img.pixel(q))) return true;
    }
  return false;
}
bool white_enough(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }
bool is_magenta(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) > 180; }
bool is_red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// The zoom windows at twice the size: the ND's 174 x 140 frame at 2.0 from
// the window's corner, the TCAS frame (84 x 83) at 2.0 from (44, 40).
QPoint nd_zoom(double fx, double fy) { return {static_cast<int>(std::lround(fx * 2)), static_cast<int>(std::lround(fy * 2))}; }
QPoint tcas_zoom(double fx, double fy) {
  return {static_cast<int>(std::lround(44 + fx * 2)), static_cast<int>(std::lround(40 + fy * 2))};
}

TEST(NdTcasInHost, RouteMapTrafficAndButtons) {
  const NdTcasRun r = run_nd_tcas();
  ASSERT_EQ(r.status, 0) << r.output;
  const QImage main = r.window(0), nd = r.window(51), vsi = r.window(52);
  ASSERT_FALSE(main.isNull()) << r.output;
  ASSERT_FALSE(nd.isNull()) << r.output;
  ASSERT_FALSE(vsi.isNull()) << r.output;
  EXPECT_EQ(vsi.size(), QSize(252, 252));

  // The map at 10 nm (8 units per nm) around the arc's centre (87, 100):
  // BRAVO 5 nm ahead and 1 nm right, the white leg on to CHARLIE 8 nm ahead
  // and 1 nm left.
  EXPECT_TRUE(pixel_near(nd, nd_zoom(87 + 8, 100 - 40), 3, is_magenta)) << "the active point's star";
  EXPECT_TRUE(pixel_near(nd, nd_zoom(87, 100 - 52), 2, white_enough)) << "the leg from BRAVO to CHARLIE";

  // The intruder 0.9 nm ahead at 6 nm range (5.5 units per nm) above the
  // own symbol at (42, 56.5); the needle straight up from (42, 43.5).
  EXPECT_TRUE(pixel_near(vsi, tcas_zoom(42, 56.5 - 4.95), 2, is_red)) << "the intruder's red square";
  for (double y : {20.0, 30.0}) EXPECT_TRUE(pixel_near(vsi, tcas_zoom(42, y), 1, white_enough)) << "needle at " << y;
  EXPECT_TRUE(pixel_near(vsi, tcas_zoom(9, 74), 1, white_enough)) << "the box of \"ABV\"";
  bool twelve = false;  // the "1" of "12" would lie left of the range box
  for (int y = 4; y <= 11; ++y)
    for (int x = 68; x <= 71; ++x) twelve |= white_enough(vsi.pixel(tcas_zoom(x, y)));
  EXPECT_FALSE(twelve) << "the range reads 6";

  // The main TVSI gave its picture to the zoom window: black.
  constexpr main_panel::Box tvsi = main_panel::at("TVSI");
  bool lit = false;
  for (int y = tvsi.y + 22; y < tvsi.y + 100; y += 2)
    for (int x = tvsi.x + 24; x < tvsi.x + 102; x += 2) lit |= (main.pixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_FALSE(lit);
  fs::remove_all(r.dir);
}

}  // namespace
