// Power management: table lookup, lever law and the per-frame step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "gaugepack/core/steps.h"
#include "gaugepack/core/tests/fakes.h"
#include "gaugepack/systems/power_management.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {
namespace {

namespace pv = panel::var;
namespace pk = panel::key;
using test::KeyEvent;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PmTest : ::testing::Test {
  test::Rig rig;
  void model(std::int32_t id) {
    state.ATR_MSYS_MODEL = id;
    state.ATR_CSTD_PL_AVAIL = id != 42300;
    state.ATR_CSTD_CL_AVAIL = id == 42500 || id == 72500;
    load_performance_record();
  }
  // Light aircraft (band 0), propellers slow, at altitude ft and oat C.
  void fly(double ft, double oat) {
    state.ATR_MSYS_ZFW = 10000;
    rig.sim.vars[pv::kAltitude] = ft;
    rig.sim.vars[pv::kOutsideTemperature] = oat;
  }
};

TEST_F(PmTest, WorkedLookupAndTheClimbAndCruisePositions) {
  model(42300);
  fly(18000, -25);
  EXPECT_EQ(temperature_point_index(), (PointIndex{2, 3, 4 * 0.2}));
  EXPECT_EQ(altitude_point_index(), (PointIndex{5, 6, 0.0}));
  double e1, e2;
  table_torque_42300(e1, e2);
  EXPECT_NEAR(e1, 78.3, 1e-9);
  EXPECT_NEAR(e2, 78.3, 1e-9);
  state.ATR_MSYS_PMGT_KNOB = 2;
  power_management_step();
  EXPECT_NEAR(state.pm_target_torque1, 80.3, 1e-9);
  state.ATR_MSYS_PMGT_KNOB = 3;
  power_management_step();
  EXPECT_NEAR(state.pm_target_torque2, 78.3, 1e-9);
  // Below 7500 ft position 2 is the fixed figure whatever the weight and heat.
  state.ATR_MSYS_ZFW = 16900;
  fly(7499, 40);
  state.ATR_MSYS_PMGT_KNOB = 2;
  power_management_step();
  EXPECT_EQ(state.pm_target_torque1, 90.0);
  // From 7500 ft the table plus 2: cold, at altitude point 0, band 0.
  fly(7500, 40);
  power_management_step();
  EXPECT_NEAR(state.pm_target_torque1, 92.0, 1e-9);
}

TEST_F(PmTest, IndexRoutinesAtTheirEdges) {
  struct Alt {
    double ft;
    PointIndex p;
  };
  for (const Alt& c : {Alt{7999, {0, 0, 1.0}}, Alt{8000, {0, 1, 0.0}}, Alt{9000, {0, 1, 0.5}},
                       Alt{23999, {7, 8, 0.95}}, Alt{24500, {8, 9, 0.5}}, Alt{25000, {9, 9, 1.0}},
                       Alt{1e12, {9, 9, 1.0}}, Alt{kNaN, {0, 0, 1.0}}, Alt{-1e12, {0, 0, 1.0}}}) {
    const PointIndex p = altitude_point_for(c.ft);
    EXPECT_EQ(p.lo, c.p.lo) << c.ft;
    EXPECT_EQ(p.hi, c.p.hi) << c.ft;
    EXPECT_NEAR(p.fraction, c.p.fraction, 1e-12) << c.ft;
  }
  struct Temp {
    double oat;
    PointIndex p;
  };
  // At sea level ISA is 15: d = 15 - oat.
  for (const Temp& c : {Temp{26, {0, 0, 1.0}}, Temp{25, {0, 1, 0.0}}, Temp{21, {0, 1, 0.8}}, Temp{15, {2, 3, 0.0}},
                        Temp{-4, {5, 6, 0.8}}, Temp{-5, {6, 6, 1.0}}, Temp{kNaN, {2, 3, 0.0}},
                        Temp{-1e300, {6, 6, 1.0}}}) {
    const PointIndex p = temperature_point_for(0, c.oat);
    EXPECT_EQ(p.lo, c.p.lo) << c.oat;
    EXPECT_EQ(p.hi, c.p.hi) << c.oat;
    EXPECT_NEAR(p.fraction, c.p.fraction, 1e-12) << c.oat;
  }
  EXPECT_EQ(temperature_point_for(40000, -66.5), (PointIndex{4, 5, 0.0}));  // ISA -56.5 above 36000 ft
}

TEST_F(PmTest, PropellerAboveEightyPercentReadsTheSecondHalf) {
  model(42300);
  fly(25000, 0);  // altitude point 9 and temperature point 0 alone
  rig.sim.vars[pv::kPropeller1Speed] = 0.8;
  rig.sim.vars[pv::kPropeller2Speed] = 0.8001;
  double e1, e2;
  table_torque_42300(e1, e2);
  EXPECT_EQ(e1, 71.5);
  EXPECT_EQ(e2, 64.1);
  // The single-half families give both engines one value.
  model(72500);
  table_torque_72500(e1, e2);
  EXPECT_EQ(e1, e2);
}

TEST(LeverLaw, StepsByErrorAndLimits) {
  struct Case {
    double target;
    LeverThresholds th;
    double command_before, command_after;
    LeverMove move;
  };
  // The reading is 50 % with no change since the last step, so p = 50.
  const Case cases[] = {
      {60.0, kLeverThresholds, 1000, 1025, LeverMove::Up},     // e exactly 10: 100 x 0.25
      {59.99, kLeverThresholds, 1000, 1012.5, LeverMove::Up},  // just under 10: 50 x 0.25
      {54.0, kLeverThresholds, 1000, 1012.5, LeverMove::Up},   // exactly 4
      {53.9, kLeverThresholds, 1000, 1002.5, LeverMove::Up},   // under 4: 10 x 0.25
      {51.0, kLeverThresholds, 1000, 1002.5, LeverMove::Up},   // exactly 1.0: still 0.25
      {50.5, kLeverThresholds, 1000, 1010, LeverMove::Up},     // under 1.0: 10 x 1.0
      {45.0, kProp2Thresholds, 1000, 975, LeverMove::Down},    // e exactly 5 for engine 2's propeller
      {48.0, kProp2Thresholds, 1000, 987.5, LeverMove::Down},  // exactly 2
      {70.0, kLeverThresholds, 16290, 16300, LeverMove::Up},   // capped
      {30.0, kLeverThresholds, 10, 0, LeverMove::Down},        // floored
      {50.0, kLeverThresholds, 1234, 1234, LeverMove::Held},   // on the target
  };
  for (const Case& c : cases) {
    double memory = 50.0, command = c.command_before;
    EXPECT_EQ(lever_law(0.5, memory, command, c.target, c.th), c.move) << c.target;
    EXPECT_DOUBLE_EQ(command, c.command_after) << c.target;
    EXPECT_EQ(memory, 50.0);
  }
  // The reading is extrapolated from its change: 50 after 49 reads as 140.
  double memory = 49.0, command = 1000;
  EXPECT_EQ(lever_law(0.5, memory, command, 100.0, kLeverThresholds), LeverMove::Down);
  // Non-finite reading, target or command: nothing moves, the memory keeps
  // the last finite reading.
  for (auto [reading, target, cmd] : {std::tuple{kNaN, 50.0, 1000.0}, std::tuple{0.5, kNaN, 1000.0},
                                      std::tuple{0.5, 50.0, kNaN}, std::tuple{std::numeric_limits<double>::infinity(), 50.0, 1000.0}}) {
    memory = 40.0;
    command = cmd;
    EXPECT_EQ(lever_law(reading, memory, command, target, kLeverThresholds), LeverMove::Invalid);
    EXPECT_TRUE(std::isnan(cmd) || command == cmd);
    EXPECT_EQ(memory, std::isfinite(reading) ? 50.0 : 40.0);
  }
}

TEST_F(PmTest, StepSendsOnlyWhatTheNotchesAllow) {
  // 42-300: no power-lever notch, so no throttle event ever.
  model(42300);
  fly(0, 15);
  state.ATR_CSTD_PL1_NOTCH = state.ATR_CSTD_PL2_NOTCH = true;
  state.ATR_CSTD_CL1_NOTCH = state.ATR_CSTD_CL2_NOTCH = true;
  power_management_step();
  EXPECT_TRUE(rig.sim.keys.empty());
  EXPECT_EQ(state.pm_target_torque1, 92.0);

  // Position 1 with both condition levers in their notches: only the
  // propeller-high events.
  model(72500);
  state.ATR_CSTD_PL1_NOTCH = state.ATR_CSTD_PL2_NOTCH = false;
  state.ATR_MSYS_PMGT_KNOB = 1;
  rig.sim.vars[pv::kPropeller1Speed] = 0.5;
  power_management_step();
  EXPECT_EQ(rig.sim.keys, (std::vector<KeyEvent>{{pk::kPropeller1High, 0}, {pk::kPropeller2High, 0}}));

  // A power lever in its notch gets its event every frame, also on target.
  rig.sim.keys.clear();
  state.ATR_MSYS_PMGT_KNOB = 0;
  state.ATR_CSTD_PL1_NOTCH = true;
  state.ATR_CSTD_CL1_NOTCH = state.ATR_CSTD_CL2_NOTCH = false;
  rig.sim.vars[pv::kThrottle1Keys] = 8000;
  rig.sim.vars[pv::kEngine1Torque] = 0.9;
  state.ATR_FDAU_TQ_DIFF1 = 90.0;
  power_management_step();
  EXPECT_EQ(rig.sim.keys, (std::vector<KeyEvent>{{pk::kThrottle1Set, 8000}}));
  rig.sim.vars[pv::kEngine1Torque] = 0.5;
  state.ATR_FDAU_TQ_DIFF1 = 50.0;
  power_management_step();
  EXPECT_EQ(rig.sim.keys.back(), (KeyEvent{pk::kThrottle1Set, 8025}));
}

TEST_F(PmTest, TakeoffInTheAirGivesClimbPropellerSpeedBelowTheGate) {
  model(42500);
  state.ATR_MSYS_PMGT_KNOB = 0;
  state.ATR_MSYS_PMGT_TO_AIR = true;
  rig.sim.vars[pv::kOnGround] = 0;
  rig.sim.vars[pv::kThrottle1] = 0.94;
  rig.sim.vars[pv::kThrottle2] = 0.95;
  double np1, np2;
  to_prop_targets(np1, np2);
  EXPECT_EQ(np1, 82);
  EXPECT_EQ(np2, 100);
  // Engine 2 at 100: its propeller-high event; engine 1 flown by the law.
  state.ATR_CSTD_CL1_NOTCH = state.ATR_CSTD_CL2_NOTCH = true;
  rig.sim.vars[pv::kPropeller1Keys] = 12000;
  rig.sim.vars[pv::kPropeller1Speed] = 0.9;
  state.ATR_FDAU_NP_DIFF1 = 90.0;
  power_management_step();
  EXPECT_EQ(rig.sim.keys, (std::vector<KeyEvent>{{pk::kPropeller1Set, 11987}, {pk::kPropeller2High, 0}}));
  // The in-air flag clears on the ground; then both engines take prop_speed_to.
  rig.sim.vars[pv::kOnGround] = 1;
  power_management_step();
  EXPECT_FALSE(state.ATR_MSYS_PMGT_TO_AIR);
  to_prop_targets(np1, np2);
  EXPECT_EQ(np1, 100);
}

TEST_F(PmTest, NonFiniteSimulatorValuesMoveNothing) {
  model(72500);
  state.ATR_CSTD_PL1_NOTCH = state.ATR_CSTD_PL2_NOTCH = true;
  state.ATR_CSTD_CL1_NOTCH = state.ATR_CSTD_CL2_NOTCH = true;
  for (int token : {60, 74, 341, 128, 163, 129, 164, 558, 568, 629, 648, 701, 709, 303, 304, 306})
    rig.sim.vars[token] = kNaN;
  for (int knob = 0; knob < 4; ++knob) {
    state.ATR_MSYS_PMGT_KNOB = knob;
    power_management_step();
  }
  // The propeller-high events carry no value and still go; no lever value
  // is sent, and the table positions leave the bugs at their last value.
  for (const KeyEvent& k : rig.sim.keys) EXPECT_TRUE(k.id == pk::kPropeller1High || k.id == pk::kPropeller2High);
  state.pm_target_torque1 = 77.0;
  for (int knob : {2, 3}) {
    state.ATR_MSYS_PMGT_KNOB = knob;
    power_management_step();
  }
  EXPECT_EQ(state.pm_target_torque1, 77.0);
  // A selector outside 0 to 3 changes nothing.
  rig.sim.keys.clear();
  rig.sim.vars.clear();
  state.ATR_MSYS_PMGT_KNOB = 7;
  power_management_step();
  EXPECT_TRUE(rig.sim.keys.empty());
  EXPECT_EQ(state.pm_target_torque1, 77.0);
}

}  // namespace
}  // namespace gp
