// The overhead panels: electrical, start, AC wild, anti-ice, hydraulic,
// fuel, call, temperature and bleed controls and their lights.
#include <gtest/gtest.h>

#include "gaugepack/core/msys.h"
#include "gaugepack/gauges/tests/panel_fixture.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp::test {
namespace {

namespace var = panel::var;
namespace key = panel::key;

using OverheadTest = PanelTest;

TEST_F(OverheadTest, ExternalPowerSwitchDropsOutWithoutGroundPower) {
  state.ATR_MSYS_ELEC_EXTPWR = true;
  ASSERT_TRUE(click_gauge("ELEC", 180, 490, kLeft));
  EXPECT_EQ(state.ATR_ELEC_DC_EXT, 1);
  EXPECT_EQ(element_value("ELEC", 14), 2);
  state.ATR_MSYS_ELEC_EXTPWR = false;
  EXPECT_EQ(element_value("ELEC", 14), -1);
  EXPECT_EQ(state.ATR_ELEC_DC_EXT, 0);
  ASSERT_TRUE(click_gauge("ELEC", 180, 490, kLeft));  // clicks, changes nothing
  EXPECT_EQ(state.ATR_ELEC_DC_EXT, 0);
  EXPECT_EQ(sounds(kSndClickQuiet), 2u);
}

TEST_F(OverheadTest, GeneratorLights) {
  struct Case {
    std::int32_t selected;
    bool ess, emer, dc_ext, test;
    double speed, picture;
  };
  const Case cases[] = {
      {1, true, true, false, false, 50.0, 1},   {1, true, true, false, false, 50.1, -1},
      {1, true, true, true, false, 95.0, 1},    {0, true, true, false, false, 95.0, 0},
      {0, false, false, false, false, 95.0, -1}, {1, false, true, false, false, 95.0, 0},
      {0, false, false, false, true, 0.0, 2},  // the light test: both halves, FAULT and OFF
      {1, true, true, false, true, 95.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << c.ess << c.emer << c.dc_ext << c.test << " " << c.speed);
    state.ATR_ELEC_GEN2 = c.selected;
    state.ATR_MSYS_ELEC_DC_ESS_BUS = c.ess;
    state.ATR_MSYS_ELEC_DC_EMER_BUS = c.emer;
    state.ATR_MSYS_ELEC_DC_EXT = c.dc_ext;
    state.ATR_MSYS_LIGHTTEST = c.test;
    sim_.vars[644] = c.speed;
    EXPECT_EQ(element_value("ELEC", 16), c.picture);
  }
}

// The bus OFF lights need the essential bus (the battery) like every light;
// ESS BUS ON BAT shows while the selector is on a start position and the
// battery alone feeds the essential bus: during a start, or without both
// main DC buses.
TEST_F(OverheadTest, BusLightsNeedTheBatteryAndEssentialOnBatteryEndsWithTheGenerators) {
  struct Case {
    const char* what;
    bool battery, bus1, bus2;
    std::int32_t selector;
    bool start1;
    double ac1, ac2, dc1, dc2, ess_on_battery;
  };
  const Case cases[] = {
      {"cold and dark", false, false, false, 4, false, -1, -1, -1, -1, -1},
      {"dead, selector on START A&B", false, false, false, 0, false, -1, -1, -1, -1, -1},
      {"battery only", true, false, false, 4, false, 0, 0, 0, 0, -1},
      {"battery only, selector on START A&B", true, false, false, 0, false, 0, 0, 0, 0, 0},
      {"engine 1 starting, its generator feeding both buses", true, true, true, 0, true, -1, -1, -1, -1, 0},
      {"one generator, bus tie open", true, true, false, 0, false, -1, 0, -1, 0, 0},
      {"both generators on line, selector left on START", true, true, true, 0, false, -1, -1, -1, -1, -1},
      {"generators on line, battery switch off", false, true, true, 0, false, -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.ATR_MSYS_ELEC_DC_ESS_BUS = state.ATR_MSYS_ELEC_DC_EMER_BUS = c.battery;
    state.ATR_MSYS_ELEC_DC_BUS_1 = state.ATR_MSYS_ELEC_AC_BUS_1 = c.bus1;
    state.ATR_MSYS_ELEC_DC_BUS_2 = state.ATR_MSYS_ELEC_AC_BUS_2 = c.bus2;
    state.ATR_ENGS_SWITCH = c.selector;
    state.ATR_ENGS_START1 = c.start1;
    EXPECT_EQ(element_value("ELEC", 1), c.ac1);
    EXPECT_EQ(element_value("ELEC", 2), c.ac2);
    EXPECT_EQ(element_value("ELEC", 9), c.dc1);
    EXPECT_EQ(element_value("ELEC", 10), c.dc2);
    EXPECT_EQ(element_value("ELEC", 5), c.ess_on_battery);
  }
  state.ATR_MSYS_LIGHTTEST = true;
  EXPECT_EQ(element_value("ELEC", 9), 0);
}

// A pressed MFC module button's OFF light needs the essential bus.
TEST_F(OverheadTest, ModuleOffLightsNeedTheEssentialBus) {
  for (const bool ess : {false, true}) {
    SCOPED_TRACE(ess);
    state.ATR_MSYS_ELEC_DC_ESS_BUS = ess;
    state.ATR_MFC_2B = 0;
    EXPECT_EQ(element_value("MFC", 4), ess ? 0 : -1);
    state.ATR_MFC_2B = -1;
    EXPECT_EQ(element_value("MFC", 4), -1);
  }
}

TEST_F(OverheadTest, BusTieIsolationNeedsTheGuardLifted) {
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  struct Step {
    std::uint32_t button;
    std::int32_t value;
    double picture;
  };
  const Step steps[] = {{kLeft, 0, 0},  {kRight, 1, 1}, {kLeft, 3, 3},  {kRight, 2, 2},
                        {kLeft, 2, 2},  {kRight, 3, 3}, {kLeft, 1, 1},  {kRight, 0, 0}};
  for (const Step& s : steps) {
    ASSERT_TRUE(click_gauge("ELEC", 200, 430, s.button));
    EXPECT_EQ(state.ATR_ELEC_BTC, s.value);
    EXPECT_EQ(element_value("ELEC", 12), s.picture);
  }
  state.ATR_MSYS_ELEC_GEN1 = state.ATR_MSYS_ELEC_GEN2 = true;
  EXPECT_EQ(element_value("ELEC", 12), 6);
  state.ATR_MSYS_LIGHTTEST = true;
  EXPECT_EQ(element_value("ELEC", 12), 4);

  // The AC wild bus tie alike: the guard on the right button.
  state.ATR_MSYS_LIGHTTEST = false;
  ASSERT_TRUE(click_gauge("ACWP", 150, 40, kLeft));
  EXPECT_FALSE(state.ATR_ACWP_BTC_POS);
  ASSERT_TRUE(click_gauge("ACWP", 150, 40, kRight));
  ASSERT_TRUE(click_gauge("ACWP", 150, 40, kLeft));
  EXPECT_TRUE(state.ATR_ACWP_BTC_OPEN && state.ATR_ACWP_BTC_POS);
  EXPECT_EQ(element_value("ACWP", 6), 1);
  state.acw_gen1_online = state.acw_gen2_online = true;
  EXPECT_EQ(element_value("ACWP", 6), 7);
}

TEST_F(OverheadTest, StartSelectorStopsAtItsEndsAndAHeldButtonKeepsItsWay) {
  state.ATR_ENGS_SWITCH = 4;
  ASSERT_TRUE(click_gauge("ENGS", 120, 80, kRight));
  ASSERT_TRUE(click_gauge("ENGS", 120, 80, kRepeat));
  EXPECT_EQ(state.ATR_ENGS_SWITCH, 5);
  EXPECT_EQ(sounds(kSndClick), 1u);
  ASSERT_TRUE(click_gauge("ENGS", 120, 80, kLeft));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(click_gauge("ENGS", 120, 80, kRepeat));
  EXPECT_EQ(state.ATR_ENGS_SWITCH, 0);
  EXPECT_EQ(sounds(kSndClick), 6u);
  EXPECT_EQ(element_value("ENGS", 1), 0);
}

TEST_F(OverheadTest, ExteriorLightSwitchesToggleTheSimulatorsLights) {
  ASSERT_TRUE(click_gauge("ENGS", 45, 220, kLeft));
  ASSERT_TRUE(click_gauge("ENGS", 150, 280, kLeft));  // the second LAND switch shares the area
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{key::kBeaconToggle, 0}, {key::kLandingLightsToggle, 0}}));
  sim_.vars[var::kLandingLights] = 1;
  EXPECT_EQ(element_value("ENGS", 10), 1);
  EXPECT_EQ(element_value("ENGS", 11), 1);
  EXPECT_EQ(element_value("ENGS", 5), 0);
}

TEST_F(OverheadTest, HeatingSwitchedOffRaisesTheCautionEvenUnpowered) {
  state.ATR_ACWP_PITOT_CPT = state.ATR_ACWP_WS_LEFT = true;
  ASSERT_TRUE(click_gauge("ACWP", 20, 230, kLeft));
  EXPECT_TRUE(state.ATR_MSYS_WARN_ANTIICE && state.master_caution);
  state.ATR_MSYS_WARN_ANTIICE = state.master_caution = false;
  ASSERT_TRUE(click_gauge("ACWP", 20, 230, kLeft));  // on again: nothing
  EXPECT_FALSE(state.ATR_MSYS_WARN_ANTIICE || state.master_caution);
  ASSERT_TRUE(click_gauge("ACWP", 170, 170, kLeft));
  EXPECT_TRUE(state.ATR_MSYS_WARN_ANTIICE && state.master_caution);
}

TEST_F(OverheadTest, PitotHeatFollowsTheProbesOnEveryFrame) {
  pre_updates("ACWP", 2);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{key::kPitotHeatOff, 0}, {key::kPitotHeatOff, 0}}));
  sim_.keys.clear();
  state.ATR_MSYS_ELEC_AC_STBY_BUS = true;
  state.ATR_ACWP_PITOT_AUX = true;
  EXPECT_EQ(element_value("ACWP", 10), -1);
  EXPECT_TRUE(probe_heated_aux);
  pre_updates("ACWP", 1);
  state.ATR_MSYS_LIGHTTEST = true;  // the flag keeps its value under the light test
  EXPECT_EQ(element_value("ACWP", 10), 0);
  pre_updates("ACWP", 1);
  state.ATR_MSYS_LIGHTTEST = false;
  state.ATR_MSYS_ELEC_AC_STBY_BUS = false;
  state.ATR_MSYS_ELEC_DC_BUS_2 = true;
  EXPECT_EQ(element_value("ACWP", 10), -1);  // switch on, bus down: dark, not heated
  pre_updates("ACWP", 1);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{key::kPitotHeatOn, 0}, {key::kPitotHeatOn, 0}, {key::kPitotHeatOff, 0}}));
  state.ATR_ACWP_PITOT_AUX = false;
  EXPECT_EQ(element_value("ACWP", 10), 0);
}

TEST_F(OverheadTest, AirframeRaisesTheCautionOnEveryClickWhileTheAirBleedIsOff) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(click_gauge("AICE", 195, 155, kLeft));
    EXPECT_TRUE(state.master_caution && state.ATR_MSYS_WARN_ANTIICE) << i;
    state.master_caution = state.ATR_MSYS_WARN_ANTIICE = false;
  }
  state.ATR_AICE_AIRBLEED = true;
  ASSERT_TRUE(click_gauge("AICE", 195, 155, kLeft));
  EXPECT_FALSE(state.master_caution || state.ATR_MSYS_WARN_ANTIICE);
}

TEST_F(OverheadTest, CabinSignsClickAndDingAndEmergencyExitSelectorStops) {
  ASSERT_TRUE(click_gauge("AICE", 30, 300, kLeft));
  ASSERT_TRUE(click_gauge("AICE", 65, 300, kLeft));
  EXPECT_TRUE(state.ATR_AICE_NO_SMK && state.ATR_AICE_SEATBELTS);
  EXPECT_EQ(sounds(kSndClick), 2u);
  EXPECT_EQ(sounds(kSndDing), 2u);
  state.ATR_MSYS_ELEC_DC_BUS_2 = true;
  EXPECT_EQ(element_value("AICE", 16), 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(click_gauge("AICE", 110, 260, kLeft));
  EXPECT_EQ(state.ATR_AICE_EMEREXIT, 2);
  EXPECT_EQ(sounds(kSndClickLoud), 2u);
  ASSERT_TRUE(click_gauge("AICE", 110, 300, kLeft));
  EXPECT_EQ(state.ATR_AICE_EMEREXIT, 1);
  EXPECT_EQ(element_value("AICE", 16), -1);
}

TEST_F(OverheadTest, HydraulicPumpLights) {
  struct Case {
    bool on, bus, emer, aux_pressure;
    double picture;
  };
  const Case cases[] = {
      {true, true, false, false, -1}, {false, true, false, true, 0}, {false, true, false, false, 2},
      {false, false, true, false, 0}, {true, false, true, true, -1}, {true, false, true, false, 1},
      {true, false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.on << c.bus << c.emer << c.aux_pressure);
    state.ATR_HYDR_BLUE_PUMP = c.on;
    state.ATR_MSYS_ELEC_ACW_BUS_1 = c.bus;
    state.ATR_MSYS_ELEC_DC_EMER_BUS = c.emer;
    state.ATR_MSYS_HYDR_AUX = c.aux_pressure;
    EXPECT_EQ(element_value("HYDR", 1), c.picture);
  }
}

TEST_F(OverheadTest, DoorsTestLightsForElevenPreUpdatesOnlyWhenParked) {
  state.ATR_MSYS_ELEC_DC_BUS_1 = true;
  sim_.vars[var::kOnGround] = 1;
  sim_.vars[var::kParkingBrake] = 32767;
  EXPECT_EQ(element_value("FUEL", 3), 0);  // a door light: parked
  gauge_service("FUEL", panel::kPostInstall);
  ASSERT_TRUE(click_gauge("FUEL", 40, 100, kLeft));
  for (int frame = 0; frame < 11; ++frame) {
    ASSERT_EQ(element_value("FUEL", 1), 0) << frame;
    if (frame == 4) {
      ASSERT_TRUE(click_gauge("FUEL", 40, 100, kLeft));  // only clicks
    }
    pre_updates("FUEL", 1);
  }
  EXPECT_EQ(element_value("FUEL", 1), -1);
  EXPECT_EQ(sounds(kSndClickQuiet), 2u);

  sim_.vars[var::kEngine2N1] = 60;  // an engine running: not parked
  EXPECT_EQ(element_value("FUEL", 3), -1);
  ASSERT_TRUE(click_gauge("FUEL", 40, 100, kLeft));
  EXPECT_EQ(element_value("FUEL", 1), -1);
}

// An open passenger door raises the caution on every update; its light
// needs DC bus 1, as the other doors' do.
TEST_F(OverheadTest, OpenPassengerDoorKeepsRaisingTheCaution) {
  sim_.vars[var::kDoorsOpen] = 1;
  EXPECT_EQ(element_value("FUEL", 7), -1);
  EXPECT_TRUE(state.master_caution);
  state.ATR_MSYS_ELEC_DC_BUS_1 = true;
  state.master_caution = false;
  EXPECT_EQ(element_value("FUEL", 7), 0);
  EXPECT_TRUE(state.master_caution);
}

TEST_F(OverheadTest, FuelPumpLights) {
  struct Case {
    bool test, emer, on;
    double own_engine, other_engine, fuel_system;
    bool low_fuel;
    double picture;
  };
  const Case cases[] = {
      {true, false, false, 0, 0, 0, false, 3},  {false, false, true, 60, 60, 1, false, 0},
      {false, true, false, 60, 60, 1, false, 1}, {false, true, true, 60, 0, 0, false, 0},
      {false, true, true, 60, 0, 0, true, 2},   {false, true, true, 0, 0, 1, false, 2},
      {false, true, true, 10, 60, 0, false, 2},  {false, true, true, 10, 60, 1, false, 0},
      {false, true, true, 10, 60, 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.test << c.emer << c.on << " " << c.own_engine << " " << c.other_engine);
    state.ATR_MSYS_LIGHTTEST = c.test;
    state.ATR_MSYS_ELEC_DC_EMER_BUS = c.emer;
    state.ATR_FUEL_RIGHT_PUMP = c.on;
    state.ATR_MSYS_WARN_FUEL_RIGHT = c.low_fuel;
    sim_.vars[var::kEngine2N1] = c.own_engine;
    sim_.vars[var::kEngine1N1] = c.other_engine;
    sim_.vars[308] = c.fuel_system;
    EXPECT_EQ(element_value("FUEL", 14), c.picture);
  }
}

TEST_F(OverheadTest, CrossfeedOffPutsTheFuelSelectorBackAndPumpsOffCautionSilently) {
  ASSERT_TRUE(click_gauge("FUEL", 140, 230, kLeft));
  EXPECT_TRUE(sim_.keys.empty());
  ASSERT_TRUE(click_gauge("FUEL", 140, 230, kLeft));
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{key::kFuelSelectorOff, 0}}));

  state.ATR_FUEL_LEFT_PUMP = true;
  ASSERT_TRUE(click_gauge("FUEL", 55, 230, kLeft));
  EXPECT_FALSE(state.ATR_FUEL_LEFT_PUMP);
  EXPECT_TRUE(state.ATR_MSYS_WARN_FUEL && state.master_caution && state.master_caution_silent);
}

TEST_F(OverheadTest, CabinCallsLatchUntilReset) {
  state.ATR_MSYS_ELEC_DC_BUS_1 = true;
  ASSERT_TRUE(click_gauge("CALL", 90, 40, kLeft));
  ASSERT_TRUE(click_gauge("CALL", 135, 40, kLeft));
  ASSERT_TRUE(click_gauge("CALL", 135, 40, kLeft));
  EXPECT_EQ(sounds(kSndGroundCall), 2u);
  EXPECT_EQ(element_value("CALL", 1), 0);
  EXPECT_EQ(element_value("CALL", 2), 0);
  ASSERT_TRUE(click_gauge("CALL", 115, 80, kLeft));
  EXPECT_EQ(element_value("CALL", 1), -1);
  EXPECT_EQ(element_value("CALL", 2), -1);
}

TEST_F(OverheadTest, WipersAndKnobsStepByButtonAndStopSilently) {
  ASSERT_TRUE(click_gauge("CALL", 200, 180, kRight));
  ASSERT_TRUE(click_gauge("CALL", 200, 180, kRight));
  ASSERT_TRUE(click_gauge("CALL", 200, 180, kRight));
  EXPECT_EQ(state.ATR_CALL_WIPER, 2);
  EXPECT_EQ(sounds(kSndClick), 2u);
  ASSERT_TRUE(click_gauge("CALL", 200, 180, kLeft));
  EXPECT_EQ(state.ATR_CALL_WIPER, 1);

  for (int i = 0; i < 5; ++i) ASSERT_TRUE(click_gauge("TEMP", 30, 190, kRight));
  EXPECT_EQ(state.ATR_TEMP_KNOB_LEFT, 3);
  ASSERT_TRUE(click_gauge("TEMP", 30, 190, kLeft));
  EXPECT_EQ(state.ATR_TEMP_KNOB_LEFT, 2);
  EXPECT_EQ(sounds(kSndClick), 3u);  // the knobs never click
  EXPECT_EQ(sounds(kSndClickQuiet) + sounds(kSndClickLoud), 0u);
}

TEST_F(OverheadTest, RecirculationFansOnTheEssentialBusAlone) {
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  EXPECT_EQ(element_value("TEMP", 1), 1);
  state.ATR_TEMP_REC_LEFT = true;
  EXPECT_EQ(element_value("TEMP", 1), 1);
  state.ATR_MSYS_ELEC_DC_BUS_2 = true;
  EXPECT_EQ(element_value("TEMP", 1), -1);
  EXPECT_EQ(element_value("TEMP", 2), 0);
}

TEST_F(OverheadTest, GroundCrossfeedWithExactlyOneBleed) {
  state.ATR_MSYS_ELEC_DC_BUS_2 = true;
  EXPECT_EQ(element_value("ABLD", 3), -1);
  state.ATR_MSYS_BLEED_1 = true;
  EXPECT_EQ(element_value("ABLD", 3), 0);
  state.ATR_MSYS_BLEED_2 = true;
  EXPECT_EQ(element_value("ABLD", 3), -1);
}

TEST_F(OverheadTest, AnnunciatorLightTestAtTheNextTickWithDcBusOne) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(click_gauge("ABLD", 140, 120, kLeft));
  EXPECT_EQ(state.ATR_ABLD_ANN_LT, 2);
  EXPECT_EQ(sounds(kSndClickLoud), 2u);
  EXPECT_FALSE(state.ATR_MSYS_LIGHTTEST);
  msys_timer_proc(0, 0, 0, 0);
  EXPECT_FALSE(state.ATR_MSYS_LIGHTTEST);
  state.ATR_MSYS_ELEC_DC_BUS_1 = true;
  msys_timer_proc(0, 0, 0, 0);
  EXPECT_TRUE(state.ATR_MSYS_LIGHTTEST);
  EXPECT_EQ(element_value("ABLD", 6), 0);  // a light-test-only lamp
  ASSERT_TRUE(click_gauge("ABLD", 140, 170, kLeft));
  msys_timer_proc(0, 0, 0, 0);
  EXPECT_FALSE(state.ATR_MSYS_LIGHTTEST);
  EXPECT_EQ(element_value("ABLD", 6), -1);
}

}  // namespace
}  // namespace gp::test
