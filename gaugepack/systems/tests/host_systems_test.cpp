// The systems in the built module, on the ATR 72-500 panel in the simulator
// stand-in, driven by systems.scn.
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

fs::path simroot() {
  const char* root = std::getenv("AV_SIMROOT");
  return root != nullptr ? fs::path(root) : fs::path(GP_SIMROOT);
}

const bool kOwnNamespace = [] {
  ws::setNamespace("gpsys" + std::to_string(::getpid()));
  return true;
}();

TEST(SystemsInHost, ScenarioOnThe72500) {
  simhost::HostOptions o;
  o.module = simroot() / "Gauges" / "Gaugepack.gau";
  const fs::path cfg = simroot() / "Aircraft" / "ATR 72-500 Aerovane Pro" / "panel" / "panel.cfg";
  auto panel = simhost::read_panel_config(cfg.string());
  ASSERT_TRUE(panel.has_value()) << cfg;
  o.panel = *panel;
  simhost::Host host(o);
  ASSERT_TRUE(host.start()) << host.error();

  std::ifstream in(GP_SYSTEMS_SCENARIO);
  ASSERT_TRUE(in) << GP_SYSTEMS_SCENARIO;
  std::stringstream text;
  text << in.rdbuf();
  std::ostringstream out;
  const auto result = simhost::run_scenario(host, text.str(), out);
  EXPECT_TRUE(result.ok) << out.str();
  EXPECT_GE(result.expectations, 20) << out.str();
  host.stop();
}

}  // namespace
