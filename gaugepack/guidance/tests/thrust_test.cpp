// Thrust targets: the N1 models, the throttle law and the step that chooses
// what to fly, on mapped blocks.
#include <cmath>
#include <limits>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/thrust.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/panel/key_events.h"
#include "sharedblocks/change.h"
#include "sharedblocks/n1_curves.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;
namespace pk = panel::key;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(N1Models, ClimbN1ByBandAndClimbType) {
  struct Case {
    float temperature, altitude, clbtype;
    double n1;
  };
  const Case cases[] = {
      {-50, 0, 0, 81.7196},           // x = 11 in the 0 to 5000 ft band
      {-50, 0, 2, 75.7196},           // CLB-2: 6 off up to 5000 ft
      {-50, 0, 1, 78.7196},           // CLB-1: 3 off up to 10000 ft
      {10, 5000, 0, 93.369 + 1.1141 * 5 - 0.1804 * 25},            // 5000 ft opens the next band
      {10, 4999, 0, 94.319 + 0.2901 * 5 - 0.1305 * 25},
      {60, 12000, 0, 93.095 + 1.6311 * 2 - 0.2098 * 4},            // x 0 raised to the band minimum 2
      {10, 12500, 1, 93.095 + 1.6311 * 5 - 0.2098 * 25 - 1.5},     // CLB-1 fading out
      {10, 10000, 2, 93.095 + 1.6311 * 5 - 0.2098 * 25 - 3.0},     // CLB-2 half faded
      {10, 15000, 2, 91.018 + 2.6123 * 5 - 0.2617 * 25},           // no reduction from 15000 ft
      {10, 250000, 0, 72.4 + 7.8083 * 5 - 0.5155 * 25},            // beyond the table: nearest band
      {10, -250000, 0, 95.052 - 0.4993 * 5 - 0.0781 * 25},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(climb_n1(c.temperature, c.altitude, c.clbtype), c.n1, 2e-4) << c.temperature << " " << c.altitude;
  EXPECT_TRUE(std::isnan(climb_n1(kNaN, 0, 0)));
  EXPECT_TRUE(std::isnan(climb_n1(0, kNaN, 0)));
}

TEST(N1Models, TakeoffN1FromTheSharedCurves) {
  struct Case {
    float rating, temperature, altitude;
    double n1;
  };
  const Case cases[] = {
      {24, -60, 0, 82.04},  {24, -50, 0, 82.04}, {24, -40, 0, 83.86}, {24, 0, 0, 90.88},   {24, 10, 0, 92.42},
      {24, 15, 0, 93.30},   {24, 40, 0, 95.49},  {24, 50, 0, 94.30},  {24, 500, 0, 94.30}, {24, 0, 5000, 94.34},
      {24, 15, 5000, 96.87}, {22, 50, 0, 93.8},  {22, 70, 20000, 93.8}, {22, 998, -500, 93.8},
      {20, 55, 0, 90.28 + 0.2771 * 2 + 0.0571 * 4},
      {20, 30, 0, 88.373 + 5.7329 * 2 - 2.9222 * 4 + 0.7128 * 8 - 0.0748 * 16 + 0.0028 * 32},
      // Open inputs give 0, as the FMC does.
      {23, 15, 0, 0}, {0, 15, 0, 0}, {24, 999, 0, 0}, {24, -999, 0, 0}, {24, 1000, 0, 0}, {24, kNaN, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(takeoff_n1(c.temperature, c.altitude, c.rating), c.n1, 0.006)
        << c.rating << " " << c.temperature << " " << c.altitude;
}

// The rows the thrust targets were specified with, as polynomials in x,
// come out of the shared curves at every airport altitude.
TEST(N1Models, SharedCurvesHoldTheTellingRows) {
  struct Row {
    float rating, temperature;
    double c0, c1, c2, c3, c4;
  };
  const Row rows[] = {
      {20, 50, 90.28, 0.2771, 0.0571, 0, 0},          {20, -50, 78.27, 0.4686, 0.0949, -0.0085, 0},
      {20, -40, 80.117, 0.3127, 0.1588, -0.0172, 0.0004}, {22, 50, 93.8, 0, 0, 0, 0},
      {22, -50, 81.247, 0.5693, -0.0149, 0.0006, 0},   {22, 0, 89.69, 0.7368, -0.033, 0.0014, 0},
      {22, 10, 91.43, 0.703, -0.0276, 0.0011, 0},
  };
  for (const Row& r : rows)
    for (float feet : {-1000.0f, 0.0f, 5000.0f, 12000.0f}) {
      const double x = (feet + 1000.0) * 0.001 + 1.0;
      const double want = r.c0 + r.c1 * x + r.c2 * x * x + r.c3 * x * x * x + r.c4 * x * x * x * x;
      EXPECT_NEAR(takeoff_n1(r.temperature, feet, r.rating), want, 1e-4) << r.rating << " " << r.temperature;
    }
  // Flat-rated values at sea level (reduction removed: outside temperature
  // equal to the assumed one).
  struct Flat {
    float rating, sel;
    double n1;
  };
  for (const Flat f : {Flat{20, 20, 91.52}, Flat{20, 70, 85.57}, Flat{24, 20, 96.02}, Flat{24, 70, 86.15}})
    EXPECT_NEAR(assumed_temperature_n1(f.sel, f.sel, 0, f.rating) + takeoff_n1_reduction(0, f.sel, f.rating), f.n1,
                0.006)
        << f.rating << " " << f.sel;
  // The reduction rows at 40 C and above.
  for (float z : {0.5f, 1.0f, 3.0f}) {
    EXPECT_NEAR(takeoff_n1_reduction(10 * z, 45, 20), 1.75 * z - 0.15 * z * z - 0.2, 1e-5);
    EXPECT_NEAR(takeoff_n1_reduction(10 * z, 40, 22), 2.05 * z - 0.25 * z * z - 0.3, 1e-5);
    EXPECT_NEAR(takeoff_n1_reduction(10 * z, 60, 24), 1.75 * z - 0.15 * z * z - 0.1, 1e-5);
  }
}

TEST(N1Models, AssumedTemperatureLessItsReduction) {
  EXPECT_NEAR(assumed_temperature_n1(10, 25, 0, 22), 93.1405, 1e-3);
  EXPECT_NEAR(takeoff_n1_reduction(15, 10, 22), 2.3739, 1e-3);
  // The end rows: 70 and above, reduction row 40 and above.
  EXPECT_NEAR(assumed_temperature_n1(45, 75, 0, 24), 86.15 - (1.75 * 3 - 0.15 * 9 - 0.1), 1e-4);
  EXPECT_NEAR(assumed_temperature_n1(45, 20, 0, 20) + takeoff_n1_reduction(-25, 45, 20), 91.5244, 1e-4);
  // Halfway between the -20 and -40 reduction curves at -30.
  const auto* r24 = n1curves::find_rating(24);
  EXPECT_NEAR(takeoff_n1_reduction(20, -30, 24), (r24->reduction[0].at(2) + r24->reduction[1].at(2)) / 2, 1e-4);
  EXPECT_NEAR(takeoff_n1_reduction(20, 0, 24), r24->reduction[2].at(2), 1e-5);
  EXPECT_EQ(assumed_temperature_n1(10, 25, 0, 21), 0.0f);
  EXPECT_EQ(assumed_temperature_n1(10, 1000, 0, 24), 0.0f);
  EXPECT_EQ(takeoff_n1_reduction(10, 1000, 24), 0.0f);
}

// The takeoff N1 flown is the one TAKEOFF REF shows: the OAT's, or an
// assumed temperature's when that is less; a SEL TEMP at or below the OAT
// is none (the FMC refuses it).
TEST(N1Models, TakeoffTargetNeverRaisedByAnAssumedTemperature) {
  sim_sample.sim_height_agl = 0.0f;
  sim_sample.sim_altitude = 0.0f;
  const float full = takeoff_n1(20, 0, 24);
  EXPECT_NEAR(full, 94.18, 1e-2);
  EXPECT_GT(assumed_temperature_n1(20, 30, 0, 24), full) << "the fits would raise it";
  EXPECT_EQ(n1_target(0, 20, 30, 24, 0, 1500), full);
  EXPECT_EQ(n1_target(0, 20, 999, 24, 0, 1500), full);
  for (const float sel : {20.0f, 15.0f, -5.0f}) EXPECT_EQ(n1_target(0, 20, sel, 24, 0, 1500), full) << sel;
  const float reduced = assumed_temperature_n1(20, 60, 0, 24);
  ASSERT_LT(reduced, full);
  EXPECT_EQ(n1_target(0, 20, 60, 24, 0, 1500), reduced);
}

class ThrustTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    thrust = ThrustState{};
    vnav_state = -1;
    sim_sample.sim_value_123 = 1;
    sim_sample.sim_autopilot_on = 1;
    sim_sample.sim_value_128 = 8000;
    sim_sample.sim_value_163 = 9000;
    sim_sample.sim_eng1_n1 = sim_sample.sim_eng2_n1 = 80.0f;
    perf().set(prf::oat, 15);
  }
  blocks::View<BlockId::Panel> panel() { return view<BlockId::Panel>(); }
  blocks::View<BlockId::Performance> perf() { return view<BlockId::Performance>(); }
  std::vector<std::uint32_t> events() {
    std::vector<std::uint32_t> ids;
    for (const Key& k : sim.keys) ids.push_back(k.id);
    return ids;
  }
};

TEST_F(ThrustTest, ThrottleLawStepsTrailsAndLimits) {
  thrust.previous_n1[0] = thrust.previous_n1[1] = 80.0f;
  thrust.throttle_lever[0] = 16250;
  thrust.throttle_lever[1] = 5000;
  throttle_to_n1(95.0f, 60.0f, 0);  // +100 capped at 16300; -100
  EXPECT_EQ(sim.keys, (std::vector<Key>{{pk::kThrottle1Set, 16250}, {pk::kThrottle2Set, 5000}}));
  EXPECT_EQ(thrust.throttle_lever[0], 16300.0f);
  EXPECT_EQ(thrust.throttle_lever[1], 4900.0f);
  EXPECT_EQ(panel().get(pnl::n1_1), 95.0f);
  EXPECT_EQ(panel().get(pnl::n1_2), 60.0f);
  EXPECT_EQ(fmc_link.pending_panel_code, 3);

  // Gentle: engine 1 off its target slows both engines to a quarter.
  sim.keys.clear();
  throttle_to_n1(85.0f, 83.0f, 1);  // errors 5 and 3: 50 and 10, each x 0.25
  EXPECT_EQ(thrust.throttle_lever[0], 16300.0f);
  EXPECT_EQ(thrust.throttle_lever[1], 4902.5f);
  // Engine 1 within 1 of its target: full steps for engine 2 as well.
  throttle_to_n1(79.5f, 83.0f, 1);
  EXPECT_EQ(thrust.throttle_lever[0], 16290.0f);
  EXPECT_EQ(thrust.throttle_lever[1], 4912.5f);

  // Both on target: nothing sent.
  sim.keys.clear();
  throttle_to_n1(80.0f, 80.0f, 0);
  EXPECT_TRUE(sim.keys.empty());
  // A target of 0 or not a number moves nothing, yet the targets are shown.
  throttle_to_n1(0.0f, kNaN, 0);
  EXPECT_TRUE(sim.keys.empty());
  EXPECT_EQ(panel().get(pnl::n1_1), 0.0f);
  EXPECT_EQ(panel().get(pnl::n1_2), 0.0f);
  // A reading that is not a number keeps the last sample.
  sim_sample.sim_eng1_n1 = kNaN;
  throttle_to_n1(90.0f, 80.0f, 0);
  EXPECT_TRUE(sim.keys.empty());
  EXPECT_EQ(thrust.previous_n1[0], 80.0f);
}

TEST_F(ThrustTest, AutopilotOffFliesOnlyTheN1Request) {
  panel().set(pnl::vnav, 1);
  panel().set(pnl::N1_hold, 1);
  panel().set(pnl::lvl_change, 1);
  vnav_state = 0;
  sim_sample.sim_autopilot_on = 0;
  thrust_step();
  EXPECT_TRUE(sim.keys.empty());
  panel().set(pnl::n1_request, 1);
  thrust_step();
  // Takeoff N1 at 15 C, sea level, rating 24, levers taken from the simulator.
  EXPECT_NEAR(panel().get(pnl::n1_1), 93.30f, 0.01f);
  EXPECT_EQ(sim.keys, (std::vector<Key>{{pk::kThrottle1Set, 8000}, {pk::kThrottle2Set, 9000}}));
  EXPECT_EQ(vnav_state, 0);
  // With the FS2002 folder the guidance counts as engaged.
  sim.keys.clear();
  panel().set(pnl::n1_request, 0);
  fmc_link.fmc_fs2002 = 1;
  thrust_step();
  EXPECT_FALSE(sim.keys.empty());
}

TEST_F(ThrustTest, VnavDescentAndLevelChangeAboveTheSelectedAltitude) {
  panel().set(pnl::vnav, 1);
  vnav_state = 2;
  struct Case {
    float altitude, n1;
  };
  for (const Case c : {Case{9999, 36}, Case{10000, 40}, Case{19999, 40}, Case{20000, 50}}) {
    sim_sample.sim_altitude = c.altitude;
    thrust_step();
    EXPECT_EQ(panel().get(pnl::n1_1), c.n1) << c.altitude;
  }
  // Other VNAV states fly nothing.
  sim.keys.clear();
  vnav_state = 5;
  thrust_step();
  EXPECT_TRUE(sim.keys.empty());
  panel().set(pnl::vnav, 0);
  panel().set(pnl::lvl_change, 1);
  perf().set(prf::mcp_altitude, 10000.0f);
  sim_sample.sim_altitude = 15000;
  thrust_step();
  EXPECT_EQ(panel().get(pnl::n1_1), 40.0f);
}

TEST_F(ThrustTest, APathDescentBelowItsSpeedAddsThrust) {
  panel().set(pnl::vnav, 1);
  vnav_state = 2;
  sim_sample.sim_altitude = 9000;  // descent N1 36
  perf().set(prf::spd_hold, 1);
  perf().set(prf::spd_var, 250);
  view<BlockId::Change>().set(blocks::change::vguid_flag, 1);
  struct Case {
    float ias, n1;
  };
  // 2 N1 a knot below the speed, never more than the climb N1 (about 88
  // at 9000 ft and 15 C: far above the 20 knots short).
  for (const Case c : {Case{260, 36}, Case{250, 36}, Case{240, 56}, Case{230, 76}}) {
    sim_sample.sim_airspeed = c.ias;
    thrust_step();
    EXPECT_NEAR(panel().get(pnl::n1_1), c.n1, 1e-3) << c.ias;
  }
  sim_sample.sim_airspeed = 100;
  thrust_step();
  const float most = panel().get(pnl::n1_1);
  EXPECT_GT(most, 36.0f);
  EXPECT_LT(most, 36.0f + 150 * 2.0f);
  // A speed descent (no vertical speed flown) or no speed hold: the descent N1.
  view<BlockId::Change>().set(blocks::change::vguid_flag, 0);
  thrust_step();
  EXPECT_EQ(panel().get(pnl::n1_1), 36.0f);
  view<BlockId::Change>().set(blocks::change::vguid_flag, 1);
  perf().set(prf::spd_hold, 0);
  thrust_step();
  EXPECT_EQ(panel().get(pnl::n1_1), 36.0f);
}

// The thrust added never drives past VMO or MMO (5 kt short of either),
// whatever descent speed the FMC holds.
TEST_F(ThrustTest, APathDescentAddsNoThrustTowardsVmoOrMmo) {
  panel().set(pnl::vnav, 1);
  vnav_state = 2;
  perf().set(prf::spd_hold, 1);
  perf().set(prf::spd_var, 299);
  view<BlockId::Change>().set(blocks::change::vguid_flag, 1);
  sim.vars = {{63, 250 * 128}};  // VMO 250 kt
  struct Case {
    float altitude, ias, n1;
  };
  // At 9000 ft VMO (245 kt to fly) is below the MMO's CAS; at 24000 ft MMO
  // 0.55 is about 230 kt CAS (225 to fly); descent N1 36 and 50.
  const float mmo_short = static_cast<float>(mach_to_cas(24000, 0.55f) - 5 - 220);
  ASSERT_GT(mmo_short, 0.0f);
  ASSERT_LT(mmo_short, 15.0f);
  for (const Case c : {Case{9000, 240, 46}, Case{9000, 246, 36}, Case{24000, 220, 50 + 2 * mmo_short}, Case{24000, 235, 50}}) {
    sim_sample.sim_altitude = c.altitude;
    sim_sample.sim_airspeed = c.ias;
    thrust_step();
    EXPECT_NEAR(panel().get(pnl::n1_1), c.n1, 1e-3) << c.altitude << " ft " << c.ias << " kt";
  }
}

TEST_F(ThrustTest, LeversAreTakenOverOncePerServedInput) {
  panel().set(pnl::n1_request, 1);
  thrust_step();
  EXPECT_EQ(thrust.throttle_lever[0], 8000.0f + 100.0f);
  // While the input stays active the step's own lever runs on.
  sim_sample.sim_value_128 = 2000;
  thrust_step();
  EXPECT_EQ(sim.keys[2], (Key{pk::kThrottle1Set, 8100}));
  // Cleared, then served again: taken from the simulator anew.
  panel().set(pnl::n1_request, 0);
  thrust_step();
  panel().set(pnl::n1_request, 1);
  sim.keys.clear();
  thrust_step();
  EXPECT_EQ(sim.keys[0], (Key{pk::kThrottle1Set, 2000}));
  // The step rests unless variable 123 is 1.
  sim.keys.clear();
  sim_sample.sim_value_123 = 0;
  thrust_step();
  EXPECT_TRUE(sim.keys.empty());
}

TEST_F(ThrustTest, GoAroundRequestAndManualN1) {
  panel().set(pnl::n1_request, 2);
  panel().set(pnl::max_ga_1, 97.0f);
  panel().set(pnl::max_ga_2, 96.0f);
  sim_sample.sim_height_agl = 1000;  // at or below tr_alt 1500
  thrust_step();
  EXPECT_EQ(panel().get(pnl::n1_2), 96.0f);
  EXPECT_EQ(vnav_state, 7);
  sim_sample.sim_height_agl = 2000;  // above: the climb N1
  sim_sample.sim_temperature = -50;
  thrust_step();
  EXPECT_NEAR(panel().get(pnl::n1_1), 78.7196f, 1e-3f);  // CLB-1 by default
  panel().set(pnl::n1_request, 0);
  panel().set(pnl::N1_hold, 1);
  panel().set(pnl::Man_n1_1, 88.0f);
  thrust_step();
  EXPECT_EQ(panel().get(pnl::n1_1), 88.0f);
  EXPECT_EQ(vnav_state, 0);
}

TEST_F(ThrustTest, ForeignValuesThatAreNotNumbersMoveNothing) {
  for (auto f : {pnl::Man_n1_1, pnl::Man_n1_2, pnl::max_ga_1, pnl::max_ga_2}) panel().set(f, kNaN);
  perf().set(prf::mcp_altitude, kNaN);
  perf().set(prf::eng_rating, 23);
  sim_sample.sim_altitude = sim_sample.sim_height_agl = sim_sample.sim_temperature = kNaN;
  panel().set(pnl::vnav, 1);
  panel().set(pnl::lvl_change, 1);
  for (int input : {1, 2}) {
    panel().set(pnl::N1_hold, input);
    panel().set(pnl::n1_request, input);
    for (int state : {0, 2}) {
      vnav_state = state;
      thrust_step();
    }
  }
  sim_sample = SimSample{};
  sim_sample.sim_value_123 = 1;
  sim_sample.sim_eng1_n1 = sim_sample.sim_eng2_n1 = kNaN;
  thrust_step();
  EXPECT_TRUE(sim.keys.empty());
}

TEST_F(ThrustTest, TheLinkCycleRunsTheStep) {
  sim.vars[123] = 1;
  sim.vars[626] = sim.vars[645] = 70;
  panel().set(pnl::n1_request, 1);
  for (int i = 0; i < 3; ++i) {
    sim.vars[5] = i;
    fmc_link_cycle();
  }
  EXPECT_NEAR(panel().get(pnl::n1_1), 93.30f, 0.01f);
  EXPECT_EQ(sim.keys.size(), 6u);
}

}  // namespace
}  // namespace gp::test
