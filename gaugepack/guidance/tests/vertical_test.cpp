// Vertical guidance: the modes of FM_Autopilot, the pitch command and the
// trim actuators, on mapped blocks with a recording simulator.
#include <cmath>
#include <limits>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/params.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/panel/key_events.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace pk = panel::key;

class Vertical : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    vertical = VerticalState{};
    guidance_params = GuidanceParams{};
    vnav_state = -1;
    sim_sample.sim_autopilot_on = 1;
  }

 public:
  void mode(std::int32_t m, std::int32_t target_alt = 0, std::int32_t target_vs = 0) {
    auto a = view<BlockId::Autopilot>();
    a.set(ap::ap_mode, m);
    a.set(ap::ap_target_alt, target_alt);
    a.set(ap::ap_target_vs, target_vs);
  }
  std::int32_t ap_mode() { return view<BlockId::Autopilot>().get(ap::ap_mode); }
  std::int32_t ap_target_vs() { return view<BlockId::Autopilot>().get(ap::ap_target_vs); }
  void fly(float altitude, float vs, float pitch, int cycles = 1) {
    sim_sample.sim_altitude = altitude;
    sim_sample.sim_vertical_speed = vs;
    sim_sample.sim_pitch_up = pitch;
    for (int i = 0; i < cycles; ++i) vertical_guidance_step();
  }
  int trim_events() {
    int n = 0;
    for (const Key& k : sim.keys) n += k.id == pk::kElevatorTrimSet;
    return n;
  }
};

TEST_F(Vertical, AltitudeHoldEntryRoundsToTheNearestHundred) {
  const struct { float altitude, hold; } cases[] = {{12449, 12400}, {12450, 12500}, {-49, 0}, {99.5f, 100}};
  for (const auto& c : cases) {
    vertical = VerticalState{};
    mode(4);
    fly(c.altitude, 0, 0);
    EXPECT_EQ(vertical.hold_altitude, c.hold) << c.altitude;
    fly(c.altitude + 30, 0, 0);  // kept while the mode stays 4
    EXPECT_EQ(vertical.hold_altitude, c.hold);
  }
}

TEST_F(Vertical, CaptureSpeedByDistanceAndHalvedInMode1) {
  const struct { std::int32_t mode; float altitude, v; } cases[] = {
      {6, 980, 50}, {6, 992, 8}, {6, 1020, -50}, {6, 1000, 0}, {6, 900, 400}, {1, 980, 25}, {1, 1008, -4}};
  vertical.hold_altitude = 1000;
  for (const auto& c : cases) {
    mode(c.mode);
    sim_sample.sim_altitude = c.altitude;
    EXPECT_FLOAT_EQ(capture_vertical_speed(), c.v) << c.mode << " " << c.altitude;
  }
}

// The direction the pitch command moves over a few acting calls once the
// filtered vertical speed has settled on vs.
float pitch_trend(Vertical& t, float altitude, float vs) {
  t.fly(altitude, vs, 2, 90);
  const float before = vertical.pitch_command;
  t.fly(altitude, vs, 2, 6);
  return vertical.pitch_command - before;
}

TEST_F(Vertical, CaptureBelow15000IsLimitedTo2250AndEndsInMode1) {
  mode(6, 10000, 0);
  EXPECT_GT(pitch_trend(*this, 5000, 2240), 0.0f);
  vertical = VerticalState{};
  mode(6, 10000, 0);
  EXPECT_LT(pitch_trend(*this, 5000, 2260), 0.0f);
  EXPECT_EQ(ap_mode(), 6);
  view<BlockId::Autopilot>().set(ap::ap_target_vs, 500);
  fly(9995, 0, 2);
  EXPECT_EQ(ap_mode(), 1);
  EXPECT_EQ(ap_target_vs(), 0);
}

TEST_F(Vertical, VnavCaptureMovesTheVnavState) {
  const struct { std::int32_t before, after; } cases[] = {{3, 5}, {4, 6}, {10, 1}, {11, 1}, {2, 2}, {-1, -1}};
  for (const auto& c : cases) {
    vnav_state = c.before;
    mode(8, 8000, -1000);
    fly(7995, 0, 0);
    EXPECT_EQ(ap_mode(), 9);
    EXPECT_EQ(vnav_state, c.after) << c.before;
  }
}

TEST_F(Vertical, HoldDriftingPast50FeetReturnsToCapture) {
  const struct { std::int32_t mode, target_vs; float altitude; std::int32_t new_mode, new_vs; } cases[] = {
      {1, 0, 4940, 6, 1000}, {1, 700, 4940, 6, 700}, {1, 0, 5060, 6, -1000}, {9, 0, 5060, 8, -1000},
      {1, 0, 4950, 1, 0}};
  for (const auto& c : cases) {
    mode(c.mode, 0, c.target_vs);
    vertical.previous_mode = c.mode;
    vertical.hold_altitude = 5000;
    fly(c.altitude, 0, 0);
    EXPECT_EQ(ap_mode(), c.new_mode) << c.mode << " " << c.altitude;
    EXPECT_EQ(ap_target_vs(), c.new_vs);
  }
}

TEST_F(Vertical, VerticalSpeedModeFliesToTheBandThenCaptures) {
  // 2000 ft/min climbing to 9000 ft: the band is 2000 ft.
  mode(3, 9000, 2000);
  fly(6000, 2000, 0, 3);
  EXPECT_EQ(ap_mode(), 3);
  fly(7100, 2000, 0);
  EXPECT_EQ(ap_mode(), 6);
  // Mode 10 never captures; descending above the target the band is mirrored.
  mode(10, 9000, -2000);
  fly(12000, -2000, 0, 3);
  fly(10000, -2000, 0, 3);
  EXPECT_EQ(ap_mode(), 10);
}

// A vertical speed away from the target (a descent asked for below it, a
// climb above it: VNAV switched off there, its own capture gone) is flown
// level, in either mode, never on through every level to the ground.
TEST_F(Vertical, VerticalSpeedAwayFromTheTargetIsFlownLevel) {
  const struct { std::int32_t mode; float altitude, vs; } cases[] = {
      {10, 15000, -1000}, {10, 17000, 1000}, {3, 15000, -1000}, {3, 17000, 1500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(static_cast<int>(c.altitude)));
    vertical = VerticalState{};
    mode(c.mode, 16000, static_cast<std::int32_t>(c.vs));
    // Flying the asked-for rate away from the target: the nose comes back.
    fly(c.altitude, c.vs, 2.0f, 1);
    const float start = vertical.pitch_command;
    fly(c.altitude, c.vs, start, 30);
    if (c.vs < 0) EXPECT_GT(vertical.pitch_command, start + 0.2f);
    else EXPECT_LT(vertical.pitch_command, start - 0.2f);
  }
}

TEST_F(Vertical, MasterOffSendsNoTrimButThePitchCommandFollows) {
  sim_sample.sim_autopilot_on = 0;
  mode(2);
  float pitch = 1;
  for (int i = 0; i < 300; ++i) fly(5000, 500, pitch += 0.001f);
  EXPECT_EQ(trim_events(), 0);
  EXPECT_EQ(vertical.trim_value, 0);
  EXPECT_LT(vertical.pitch_command, 1.0f);  // climbing 500 ft/min in level flight: nose down
  EXPECT_FLOAT_EQ(view<BlockId::Change>().get(chg::FltDir_Vertical), vertical.pitch_command);
}

TEST_F(Vertical, UnreachableTargetsStayBounded) {
  for (const float vs : {-20000.0f, 20000.0f}) {
    vertical = VerticalState{};
    sim.keys.clear();
    mode(2);
    float pitch = 0;
    for (int i = 0; i < 1000; ++i) {
      pitch += i % 2 ? 0.5f : -0.25f;  // the pitch moves, so the trim keeps working
      fly(5000, vs, std::fmod(pitch, 20.0f));
      ASSERT_GE(vertical.pitch_command, kPitchMin);
      ASSERT_LE(vertical.pitch_command, kPitchMax);
      ASSERT_LE(std::abs(vertical.trim_value), kTrimLimit);
    }
    EXPECT_GT(trim_events(), 100);
  }
}

TEST_F(Vertical, CommandStepsActOnEveryThirdCall) {
  sim_sample.sim_vertical_speed = 2000;
  sim_sample.sim_pitch_up = 0;
  vertical.pitch_command = 0;
  float seen[6];
  for (float& s : seen) {
    pitch_for_vertical_speed(0);
    s = vertical.pitch_command;
  }
  EXPECT_EQ(seen[0], 0.0f);
  EXPECT_EQ(seen[1], 0.0f);
  EXPECT_LT(seen[2], 0.0f);
  EXPECT_EQ(seen[3], seen[2]);
  EXPECT_EQ(seen[4], seen[2]);
  EXPECT_LT(seen[5], seen[2]);
}

TEST_F(Vertical, TrimWaitsForTheStillPitchToMove) {
  mode(2);
  fly(5000, 0, 3);  // engagement: pitch command 3
  vertical.pitch_command = 5;
  for (int i = 0; i < 20; ++i) trim_to_pitch();
  const int still = trim_events();
  EXPECT_GE(still, 1);
  EXPECT_LE(still, 2);
  sim_sample.sim_pitch_up = 3.1f;
  trim_to_pitch();
  EXPECT_EQ(trim_events(), still + 1);
}

TEST_F(Vertical, ANewPitchCommandOpensTheGateOfAStillPitch) {
  mode(2);
  fly(5000, 0, 3);
  vertical.trim.previous_pitch = vertical.trim.pitch = 3;  // the attitude has been still at 3
  vertical.pitch_command = 3.005f;  // too near for a trim step: the pitch stays where it is
  for (int i = 0; i < 5; ++i) trim_to_pitch();
  const int still = trim_events();
  const std::int32_t trim = vertical.trim_value;
  vertical.pitch_command = 3.025f;
  trim_to_pitch();
  EXPECT_EQ(trim_events(), still + 1);
  EXPECT_GT(vertical.trim_value, trim);
  trim_to_pitch();  // the same command again: the gate holds
  EXPECT_EQ(trim_events(), still + 1);
}

// An aircraft whose attitude follows the trim and then holds perfectly
// still (no gust ever stirs it) while the fuel burns, so the attitude of
// level flight sinks slowly: the altitude hold keeps trimming and holds the
// level, where a trim that waited for the pitch to move would freeze and
// let the lighter aircraft climb away at the attitude of the moment.
TEST_F(Vertical, AltitudeHoldHoldsTheLevelWithAPerfectlySteadyAttitude) {
  constexpr float kPitchPerTrimUnit = 0.0015f;  // degrees of attitude per key unit
  constexpr float kFpmPerDegree = 530.0f;        // about 300 kt
  constexpr float kLighter = 0.0005f;            // degrees a second less for level flight
  constexpr float kCycle = 0.055f;               // seconds
  sim_sample.sim_trim_value = 0;  // engagement takes the trim from here
  const float start_pitch = 2.0f;
  float trim_pitch = start_pitch, pitch = start_pitch;
  float altitude = 17000.4f;
  mode(9, 17000);
  double most = 0;
  int cycles_at_rest = 0;
  for (int i = 0; i < 20 * 60 * 18; ++i) {  // 20 minutes
    const float level_pitch = start_pitch - kLighter * static_cast<float>(i) * kCycle;
    const float vs = (pitch - level_pitch) * kFpmPerDegree;
    altitude += vs / 60.0f * kCycle;
    fly(altitude, vs, pitch);
    // The attitude follows the last trim sent, then stops dead.
    for (const Key& k : sim.keys)
      if (k.id == pk::kElevatorTrimSet) trim_pitch = start_pitch + static_cast<float>(k.value) * kPitchPerTrimUnit;
    sim.keys.clear();
    const float before = pitch;
    pitch += (trim_pitch - pitch) * 0.2f;
    if (pitch == before) ++cycles_at_rest;
    if (i > 2 * 60 * 18) most = std::max(most, std::fabs(static_cast<double>(altitude) - 17000.0));
  }
  EXPECT_GT(cycles_at_rest, 1000);  // the attitude really stood still
  EXPECT_LT(most, 20.0);
  EXPECT_EQ(ap_mode(), 9);
}

TEST_F(Vertical, EngagementRepeatsTheSimulatorsTrim) {
  sim.vars[783] = 0.1;
  sim.vars[103] = 1;
  sim.vars[78] = -2.0;  // 2 degrees nose up
  export_fs_data();
  mode(2);
  vertical_guidance_step();
  vertical.pitch_command = 4;  // ask for more nose up
  sim_sample.sim_pitch_up = 2.5f;
  trim_to_pitch();
  ASSERT_GE(trim_events(), 1);
  const Key& first = sim.keys.front();
  EXPECT_EQ(first.id, pk::kElevatorTrimSet);
  EXPECT_NEAR(first.value, 6705, 50);
  EXPECT_EQ(sim.keys[1], (Key{pk::kElevatorTrimDisconnect, 0}));
}

TEST_F(Vertical, NonFiniteSimulatorValuesLeaveTheCommandsFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (std::int32_t m : {1, 2, 3, 4, 6, 8, 9, 10}) {
    mode(m, 8000, 1500);
    for (const float v : {nan, inf, -inf, 1.0f}) {
      sim_sample.sim_trim_value = v;
      sim_sample.sim_airspeed = v;
      sim_sample.sim_mach = v;
      fly(v, v, v, 3);
      fly(5000, v, 1, 3);
      climb_trim_step(1);
      descent_trim_step(1);
      climb_pitch_for_speed(v, 250, v);
      level_change_pitch_for_speed(250, v, 2);
      ASSERT_TRUE(std::isfinite(vertical.pitch_command));
      ASSERT_LE(std::abs(vertical.trim_value), kTrimLimit);
    }
  }
}

}  // namespace
}  // namespace gp::test

namespace gp::test {
namespace {

// The climb's minimum rate (1000 ft/min under 15,000 ft, 500 above) raises
// the nose while the climb is slower; it gives way once the speed has
// fallen to three quarters of its target and is not rising, and holds
// while the speed rises (the acceleration after the take-off).  The climb
// speed 170 kt (yielding at 127.5), in the VNAV climb and the level change;
// the climb at 200 ft/min, under every floor.
TEST_F(Vertical, TheClimbsMinimumRateGivesWayToASpeedFallenToThreeQuartersOfItsTarget) {
  struct Case {
    float altitude, ias, per_call;  // the airspeed at the last call and its change each call
    bool floor_raises;
  };
  const Case cases[] = {
      {17000, 170, 0, true},      {17000, 150, -0.2f, true},   {17000, 129, -0.2f, true}, {17000, 127, 0, false},
      {17000, 110, -0.3f, false}, {17000, 110, 0.5f, true},    {10000, 120, 1.0f, true},  {10000, 120, -0.5f, false},
      {24000, 125, -0.1f, false}, {24000, 125, 0.2f, true},
  };
  for (const bool level_change : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (level_change ? "level change " : "VNAV climb ") << c.altitude << " ft, " << c.ias
                                      << " kt changing " << c.per_call << " a call");
      vertical = VerticalState{};
      vertical.pitch_command = 5.0f;
      sim_sample.sim_altitude = c.altitude;
      sim_sample.sim_vertical_speed = 200;
      sim_sample.sim_mach = 0.3f;
      float raised = 0.0f;
      for (int call = 0; call < 9; ++call) {
        sim_sample.sim_airspeed = c.ias - c.per_call * static_cast<float>(8 - call);
        sim_sample.sim_pitch_up = vertical.pitch_command + (call % 2 == 0 ? 0.01f : -0.01f);
        // The speed law's own pitch for the climb speed (below 18,000 ft
        // the speed itself), then the floor.
        if (level_change) {
          level_change_pitch_for_speed(170, 0.0f, 1);
        } else {
          climb_pitch_for_speed(std::fmin(c.altitude, 17999.0f), 170, 0.3f);
        }
        const float before = vertical.pitch_command;
        climb_trim_step(1);
        raised = vertical.pitch_command - before;
      }
      if (c.floor_raises) {
        EXPECT_NEAR(raised, 0.04f, 1e-4f);
      } else {
        EXPECT_EQ(raised, 0.0f);
      }
    }
}

}  // namespace
}  // namespace gp::test
