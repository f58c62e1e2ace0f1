// The built module in the simulator stand-in flies a short route: LNAV on
// the display panel's FMC source, NAV and AP on the autopilot panel.  The
// stand-in turns the heading but never moves the aircraft, so the test
// moves it along the true heading at 250 kt between host steps.  At the
// route's end the guidance clears lnav and vnav; the autopilot's coupling
// writes lnav 1 again on its next frame while LNAV stays engaged, so the
// end shows in vnav and the cleared heading target.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/panel/variables.h"
#include "platform/winsys/namespace.h"
#include "simhost/host.h"
#include "simhost/panel_config.h"
#include "simhost/scenario.h"

namespace {

namespace pv = panel::var;

constexpr double kLatUnit = 8.998430543236016e-06;
constexpr double kLonUnit = 1.2789763768842566e-12;
constexpr double kGroundSpeed = 250.0;  // kt
constexpr double kPi = 3.14159265358979323846;

// Departure 0N 0E; track legs of 3 nm east to route points 0, 1 and 2; in
// the air at 5000 ft, Mach 0.4 at 15 C.
constexpr const char* kSetUp = R"(
model on
reinstall ATR_ELEC_BATTERY=1 ATR_MSYS_ELEC_BATT_STATUS=12 ATR_ELEC_DC_EXT=1 ATR_MSYS_APLT_HDG=90
frames 3
wait 300
set on_ground 0
set altitude 5000
set 73 1524
set 64 8192
set 350 0.05859375
set 61 250
set heading_magnetic 90
set 86 90
block FM_Flight_Plan dept_lat 0
block FM_Flight_Plan dept_lon 0
block FM_Flight_Plan wpt[0].lat 0
block FM_Flight_Plan wpt[0].lon 0.05
block FM_Flight_Plan wpt[1].lat 0
block FM_Flight_Plan wpt[1].lon 0.1
block FM_Flight_Plan wpt[2].lat 0
block FM_Flight_Plan wpt[2].lon 0.15
block FM_Flight_Plan num_wpt 2
block FM_Flight_Plan cur_hold 99
block FM_Flight_Plan current_point 0
block FM_Change current_point 0
block FM_Performance holding 0
block FM_Panel lnav 0
block FM_Panel vnav 1
open 27
frames 2
click DSPP 350 30
frames 2
click APLT 15 80
click APLT 115 67
wait 300
expect block FM_Panel lnav == 1
)";

class LateralInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ws::setNamespace("gplat" + std::to_string(::getpid()));
    const char* env = std::getenv("AV_SIMROOT");
    const std::filesystem::path root = env ? env : GP_SIMROOT;
    auto panel = simhost::read_panel_config((root / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg").string());
    ASSERT_TRUE(panel);
    simhost::HostOptions options;
    options.module = root / "Gauges" / "Gaugepack.gau";
    options.panel = std::move(*panel);
    host_ = std::make_unique<simhost::Host>(std::move(options));
    ASSERT_TRUE(host_->start()) << host_->error();
  }
  void TearDown() override {
    if (host_) host_->stop();
  }
  void run(const std::string& text) {
    std::ostringstream out;
    const auto r = simhost::run_scenario(*host_, text, out);
    EXPECT_TRUE(r.ok) << text << "\n" << out.str();
  }
  double block(const std::string& block, const std::string& field) {
    std::ostringstream out;
    simhost::run_scenario(*host_, "print block " + block + " " + field + "\n", out);
    const std::string s = out.str();
    const auto eq = s.find(" = ");
    return eq == std::string::npos ? NAN : std::atof(s.c_str() + eq + 3);
  }
  std::unique_ptr<simhost::Host> host_;
};

TEST_F(LateralInHost, EveryPointSequencedInOrderAndTheBugFollowsTheGuidance) {
  run(kSetUp);
  simhost::Variables& v = host_->variables();
  double lat = 0.002, lon = -0.01;  // a little left of the first leg, short of the departure
  std::vector<int> sequence{0};
  int bug_checks = 0;
  for (int step = 0; step < 400; ++step) {
    v.set(pv::kLatitude, lat / kLatUnit);
    v.set(pv::kLongitude, (lon < 0 ? lon + 360.0 : lon) / kLonUnit);
    run("wait 1000\n");
    const auto point = static_cast<int>(block("FM_Change", "current_point"));
    if (point != sequence.back()) sequence.push_back(point);
    // The route's end clears the targets, vnav and lnav; the coupling
    // writes lnav again while the autopilot's LNAV stays engaged.
    if (block("FM_Performance", "hdg_hold") != 1) {
      if (bug_checks > 0) break;
    } else {
      EXPECT_NEAR(v.number(pv::kAutopilotHeading), block("FM_Performance", "hdg_var"), 0.5) << "step " << step;
      ++bug_checks;
    }
    const double h = v.number(pv::kHeadingTrue) * kPi / 180.0, nm = kGroundSpeed / 3600.0;
    lat += nm * std::cos(h) / 60.0;
    lon += nm * std::sin(h) / 60.0 / std::cos(lat * kPi / 180.0);
  }
  EXPECT_EQ(sequence, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(block("FM_Panel", "vnav"), 0) << "the route ends";
  EXPECT_EQ(block("FM_Performance", "hdg_var"), 0);
  EXPECT_EQ(block("FM_Change", "panel_change"), 3);
  EXPECT_GT(bug_checks, 20);
  EXPECT_NEAR(lat, 0.0, 0.01) << "the aircraft was steered onto the legs";
  EXPECT_GT(lon, 0.1);
  EXPECT_LT(lon, 0.16);
}

}  // namespace
