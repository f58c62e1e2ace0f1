// The systems in the built module, on the ATR 72-500 panel in the simulator
// stand-in, driven by systems.scn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/winsys/namespace.h"
#include "simhost/scenario.h"

namespace {

TEST(SystemsInHost, ScenarioOnThe72500) {
  ws::setNamespace("gpsys" + std::to_string(::getpid()));
  const char* root = std::getenv("AV_SIMROOT");
  std::ostringstream out;
  const auto result =
      simhost::run_module_scenario(root ? root : GP_SIMROOT, "ATR 72-500 Aerovane Pro", GP_SYSTEMS_SCENARIO, out);
  EXPECT_TRUE(result.ok) << out.str();
  EXPECT_GE(result.expectations, 20) << out.str();
}

}  // namespace
