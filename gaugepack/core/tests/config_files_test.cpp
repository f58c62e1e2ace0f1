// The readers against real files through the platform's profile functions,
// in a simulator folder of their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/host.h"
#include "gaugepack/core/model_options.h"

namespace gp {
namespace {

namespace fs = std::filesystem;

struct SimFolder : ::testing::Test {
  fs::path previous = fs::current_path();
  fs::path root = fs::temp_directory_path() / ("gp_core_cfg_" + std::to_string(::getpid()));
  SimFolder() {
    fs::create_directories(root);
    fs::current_path(root);
    state = AircraftState{};
  }
  ~SimFolder() override {
    fs::current_path(previous);
    fs::remove_all(root);
    state = AircraftState{};
  }
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
};

TEST_F(SimFolder, ZeroFuelWeightFromARealLookingConfiguration) {
  // Folder and file name in other letter cases than the reader asks for.
  write("aircraft/ATR 72-500 AEROVANE PRO/aircraft.CFG",
        "[fltsim.0]\r\n"
        "title=ATR 72-500\r\n"
        "\r\n"
        "[Weight_And_Balance]\r\n"
        "max_gross_weight = 49603  // (pounds)\r\n"
        "Empty_Weight = 29700.0 // (pounds)\r\n"
        "; station_load.0 = 9999  (a comment line)\r\n"
        "max_number_of_stations = 50\r\n"
        "station_load.0 = \"170.0, 22.0, -1.5, 3.0\"  // Pilot\r\n"
        "STATION_LOAD.1 = 170.0, 22.0, 1.5, 3.0  // Co-pilot\r\n"
        "station_load.2 = \"1200, 0, 0, 0\"\r\n"
        "station_load.3=35\r\n"
        "station_load.5 = 5000\r\n");
  state.ATR_MSYS_MODEL = 72500;
  EXPECT_EQ(read_zero_fuel_weight(state), static_cast<std::int32_t>((29700 + 170 + 170 + 1200 + 35) * 0.4536));

  state.ATR_MSYS_MODEL = 42300;  // no file for this model
  EXPECT_EQ(read_zero_fuel_weight(state), 0);
}

TEST_F(SimFolder, OptionsFromTheCurrentFolder) {
  write("zelta_atr.cfg", "[GENERAL]\r\nColdDark=1\r\nAltitude Accent = 2\r\nVSI.3=1\r\nTCAS=0\r\n");
  state.ATR_MSYS_MODEL = 72200;
  read_options_file(state);
  EXPECT_TRUE(state.opt_cold_dark);
  EXPECT_EQ(state.opt_callout_accent, 2);
  EXPECT_FALSE(state.opt_digital_vsi);
  EXPECT_FALSE(state.opt_tcas);
  EXPECT_TRUE(state.opt_gpws);
}

TEST_F(SimFolder, EnvironmentRoundTripThroughTheProcess) {
  environment().set("ATR_GP_CORE_PROBE", "12345");
  char buf[20] = {};
  EXPECT_EQ(environment().get("ATR_GP_CORE_PROBE", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "12345");
  char small[3] = {};
  EXPECT_EQ(environment().get("ATR_GP_CORE_PROBE", small, sizeof small), 6u);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(environment().get("ATR_GP_CORE_NO_SUCH", buf, sizeof buf), 0u);
}

}  // namespace
}  // namespace gp

#include "gaugepack/core/msys.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"

namespace gp {
namespace {

int g_ticks = 0;
void count_tick(WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t) { ++g_ticks; }

TEST(HostTimers, SystemsTimerOnTheMainWindowAndWithoutOne) {
  ws::setNamespace("gpcore" + std::to_string(::getpid()));
  ws::useVirtualClock();
  const ws::HWND main = ws::CreateWindow({.className = "FS98MAIN", .title = "Simulator"});
  ASSERT_NE(main, 0u);
  Windowing& w = windowing();
  EXPECT_EQ(w.find_window(kSimMainWindowClass), main);

  g_ticks = 0;
  w.set_timer(main, kSystemsTimerId, kSystemsTimerPeriodMs, count_tick);
  w.set_timer(main, kSystemsTimerId, kSystemsTimerPeriodMs, count_tick);  // replaces, never doubles
  ws::AdvanceClock(1000);
  EXPECT_EQ(g_ticks, 10);
  w.kill_timer(main, kSystemsTimerId);
  ws::AdvanceClock(1000);
  EXPECT_EQ(g_ticks, 10);

  // No main window: the timer still runs, once, and stops by its own id.
  w.set_timer(0, kSystemsTimerId, kSystemsTimerPeriodMs, count_tick);
  w.set_timer(0, kSystemsTimerId, kSystemsTimerPeriodMs, count_tick);
  ws::AdvanceClock(500);
  EXPECT_EQ(g_ticks, 15);
  w.kill_timer(0, kSystemsTimerId);
  ws::AdvanceClock(500);
  EXPECT_EQ(g_ticks, 15);
  ws::DestroyWindow(main);
  ws::useRealClock();
}

}  // namespace
}  // namespace gp
