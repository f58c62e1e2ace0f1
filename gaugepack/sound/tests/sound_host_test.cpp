// The sound scenario through the simulator stand-in program, on the built
// module in the simulator root.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

TEST(SoundInHost, ScenarioPasses) {
  const char* env_root = std::getenv("AV_SIMROOT");
  const std::string root = env_root != nullptr ? env_root : GP_SIMROOT;
  // A namespace of its own: no other run's FSUIPC window answers.
  const std::string command = "cd '" + root + "' && AV_NAMESPACE=gpsound" + std::to_string(::getpid()) + " '" +
                              GP_SIMHOST_PROGRAM + "' --simroot '" + root +
                              "' --module Gauges/Gaugepack.gau --aircraft 'Aircraft/ATR 72-500 Aerovane Pro'" +
                              " --scenario '" + GP_SOUND_SCENARIO + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) output += buf;
  EXPECT_EQ(::pclose(pipe), 0) << output;
  EXPECT_NE(output.find("passed "), std::string::npos) << output;
  EXPECT_EQ(output.find("simhost: box"), std::string::npos) << output;
}

}  // namespace
