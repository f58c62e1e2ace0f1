// Airspeed, altitude and standby instruments.
#include <cmath>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/flight_instruments.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp::test {
namespace {

namespace v = panel::var;
namespace k = panel::key;

using Instruments = GaugeTest;

// The order is yellow, white, red, green, and neighbours stay at least 3 kt apart within 0 to 400.
// A step that would break this is dropped: red at 397 under green at 400 stays, while red at 130
// over white at 126 may still go down to 129.
TEST_F(Instruments, SpeedBugsKeepTheirOrderAndLimits) {
  struct Case {
    SpeedBug bug;
    bool right;
    int y, w, r, g;
    int expect;  // the moved bug's value after the step
  } cases[] = {
      {SpeedBug::yellow, true, 120, 123, 140, 175, 120},  // 120 < 123 - 3 is false
      {SpeedBug::white, false, 120, 123, 140, 175, 123},  // 123 > 120 + 3 is false
      {SpeedBug::yellow, true, 119, 123, 140, 175, 120},
      {SpeedBug::yellow, false, 0, 123, 140, 175, 0},
      {SpeedBug::green, true, 120, 126, 140, 400, 400},
      {SpeedBug::red, true, 120, 126, 397, 400, 397},
      {SpeedBug::red, false, 120, 126, 130, 175, 129},
      {SpeedBug::green, false, 120, 126, 140, 143, 143},
  };
  for (const Case& c : cases) {
    state.ATR_MSYS_ASI_Y_BUG = c.y;
    state.ATR_MSYS_ASI_W_BUG = c.w;
    state.ATR_MSYS_ASI_R_BUG = c.r;
    state.ATR_MSYS_ASI_G_BUG = c.g;
    // Only the chosen bug may move, and the step reads its neighbours from the state, so all four
    // are set before each call.
    step_speed_bug(c.bug, c.right);
    const int got = c.bug == SpeedBug::yellow  ? state.ATR_MSYS_ASI_Y_BUG
                    : c.bug == SpeedBug::white ? state.ATR_MSYS_ASI_W_BUG
                    : c.bug == SpeedBug::red   ? state.ATR_MSYS_ASI_R_BUG
                                               : state.ATR_MSYS_ASI_G_BUG;
    EXPECT_EQ(got, c.expect) << static_cast<int>(c.bug) << (c.right ? " right" : " left");
  }
  // The bugs live in the aircraft state alone: moving one sends the simulator no key event and
  // asks for none of the first three sounds.
  EXPECT_TRUE(sim_.keys.empty());
  EXPECT_EQ(sound_requests[0] + sound_requests[1] + sound_requests[2], 0u);
}

// The repeat flag does not say which button is held, so the direction comes from the last press.
// Right and three repeats take 120 to 124; left and one repeat take it back to 122.
TEST_F(Instruments, HeldButtonOnABugKeepsItsDirection) {
  state.ATR_MSYS_ASI_Y_BUG = 120;
  state.ATR_MSYS_ASI_W_BUG = 140;
  state.ATR_MSYS_ASI_R_BUG = 150;
  state.ATR_MSYS_ASI_G_BUG = 175;
  ASSERT_TRUE(click_gauge("ASI", 5, 5, kRight));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(click_gauge("ASI", 5, 5, kRepeat));
  EXPECT_EQ(state.ATR_MSYS_ASI_Y_BUG, 124);
  ASSERT_TRUE(click_gauge("ASI", 5, 5, kLeft));
  ASSERT_TRUE(click_gauge("ASI", 5, 5, kRepeat));
  EXPECT_EQ(state.ATR_MSYS_ASI_Y_BUG, 122);
}

// A right click steps by 10 kt, down on the left half of the knob and up on the right, within 60
// to 400. The recording simulator stores the key without changing the variable, so the held repeat
// starts from 395 again and sends 396, not 401.
TEST_F(Instruments, OrangeBugKnob) {
  sim_.vars[v::kAutopilotAirspeed] = 65.7;
  ASSERT_TRUE(click_gauge("ASI", 96, 100, kRight));  // left half: 55 is raised to 60
  sim_.vars[v::kAutopilotAirspeed] = 5;
  ASSERT_TRUE(click_gauge("ASI", 96, 100, kRight));
  sim_.vars[v::kAutopilotAirspeed] = 395;
  ASSERT_TRUE(click_gauge("ASI", 110, 100, kRight));  // right half stops at 400
  ASSERT_TRUE(click_gauge("ASI", 110, 100, kRepeat));  // a held right button steps 1 kt up
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kAirspeedSet, 60}, {k::kAirspeedSet, 60}, {k::kAirspeedSet, 400},
                                          {k::kAirspeedSet, 396}}));
  // The knob picture: down from 0 wraps to 7, eight steps come back to 0.
  asi_bug_knob_picture = 0;
  std::vector<int> pictures;
  for (int i = 0; i < 8; ++i) {
    click_gauge("ASI", 96, 100, kLeft);
    pictures.push_back(asi_bug_knob_picture);
  }
  EXPECT_EQ(pictures, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
  // Each airspeed indicator has a knob picture of its own, so turning the one on ASI leaves the
  // one on ASIA alone.
  EXPECT_EQ(asia_bug_knob_picture, 0);
}

// Above 250 kt the pointer stops at 250, whatever the Mach number. Otherwise, at Mach 0.6 it shows
// the airspeed that Mach 0.55 gives at that height: at sea level 0.55 * 661.5 = 363.825, at 20,000
// ft 251.49. At Mach 0.5 it stays at the given 240.
TEST_F(Instruments, MaximumSpeedPointer) {
  struct Case {
    double v, mach, alt, expect;
  } cases[] = {
      {260, 0.9, 20000, 250.0}, {240, 0.5, 20000, 240.0}, {240, 0.6, 20000, 251.49}, {240, 0.6, 0, 363.825},
  };
  for (const Case& c : cases) {
    // The simulator's variables are scaled, speed by 128 and Mach by 20480, so the plain values of
    // the table are scaled up here.
    sim_.vars[v::kMaxSpeed] = c.v * 128;
    sim_.vars[v::kMach] = c.mach * 20480;
    sim_.vars[v::kAltitude] = c.alt;
    EXPECT_NEAR(max_speed_pointer_value(), c.expect, 0.01) << c.v << " " << c.mach << " " << c.alt;
  }
  // Heights the formula cannot take count as 140,000 ft.
  EXPECT_TRUE(std::isfinite(calibrated_airspeed(0.55, 200000)));
  EXPECT_EQ(calibrated_airspeed(0.55, 200000), calibrated_airspeed(0.55, 140000));
  EXPECT_GT(calibrated_airspeed(0.55, 140000), 0.0);
}

// A drum rests on its digit and rolls to the next one only in the last feet before the carry. The
// hundreds drum turns 0.2 per foot there (1996 gives 9.2, 1999 gives 9.8), the thousands drum half
// as fast (7991 gives 7.2, 7993 gives 7.4). Below zero the hundreds wrap: 1000 - 300 = 700 gives
// 7.
TEST_F(Instruments, AltimeterDrums) {
  EXPECT_NEAR(alt_hundreds(1996), 9.2, 1e-9);
  EXPECT_NEAR(alt_hundreds(1999), 9.8, 1e-9);
  EXPECT_NEAR(alt_hundreds(1949), 9.0, 1e-9);
  EXPECT_NEAR(alt_thousands(7993), 7.4, 1e-9);
  EXPECT_NEAR(alt_thousands(7991), 7.2, 1e-9);
  EXPECT_NEAR(alt_ten_thousands(19999), 1.8, 1e-9);
  EXPECT_NEAR(alt_last_two(1234), 34, 1e-9);
  EXPECT_NEAR(alt_last_two(-300), 0, 1e-9);
  EXPECT_NEAR(alt_hundreds(-300), 7.0, 1e-9);
  // The negative flag covers the left drums below 0 ft.
  state.ATR_MSYS_LIGHTING = false;
  sim_.vars[v::kAltitude] = -300;
  panel::GAUGEHDR* alt = gauge_header("ALT");
  auto* flag = panel::as<panel::ElementIcon>(element_at_depth(alt, 5));
  // The callback gives 0 for the flag's picture and -1 to hide it; at exactly 0 ft it is already
  // hidden.
  EXPECT_EQ(flag->update_cb(&flag->header), 0);
  sim_.vars[v::kAltitude] = 0;
  EXPECT_EQ(flag->update_cb(&flag->header), -1);
}

// The light burns from less than 1000 ft to more than 250 ft before the selected altitude, both
// ends excluded: with 5000 selected, 4001 and 4749 light it, 4000 and 4750 do not. The latch holds
// one step longer, to 4750, and keeps the entry chime from sounding again on each call.
TEST_F(Instruments, AltitudeAlertClimbingTowardsTheSelectedAltitude) {
  state.ATR_MSYS_ELEC_DC_BUS_1 = true;
  state.ATR_MSYS_ALT_SEL = 5000;
  // The factor turns the variable's unit into ft/min, so dividing by it sets a climb of 1500
  // ft/min.
  sim_.vars[v::kVerticalSpeed] = 1500 / 0.7689468503937007;
  struct Step {
    double alt;
    double light;
    bool latch;
    unsigned chimes;
  } steps[] = {
      {4000, -1, false, 0}, {4001, 0, true, 1}, {4749, 0, true, 1},
      {4750, -1, true, 1},  {4751, -1, false, 1},  // 1500 ft/min is no slow capture
  };
  for (const Step& s : steps) {
    sim_.vars[v::kAltitude] = s.alt;
    EXPECT_EQ(altitude_alert_step(), s.light) << s.alt;
    EXPECT_EQ(state.ATR_MSYS_ALT_ALERT, s.latch) << s.alt;
    EXPECT_EQ(sound_requests[kSndAltAlert], s.chimes) << s.alt;
  }
  // Back into the approach zone (one chime), then a slow capture chimes once
  // though both altimeters run the logic.
  sim_.vars[v::kAltitude] = 4500;
  altitude_alert_step();
  sim_.vars[v::kVerticalSpeed] = 300 / 0.7689468503937007;
  sim_.vars[v::kAltitude] = 4900;
  // The first call chimes and clears the latch, so the second finds nothing left to announce.
  altitude_alert_step();
  altitude_alert_step();
  EXPECT_EQ(sound_requests[kSndAltAlert], 3u);
  EXPECT_FALSE(state.ATR_MSYS_ALT_ALERT);
}

// A selection of 0 means none: 300 and 900 ft lie within 1000 ft of it and still give no light.
TEST_F(Instruments, AltitudeAlertOffWithoutSelectionOrPower) {
  state.ATR_MSYS_ELEC_DC_BUS_2 = true;
  state.ATR_MSYS_ALT_SEL = 0;
  sim_.vars[v::kVerticalSpeed] = 1000;
  for (double a : {-500.0, 0.0, 300.0, 900.0, 5000.0}) {
    sim_.vars[v::kAltitude] = a;
    EXPECT_EQ(altitude_alert_step(), -1);
  }
  state.ATR_MSYS_ALT_SEL = 5000;
  state.ATR_MSYS_ELEC_DC_BUS_2 = false;
  sim_.vars[v::kAltitude] = 4500;
  EXPECT_EQ(altitude_alert_step(), -1);
  // The light test shows the light even without power, but it does not chime.
  state.ATR_MSYS_LIGHTTEST = true;
  EXPECT_EQ(altitude_alert_step(), 0);
  EXPECT_EQ(sound_requests[kSndAltAlert], 0u);
}

// ALT sends the new setting itself, in sixteenths of a millibar cut to a whole number: 29.91 inHg
// is 1012.87 mb, times 16 is 16205.9, sent as 16205. The variable stays at 29.92, so the repeat
// sends the same value. ALTA sends step events and leaves the sum to the simulator.
TEST_F(Instruments, BaroKnobs) {
  sim_.vars[v::kBaroInches] = 29.92;
  ASSERT_TRUE(click_gauge("ALT", 5, 105, kLeft));
  ASSERT_TRUE(click_gauge("ALT", 5, 105, kRepeat));  // a held left button keeps lowering
  ASSERT_TRUE(click_gauge("ALT", 5, 105, kRight));
  ASSERT_TRUE(click_gauge("ALTA", 5, 105, kLeft));
  ASSERT_TRUE(click_gauge("ALTA", 5, 105, kRight));
  ASSERT_TRUE(click_gauge("ALTA", 5, 105, kRepeat));
  EXPECT_EQ(sim_.keys, (std::vector<Key>{{k::kBaroSet, 16205}, {k::kBaroSet, 16205}, {k::kBaroSet, 16216},
                                          {k::kBaroInc, 0}, {k::kBaroDec, 0}, {k::kBaroDec, 0}}));
}

// Evaluates a read-out element of a gauge into a buffer of its length.
std::string readout_text(const char* gauge, int depth) {
  auto* s = panel::as<panel::ElementString>(element_at_depth(gauge_header(gauge), depth));
  Readout r(s->max_string_length);
  r.record = *s;
  // Copying the record also copied the gauge's own string pointer, so it is set back to the local
  // buffer before the callback writes.
  r.record.string = r.buffer.data();
  r.record.update_cb(&r.record.header);
  return r.text();
}

// A text too long for its window is cut on the right, not limited in value: 10000 shows as 1000,
// and 1985 kt as 198.
TEST_F(Instruments, WindowsStayWithinTheirLength) {
  sim_.vars[v::kBaroMillibar] = 1013.25;
  sim_.vars[v::kBaroInches] = 29.92;
  EXPECT_EQ(readout_text("ALT", 6), "1013");
  EXPECT_EQ(readout_text("ALT", 7), "2992");
  sim_.vars[v::kBaroMillibar] = 10000;
  EXPECT_EQ(readout_text("ALT", 6), "1000");
  sim_.vars[v::kBaroMillibar] = -1e300;
  EXPECT_EQ(readout_text("ALT", 6).size(), 4u);
  // TAS: blank without power, at most three characters with it.
  sim_.vars[v::kMach] = 0.5 * 20480;
  sim_.vars[v::kOutsideTemperature] = 15;
  sim_.vars[350] = 15.0 / 256;
  EXPECT_EQ(readout_text("TAS", 1), "");
  EXPECT_EQ(readout_text("TAS", 2), "");
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  EXPECT_EQ(readout_text("TAS", 1), " 15");
  EXPECT_EQ(readout_text("TAS", 2), "331");
  sim_.vars[v::kMach] = 3.0 * 20480;  // about 1985 kt
  EXPECT_EQ(readout_text("TAS", 2), "198");
}

}  // namespace
}  // namespace gp::test
