// The built module in the simulator stand-in: the radio heads of the main
// panel and the pedestal powered, their windows, needles and buttons, the
// select mode typed on the simulator's keys, and the failure actions as the
// pedestal draws them (pixel probes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "content/pictures/main_panel_layout.h"
#include "content/pictures/pedestal_layout.h"
#include "gaugepack/gauges/tests/host_setup.h"
#include "gaugepack/gauges/tests/panels_in_host.h"
#include "platform/winsys/namespace.h"
#include "simhost/host.h"
#include "simhost/panel_view.h"
#include "simhost/panel_view_window.h"
#include "simhost/scenario.h"

namespace {

namespace fs = std::filesystem;
using gp_test::simroot;
using gp_test::read;

// A text line of a head on the Aft Pedestal (window 22): the head's place
// there plus the line's box (upper (4,14), lower (4,43), 104 x 25).
struct Line {
  int x, y;
};
constexpr int kLineW = 104, kLineH = 25;
constexpr Line on_pedestal(std::string_view head, int x, int y) {
  for (const pedestal::Box& b : pedestal::kGauges)
    if (head == b.name) return {b.x + x, b.y + y};
  return {-1000, -1000};
}
constexpr Line kAdfUpper = on_pedestal("ADF", 4, 14), kCom1Lower = on_pedestal("CMM1", 4, 43),
               kXpdr = on_pedestal("XPDR", 4, 14);

bool white(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool orange(QColor c) { return c.red() > 200 && c.green() > 40 && c.green() < 130 && c.blue() < 60; }

// The first and last column of the line with a pixel that passes (-1, -1
// for none).
std::pair<int, int> columns(const QImage& image, Line line, const std::function<bool(QColor)>& test) {
  int first = -1, last = -1;
  for (int x = line.x; x < line.x + kLineW; ++x)
    for (int y = line.y; y < line.y + kLineH; ++y)
      if (test(image.pixelColor(x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

QImage box(const QImage& image, Line line) { return image.copy(line.x, line.y, kLineW, kLineH); }

class RadiosInHost : public gp_test::PanelsInHost {
 protected:
  RadiosInHost() : PanelsInHost("gpradio") {}
  void run(const std::string& text) {
    const auto result = simhost::run_scenario(*host_, text, out_);
    EXPECT_TRUE(result.ok) << out_.str();
  }
  QImage pedestal() { return panels_->view()->render(22); }

  std::ostringstream out_;
};

TEST_F(RadiosInHost, HeadsShowTuneAndSelectTheRadios) {
  const auto result = simhost::run_scenario(*host_, read(GP_RADIOS_SCENARIO), out_);
  EXPECT_TRUE(result.ok) << out_.str();
  EXPECT_EQ(result.failures, 0) << out_.str();
  EXPECT_EQ(result.expectations, 60) << out_.str();

  // The transponder's tens digit selected: drawn white between orange
  // digits; the other heads' lines have nothing white.
  run("type t 3\nframes 1\n");
  QImage image = pedestal();
  const auto [white_first, white_last] = columns(image, kXpdr, white);
  const auto [orange_first, orange_last] = columns(image, kXpdr, orange);
  ASSERT_GE(white_first, 0) << "no white digit";
  ASSERT_GE(orange_first, 0);
  EXPECT_GT(white_last - white_first, 4);
  EXPECT_LT(orange_first, white_first);
  EXPECT_GT(orange_last, white_last);
  EXPECT_LT(white_last - white_first, (orange_last - orange_first) / 2) << "one digit of four";
  EXPECT_EQ(columns(image, kAdfUpper, white).first, -1);
  EXPECT_EQ(columns(image, kCom1Lower, white).first, -1);
  // Escape: no white left.
  run("type esc\nframes 1\n");
  EXPECT_EQ(columns(pedestal(), kXpdr, white).first, -1);
}

TEST_F(RadiosInHost, FailuresFreezeBlankAndZeroWhatTheyDraw) {
  run("set fuel_weight_per_unit 6.7\nset fuel_left_tank 500\nset fuel_right_tank 480\nset engine1_n1 80\n"
      "set engine2_n1 81\nset battery_master 1\nreinstall ATR_ELEC_BATTERY=1 ATR_ELEC_GEN1=1 ATR_ELEC_GEN2=1 "
      "ATR_MSYS_ADF_POWER=1 ATR_MSYS_CMM1_POWER=1 ATR_MSYS_XPDR_POWER=1\nset 617 0x2175\nopen 22\nwait 1000\n"
      "frames 10\n");
  const QImage before = pedestal();
  ASSERT_GE(columns(before, kCom1Lower, orange).first, 0) << out_.str();
  ASSERT_GE(columns(before, kAdfUpper, orange).first, 0);

  // COM failure (9, freeze): the COM 1 standby line keeps its picture while
  // the frequency moves, and follows again once the failure is over.
  run("fail 9 on\nset 617 0x3000\nframes 2\nexpect text CMM1 2 \"121.75\"\n");
  EXPECT_EQ(box(pedestal(), kCom1Lower), box(before, kCom1Lower));
  // "print elements" reports the line as drawn: the text it had.
  std::ostringstream printed;
  simhost::run_scenario(*host_, "print elements CMM1\n", printed);
  EXPECT_NE(printed.str().find("CMM1[2] kind 2 picture -1 shown text \"121.75\" failure 1"), std::string::npos)
      << printed.str();
  run("fail 9 off\nframes 1\nexpect text CMM1 2 \"130.00\"\n");
  EXPECT_NE(box(pedestal(), kCom1Lower), box(before, kCom1Lower));

  // Failure 20 (no draw): the read-outs vanish and come back.
  run("fail 20 on\nframes 2\n");
  QImage failed = pedestal();
  EXPECT_EQ(columns(failed, kAdfUpper, orange).first, -1);
  EXPECT_EQ(columns(failed, kXpdr, orange).first, -1);
  EXPECT_EQ(columns(failed, kCom1Lower, orange).first, -1);
  run("fail 20 off\nframes 2\n");
  EXPECT_GE(columns(pedestal(), kAdfUpper, orange).first, 0);

  // Failure 20 on the flap indicator (zero value): with the flaps out its
  // needle shows what it shows with the flaps up.
  constexpr auto flap = main_panel::at("FLAP");
  const auto flap_picture = [&] { return panels_->view()->render(0).copy(flap.x, flap.y, flap.w, flap.h); };
  run("set flaps_position 0\nframes 40\n");
  const QImage up = flap_picture();
  run("set flaps_position 16383\nframes 40\n");
  EXPECT_NE(flap_picture(), up) << "the needle shows the flaps out";
  run("fail 20 on\nframes 40\nexpect element FLAP 1 failure == 2\n");
  EXPECT_EQ(flap_picture(), up) << "the needle at its zero";
  run("fail 20 off\nframes 40\n");
  EXPECT_NE(flap_picture(), up);
}

// Cold and dark: every head switched on but no bus powered shows blank
// windows, and the gear, down and locked, shows no green; the battery on
// lights them all.
TEST_F(RadiosInHost, NothingUnpoweredIsLit) {
  const auto any = [](const QImage& image, int x, int y, int w, int h, const std::function<bool(QColor)>& test) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (test(image.pixelColor(i, j))) return true;
    return false;
  };
  const auto green = [](QColor c) { return c.green() > 150 && c.red() < 120 && c.blue() < 120; };
  constexpr auto nav1 = main_panel::at("NAV1"), nav2 = main_panel::at("NAV2"), gear = main_panel::at("GEAR");
  const auto check = [&](bool powered) {
    SCOPED_TRACE(powered ? "battery on" : "cold and dark");
    const QImage panel = panels_->view()->render(0), stand = pedestal();
    for (const auto& head : {nav1, nav2})
      EXPECT_EQ(any(panel, head.x, head.y, head.w, 36, orange), powered) << head.name;
    for (const Line line : {kAdfUpper, kCom1Lower, on_pedestal("CMM2", 4, 14), kXpdr})
      EXPECT_EQ(columns(stand, line, orange).first >= 0, powered) << line.x << "," << line.y;
    EXPECT_EQ(any(panel, gear.x, gear.y, gear.w, 40, green), powered) << "gear DN lights";
  };
  run("set battery_master 0\nset engine1_n1 0\nset engine2_n1 0\nset on_ground 1\nset 332 16383\nset 333 16383\n"
      "set 334 16383\nset 24 0x1080\nset 27 0x1130\nset 23 0x1890\nset 870 0x2400\nset 38 0x7421\n"
      "reinstall ATR_ELEC_BATTERY=0 ATR_ELEC_GEN1=0 ATR_ELEC_GEN2=0 ATR_MSYS_NAV1_POWER=1 ATR_MSYS_NAV2_POWER=1 "
      "ATR_MSYS_ADF_POWER=1 ATR_MSYS_CMM1_POWER=1 ATR_MSYS_CMM2_POWER=1 ATR_MSYS_XPDR_POWER=1\nopen 22\nwait 300\n"
      "frames 4\n");
  check(false);
  run("set fuel_weight_per_unit 6.7\nset fuel_left_tank 500\nset fuel_right_tank 480\nset engine1_n1 80\n"
      "set engine2_n1 81\nset battery_master 1\nreinstall ATR_ELEC_BATTERY=1 ATR_ELEC_GEN1=1 ATR_ELEC_GEN2=1\n"
      "wait 1000\nframes 10\n");
  check(true);
}

}  // namespace
