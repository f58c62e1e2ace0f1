/*
 * Pins down how the fuel step picks a tank, feeds the engines and raises the low-tank warning, and
 * when the engine start step sends the starter key. The tests set switches in s and simulator
 * readings in vars, run ticks, then compare flags, sent keys and sound requests. The two steps
 * meet in ATR_FUEL_LEFT and ATR_FUEL_RIGHT: fuel_step writes them and engine_start_step depends on
 * them, so fuel has to run first where both are used. Keys add up over ticks until clear_keys.
 */
#include "gaugepack/systems/tests/systems_fixture.h"

namespace gp::test {
namespace {

struct Fuel : SystemsTest {
  // Tank quantities in kilograms.
  Fuel() { msys.fuel_weight_per_unit_kg = 1.0; }
  void tanks(double left_kg, double right_kg) {
    vars[pv::kFuelLeftTank] = left_kg;
    vars[pv::kFuelRightTank] = right_kg;
  }
};

TEST_F(Fuel, CrossfeedFeedsFromTheFullerTankAndTiesThePumps) {
  s.ATR_FUEL_XFEED = true;
  s.ATR_FUEL_RIGHT_PUMP = true;
  tanks(500, 500);
  fuel_step();
  EXPECT_EQ(ids(), (std::vector<std::uint32_t>{pk::kFuelSelectorAll, pk::kCrossfeedRight})) << "equal tanks";
  clear_keys();
  // Half a kilogram is enough to change sides, while a tie goes to the right.
  tanks(500.5, 500);
  fuel_step();
  EXPECT_EQ(count(pk::kCrossfeedLeft), 1);
  EXPECT_TRUE(s.ATR_FUEL_LEFT) << "the right pump feeds engine 1 through the crossfeed";
  EXPECT_TRUE(s.ATR_FUEL_RIGHT);

  s.ATR_FUEL_XFEED = false;
  clear_keys();
  fuel_step();
  EXPECT_EQ(count(pk::kCrossfeedLeft) + count(pk::kCrossfeedRight), 0);
  EXPECT_FALSE(s.ATR_FUEL_LEFT);
}

TEST_F(Fuel, LowTankWithThePumpOnChimesOnceAndHoldsTheLatch) {
  s.ATR_FUEL_LEFT_PUMP = s.ATR_FUEL_RIGHT_PUMP = true;
  tanks(150, 1000);
  for (int i = 0; i < 20; ++i) fuel_step();
  EXPECT_EQ(sound_requests[kSndCaution], 1u);
  EXPECT_TRUE(s.ATR_MSYS_WARN_FUEL_LEFT);
  EXPECT_TRUE(s.ATR_MSYS_WARN_FUEL);
  EXPECT_TRUE(s.master_caution);

  tanks(160, 1000);  // exactly the limit: neither clears nor sets
  fuel_step();
  EXPECT_TRUE(s.ATR_MSYS_WARN_FUEL_LEFT);
  // Setting needs less than 160 and clearing needs more, so 160.5 clears the latch and the return
  // to 160 leaves it clear without a second chime.
  tanks(160.5, 1000);
  fuel_step();
  EXPECT_FALSE(s.ATR_MSYS_WARN_FUEL_LEFT);
  EXPECT_FALSE(s.ATR_MSYS_WARN_FUEL);
  tanks(160, 1000);
  fuel_step();
  EXPECT_FALSE(s.ATR_MSYS_WARN_FUEL_LEFT);
  EXPECT_EQ(sound_requests[kSndCaution], 1u);

  tanks(1000, 100);  // the right side on its own
  fuel_step();
  EXPECT_TRUE(s.ATR_MSYS_WARN_FUEL_RIGHT);
  EXPECT_EQ(sound_requests[kSndCaution], 2u);
}

TEST_F(Fuel, LowTankWithThePumpOffCautionsOncePerEpisode) {
  s.ATR_FUEL_RIGHT_PUMP = true;
  tanks(150, 1000);
  // Dropping master_caution before each tick shows which tick raises it: tick 0 alone, although
  // the tank stays at 150.
  for (int i = 0; i < 20; ++i) {
    s.master_caution = false;  // the pilot acknowledges
    fuel_step();
    ASSERT_FALSE(s.ATR_MSYS_WARN_FUEL_LEFT) << "the latch is set and cleared in the tick";
    ASSERT_FALSE(s.ATR_MSYS_WARN_FUEL);
    ASSERT_EQ(s.master_caution, i == 0) << "tick " << i;
  }
  EXPECT_EQ(sound_requests[kSndCaution], 1u);

  s.ATR_FUEL_LEFT_PUMP = true;  // pump on: the Part's own behaviour again
  for (int i = 0; i < 5; ++i) fuel_step();
  EXPECT_EQ(sound_requests[kSndCaution], 2u);
  EXPECT_TRUE(s.ATR_MSYS_WARN_FUEL_LEFT);

  s.ATR_FUEL_LEFT_PUMP = false;  // a new episode after refuelling
  tanks(400, 1000);
  // This tick lets the step see the recovered tank. The two ticks at 150 that follow may add only
  // one request, 2 to 3.
  fuel_step();
  tanks(150, 1000);
  fuel_step();
  fuel_step();
  EXPECT_EQ(sound_requests[kSndCaution], 3u);
}

TEST_F(Fuel, FeedFollowsTheRunningEngines) {
  struct Case {
    double n1_1, n1_2;
    std::vector<std::uint32_t> sent;
  };
  // An engine counts as running above 10, not at 10.0. The second key is missing when neither
  // engine runs.
  const Case cases[] = {
      {10.1, 10.1, {pk::kFuelSelectorAll, pk::kFuelSelectorAll}},
      {10.1, 10.0, {pk::kFuelSelectorAll, pk::kFuelSelectorLeft}},
      {10.0, 10.1, {pk::kFuelSelectorAll, pk::kFuelSelectorRight}},
      {10.0, 10.0, {pk::kFuelSelectorAll}},
  };
  for (const Case& c : cases) {
    clear_keys();
    vars = {{pv::kEngine1N1, c.n1_1}, {pv::kEngine2N1, c.n1_2}, {pv::kFuelLeftTank, 500}, {pv::kFuelRightTank, 500}};
    fuel_step();
    EXPECT_EQ(ids(), c.sent) << c.n1_1 << " " << c.n1_2;
  }
}

struct Start : SystemsTest {
  Start() {
    s.ATR_FUEL_LEFT = s.ATR_FUEL_RIGHT = true;
    s.ATR_MSYS_ELEC_DC_EMER_BUS = true;
    s.ATR_ENGS_SWITCH = 1;
  }
};

TEST_F(Start, StarterRunsEveryTickUntilThe45PercentCutOut) {
  s.ATR_ENGS_START1 = true;
  vars[pv::kEngine1N1] = 45.0;
  for (int i = 0; i < 3; ++i) engine_start_step();
  EXPECT_EQ(count(pk::kStarter1Toggle), 3);
  EXPECT_EQ(count(pk::kStarter2Toggle), 0);
  EXPECT_TRUE(s.ATR_ENGS_START1) << "45 is not past 45";
  vars[pv::kEngine1N1] = 45.1;
  // The button is released in this tick, and the two ticks past 45 add one toggle between them: 3
  // becomes 4.
  engine_start_step();
  EXPECT_FALSE(s.ATR_ENGS_START1);
  engine_start_step();
  EXPECT_EQ(count(pk::kStarter1Toggle), 4);
}

TEST_F(Start, SelectorFeedAndPowerGateTheStarter) {
  struct Case {
    const char* what;
    int selector;
    bool feed2, dc_emer;
    int starts;
  };
  // Selector -1 must still start, so the upper limit is compared as signed; read as unsigned, -1
  // would be huge and block the start like 3 and 5.
  const Case cases[] = {
      {"selector 2", 2, true, true, 1},
      {"selector 3", 3, true, true, 0},
      {"selector 5", 5, true, true, 0},
      {"selector -1 (signed)", -1, true, true, 1},
      {"no feed to engine 2", 2, false, true, 0},
      {"DC EMER bus dark", 2, true, false, 0},
  };
  for (const Case& c : cases) {
    clear_keys();
    s.ATR_ENGS_SWITCH = c.selector;
    s.ATR_FUEL_RIGHT = c.feed2;
    s.ATR_MSYS_ELEC_DC_EMER_BUS = c.dc_emer;
    s.ATR_ENGS_START2 = true;
    engine_start_step();
    EXPECT_EQ(count(pk::kStarter2Toggle), c.starts) << c.what;
    EXPECT_TRUE(s.ATR_ENGS_START2) << c.what << ": the button stays until the engine turns";
  }
}

TEST_F(Start, CrossfeedStartWithTheLeftPumpOff) {
  s.ATR_FUEL_LEFT_PUMP = false;
  s.ATR_FUEL_RIGHT_PUMP = true;
  s.ATR_FUEL_XFEED = true;
  s.ATR_ENGS_START1 = true;
  vars[pv::kFuelLeftTank] = vars[pv::kFuelRightTank] = 400;
  // Rewrites the feed flags that the fixture set to true; without this call the start would
  // succeed whatever the pumps and crossfeed do.
  fuel_step();
  engine_start_step();
  EXPECT_EQ(count(pk::kStarter1Toggle), 1);
}

}  // namespace
}  // namespace gp::test
