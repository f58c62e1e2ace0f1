// Fire handles, the springing test switch, loops and the shared agents.
#include <gtest/gtest.h>

#include "gaugepack/gauges/tests/panel_fixture.h"

namespace gp::test {
namespace {

// Both bottles start full and the DC essential bus is live. An agent count of -1 means no
// discharge is running, and firing a bottle sets its count to 0. The values are set after the base
// set-up so that they are the last ones written before the test body.
class FireTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
    state.ATR_FIRE_AGENT1 = state.ATR_FIRE_AGENT2 = true;
    state.ATR_FIRE_AGENT1_CNT = state.ATR_FIRE_AGENT2_CNT = -1;
  }
};

// Depths in the element chain; the right panel is read with the same numbers as the left.
constexpr int kHandle = 1, kTestSwitch = 2, kAgent1 = 3, kLoopA = 4, kLoopB = 5, kAgent2 = 6;

// Pulling the handle raises the engine's own warning, which outlives the push back in: the picture
// goes from 3 (out) to 2 (in) while the loud click count stays at 1.
TEST_F(FireTest, PullingSoundsAndWarnsPushingBackIsSilent) {
  ASSERT_TRUE(click_gauge("FIRL", 100, 20, kLeft));
  EXPECT_EQ(state.ATR_FIRL_HANDLE, 1);
  EXPECT_TRUE(state.ATR_MSYS_WARN_ENG1_FIRE);
  EXPECT_EQ(sounds(kSndClickLoud), 1u);
  EXPECT_EQ(element_value("FIRL", kHandle), 3);
  ASSERT_TRUE(click_gauge("FIRL", 100, 20, kLeft));
  EXPECT_EQ(state.ATR_FIRL_HANDLE, 0);
  EXPECT_EQ(sounds(kSndClickLoud), 1u);
  EXPECT_TRUE(state.ATR_MSYS_WARN_ENG1_FIRE);
  EXPECT_EQ(element_value("FIRL", kHandle), 2);  // in, with the fire warning standing
  EXPECT_FALSE(state.ATR_MSYS_WARN_ENG2_FIRE);
}

TEST_F(FireTest, TestSwitchIgnoresMovesUntilItSpringsBackOnTheNinthPreUpdate) {
  ASSERT_TRUE(click_gauge("FIRR", 120, 70, kLeft));  // fire test
  EXPECT_EQ(firr_test_picture, 0);
  EXPECT_TRUE(state.ATR_MSYS_WARN_ENG2_FIRE);
  EXPECT_TRUE(state.master_warning);
  EXPECT_EQ(sounds(kSndClick), 1u);
  pre_updates("FIRR", 3);
  ASSERT_TRUE(click_gauge("FIRR", 120, 95, kLeft));  // loop test while springing: ignored
  EXPECT_EQ(element_value("FIRR", kTestSwitch), 0);
  EXPECT_FALSE(state.ATR_MSYS_WARN_LOOP);
  // 3 + 5 = 8 pre-updates so far, so the switch is still held; the ignored click did not restart
  // the count.
  pre_updates("FIRR", 5);
  EXPECT_EQ(element_value("FIRR", kTestSwitch), 0);
  EXPECT_EQ(sounds(kSndClick), 1u);
  pre_updates("FIRR", 1);
  EXPECT_EQ(element_value("FIRR", kTestSwitch), 1);
  EXPECT_EQ(sounds(kSndClick), 2u);
  EXPECT_EQ(firl_test_frames, -1);  // the other panel's switch never moved
}

// A loop light shows 0 while its flag is clear, -1 while the flag is set or the bus is dead, 1 in
// the loop test and 2 in the light test. The light test runs here with the bus still off, so it
// wins over missing power.
TEST_F(FireTest, LoopTestLightsBothLoopsAndRaisesASilentCaution) {
  state.ATR_FIRL_LOOPA = true;
  EXPECT_EQ(element_value("FIRL", kLoopA), -1);
  EXPECT_EQ(element_value("FIRL", kLoopB), 0);
  ASSERT_TRUE(click_gauge("FIRL", 140, 95, kLeft));
  EXPECT_EQ(element_value("FIRL", kLoopA), 1);
  EXPECT_EQ(element_value("FIRL", kLoopB), 1);
  EXPECT_TRUE(state.ATR_MSYS_WARN_LOOP && state.master_caution && state.master_caution_silent);
  state.ATR_MSYS_ELEC_DC_ESS_BUS = false;
  EXPECT_EQ(element_value("FIRL", kLoopA), -1);
  state.ATR_MSYS_LIGHTTEST = true;
  for (int depth : {kLoopA, kLoopB, kAgent1, kAgent2}) EXPECT_EQ(element_value("FIRL", depth), 2);
  EXPECT_EQ(element_value("FIRL", kHandle), 2);
}

// An agent light is -1 with the handle in or during discharge, 1 when ready and 0 when the bottle
// is empty.
TEST_F(FireTest, AgentsWorkOnlyThroughAPulledHandleAndAreSharedByBothPanels) {
  ASSERT_TRUE(click_gauge("FIRL", 40, 90, kLeft));  // handle in: only a click
  EXPECT_EQ(state.ATR_FIRE_AGENT1_CNT, -1);
  EXPECT_EQ(sounds(kSndClickQuiet), 1u);
  EXPECT_EQ(element_value("FIRL", kAgent1), -1);

  ASSERT_TRUE(click_gauge("FIRL", 100, 20, kLeft));
  ASSERT_TRUE(click_gauge("FIRR", 100, 20, kLeft));
  EXPECT_EQ(element_value("FIRL", kAgent1), 1);
  ASSERT_TRUE(click_gauge("FIRL", 40, 90, kLeft));
  EXPECT_EQ(state.ATR_FIRE_AGENT1_CNT, 0);
  EXPECT_EQ(element_value("FIRL", kAgent1), -1);  // discharging
  // The bottle empties (the systems timer's work).
  state.ATR_FIRE_AGENT1 = false;
  state.ATR_FIRE_AGENT1_CNT = -1;
  EXPECT_EQ(element_value("FIRL", kAgent1), 0);
  EXPECT_EQ(element_value("FIRR", kAgent1), 0);
  // The right handle is out too, so only the empty bottle keeps the count at -1.
  ASSERT_TRUE(click_gauge("FIRR", 30, 100, kLeft));
  EXPECT_EQ(state.ATR_FIRE_AGENT1_CNT, -1);
  ASSERT_TRUE(click_gauge("FIRR", 200, 100, kLeft));
  EXPECT_EQ(state.ATR_FIRE_AGENT2_CNT, 0);
  EXPECT_EQ(element_value("FIRL", kAgent2), -1);
}

TEST_F(FireTest, LoopButtonsToggleTheirOwnLoop) {
  ASSERT_TRUE(click_gauge("FIRR", 80, 100, kLeft));
  ASSERT_TRUE(click_gauge("FIRR", 160, 100, kLeft));
  ASSERT_TRUE(click_gauge("FIRL", 170, 90, kLeft));
  EXPECT_TRUE(state.ATR_FIRR_LOOPA && state.ATR_FIRR_LOOPB && state.ATR_FIRL_LOOPB);
  EXPECT_FALSE(state.ATR_FIRL_LOOPA);
  EXPECT_EQ(sounds(kSndClickQuiet), 3u);
}

}  // namespace
}  // namespace gp::test
