/*
 * Checks the steps that hold simulator readings against limits and answer with sound loops, keys,
 * lever values or flags. The table tests replace vars for each row, so no reading leaks into the
 * next one, and many rows sit on a limit or just beside it. The lighting and Cat II tests carry
 * state in s from tick to tick, so their steps cannot be reordered.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "gaugepack/core/model_options.h"
#include "gaugepack/systems/tests/systems_fixture.h"

namespace gp::test {
namespace {

using Limits = SystemsTest;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(Limits, OverspeedFollowsTheModelsPlacards) {
  struct Case {
    const char* what;
    std::int32_t model;
    double flaps, gear, knots;
    bool overspeed;
  };
  // A speed equal to the placard is still allowed: 160 passes and 161 warns with the gear down.
  // Any gear value other than zero tried here counts as down, even 1. The flap limits change just
  // past a position: at 151 knots the 42-300 passes at 8000 and warns at 8001.
  const Case cases[] = {
      {"42-300 gear down 161", kModel42300, 0, 1, 161, true},
      {"42-300 gear down 160", kModel42300, 0, 16383, 160, false},
      {"42-300 clean 250", kModel42300, 0, 0, 250, false},
      {"42-300 flaps 1 at 170", kModel42300, 1, 0, 170, false},
      {"42-300 flaps 1 at 171", kModel42300, 1, 0, 171, true},
      {"42-300 flaps 8000 at 151", kModel42300, 8000, 0, 151, false},
      {"42-300 flaps 8001 at 151", kModel42300, 8001, 0, 151, true},
      {"42-300 flaps 14001 at 131", kModel42300, 14001, 0, 131, true},
      {"42-500 gear down 170", kModel42500, 0, 1, 170, false},
      {"42-500 gear down 171", kModel42500, 0, 1, 171, true},
      {"42-500 flaps 14001 at 151", kModel42500, 14001, 0, 151, true},
      {"72-500 flaps 5000 at 186", kModel72500, 5000, 0, 186, true},
      {"72-500 flaps 3000 at 186", kModel72500, 3000, 0, 186, false},
      {"72-212 flaps 14001 at 151", kModel72212, 14001, 0, 151, true},
      {"72-200 gear down 171", kModel72200, 0, 1, 171, true},
      {"unknown model as a 72", 0, 4001, 0, 186, true},
      {"rolling back on a pushback", kModel42300, 0, 16383, -1, false},
      {"negative flaps count as up", kModel42300, -20000, 0, 171, false},
      {"no airspeed", kModel72500, 16383, 16383, kNaN, false},
      {"huge airspeed", kModel72500, 0, 16383, 1e300, true},
  };
  for (const Case& c : cases) {
    s.ATR_MSYS_MODEL = c.model;
    vars = {{pv::kFlapsPosition, c.flaps}, {pv::kGearNose, c.gear}, {pv::kAirspeed, c.knots}};
    // The leftover 9 proves that the step writes the request outright as 1 or 0 and neither adds
    // to it nor leaves it alone.
    sound_requests[kSndOverspeed] = 9;
    speed_limits_step();
    EXPECT_EQ(sound_requests[kSndOverspeed], c.overspeed ? 1u : 0u) << c.what;
    EXPECT_EQ(sound_requests[kSndStall], 0u) << c.what;
  }
}

TEST_F(Limits, SimulatorWarningsHoldBothLoopsWithoutThePlacards) {
  vars = {{pv::kStallWarning, 1}, {pv::kOverspeedWarning, 1}};
  speed_limits_step();
  EXPECT_EQ(sound_requests[kSndStall], 1u);
  EXPECT_EQ(sound_requests[kSndOverspeed], 1u);
  // The simulator's own warning already decides the matter, so the airspeed for the placards must
  // not even be read.
  EXPECT_EQ(std::count(rig.sim.reads.begin(), rig.sim.reads.end(), static_cast<int>(pv::kAirspeed)), 0);
  speed_limits_step();
  EXPECT_EQ(sound_requests[kSndStall], 1u) << "held, not counted up";

  vars = {};
  speed_limits_step();
  EXPECT_EQ(sound_requests[kSndStall], 0u);
  EXPECT_EQ(sound_requests[kSndOverspeed], 0u);
}

TEST_F(Limits, PanelLightingFollowsDomeSwitchAndEmergencyBusTogglingOnce) {
  s.ATR_CALL_DOME = 2;
  s.ATR_MSYS_ELEC_DC_EMER_BUS = true;
  // The key is a toggle, so sending it on every tick would flip the lights back and forth. Three
  // ticks in one state give one key, and each change of state adds one more.
  for (int i = 0; i < 3; ++i) panel_lighting_step();
  EXPECT_TRUE(s.ATR_MSYS_LIGHTING);
  EXPECT_EQ(count(pk::kPanelLightsToggle), 1);
  s.ATR_MSYS_ELEC_DC_EMER_BUS = false;
  for (int i = 0; i < 3; ++i) panel_lighting_step();
  EXPECT_FALSE(s.ATR_MSYS_LIGHTING);
  EXPECT_EQ(count(pk::kPanelLightsToggle), 2);
  s.ATR_MSYS_ELEC_DC_EMER_BUS = true;
  for (int i = 0; i < 3; ++i) panel_lighting_step();
  EXPECT_EQ(count(pk::kPanelLightsToggle), 3);
  s.ATR_CALL_DOME = 0;
  panel_lighting_step();
  EXPECT_FALSE(s.ATR_MSYS_LIGHTING);
}

TEST_F(Limits, LowTorqueFlagFollowsFlightSpeedAndTorque) {
  struct Case {
    const char* what;
    double on_ground, knots, torque, flag;
    std::uint32_t sent;  // 0: nothing
  };
  // A key goes out only when the wanted state differs from the flag read back: the first two rows
  // have the same flight readings, but only the one with the flag at 0 sends a key.
  const Case cases[] = {
      {"low torque in flight", 0, 120, 0.3, 0, pk::kFlag15On},
      {"already on", 0, 120, 0.3, 1, 0},
      {"on the ground", 1, 120, 0.3, 1, pk::kFlag15Off},
      {"60 kt is not above 60", 0, 60, 0.3, 1, pk::kFlag15Off},
      {"torque 0.6 is not below", 0, 120, 0.6, 0, 0},
      {"normal flight, flag on", 0, 200, 0.8, 1, pk::kFlag15Off},
  };
  for (const Case& c : cases) {
    clear_keys();
    vars = {{pv::kOnGround, c.on_ground}, {pv::kAirspeed, c.knots}, {pv::kEngine1Torque, c.torque}, {pv::kFlag15, c.flag}};
    low_torque_flag_step();
    EXPECT_EQ(ids(), c.sent ? std::vector<std::uint32_t>{c.sent} : std::vector<std::uint32_t>{}) << c.what;
  }
}

TEST_F(Limits, MixtureHoldNudgesTheLeversOnTheGround) {
  struct Case {
    const char* what;
    double np1, mix1, np2, mix2;
    std::vector<std::int32_t> lever1, lever2;
  };
  // Lever positions scale by 16384: 0.5 is 8192, which gives 8320 or 8064, and 0.25 is 4096, which
  // gives 4224 or 3968. At 0.02 the lever is 327.68, so lowering it by 128 and dropping the
  // fraction gives 199. The two engines treat that limit differently, and the row holds them to
  // it.
  const Case cases[] = {
      {"slow propellers: raised by 128", 0.5, 0.5, 0.0, 0.25, {8320}, {4224}},
      {"fast propellers: lowered by 128", 0.9, 0.5, 0.9, 0.25, {8064}, {3968}},
      {"propeller exactly 0.68: left alone", 0.68, 0.5, 0.68, 0.5, {}, {}},
      {"cut off: never nudged", 0.1, 0.0, 0.9, 0.0, {}, {}},
      {"at 0.02 only engine 2 is lowered", 0.9, 0.02, 0.9, 0.02, {}, {199}},
      {"no number for the lever: nothing sent", 0.1, kNaN, 0.9, kNaN, {}, {}},
      {"an infinite lever: nothing sent", 0.1, HUGE_VAL, 0.9, -HUGE_VAL, {}, {}},
  };
  for (const Case& c : cases) {
    clear_keys();
    vars = {{pv::kOnGround, 1},
            {pv::kPropeller1Speed, c.np1},
            {pv::kMixture1, c.mix1},
            {pv::kPropeller2Speed, c.np2},
            {pv::kMixture2, c.mix2}};
    mixture_hold_step();
    // Converting NaN or infinity to an integer is undefined in C++, so those rows demand an empty
    // list and not some substitute value.
    EXPECT_EQ(values(pk::kMixture1Set), c.lever1) << c.what;
    EXPECT_EQ(values(pk::kMixture2Set), c.lever2) << c.what;
  }

  clear_keys();
  vars = {{pv::kOnGround, 0}};
  mixture_hold_step();
  EXPECT_EQ(values(pk::kMixture1Set), std::vector<std::int32_t>{250}) << "in the air";
  EXPECT_EQ(values(pk::kMixture2Set), std::vector<std::int32_t>{250});
}

TEST_F(Limits, CatTwoGainedHighLostLowAndNotRegainedBelow800Feet) {
  // Puts the aircraft ft above ground that lies at 100 m. The altitude is in metres and the
  // elevation in 1/256 m, so 1000 ft gives 404.8 and 25600.
  const auto feet = [&](double ft) {
    vars[pv::kAltitudeMetres] = 100.0 + ft / 3.28083989501312;
    vars[pv::kGroundElevation] = 100.0 * 256.0;
  };
  // The four hex digits are the decimal digits of the frequency without its leading 1. An odd
  // first decimal marks an ILS channel, an even one here a VOR.
  vars[pv::kNav1Frequency] = 0x1090;  // 110.90: ILS
  vars[pv::kNav2Frequency] = 0x1110;  // 111.10: ILS
  vars[pv::kNav1Signal] = vars[pv::kNav2Signal] = 1;

  feet(1000);
  cat2_monitor_step();
  EXPECT_FALSE(s.aplt_cat2_capable) << "autopilot off: frozen";
  vars[pv::kAutopilotMaster] = 1;
  feet(700);
  cat2_monitor_step();
  EXPECT_FALSE(s.aplt_cat2_capable) << "not gained at 800 ft and below";
  feet(1000);
  cat2_monitor_step();
  EXPECT_TRUE(s.aplt_cat2_capable);
  EXPECT_FALSE(s.master_caution);

  feet(500);
  vars[pv::kNav2Frequency] = 0x1140;  // 111.40: a VOR
  cat2_monitor_step();
  EXPECT_FALSE(s.aplt_cat2_capable);
  EXPECT_TRUE(s.aplt_msg_cat2_invalid);
  EXPECT_TRUE(s.master_caution);

  vars[pv::kNav2Frequency] = 0x1110;
  // The ILS is back, but exactly 800 ft does not count as above the limit; 900 ft does.
  feet(800);
  cat2_monitor_step();
  EXPECT_FALSE(s.aplt_cat2_capable) << "not regained at 800 ft";
  feet(900);
  cat2_monitor_step();
  EXPECT_TRUE(s.aplt_cat2_capable);

  vars[pv::kNav1Signal] = 0;  // lost above 800 ft as well
  // Cleared by hand so that the last check proves the message is raised anew and is not left over
  // from the loss at 500 ft.
  s.aplt_msg_cat2_invalid = false;
  cat2_monitor_step();
  EXPECT_FALSE(s.aplt_cat2_capable);
  EXPECT_TRUE(s.aplt_msg_cat2_invalid);
}

}  // namespace
}  // namespace gp::test
