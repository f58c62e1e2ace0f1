// The built module in the simulator stand-in: a VNAV climb and level-off
// flown by the link cycle, and the log of its VNAV states.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winsys/namespace.h"
#include "simhost/scenario.h"

namespace {

TEST(VnavInHost, ClimbLevelsOffAndLogsEachState) {
  ws::setNamespace("gpvnav" + std::to_string(::getpid()));
  const char* env_root = std::getenv("AV_SIMROOT");
  const std::filesystem::path root = env_root ? env_root : GP_SIMROOT;
  const std::filesystem::path log = root / "PerformanceGauge.txt";
  std::filesystem::remove(log);
  std::ostringstream out;
  const auto result = simhost::run_module_scenario(root.string(), "ATR 72-500 Aerovane Pro", GP_VNAV_SCENARIO, out);
  EXPECT_TRUE(result.ok) << out.str();
  EXPECT_EQ(result.failures, 0) << out.str();
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Current VNAV Mode - 0");
  EXPECT_EQ(lines[lines.size() - 2], "Current VNAV Mode - 3");
  EXPECT_EQ(lines[lines.size() - 1], "Current VNAV Mode - 5");
  std::filesystem::remove(log);
}

}  // namespace
