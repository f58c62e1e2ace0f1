// The real steps reached only through the systems timer procedure.
#include <cmath>
#include <limits>
#include <set>

#include "gaugepack/systems/tests/systems_fixture.h"

namespace gp::test {
namespace {

using Timer = SystemsTest;

TEST_F(Timer, TicksRunTheSystemsInOrder) {
  msys.fuel_weight_per_unit_kg = 6.7 * kSimWeightToKg;
  vars = {{pv::kOnGround, 1},     {pv::kParkingBrake, 32767}, {pv::kFuelLeftTank, 400}, {pv::kFuelRightTank, 400},
          {pv::kStallWarning, 1}, {pv::kClockMinuteA, 0}};
  s.ATR_ELEC_BATTERY = s.ATR_ELEC_DC_EXT = 1;
  s.ATR_FUEL_LEFT_PUMP = s.ATR_FUEL_RIGHT_PUMP = true;
  s.ATR_ENGS_SWITCH = 1;
  s.ATR_ENGS_START1 = true;
  s.ATR_CALL_DOME = 1;
  s.ATR_ABLD_ANN_LT = 2;

  tick();  // ground power in, charging; the battery waits for it
  EXPECT_TRUE(s.ATR_MSYS_ELEC_DC_BUS_1);
  EXPECT_TRUE(s.ATR_MSYS_LIGHTTEST) << "the light test sees this tick's bus 1";
  EXPECT_FALSE(s.ATR_MSYS_ELEC_DC_EMER_BUS);
  EXPECT_EQ(count(pk::kStarter1Toggle), 0) << "no starter without the DC EMER bus";
  EXPECT_EQ(sound_requests[kSndStall], 1u);

  tick();  // charging: the battery and its buses come on
  EXPECT_TRUE(s.ATR_MSYS_ELEC_DC_EMER_BUS);
  EXPECT_EQ(count(pk::kBatteryMasterToggle), 1);
  EXPECT_EQ(count(pk::kStarter1Toggle), 1);
  EXPECT_TRUE(s.ATR_MSYS_LIGHTING);
  EXPECT_EQ(count(pk::kPanelLightsToggle), 1);
  EXPECT_FALSE(s.ATR_MSYS_WARN_FUEL);
  EXPECT_EQ(count(pk::kExitToggle), 1);
}

// Every variable the steps read holds a value no step can use; the tick
// must stay defined (the sanitizers watch) and send no lever value.
TEST_F(Timer, NonFiniteSimulatorValuesRunClean) {
  s.ATR_ELEC_BATTERY = s.ATR_ELEC_DC_EXT = s.ATR_ELEC_GEN1 = s.ATR_ELEC_GEN2 = 1;
  s.ATR_FUEL_LEFT_PUMP = s.ATR_FUEL_RIGHT_PUMP = s.ATR_FUEL_XFEED = true;
  s.ATR_ENGS_START1 = s.ATR_ENGS_START2 = true;
  s.ATR_FIRE_AGENT1 = true;
  s.ATR_FIRE_AGENT1_CNT = 3;
  s.ATR_MSYS_MODEL = 42300;
  msys.fuel_weight_per_unit_kg = std::numeric_limits<double>::quiet_NaN();
  // Some variables are read only when others have certain values: collect
  // them over a few ticks.
  std::set<int> read;
  for (int round = 0; round < 3; ++round) {
    tick();
    read.insert(rig.sim.reads.begin(), rig.sim.reads.end());
    for (const int token : read) vars[token] = std::numeric_limits<double>::quiet_NaN();
    vars[pv::kOverspeedWarning] = 0;
  }
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
    for (const int token : read) vars[token] = bad;
    for (const double ground : {0.0, 1.0}) {
      vars[pv::kOnGround] = ground;
      clear_keys();
      for (int i = 0; i < 3; ++i) tick();
      if (ground != 0.0) {
        EXPECT_EQ(count(pk::kMixture1Set), 0) << bad;
        EXPECT_EQ(count(pk::kMixture2Set), 0) << bad;
      }
    }
  }
  EXPECT_GE(read.size(), 29u);
  EXPECT_LE(sound_requests[kSndOverspeed], 1u);
}

}  // namespace
}  // namespace gp::test
