// The built module in the simulator stand-in: the radio heads of the main
// panel and the pedestal powered, their windows, needles and buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/winsys/namespace.h"
#include "simhost/scenario.h"

namespace {

TEST(RadiosInHost, HeadsShowAndTuneTheRadios) {
  ws::setNamespace("gpradio" + std::to_string(::getpid()));
  const char* root = std::getenv("AV_SIMROOT");
  std::ostringstream out;
  const auto result =
      simhost::run_module_scenario(root ? root : GP_SIMROOT, "ATR 72-500 Aerovane Pro", GP_RADIOS_SCENARIO, out);
  EXPECT_TRUE(result.ok) << out.str();
  EXPECT_EQ(result.failures, 0) << out.str();
  EXPECT_EQ(result.expectations, 40) << out.str();
}

}  // namespace
