// Master lights, crew-alerting panel, low-speed light, anti-skid test,
// flight-director switches and registration plate.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/gauges/tests/panel_fixture.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp::test {
namespace {

namespace var = panel::var;

// Tests the warning gauges from outside: a test sets state fields and simulator variables, then
// reads an element by its depth, clicks a point or runs a gauge service, and checks lights,
// sounds, keys or windows. For the lamps, 0 means shown and -1 hidden. Reading an element is not
// passive: it can request a sound, use up a flag or move a hysteresis on, so the number and order
// of reads belong to each test. SetUp powers the essential bus and the battery, and tests of the
// dark state switch them off again.
class AlertingTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
    state.ATR_MSYS_ELEC_BATTERY = true;
  }
  double warning_light() { return element_value("CAUT", 1); }
  double caution_light() { return element_value("CAUT", 2); }
};

TEST_F(AlertingTest, WarningLoopsOncePerWarningUntilReset) {
  state.master_warning = true;
  EXPECT_EQ(warning_light(), 0);
  // The second read shows that the sound is requested once per warning and not once per update.
  EXPECT_EQ(warning_light(), 0);
  EXPECT_EQ(sounds(kSndWarning), 1u);
  // The flag is already set, so setting it again must not restart the loop.
  state.master_warning = true;  // a second warning before the reset
  warning_light();
  EXPECT_EQ(sounds(kSndWarning), 1u);

  ASSERT_TRUE(click_gauge("CAUT", 10, 10, kLeft));
  // The reset withdraws the request for the loop, which takes the count back to 0, and adds its
  // own quiet click.
  EXPECT_EQ(sounds(kSndWarning), 0u);
  EXPECT_EQ(sounds(kSndClickQuiet), 1u);
  EXPECT_FALSE(state.master_warning);
  EXPECT_EQ(warning_light(), -1);

  state.master_warning = true;  // a new warning after the reset
  warning_light();
  EXPECT_EQ(sounds(kSndWarning), 1u);
}

TEST_F(AlertingTest, SilentCautionConsumesItsFlagAndTheNextOneDings) {
  state.master_caution = true;
  state.master_caution_silent = true;
  EXPECT_EQ(caution_light(), 0);
  EXPECT_EQ(sounds(kSndDing), 0u);
  // The silent flag covers one caution. Had it stayed set, the next caution further down would
  // make no ding either.
  EXPECT_FALSE(state.master_caution_silent);
  ASSERT_TRUE(click_gauge("CAUT", 10, 30, kLeft));
  EXPECT_FALSE(state.master_caution);

  state.master_caution = true;
  caution_light();
  // Read twice so that a ding at each update would be caught as a count of 2.
  caution_light();
  EXPECT_EQ(sounds(kSndDing), 1u);
}

TEST_F(AlertingTest, UnpoweredMasterLightsKeepTheirRequestsForLater) {
  state.ATR_MSYS_ELEC_DC_ESS_BUS = false;
  state.master_warning = state.master_caution = true;
  EXPECT_EQ(warning_light(), -1);
  EXPECT_EQ(caution_light(), -1);
  EXPECT_EQ(sounds(kSndWarning) + sounds(kSndDing), 0u);
  state.ATR_MSYS_LIGHTTEST = true;  // the light test lights them without a sound
  EXPECT_EQ(warning_light(), 0);
  EXPECT_EQ(sounds(kSndWarning), 0u);
  state.ATR_MSYS_LIGHTTEST = false;
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  // The flags set while unpowered are still pending, so the first powered read both lights the
  // lamp and requests its sound.
  EXPECT_EQ(warning_light(), 0);
  EXPECT_EQ(caution_light(), 0);
  EXPECT_EQ(sounds(kSndWarning), 1u);
  EXPECT_EQ(sounds(kSndDing), 1u);
}

TEST_F(AlertingTest, GearNotDownLight) {
  struct Case {
    double feet, flaps, nose, vertical_speed;
    bool lit;
  };
  // The first row lights the lamp and the next four each break one condition: nose gear at 16383,
  // a climb, flaps up, and 400 feet. The last row shows that a descent with the gear fully up
  // still lights it.
  const Case cases[] = {
      {399, 1, 16382, 0, true},     {399, 1, 16383, 0, false}, {399, 1, 16382, 1, false},
      {399, 0, 16382, 0, false},    {400, 1, 16382, 0, false}, {399, 1, 0, -500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feet);
    sim_.vars[var::kGroundElevation] = 100.0 * 256.0;  // 100 m
    // The small addition keeps rounding from putting the 400 foot row just under its limit, where
    // the light would come on.
    sim_.vars[var::kAltitudeMetres] = 100.0 + c.feet * 0.3048 + 1e-9;
    sim_.vars[var::kFlapsPosition] = c.flaps;
    sim_.vars[var::kGearNose] = c.nose;
    sim_.vars[var::kVerticalSpeed] = c.vertical_speed;
    EXPECT_EQ(element_value("CCAS", 3), c.lit ? 0 : -1);
    EXPECT_EQ(element_value("CCAW", 4), c.lit ? 0 : -1);
  }
}

TEST_F(AlertingTest, FuelLightAtOneHundredSixtyKilograms) {
  sim_.vars[var::kFuelWeightPerUnit] = 2.0;
  // The kilograms per unit are worked out at post-install, so the fuel weight has to be set before
  // these calls.
  gauge_service("CCAS", panel::kPostInstall);
  gauge_service("CCAW", panel::kPostInstall);
  const double kg_per_unit = 2.0 * 0.45359908191545817;
  EXPECT_DOUBLE_EQ(ccas_fuel_unit_kg, kg_per_unit);
  // One unit weighs about 0.907 kg, so this is about 176.26 units. The other tank is well filled,
  // which shows that one low tank is enough.
  sim_.vars[var::kFuelLeftTank] = 159.9 / kg_per_unit;
  sim_.vars[var::kFuelRightTank] = 1000.0;
  EXPECT_EQ(element_value("CCAS", 11), 0);
  EXPECT_EQ(element_value("CCAW", 11), 0);
  sim_.vars[var::kFuelLeftTank] = 160.0 / kg_per_unit;
  sim_.vars[var::kFuelRightTank] = 160.0 / kg_per_unit;
  EXPECT_EQ(element_value("CCAS", 11), -1);
  // The warning flag lights the lamp by itself, with both tanks still at the limit.
  state.ATR_MSYS_WARN_FUEL = true;
  EXPECT_EQ(element_value("CCAS", 11), 0);
}

TEST_F(AlertingTest, ClearButtonsDropTheWarningsAndTheCopyOpensAndCloses) {
  state.ATR_MSYS_WARN_ENG1_FIRE = state.ATR_MSYS_WARN_LOOP = state.ATR_MSYS_WARN_ANTISKID = true;
  state.ATR_MSYS_WARN_ANTIICE = true;
  EXPECT_EQ(element_value("CCAS", 1), 0);
  EXPECT_EQ(element_value("CCAS", 9), 0);
  EXPECT_EQ(element_value("CCAS", 10), 0);
  state.ATR_MSYS_ELEC_BATTERY = false;  // anti-icing and anti-skid lights run on the battery
  // The warning flags are still set here; it is the missing battery that hides both lights.
  EXPECT_EQ(element_value("CCAS", 10), -1);
  EXPECT_EQ(element_value("CCAS", 13), -1);
  ASSERT_TRUE(click_gauge("CCAS", 40, 100, kLeft));
  EXPECT_FALSE(state.ATR_MSYS_WARN_ENG1_FIRE || state.ATR_MSYS_WARN_LOOP || state.ATR_MSYS_WARN_ANTISKID ||
               state.ATR_MSYS_WARN_ANTIICE);
  ASSERT_TRUE(click_gauge("CCAS", 40, 40, kLeft));
  ASSERT_TRUE(click_gauge("CCAW", 250, 340, kLeft));
  // The first click asks to toggle the enlarged window and the click on the copy asks to close it,
  // in that order.
  EXPECT_EQ(sim_.windows, (std::vector<std::string>{"toggle 24", "close 24"}));
  EXPECT_EQ(sounds(kSndClickQuiet), 0u);
}

TEST_F(AlertingTest, EnlargedCopyShowsItsBrightFaceAndButtonsUnderTheFloodLights) {
  panel::GAUGEHDR* g = gauge_header("CCAW");
  state.ATR_MSYS_LIGHTING = true;
  gauge_service("CCAW", panel::kPreUpdate);
  EXPECT_FALSE(element_at_depth(g, 1)->image_flags & panel::image::kHideSelf);
  EXPECT_FALSE(element_at_depth(g, 39)->image_flags & panel::image::kHideTree);
  state.ATR_MSYS_LIGHTING = false;
  gauge_service("CCAW", panel::kPreUpdate);
  EXPECT_TRUE(element_at_depth(g, 1)->image_flags & panel::image::kHideSelf);
  // Depth 1 may hide itself but not its tree, since that would take the elements below it in the
  // chain along. Depth 39 is hidden with its whole tree instead.
  EXPECT_FALSE(element_at_depth(g, 1)->image_flags & panel::image::kHideTree);
  EXPECT_TRUE(element_at_depth(g, 39)->image_flags & panel::image::kHideTree);
}

TEST_F(AlertingTest, LowSpeedLightHysteresis) {
  state.ATR_MFC_TLU = 1;
  struct Step {
    double knots;
    bool lit;
  };
  // Decelerating from 200 kt, then accelerating from 170 kt.
  const Step steps[] = {{200, false}, {184.9, false}, {180.1, false}, {180, true},  {170, true},
                        {180.1, true}, {184.9, true}, {185, false},   {182, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.knots);
    sim_.vars[var::kAirspeed] = s.knots;
    EXPECT_EQ(element_value("BTMP", 2), s.lit ? 0 : -1);
  }
  // At 2 the light is on at 182 kt, a speed that left it dark a moment ago; at 0 it is off even at
  // 100 kt.
  state.ATR_MFC_TLU = 2;
  EXPECT_EQ(element_value("BTMP", 2), 0);
  state.ATR_MFC_TLU = 0;
  sim_.vars[var::kAirspeed] = 100;
  EXPECT_EQ(element_value("BTMP", 2), -1);
}

TEST_F(AlertingTest, AntiSkidGroundTestRunsThirtyOnePreUpdates) {
  state.ATR_ASKD_POS = true;
  sim_.vars[var::kGroundSpeed] = 16.9;
  sim_.vars[var::kOnGround] = 1;
  EXPECT_EQ(element_value("ASKD", 1), -1);
  ASSERT_TRUE(click_gauge("ASKD", 50, 40, kLeft));
  EXPECT_TRUE(state.ATR_MSYS_WARN_ANTISKID);
  EXPECT_TRUE(state.master_caution);
  for (int frame = 0; frame < 31; ++frame) {
    ASSERT_EQ(element_value("ASKD", 1), 0) << frame;
    if (frame == 5) {
      ASSERT_TRUE(click_gauge("ASKD", 50, 40, kLeft));  // only clicks
      // A click during the test must not restart the count: it still reads 5, one for each
      // pre-update so far.
      EXPECT_EQ(askd_test_frames, 5);
    }
    pre_updates("ASKD", 1);
  }
  // The light holds for frames 0 to 30 and is out after the 31st pre-update.
  EXPECT_EQ(element_value("ASKD", 1), -1);
  EXPECT_EQ(sounds(kSndClickQuiet), 2u);
}

TEST_F(AlertingTest, AntiSkidTestInTheAirNeedsTheGearDown) {
  state.ATR_ASKD_POS = true;
  sim_.vars[var::kOnGround] = 0;
  sim_.vars[var::kGearLeft] = 0;
  ASSERT_TRUE(click_gauge("ASKD", 50, 40, kLeft));
  // With the gear up the click is heard but no test starts, so the counter stays at its idle value
  // of -1.
  EXPECT_EQ(askd_test_frames, -1);
  EXPECT_FALSE(state.ATR_MSYS_WARN_ANTISKID || state.master_caution);
  EXPECT_EQ(sounds(kSndClickQuiet), 1u);
  sim_.vars[var::kGearLeft] = 16383;
  ASSERT_TRUE(click_gauge("ASKD", 50, 40, kLeft));
  EXPECT_EQ(askd_test_length, 60);
  ASSERT_TRUE(click_gauge("ASKD", 20, 40, kLeft));  // the switch off: both lights
  EXPECT_EQ(element_value("ASKD", 2), 0);
}

TEST_F(AlertingTest, DirectorSwitchesSendTheirKeysAndShowTheSimulator) {
  ASSERT_TRUE(click_gauge("FDNG", 20, 30, kLeft));
  ASSERT_TRUE(click_gauge("FDNG", 120, 20, kLeft));
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{panel::key::kFlightDirectorToggle, 0}, {panel::key::kGpsDrivesNavToggle, 0}}));
  EXPECT_EQ(sounds(kSndClick), 2u);
  // The two switches count in opposite senses: the first shows picture 1 when its variable is 0,
  // the second picture 0. The clicks sent keys but left the variables alone, so the pictures have
  // not moved.
  EXPECT_EQ(element_value("FDNG", 1), 1);
  EXPECT_EQ(element_value("FDNG", 2), 0);
  sim_.vars[var::kFlightDirector] = 1;
  sim_.vars[var::kGpsDrivesNav] = 1;
  EXPECT_EQ(element_value("FDNG", 1), 0);
  EXPECT_EQ(element_value("FDNG", 2), 1);
}

// A simulator whose ATC id is ten characters long.
class LongIdSim final : public test::SilentSim {
 public:
  // Accepts whatever expression it is given and hands back a fixed piece of code, so that
  // execution is reached with the long text.
  bool calculator_precompile(const char*, const void** code, std::uint32_t* size) override {
    static const char kCode[] = "id";
    *code = kCode;
    *size = sizeof kCode;
    return true;
  }
  void calculator_execute(const void*, const char** text) override { *text = "ABCDEFGHIJ"; }
};

TEST_F(AlertingTest, RegistrationPlateShowsSixCharactersOfALongId) {
  LongIdSim long_id;
  set_sim(&long_id);
  auto* plate = panel::as<panel::ElementString>(element_at_depth(gauge_header("REG"), 1));
  ASSERT_EQ(plate->max_string_length, 6);
  // Without spare room, a write past the sixth character and its terminator would leave the
  // buffer, where a memory checker can see it.
  auto buffer = std::make_unique<char[]>(7);  // exactly the window's text and its end
  char* const kept = plate->string;
  plate->string = buffer.get();
  plate->update_cb(&plate->header);
  EXPECT_STREQ(buffer.get(), "ABCDEF");
  // The plate is a shared gauge element, so it gets its own buffer back before this one is freed.
  // The same holds for the simulator, since long_id ends with the test.
  plate->string = kept;
  set_sim(&sim_);
}

}  // namespace
}  // namespace gp::test
