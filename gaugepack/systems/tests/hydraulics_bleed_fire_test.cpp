/*
 * Checks the hydraulic, bleed air and fire bottle steps. The first two are tested with tables: a
 * row sets its inputs, runs one step and compares the flag of each source, plus a combined flag
 * that must be true when at least one source is. The fire bottle tests depend on the order of
 * ticks instead, because the counter in s both starts the discharge and carries its progress.
 */
#include "gaugepack/systems/tests/systems_fixture.h"

namespace gp::test {
namespace {

using Systems = SystemsTest;

TEST_F(Systems, HydraulicSystemsNeedTheirBusAndPump) {
  struct Case {
    const char* what;
    bool acw1, acw2, dc2, pumps;
    bool blue, green, aux;
  };
  // Across the rows blue follows ACW bus 1, green ACW bus 2 and the auxiliary system DC bus 2.
  const Case cases[] = {
      {"all powered", true, true, true, true, true, true, true},
      {"pumps off", true, true, true, false, false, false, false},
      {"ACW buses dark: the auxiliary pump alone", false, false, true, true, false, false, true},
      {"ACW bus 2 only", false, true, false, true, false, true, false},
      {"nothing powered", false, false, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    s.ATR_MSYS_ELEC_ACW_BUS_1 = c.acw1;
    s.ATR_MSYS_ELEC_ACW_BUS_2 = c.acw2;
    s.ATR_MSYS_ELEC_DC_BUS_2 = c.dc2;
    s.ATR_HYDR_BLUE_PUMP = s.ATR_HYDR_GREEN_PUMP = s.ATR_HYDR_AUX_PUMP = c.pumps;
    hydraulics_step();
    EXPECT_EQ(s.ATR_MSYS_HYDR_BLUE, c.blue) << c.what;
    EXPECT_EQ(s.ATR_MSYS_HYDR_GREEN, c.green) << c.what;
    EXPECT_EQ(s.ATR_MSYS_HYDR_AUX, c.aux) << c.what;
    EXPECT_EQ(s.ATR_MSYS_HYDR_HYDRAULICS, c.blue || c.green || c.aux) << c.what;
  }
}

TEST_F(Systems, BleedNeedsARunningEngineAndItsButtonOut) {
  struct Case {
    double n1_1, n1_2;
    bool off1, off2;
    bool bleed1, bleed2;
  };
  // The button flags are inverted: true shuts the bleed on that side only. N1 must be above 10, so
  // 10.0 gives no bleed.
  const Case cases[] = {
      {10.1, 10.1, false, false, true, true},
      {10.0, 10.1, false, false, false, true},
      {10.1, 10.1, true, false, false, true},
      {60, 60, true, true, false, false},
  };
  for (const Case& c : cases) {
    vars = {{pv::kEngine1N1, c.n1_1}, {pv::kEngine2N1, c.n1_2}};
    s.ATR_ABLD_BLEED1 = c.off1;
    s.ATR_ABLD_BLEED2 = c.off2;
    bleed_step();
    EXPECT_EQ(s.ATR_MSYS_BLEED_1, c.bleed1);
    EXPECT_EQ(s.ATR_MSYS_BLEED_2, c.bleed2);
    EXPECT_EQ(s.ATR_MSYS_BLEEDAIR, c.bleed1 || c.bleed2);
  }
}

TEST_F(Systems, FireBottleDischargesForThirtyTicks) {
  s.ATR_FIRE_AGENT1 = s.ATR_FIRE_AGENT2 = true;
  s.ATR_FIRE_AGENT1_CNT = -1;
  s.ATR_FIRE_AGENT2_CNT = -1;
  for (int i = 0; i < 40; ++i) fire_bottles_step();
  EXPECT_EQ(s.ATR_FIRE_AGENT1_CNT, -1) << "idle until the panel starts it";
  EXPECT_TRUE(s.ATR_FIRE_AGENT1);

  s.ATR_FIRE_AGENT2_CNT = 0;  // the panel's discharge button
  // The counter runs from 1 to 29 here with the bottle still full; the next tick empties it and
  // puts the counter back to -1.
  for (int tick = 1; tick < 30; ++tick) {
    fire_bottles_step();
    ASSERT_TRUE(s.ATR_FIRE_AGENT2) << "tick " << tick;
    ASSERT_EQ(s.ATR_FIRE_AGENT2_CNT, tick);
  }
  fire_bottles_step();
  EXPECT_FALSE(s.ATR_FIRE_AGENT2) << "empty on the 30th tick";
  EXPECT_EQ(s.ATR_FIRE_AGENT2_CNT, -1);
  EXPECT_TRUE(s.ATR_FIRE_AGENT1);
}

TEST_F(Systems, FireBottleCounterBeyondTheEndStillEnds) {
  s.ATR_FIRE_AGENT1 = true;
  s.ATR_FIRE_AGENT1_CNT = 50;  // a foreign saved state
  s.ATR_FIRE_AGENT2 = false;   // already empty: left alone
  s.ATR_FIRE_AGENT2_CNT = 5;
  // One tick must end a count of 50, so the end has to be tested as a range; a test for equality
  // with 30 would never be met.
  fire_bottles_step();
  EXPECT_FALSE(s.ATR_FIRE_AGENT1);
  EXPECT_EQ(s.ATR_FIRE_AGENT1_CNT, -1);
  EXPECT_EQ(s.ATR_FIRE_AGENT2_CNT, 5);
}

}  // namespace
}  // namespace gp::test
