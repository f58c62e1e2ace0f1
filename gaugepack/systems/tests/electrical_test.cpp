/*
 * Runs the electrical step against simulator variables held in a map and checks buses, key events
 * and battery charge. The first four tests are tables whose cases each start from a fresh
 * AircraftState, so a row stands alone. The later ones chain several calls in one state, because
 * cart events, charging and draining depend on what the previous tick left behind. Battery charge
 * moves only when the clock minute changes, so those tests advance the minute by hand and their
 * order of calls matters.
 */
#include <algorithm>
#include <string>

#include "gaugepack/core/persistence.h"
#include "gaugepack/systems/systems_memory.h"
#include "gaugepack/systems/tests/systems_fixture.h"

namespace gp::test {
namespace {

using Electrical = SystemsTest;

// Ground power available: on the ground, brake set, standing still.
void ground_power_ready(std::map<int, double>& vars) {
  // Meets only the outside conditions; the battery switch and the external power switches stay
  // with each test.
  vars[pv::kOnGround] = 1;
  vars[pv::kParkingBrake] = 32767;
  vars[pv::kGroundSpeed] = 0;
}

TEST_F(Electrical, DcBusesFollowBatteryGeneratorsExternalPowerAndTie) {
  struct Case {
    const char* what;
    int battery, gen1, gen2, ext, btc;
    bool ess, bus1, bus2, gens_online;
  };
  // Tie values 0 and 1 let one source feed both buses, 2 and 3 separate them. The essential group
  // follows the battery alone, so it is dark in the first row although both main buses are live.
  // External power takes both generators offline even while they turn.
  const Case cases[] = {
      {"battery off, generators on", 0, 1, 1, 0, 0, false, true, true, true},
      {"battery alone", 1, 0, 0, 0, 0, true, false, false, false},
      {"gen 1, tie 0", 1, 1, 0, 0, 0, true, true, true, true},
      {"gen 1, tie 1", 1, 1, 0, 0, 1, true, true, true, true},
      {"gen 1, tie 2", 1, 1, 0, 0, 2, true, true, false, true},
      {"gen 1, tie 3", 1, 1, 0, 0, 3, true, true, false, true},
      {"gen 2, tie 0", 1, 0, 1, 0, 0, true, true, true, true},
      {"gen 2, tie 3", 1, 0, 1, 0, 3, true, false, true, true},
      {"ext over both generators, tie closed", 1, 1, 1, 1, 1, true, true, true, false},
      {"ext over both generators, tie open", 1, 1, 1, 1, 2, true, true, false, false},
      {"ext switch with the battery off", 0, 0, 0, 1, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    state = AircraftState{};
    // Forgets the last clock minute, so no case sees a minute change left over from the one
    // before.
    systems_memory_reset();
    vars.clear();
    ground_power_ready(vars);
    // A charge of 0 would keep the battery bus off even with the switch on, as the flat-battery
    // test shows.
    s.ATR_MSYS_ELEC_BATT_STATUS = 30;
    s.ATR_ELEC_BATTERY = c.battery;
    // Both switches are on in every case; the gen columns act through engine speed, 60 for turning
    // and 0 for stopped.
    s.ATR_ELEC_GEN1 = s.ATR_ELEC_GEN2 = 1;
    vars[pv::kEngine1N1] = c.gen1 ? 60.0 : 0.0;
    vars[pv::kEngine2N1] = c.gen2 ? 60.0 : 0.0;
    s.ATR_ELEC_DC_EXT = c.ext;
    s.ATR_ELEC_BTC = c.btc;
    electrical();
    EXPECT_EQ(s.ATR_MSYS_ELEC_BATTERY, c.ess) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_DC_ESS_BUS, c.ess) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_DC_EMER_BUS, c.ess) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_AC_STBY_BUS, c.ess) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_DC_BUS_1, c.bus1) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_AC_BUS_1, c.bus1) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_DC_BUS_2, c.bus2) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_AC_BUS_2, c.bus2) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_GEN1 || s.ATR_MSYS_ELEC_GEN2, c.gens_online) << c.what;
  }
}

TEST_F(Electrical, AcwBusesFollowTheirGeneratorsAcExternalPowerAndTie) {
  struct Case {
    const char* what;
    double np1, np2;
    bool gen1_switch, ac_ext, tie;
    bool bus1, bus2;
  };
  // Each generator needs its own switch and enough propeller speed: 0.9 is enough and 0.4 is not.
  // AC ground power enters at bus 1 and reaches bus 2 only through the closed tie.
  const Case cases[] = {
      {"only generator 2, tie closed", 0.0, 0.9, true, false, true, true, true},
      {"only generator 2, tie open", 0.0, 0.9, true, false, false, false, true},
      {"propeller at 0.4 is too slow", 0.4, 0.4, true, false, true, false, false},
      {"generator 1 switched off", 0.9, 0.0, false, false, true, false, false},
      {"AC ground power, tie closed", 0.0, 0.0, false, true, true, true, true},
      {"AC ground power, tie open", 0.0, 0.0, false, true, false, true, false},
  };
  for (const Case& c : cases) {
    state = AircraftState{};
    vars.clear();
    // With the ground conditions and the battery switch set in every case, the ac_ext column alone
    // decides about AC ground power.
    ground_power_ready(vars);
    s.ATR_ELEC_BATTERY = 1;
    vars[pv::kPropeller1Speed] = c.np1;
    vars[pv::kPropeller2Speed] = c.np2;
    s.ATR_ACWP_GEN1 = c.gen1_switch;
    s.ATR_ACWP_GEN2 = true;
    s.ATR_ACWP_EXT = c.ac_ext;
    s.ATR_ACWP_BTC_POS = c.tie;
    electrical();
    EXPECT_EQ(s.ATR_MSYS_ELEC_ACW_BUS_1, c.bus1) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_ACW_BUS_2, c.bus2) << c.what;
  }
}

TEST_F(Electrical, AvionicsSwitchToggledOnlyWhenItDisagrees) {
  struct Case {
    const char* what;
    bool powered;
    double v740, v364, v773;
    int toggles;
  };
  // Two disagreements add up: the avionics switch against the power state, and the battery master
  // against the electrical master. The last row has both, so it expects 1 + 1 = 2 toggles.
  const Case cases[] = {
      {"powered, switch off", true, 0, 1, 1, 1},
      {"powered, switch on", true, 1, 1, 1, 0},
      {"dark, switch on", false, 1, 0, 0, 1},
      {"dark, switch off", false, 0, 0, 0, 0},
      {"battery master and its follower disagree", false, 0, 0, 1, 1},
      {"both disagree", true, 0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    state = AircraftState{};
    // Counts would otherwise run on from one case to the next.
    clear_keys();
    vars = {{pv::kAvionicsMaster, c.v740}, {pv::kBatteryMaster, c.v364}, {pv::kElectricalMaster, c.v773}};
    s.ATR_ELEC_BATTERY = c.powered;
    s.ATR_MSYS_ELEC_BATT_STATUS = 30;
    electrical();
    EXPECT_EQ(count(pk::kAvionicsMasterToggle), c.toggles) << c.what;
  }
}

TEST_F(Electrical, GroundPowerNeedsGroundBrakeStandstillAndBattery) {
  struct Case {
    const char* what;
    double on_ground, brake, ground_speed;
    int battery;
    bool available;
  };
  // Pairs of rows sit on either side of each limit: the brake must be above 14000 and the ground
  // speed below 2.0. No charge is set, so availability hangs on the battery switch and not on the
  // charge.
  const Case cases[] = {
      {"brake at 14001", 1, 14001, 0, 1, true},
      {"brake at 14000", 1, 14000, 0, 1, false},
      {"rolling at 1.9", 1, 32767, 1.9, 1, true},
      {"rolling at 2.0", 1, 32767, 2.0, 1, false},
      {"in the air", 0, 32767, 0, 1, false},
      {"battery switch off", 1, 32767, 0, 0, false},
  };
  for (const Case& c : cases) {
    state = AircraftState{};
    vars = {{pv::kOnGround, c.on_ground}, {pv::kParkingBrake, c.brake}, {pv::kGroundSpeed, c.ground_speed}};
    s.ATR_ELEC_BATTERY = c.battery;
    s.ATR_ELEC_DC_EXT = 1;
    electrical();
    EXPECT_EQ(s.ATR_MSYS_ELEC_EXTPWR, c.available) << c.what;
    EXPECT_EQ(s.ATR_MSYS_ELEC_DC_EXT, c.available) << c.what;
    // No engine runs in these cases, which leaves ground power as the only thing that can charge.
    EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_CHARGING, c.available) << c.what << ": charging from it";
  }
}

TEST_F(Electrical, GroundPowerCartComesAndGoesWithOnePairEach) {
  ground_power_ready(vars);
  s.ATR_ELEC_BATTERY = 1;
  s.ATR_ELEC_DC_EXT = 1;
  electrical();
  // The second tick must add no further keys: the cart is called on the change, not for as long as
  // power is available.
  electrical();
  const std::vector<std::uint32_t> sent = ids();
  // Stops the test here if the toggle is missing, because exit + 1 below needs a found element.
  ASSERT_EQ(count(pk::kExitToggle), 1);
  EXPECT_EQ(count(pk::kSelect3), 1);
  const auto exit = std::find(sent.begin(), sent.end(), pk::kExitToggle);
  ASSERT_NE(exit + 1, sent.end());
  EXPECT_EQ(exit[1], pk::kSelect3) << "the exit number follows its toggle";
  EXPECT_TRUE(s.ground_power_connected);

  clear_keys();
  vars[pv::kBatteryMaster] = vars[pv::kElectricalMaster] = vars[pv::kAvionicsMaster] = 1;
  s.ATR_ACWP_EXT = true;  // AC in as well, then DC out: still in use
  // This tick puts AC in use before DC is switched off, so the cart is needed throughout and no
  // exit key may go out.
  electrical();
  s.ATR_ELEC_DC_EXT = 0;
  electrical();
  EXPECT_EQ(count(pk::kExitToggle), 0);
  EXPECT_TRUE(s.ac_ext_in_use);

  vars[pv::kParkingBrake] = 0;  // the brake released: gone
  electrical();
  electrical();
  // Keys were cleared after the arrival, so this one pair belongs to the departure, and the second
  // tick did not repeat it.
  EXPECT_EQ(count(pk::kExitToggle), 1);
  EXPECT_EQ(count(pk::kSelect3), 1);
  EXPECT_FALSE(s.ground_power_connected);
}

TEST_F(Electrical, FlatBatteryWrapsAtTheFirstMinuteChangeAndStaysOn) {
  s.ATR_ELEC_BATTERY = 1;  // nothing charges it, charge 0
  vars[pv::kClockMinuteA] = 0.0;
  // The remembered minute is 0 as well, so none of the five ticks counts as a minute change and
  // the charge stays 0.
  for (int i = 0; i < 5; ++i) electrical();
  EXPECT_FALSE(s.ATR_MSYS_ELEC_BATTERY) << "still minute 0";
  EXPECT_FALSE(s.ATR_MSYS_ELEC_DC_ESS_BUS);
  EXPECT_EQ(count(pk::kBatteryMasterToggle), 0);

  vars[pv::kClockMinuteA] = 1.7;  // truncated: 1
  electrical();
  EXPECT_TRUE(s.ATR_MSYS_ELEC_BATTERY);
  // Draining one from 0 gives -1, which reads as 4294967295 when unsigned. It is not 0, so the
  // battery counts as charged.
  EXPECT_EQ(static_cast<std::uint32_t>(s.ATR_MSYS_ELEC_BATT_STATUS), 4294967295u);
  EXPECT_EQ(count(pk::kBatteryMasterToggle), 1);

  // Stands for the simulator having followed the toggle; the total must then stay at 1 through the
  // 38 minutes below.
  vars[pv::kBatteryMaster] = vars[pv::kElectricalMaster] = 1;
  for (int minute = 2; minute < 40; ++minute) {
    vars[pv::kClockMinuteA] = minute;
    electrical();
    ASSERT_TRUE(s.ATR_MSYS_ELEC_BATTERY) << "minute " << minute;
  }
  EXPECT_EQ(count(pk::kBatteryMasterToggle), 1);
}

TEST_F(Electrical, ChargingGainsAMinuteAtATimeUpToThirtyOneTickAfterItsSource) {
  s.ATR_ELEC_BATTERY = 1;
  s.ATR_MSYS_ELEC_BATT_STATUS = 10;
  vars[pv::kClockMinuteA] = 1;  // the minute moves as ground power comes
  ground_power_ready(vars);
  electrical();
  // Draining or charging uses the flag left by the previous tick, and this tick sets it only
  // afterwards. So 10 falls to 9 first, and minute 2 brings it back to 10.
  EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_STATUS, 9) << "this tick still drains";
  EXPECT_TRUE(s.ATR_MSYS_ELEC_BATT_CHARGING);
  electrical();
  EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_STATUS, 9) << "same minute";
  vars[pv::kClockMinuteA] = 2;
  electrical();
  EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_STATUS, 10);

  s.ATR_MSYS_ELEC_BATT_STATUS = 29;
  // Minute 3 lifts 29 to 30; minutes 4 to 7 add nothing, which proves the upper limit.
  for (int minute = 3; minute < 8; ++minute) {
    vars[pv::kClockMinuteA] = minute;
    electrical();
  }
  EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_STATUS, 30);

  // Generators charge too; ground power off, brake released.
  vars[pv::kParkingBrake] = 0;
  vars[pv::kEngine1N1] = 60;
  s.ATR_ELEC_GEN1 = 1;
  s.ATR_MSYS_ELEC_BATT_STATUS = 20;
  // The clock still shows 7, which differs from the remembered 3, so this tick counts as a new
  // minute. It charges on the flag that ground power left behind.
  electrical();  // no minute is taken at full charge: the last one was 3
  EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_STATUS, 21);
  electrical();
  vars[pv::kClockMinuteA] = 8;
  electrical();
  // The brake is off and ground power gone, so this gain can only come from the running generator.
  EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_STATUS, 22);
  EXPECT_TRUE(s.ATR_MSYS_ELEC_BATTERY);
}

TEST_F(Electrical, WrappedChargeSurvivesSaveRestoreAndReload) {
  s.ATR_ELEC_BATTERY = 1;
  s.ATR_MSYS_ELEC_BATT_STATUS = -1;  // 4294967295
  state_save(s);
  // Saved as signed text, so the wrapped charge goes through the environment without loss.
  EXPECT_EQ(rig.env.vars["ATR_MSYS_ELEC_BATT_STATUS"], "-1");

  // A fresh module: clean memory, state from the environment.
  state = AircraftState{};
  // Replacing the state does not touch the memory kept outside it; a reload clears both, so the
  // test has to as well.
  systems_memory_reset();
  state_restore(state);
  EXPECT_EQ(s.ATR_MSYS_ELEC_BATT_STATUS, -1);
  electrical();
  EXPECT_TRUE(s.ATR_MSYS_ELEC_BATTERY) << "a working battery stays on after the reload";
}

}  // namespace
}  // namespace gp::test
