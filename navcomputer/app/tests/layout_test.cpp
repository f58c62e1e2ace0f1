// The program as the build lays it out under the simulator root: every
// model's copy reads settings that name its own aircraft folder, and that
// folder's weights read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"

namespace nc {
namespace {

namespace fsys = std::filesystem;

fsys::path simroot() {
  const char* r = std::getenv("AV_SIMROOT");
  return r ? fsys::path(r) : fsys::path();
}

TEST(LaidOutRoot, EachModelCopyReadsTheWeightsOfItsOwnAircraft) {
  const fsys::path folder = simroot() / "Skyrail Software" / "Waypoint Navigator";
  ASSERT_TRUE(fsys::exists(folder / "Navcomputer.cfg")) << folder;
  for (const std::string model : {"42-300", "42-500", "72-200", "72-212", "72-500"}) {
    SCOPED_TRACE(model);
    const ConfigFiles files = ConfigFiles::for_executable(folder / ("Navcomputer" + model));
    ASSERT_TRUE(fsys::exists(files.own));
    FmcSettings s;
    FmcState state{};
    read_config(files, s, state);
    EXPECT_EQ(s.AircraftFolder, "ATR " + model + " Aerovane Pro");
    // The shared settings still come through.
    EXPECT_EQ(s.IdentName, "ATR");
    EXPECT_EQ(s.Width, 5715);
    EXPECT_GT(s.weight_limits[1], 0.0f);

    EntryFlags flags{};
    ASSERT_TRUE(read_aircraft_weights(simroot(), s, state, flags, 4.5f));
    EXPECT_GT(state.zfw, 15.0f) << "empty weight and station loads, thousands of pounds";
    EXPECT_FLOAT_EQ(state.gross_weight, state.zfw + 4.5f);
  }
  g_changes.clear();
}

TEST(LaidOutRoot, ThePlainProgramNamesAnExistingAircraftToo) {
  const fsys::path folder = simroot() / "Skyrail Software" / "Waypoint Navigator";
  FmcSettings s;
  FmcState state{};
  read_config(ConfigFiles::for_executable(folder / "Navcomputer"), s, state);
  EntryFlags flags{};
  EXPECT_TRUE(read_aircraft_weights(simroot(), s, state, flags, 0.0f));
  EXPECT_GT(state.zfw, 0.0f);
}

}  // namespace
}  // namespace nc
