// The built module in the simulator stand-in: the FMC's takeoff N1 request
// flown by the link cycle's thrust step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/winsys/namespace.h"
#include "simhost/scenario.h"

namespace {

TEST(ThrustInHost, TakeoffN1RequestMovesBothThrottlesEveryCycle) {
  ws::setNamespace("gpthrust" + std::to_string(::getpid()));
  const char* root = std::getenv("AV_SIMROOT");
  std::ostringstream out;
  const auto result = simhost::run_module_scenario(root ? root : GP_SIMROOT, "ATR 72-500 Aerovane Pro", GP_SCENARIO, out);
  EXPECT_TRUE(result.ok) << out.str();
  EXPECT_EQ(result.failures, 0) << out.str();
}

}  // namespace
