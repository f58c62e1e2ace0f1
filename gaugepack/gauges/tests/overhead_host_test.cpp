// The alerting and overhead panels in the built module: the overhead
// scenario passes, and the windows are drawn lit under the light test, then
// unlit, under the flood lights and at night (PNGs for a look, pixel probes
// of a lit pushbutton legend, a crew-alerting tile and the fire handle).
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "content/pictures/main_panel_layout.h"
#include "platform/winsys/namespace.h"
#include "simhost/host.h"
#include "simhost/panel_config.h"
#include "simhost/panel_view.h"
#include "simhost/panel_view_window.h"
#include "simhost/scenario.h"

namespace {

namespace fs = std::filesystem;

fs::path simroot() {
  const char* root = std::getenv("AV_SIMROOT");
  return root != nullptr ? fs::path(root) : fs::path(GP_SIMROOT);
}

std::string read(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True when some pixel of the box (window pixels) passes the test.
bool any_pixel(const QImage& image, int x, int y, int w, int h, const std::function<bool(QColor)>& test) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      if (image.valid(xx, yy) && test(image.pixelColor(xx, yy))) return true;
  return false;
}

bool amber(QColor c) { return c.red() > 200 && c.green() > 110 && c.green() < 200 && c.blue() < 90; }
bool red(QColor c) { return c.red() > 190 && c.green() < 100 && c.blue() < 100; }
int brightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

// Placements of the panel configuration, in window pixels.
constexpr int kElecX = 10, kElecY = 225;  // window 20
constexpr int kFirlX = 10, kFirlY = 10;   // window 20
constexpr int kCcasX = main_panel::at("CCAS").x, kCcasY = main_panel::at("CCAS").y;  // window 0

TEST(OverheadInHost, PanelsWorkAndLookLitUnlitAndAtNight) {
  ws::setNamespace("gpovhd" + std::to_string(::getpid()));
  simhost::HostOptions o;
  o.module = simroot() / "Gauges" / "Gaugepack.gau";
  const auto panel = simhost::read_panel_config(
      (simroot() / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg").string());
  ASSERT_TRUE(panel.has_value());
  o.panel = *panel;
  o.virtual_clock = true;
  o.headless = true;
  simhost::PanelViewSession panels(o.module, o.panel);
  panels.prepare(o);
  simhost::Host host(o);
  panels.attach(host);
  ASSERT_TRUE(host.start()) << host.error();

  std::ostringstream out;
  auto result = simhost::run_scenario(host, read(GP_OVERHEAD_SCENARIO), out);
  ASSERT_TRUE(result.ok) << out.str();
  EXPECT_EQ(result.failures, 0) << out.str();

  simhost::PanelView& view = *panels.view();
  const fs::path shots = GP_SCREENSHOT_DIR;
  // Under the light test: DC GEN 1 shows FAULT, the ENG 1 FIRE tile and
  // the handle are lit.
  EXPECT_FALSE(view.save_screenshots(shots / "test").empty());
  QImage overhead = view.render(20);
  QImage main_panel = view.render(0);
  EXPECT_TRUE(any_pixel(overhead, kElecX + 25 + 4, kElecY + 477 + 3, 32, 16, amber)) << "DC GEN 1 FAULT legend";
  EXPECT_FALSE(any_pixel(overhead, kElecX + 25 + 4, kElecY + 477 + 21, 32, 16, amber)) << "the OFF legend is white";
  EXPECT_TRUE(any_pixel(main_panel, kCcasX + 15, kCcasY + 3, 24, 6, red)) << "ENG 1 FIRE tile";
  EXPECT_TRUE(any_pixel(overhead, kFirlX + 51 + 40, kFirlY + 14, 100, 30, red)) << "fire handle";
  // BAT (at 208,141 of ELEC, 35 x 100) is on: one lever, up, and nothing
  // of an OFF lever below its base.
  const auto lever = [](QColor c) { return qGray(c.rgb()) > 185; };
  EXPECT_TRUE(any_pixel(overhead, kElecX + 208 + 15, kElecY + 141 + 8, 5, 30, lever)) << "BAT lever up";
  EXPECT_FALSE(any_pixel(overhead, kElecX + 208 + 15, kElecY + 141 + 64, 5, 32, lever)) << "no second lever down";

  // The light test off: the handle stays lit for the engine fire warning
  // the test left standing; DC GEN 1 is dark again.
  result = simhost::run_scenario(host, "click ABLD 140 170\nwait 300\nframes 1\n", out);
  EXPECT_EQ(result.failures, 0);
  EXPECT_FALSE(view.save_screenshots(shots / "unlit").empty());
  overhead = view.render(20);
  EXPECT_FALSE(any_pixel(overhead, kElecX + 25 + 4, kElecY + 477 + 3, 32, 16, amber));
  const int face_day = brightness(overhead, kElecX + 130, kElecY + 60);

  // Dome lights on: the lit copies draw; at night the faces darken and the
  // lit copies keep their brightness.
  result = simhost::run_scenario(host, "click CALL 40 80\nwait 300\nframes 1\n", out);
  EXPECT_EQ(result.failures, 0);
  EXPECT_FALSE(view.save_screenshots(shots / "lit").empty());
  const int handle_day = brightness(view.render(20), kFirlX + 51 + 93, kFirlY + 28);
  view.set_night(0.85);
  EXPECT_FALSE(view.save_screenshots(shots / "night").empty());
  overhead = view.render(20);
  EXPECT_LT(brightness(overhead, kElecX + 130, kElecY + 60), face_day / 2) << "the face darkens at night";
  EXPECT_NEAR(brightness(overhead, kFirlX + 51 + 93, kFirlY + 28), handle_day, 12) << "the lit handle stays bright";
  host.stop();
}

}  // namespace
