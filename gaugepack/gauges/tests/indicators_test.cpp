// Engine, gear, fuel, brake and torque-bug indicators.
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/indicators.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp::test {
namespace {

namespace v = panel::var;
namespace k = panel::key;

// Each test starts with the DC essential bus powered, because the engine read-outs go blank
// without it; a test of the unpowered state switches it off itself.
class Indicators : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  }
  // The element's type is left to the generic lambda passed as f. f must run before the text is
  // read, since it writes into the Readout, and the string is returned by value because the
  // Readout ends with the call.
  template <class F>
  std::string text(F f, int length) {
    Readout r(length);
    f(r.element());
    return r.text();
  }
};

TEST_F(Indicators, EngineReadoutsAndIttLight) {
  // The numbers fit Rankine turned into Celsius: 2300 * 5/9 - 273.15 = 1004.6, shown as 1005 with
  // the light on (picture 0). 2292 gives 1000.2, which leaves it dark (-1).
  sim_.vars[650] = 2300;
  EXPECT_EQ(eng1_itt_light(2), 0);
  EXPECT_EQ(text([](auto* e) { eng1_itt_text(2, e); }, 5), " 1005");
  sim_.vars[650] = 2292;
  EXPECT_EQ(eng1_itt_light(2), -1);
  // A ratio of -0.01 would be -1.0 %, but the read-out stops at zero.
  sim_.vars[v::kEngine1Torque] = -0.01;
  EXPECT_EQ(text([](auto* e) { eng1_torque_text(1, e); }, 5), "  0.0");
  sim_.vars[v::kEngine1Torque] = 123.4;  // 12340 %: five characters at most
  EXPECT_EQ(text([](auto* e) { eng1_torque_text(1, e); }, 5), "12340");
  // 1.05 is over the 102 % limit of the read-out and of the needle asked with false; with true the
  // needle gives the value unlimited.
  sim_.vars[v::kPropeller1Speed] = 1.05;
  EXPECT_EQ(text([](auto* e) { eng1_np_text(1, e); }, 5), "102.0");
  EXPECT_DOUBLE_EQ(eng1_np_needle(1, false), 1.02);
  EXPECT_DOUBLE_EQ(eng1_np_needle(1, true), 1.05);
  // Without power the read-outs are blank, the light dark, the needles at 0.
  state.ATR_MSYS_ELEC_DC_ESS_BUS = false;
  // This value lit the light above, so only the missing power can turn it dark here.
  sim_.vars[650] = 2300;
  EXPECT_EQ(eng1_itt_light(2), -1);
  EXPECT_EQ(text([](auto* e) { eng1_np_text(1, e); }, 5), "");
  EXPECT_EQ(eng1_np_needle(1, true), 0);
}

TEST_F(Indicators, GasGeneratorPointersByModel) {
  sim_.vars[v::kEngine1N1] = 80;
  sim_.vars[625] = 70;
  state.ATR_MSYS_MODEL = 72500;
  EXPECT_EQ(eng1_gg_pointer(1, false), 80);
  EXPECT_EQ(eng1_gg_pointer(1, true), 70);
  // The same call with true now ignores variable 625 and falls back to N1, as this model has no
  // separate source for it.
  state.ATR_MSYS_MODEL = 42300;
  EXPECT_EQ(eng1_gg_pointer(1, true), 80);
}

TEST_F(Indicators, ManualTorqueBugStopsAtItsEnds) {
  state.ATR_MSYS_ENG1_TRQ1_BUG = 0.8;
  // One click is 0.01, so twenty take 0.8 exactly to the upper end; the two events after that must
  // not pass it.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(click_gauge("ENG1", 45, 50, kRight));
  EXPECT_NEAR(state.ATR_MSYS_ENG1_TRQ1_BUG, 1.0, 1e-9);
  click_gauge("ENG1", 45, 50, kRight);
  click_gauge("ENG1", 45, 50, kRepeat);
  EXPECT_NEAR(state.ATR_MSYS_ENG1_TRQ1_BUG, 1.0, 1e-9);
  // A held right button keeps raising the other bug.
  state.ATR_MSYS_ENG1_TRQ2_BUG = 0.5;
  // One click and four repeats make five steps, 0.50 to 0.55. Of the 120 left clicks below, 55
  // reach zero and the rest must hold it there.
  click_gauge("ENG1", 107, 50, kRight);
  for (int i = 0; i < 4; ++i) click_gauge("ENG1", 107, 50, kRepeat);
  EXPECT_NEAR(state.ATR_MSYS_ENG1_TRQ2_BUG, 0.55, 1e-9);
  for (int i = 0; i < 120; ++i) click_gauge("ENG1", 107, 50, kLeft);
  EXPECT_NEAR(state.ATR_MSYS_ENG1_TRQ2_BUG, 0.0, 1e-9);
}

TEST_F(Indicators, GearLightsAndLever) {
  // The pairs sit on both sides of each limit: 0 alone gives picture 0, picture 2 begins at 12000
  // and picture 3 at 16383.
  const std::pair<double, double> lights[] = {{0, 0}, {1, 1}, {11999, 1}, {12000, 2}, {16382, 2}, {16383, 3}, {20000, 3}};
  for (auto [position, picture] : lights) EXPECT_EQ(gear_light_picture(position), picture) << position;
  // On the ground the lever is drawn down and brought down; a click does nothing.
  sim_.vars[v::kOnGround] = 1;
  // Asking for the picture has a side effect: on the ground with the handle up it also sends the
  // gear toggle. The keys are cleared afterwards so that the click is judged alone.
  EXPECT_EQ(gear_lever_picture(), 1);
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kGearToggle, 0}}));
  sim_.keys.clear();
  ASSERT_TRUE(click_gauge("GEAR", 10, 60, kLeft));
  EXPECT_TRUE(sim_.keys.empty());
  EXPECT_EQ(sound_requests[kSndClickLoud], 0u);
  // In the air the lever follows the handle, and a click moves it.
  sim_.vars[v::kOnGround] = 0;
  EXPECT_EQ(gear_lever_picture(), 0);
  sim_.vars[v::kGearHandle] = 1;
  EXPECT_EQ(gear_lever_picture(), 1);
  ASSERT_TRUE(click_gauge("GEAR", 10, 60, kLeft));
  // A single key also shows that the two picture calls in the air sent none.
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kGearToggle, 0}}));
  EXPECT_EQ(sound_requests[kSndClickLoud], 1u);
}

TEST_F(Indicators, FuelQuantityAndFuelUsed) {
  fqty_fuel_unit_weight = 1.0;
  // 0.4536 turns pounds into kilograms. The quantity drops to whole tens, 1234.7 to 1230 and 5 to
  // 0, while one too large for four digits shows 9999.
  sim_.vars[v::kFuelLeftTank] = 1234.7 / 0.4536;
  sim_.vars[v::kFuelRightTank] = 5 / 0.4536;
  EXPECT_EQ(text([](auto* e) { fqty_text(1, e); }, 4), "1230");
  EXPECT_EQ(text([](auto* e) { fqty_text(2, e); }, 4), "  0");
  sim_.vars[v::kFuelLeftTank] = 99999 / 0.4536;
  EXPECT_EQ(text([](auto* e) { fqty_text(1, e); }, 4), "9999");

  eng2_fuel_unit_weight = 1.0;
  sim_.vars[v::kFuelLeftTank] = 2000.5 / 0.4536;
  state.ATR_MSYS_ENG2_FU1_START = 2500;
  // Used is the reference less what is left: 2500 - 2000 = 500.
  EXPECT_EQ(text([](auto* e) { eng2_fuel_used_text(1, e); }, 4), "0500");
  // Refuelled above the reference: the counter starts again from 0.
  sim_.vars[v::kFuelLeftTank] = 3000.5 / 0.4536;
  // This read moves the reference to 3000, which the next one relies on: 3000 - 2900 = 100.
  EXPECT_EQ(text([](auto* e) { eng2_fuel_used_text(1, e); }, 4), "0000");
  sim_.vars[v::kFuelLeftTank] = 2900.5 / 0.4536;
  EXPECT_EQ(text([](auto* e) { eng2_fuel_used_text(1, e); }, 4), "0100");
  // A reference from a hand-edited environment stays within the window.
  state.ATR_MSYS_ENG2_FU1_START = 2000000000;
  EXPECT_EQ(text([](auto* e) { eng2_fuel_used_text(1, e); }, 4).size(), 4u);
  ASSERT_TRUE(click_gauge("ENG2", 110, 52, kLeft));
  // The click takes the present fuel as the reference, without its fraction: 2900.5 becomes 2900.
  EXPECT_EQ(state.ATR_MSYS_ENG2_FU1_START, 2900);
}

TEST_F(Indicators, BrakePressuresFollowTheHydraulics) {
  EXPECT_EQ(brake_accumulator() + brake_right() + brake_left(), 0);
  state.ATR_MSYS_HYDR_BLUE = true;
  // Blue alone feeds the accumulator and the left brake; the right one needs the crossfeed.
  EXPECT_EQ(brake_accumulator(), 3.0);
  EXPECT_EQ(brake_right(), 0.0);
  EXPECT_EQ(brake_left(), 2.7);
  state.ATR_HYDR_XFEED = true;
  EXPECT_EQ(brake_right(), 3.0);
  // A fresh state drops blue and the crossfeed, so green is tested alone: the left brake stays at
  // 0 until the crossfeed opens.
  state = AircraftState{};
  state.ATR_MSYS_HYDR_GREEN = true;
  EXPECT_EQ(brake_left(), 0.0);
  state.ATR_HYDR_XFEED = true;
  EXPECT_EQ(brake_left(), 2.7);
}

}  // namespace
}  // namespace gp::test
