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
  // The station missing from the run is named; the one after it counts.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_zero_fuel_weight(state), static_cast<std::int32_t>((29700 + 170 + 170 + 1200 + 35 + 5000) * 0.4536));
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("station_load.4=: missing; the station carries nothing"), std::string::npos) << told;

  state.ATR_MSYS_MODEL = 42300;  // no file for this model
  EXPECT_EQ(read_zero_fuel_weight(state), 0);
}

// A weight that is no number or out of its range is named with the file
// and line and counts nothing; the stations after it still count.
TEST_F(SimFolder, BadWeightsAreNamedAndCountNothing) {
  const struct {
    const char* lines;
    const char* told;
    std::int32_t kg;
  } cases[] = {
      // An empty weight that is none gives no zero-fuel weight (a station
      // alone is no aircraft's weight), told in the simulator's words.
      {"empty_weight=heavy\r\nstation_load.0=1000\r\n",
       " line 2: [weight_and_balance] empty_weight=heavy: not an empty weight of 1000 to 1000000 lb; the file gives no "
       "zero-fuel weight\n",
       0},
      {"empty_weight=1e300\r\nstation_load.0=1000\r\n", "empty_weight=1e300: not an empty weight of 1000 to 1000000 lb",
       0},
      {"empty_weight=999\r\nstation_load.0=1000\r\n", "empty_weight=999: not an empty weight", 0},
      {"empty_weight=0x5DC0\r\nstation_load.0=1000\r\n", "empty_weight=0x5DC0: not an empty weight", 0},
      {"empty_weight=22000.9 // basic\r\n", "", static_cast<std::int32_t>(22000 * 0.4536)},
      {"empty_weight=22000\r\nstation_load.0=inf, 1\r\nstation_load.1=1000 // bags\r\n",
       " line 3: [weight_and_balance] station_load.0=inf, 1: not a load", static_cast<std::int32_t>(23000 * 0.4536)},
      {"empty_weight=22000\r\nstation_load.0=-3e9, 1\r\nstation_load.1=1000\r\n", "station_load.0=-3e9, 1",
       static_cast<std::int32_t>(23000 * 0.4536)},
      {"empty_weight=22000\r\nstation_load.0=170,5\r\n", "", static_cast<std::int32_t>(22170 * 0.4536)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    write("Aircraft/ATR 42-300 Aerovane Pro/Aircraft.cfg", std::string("[weight_and_balance]\r\n") + c.lines);
    state.ATR_MSYS_MODEL = 42300;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_zero_fuel_weight(state), c.kg);
    const std::string told = ::testing::internal::GetCapturedStderr();
    if (c.told[0] == '\0') {
      EXPECT_EQ(told, "");
    } else {
      EXPECT_NE(told.find("Aircraft.cfg"), std::string::npos) << told;
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
  }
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

// The options editor writes 0 or 1 for each switch: a word or a decimal
// comma is named with the file and line and the key's default stands (GPWS
// and the callouts on, cold and dark off); any other number is named and a
// switch is on only at 1.
TEST_F(SimFolder, BadOptionsAreNamedWithFileAndLineAndTakeTheirDefaults) {
  const struct {
    const char* lines;
    const char* told;
    bool AircraftState::*field;
    bool expected;
  } cases[] = {
      {"GPWS=2\r\n", " line 2: [General] GPWS=2: out of range 0 to 1, read as 2", &AircraftState::opt_gpws, false},
      {"GPWS=off\r\n", " line 2: [General] GPWS=off: not a number, 1 used", &AircraftState::opt_gpws, true},
      {"ColdDark=1e30\r\n", "ColdDark=1e30: out of range 0 to 1, 0 used", &AircraftState::opt_cold_dark, false},
      {"ColdDark=inf\r\n", "ColdDark=inf: not a number, 0 used", &AircraftState::opt_cold_dark, false},
      {"Altitude=0,5\r\n", "Altitude=0,5: not a number", &AircraftState::opt_altitude_callouts, true},
      {"TCAS=-1\r\n", "TCAS=-1: out of range 0 to 1, read as -1", &AircraftState::opt_tcas, false},
      {"VSI.7=\r\n", "VSI.7=: not a number, 0 used", &AircraftState::opt_digital_vsi, true},
      {"VSI.7=7\r\nCockpit=0\r\n", " line 2: [General] VSI.7=7: out of range", &AircraftState::opt_digital_vsi, false},
      {"VSI.7=7\r\nCockpit=0\r\n", " line 2: [General] VSI.7=7", &AircraftState::opt_cockpit_sounds, false},
      {"Cockpit=1\r\nTCAS=0", "", &AircraftState::opt_tcas, false},  // cut after its last digit: still whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    write("ZELTA_ATR.CFG", std::string("[General]\r\n") + c.lines);
    state.ATR_MSYS_MODEL = 72500;
    ::testing::internal::CaptureStderr();
    read_options_file(state);
    const std::string told = ::testing::internal::GetCapturedStderr();
    if (c.told[0] == '\0') {
      EXPECT_EQ(told, "");
    } else {
      EXPECT_NE(told.find((root / "ZELTA_ATR.CFG").string() + (c.told[0] == ' ' ? "" : " ")), std::string::npos) << told;
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
    EXPECT_EQ(state.*c.field, c.expected);
  }
  // An accent past the three the callouts know is kept as read, and told.
  write("ZELTA_ATR.CFG", "[General]\r\nAltitude Accent=7\r\n");
  ::testing::internal::CaptureStderr();
  read_options_file(state);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(state.opt_callout_accent, 7);
  EXPECT_NE(told.find("Altitude Accent=7: out of range 0 to 2, read as 7"), std::string::npos) << told;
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
