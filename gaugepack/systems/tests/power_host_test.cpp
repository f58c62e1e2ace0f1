// The built module in the simulator stand-in: power lever 1 in its notch is
// driven until engine 1 meets the take-off torque.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/winsys/namespace.h"
#include "simhost/scenario.h"

namespace {

TEST(PowerManagementInHost, PowerLeverDrivenToTheTakeoffTorque) {
  ws::setNamespace("gppower" + std::to_string(::getpid()));
  const char* root = std::getenv("AV_SIMROOT");
  std::ostringstream out;
  const auto result = simhost::run_module_scenario(root ? root : GP_SIMROOT, "ATR 72-500 Aerovane Pro", GP_SCENARIO, out);
  EXPECT_TRUE(result.ok) << out.str();
  EXPECT_EQ(result.failures, 0) << out.str();
}

}  // namespace
