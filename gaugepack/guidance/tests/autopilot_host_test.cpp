// The built module in the simulator stand-in: the autopilot panel, the mode
// machines and the LNAV coupling flying the aircraft model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/winsys/namespace.h"
#include "simhost/host.h"
#include "simhost/panel_config.h"
#include "simhost/scenario.h"

namespace {

namespace fs = std::filesystem;

// The environment variable AV_SIMROOT wins over the compiled-in GP_SIMROOT, so one built test can
// run against another simulator folder.
fs::path simroot() {
  const char* root = std::getenv("AV_SIMROOT");
  return root != nullptr ? fs::path(root) : fs::path(GP_SIMROOT);
}

TEST(AutopilotInHost, GroundInhibitHeadingHoldAndLnavCoupling) {
  // The process id makes the namespace differ between test processes running at once; it is set
  // before the host is built and started.
  ws::setNamespace("gpaplt" + std::to_string(::getpid()));
  simhost::HostOptions o;
  o.module = simroot() / "Gauges" / "Gaugepack.gau";
  const auto panel = simhost::read_panel_config(
      (simroot() / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg").string());
  // An empty result must end the test here, since the next line dereferences it.
  ASSERT_TRUE(panel.has_value());
  o.panel = *panel;
  simhost::Host host(o);
  ASSERT_TRUE(host.start()) << host.error();
  std::ifstream in(GP_AUTOPILOT_SCENARIO);
  std::stringstream text;
  text << in.rdbuf();
  std::ostringstream out;
  const auto result = simhost::run_scenario(host, text.str(), out);
  // EXPECT, not ASSERT: a failed scenario prints its collected output and still reaches
  // host.stop().
  EXPECT_TRUE(result.ok) << out.str();
  EXPECT_EQ(result.failures, 0) << out.str();
  host.stop();
}

}  // namespace
