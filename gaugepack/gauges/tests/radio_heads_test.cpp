// The radio control heads: NAV1 and NAV2 knobs and transfer, the RMI
// needles and knobs, the pedestal's ADF, COM and transponder heads and the
// audio panel.
#include <cstdlib>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/radio_heads.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp::test {
namespace {

namespace k = panel::key;
namespace v = panel::var;
using Keys = std::vector<Key>;

class RadioHeads : public GaugeTest {
 protected:
  // The head, knob and pedestal states are globals that outlive a test, so pictures, frame counts
  // and remembered buttons are put back here. The essential bus is on by default; tests of
  // unpowered heads switch it off themselves.
  void SetUp() override {
    GaugeTest::SetUp();
    nav_heads[0] = nav_heads[1] = NavHeadState{};
    rmi_knobs[0] = rmi_knobs[1] = RmiKnobState{};
    pedestal = PedestalState{};
    state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  }
  // Returns the events of this click alone, because the record is emptied first. An empty result
  // means the click was taken but sent nothing; a click that no mouse area takes fails the
  // expectation.
  Keys click(const char* gauge, int x, int y, std::uint32_t flags = kLeft) {
    sim_.keys.clear();
    EXPECT_TRUE(click_gauge(gauge, x, y, flags)) << gauge << " " << x << "," << y;
    return sim_.keys;
  }
  // Runs the element's own update callback on a separate read-out, so the text is formatted by the
  // gauge's code without drawing. The depth must be that of a string element in the chain.
  std::string line(const char* gauge, int depth) {
    Readout r(6);
    auto* s = panel::as<panel::ElementString>(element_at_depth(gauge_header(gauge), depth));
    s->update_cb(r.element());
    return r.text();
  }
  // One call stands for one frame: the button pictures and release counts move on this service,
  // not on clicks.
  void pre_update(const char* gauge, int times = 1) {
    panel::GAUGEHDR* g = gauge_header(gauge);
    for (int i = 0; i < times; ++i) g->gauge_callback(g, panel::kPreUpdate, 0);
  }
};

// NAV1: course 1 on the left knob (halves at x 8 and 20), heading on the
// right (40 and 52); NAV2: the selected altitude on the left, course 2 on
// the right.  Knob row at y 70.
TEST_F(RadioHeads, CourseHeadingAndAltitudeKnobs) {
  // One click with everything it depends on. `course` is given to both receivers, `ap` is the
  // simulator's autopilot variable, and `keys` is the complete list expected, so an empty one
  // asserts silence.
  struct Case {
    const char* gauge;
    int x;
    std::uint32_t flags;
    double course;
    std::int32_t heading, altitude, hmode, vmode;
    double ap;
    Keys keys;
  };
  // A right click takes the large step, a left click the small one, and the knob half gives the
  // direction. Course 5 - 10 wraps to 355, and 1 - 1 is sent as 360, not 0. Altitude stays within
  // 100 to 30000: 150 - 1000 stops at 100, 29900 + 1000 at 30000. A large step up from 100 lands
  // on 1000, not 1100, while 1100 goes to 2100.
  const Case cases[] = {
      {"NAV1", 8, kRight, 5, 0, 0, 0, 0, 0, {{k::kVor1ObsSet, 355}}},
      {"NAV1", 20, kRight, 355, 0, 0, 0, 0, 0, {{k::kVor1ObsSet, 5}}},
      {"NAV1", 8, kLeft, 1, 0, 0, 0, 0, 0, {{k::kVor1ObsSet, 360}}},
      {"NAV1", 20, kLeft, 1, 0, 0, 5, 0, 1.0, {}},                     // locked in LNAV
      {"NAV1", 20, kLeft, 1, 0, 0, 1, 0, 1.0, {{k::kVor1ObsSet, 2}}},  // any other mode turns
      {"NAV1", 20, kLeft, 1, 0, 0, 5, 0, 0.5, {{k::kVor1ObsSet, 2}}},  // autopilot not exactly 1.0
      {"NAV1", 52, kRight, 0, 358, 0, 1, 0, 0, {{k::kHeadingBugSet, 8}}},
      {"NAV1", 52, kRight, 0, 358, 0, 0, 0, 0, {}},  // no lateral mode: no event
      {"NAV2", 20, kRight, 0, 0, 100, 0, 0, 0, {{k::kAltitudeSet, 1000}}},
      {"NAV2", 20, kRight, 0, 0, 1100, 0, 0, 0, {{k::kAltitudeSet, 2100}}},
      {"NAV2", 20, kRight, 0, 0, 29900, 0, 0, 0, {{k::kAltitudeSet, 30000}}},
      {"NAV2", 8, kRight, 0, 0, 150, 0, 0, 0, {{k::kAltitudeSet, 100}}},
      {"NAV2", 20, kLeft, 0, 0, 100, 0, 0, 0, {{k::kAltitudeSet, 200}}},
      {"NAV2", 20, kRight, 0, 0, 1100, 0, 3, 0, {}},  // altitude mode: no event (the value moves, below)
      {"NAV2", 52, kRight, 355, 0, 0, 5, 0, 1.0, {{k::kVor2ObsSet, 5}}},  // course 2 has no lock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gauge << " x " << c.x << " course " << c.course << " hdg " << c.heading
                                    << " alt " << c.altitude);
    sim_.vars[v::kNav1Course] = sim_.vars[v::kNav2Course] = c.course;
    sim_.vars[103] = c.ap;
    state.ATR_MSYS_APLT_HDG = c.heading;
    state.ATR_MSYS_ALT_SEL = c.altitude;
    state.ATR_MSYS_APLT_HMODE = c.hmode;
    state.ATR_MSYS_APLT_VMODE = c.vmode;
    sound_requests.fill(0);
    EXPECT_EQ(click(c.gauge, c.x, 70, c.flags), c.keys);
    // The knob clicks once per turn whether or not an event was sent.
    EXPECT_EQ(sound_requests[kSndClickQuiet], 1u);
    // Altitude mode holds back only the event: the selected altitude still moves, 1100 + 1000 =
    // 2100.
    if (c.vmode == 3) {
      EXPECT_EQ(state.ATR_MSYS_ALT_SEL, 2100);
    }
  }
}

// A repeat carries no button, so the handler has to remember which one was pressed. The course
// stays at 100 throughout, which is why the repeat gives 110 again and the left half gives 99,
// then 90.
TEST_F(RadioHeads, HeldButtonsKeepThePressDirectionAndTakeTheLargeStep) {
  sim_.vars[v::kNav1Course] = 100;
  state.ATR_MSYS_NAV1_POWER = 1;
  EXPECT_EQ(click("NAV1", 20, 70, kRight), (Keys{{k::kVor1ObsSet, 110}}));
  EXPECT_EQ(click("NAV1", 20, 70, kRepeat), (Keys{{k::kVor1ObsSet, 110}})) << "a held right button steps by 10";
  EXPECT_EQ(click("NAV1", 8, 70, kLeft), (Keys{{k::kVor1ObsSet, 99}})) << "a left click steps by 1";
  EXPECT_EQ(click("NAV1", 8, 70, kRepeat), (Keys{{k::kVor1ObsSet, 90}})) << "a held left button by 10";
  // Without a lateral mode the heading knob sends no event. Unlike the course, the heading is kept
  // in `state`, so the steps add up: 200 + 1 + 10 = 211.
  state.ATR_MSYS_APLT_HMODE = 1;
  state.ATR_MSYS_APLT_HDG = 200;
  click("NAV1", 52, 70, kLeft);
  EXPECT_EQ(click("NAV1", 52, 70, kRepeat), (Keys{{k::kHeadingBugSet, 211}}));
  state.ATR_MSYS_ALT_SEL = 5000;
  click("NAV2", 20, 70, kLeft);
  EXPECT_EQ(state.ATR_MSYS_ALT_SEL, 5100);
  click("NAV2", 8, 70, kLeft);
  click("NAV2", 8, 70, kRepeat);
  EXPECT_EQ(state.ATR_MSYS_ALT_SEL, 4000) << "a held left button steps 1000 ft, in its half's direction";
  // On the frequency knob the button, not the half, chooses the direction. It needs the NAV1 power
  // set above.
  EXPECT_EQ(click("NAV1", 40, 45, kRight), (Keys{{0x10069, 0}}));
  EXPECT_EQ(click("NAV1", 40, 45, kRepeat), (Keys{{0x10069, 0}})) << "and keeps decrementing";
  EXPECT_EQ(nav_heads[0].knob_picture, 2);
  EXPECT_EQ(click("NAV1", 40, 45, kLeft), (Keys{{0x10068, 0}}));
  state.ATR_MSYS_ADF_STBY = 400.0;
  click("ADF", 10, 50, kRight);
  click("ADF", 10, 50, kRepeat);
  EXPECT_EQ(state.ATR_MSYS_ADF_STBY, 600.0);
}

TEST_F(RadioHeads, NavPowerTransferAndTexts) {
  // The frequencies are BCD without their leading 1: 0x1080 reads 110.80 and 0x1550 reads 115.50.
  sim_.vars[24] = 0x1080;
  sim_.vars[872] = 0x1550;
  EXPECT_EQ(line("NAV1", 1), "");
  EXPECT_EQ(line("NAV1", 2), "");
  EXPECT_EQ(click("NAV1", 40, 45), Keys{}) << "off: the frequency knob only clicks";
  EXPECT_EQ(click("NAV1", 50, 10), (Keys{{k::kNav1Swap, 0}})) << "the transfer swaps with the power off";
  EXPECT_EQ(click("NAV2", 50, 10), Keys{}) << "NAV2's needs its power";
  click("NAV1", 10, 40);
  EXPECT_EQ(state.ATR_MSYS_NAV1_POWER, 1);
  EXPECT_EQ(line("NAV1", 1), "115.50");
  EXPECT_EQ(line("NAV1", 2), "110.80");
  // The transfer pressed above left its button picture at 2. It holds through eight pre-updates,
  // and the ninth puts it back and parks the counter at -1.
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(nav_heads[0].transfer_picture, 2) << "before pre-update " << i;
    pre_update("NAV1");
  }
  EXPECT_EQ(nav_heads[0].transfer_picture, 1);
  EXPECT_EQ(nav_heads[0].transfer_frames, -1);
}

TEST_F(RadioHeads, RmiNeedlesAndKnobsThatOutliveAReload) {
  sim_.vars[39] = 200;
  sim_.vars[550] = 45;
  sim_.vars[59] = 300;
  sim_.vars[55] = 0x85;
  RmiKnobState knobs{1, 1};
  EXPECT_EQ(rmi_needle_value(knobs, true), 300);
  EXPECT_EQ(rmi_needle_value(knobs, false), 90) << "no bit of 0x85 in status 0";
  // The needle needs a bit common to the status and 0x85: 0x02 shares none, so it rests at 90,
  // while 0x80 does and the bearing of 45 shows.
  sim_.vars[46] = 0x02;
  EXPECT_EQ(rmi_needle_value(knobs, false), 90);
  sim_.vars[46] = 0x80;
  EXPECT_EQ(rmi_needle_value(knobs, false), 45);
  EXPECT_EQ(rmi_needle_value({0, 1}, false), 200) << "ADF";
  state.ATR_MSYS_ELEC_DC_ESS_BUS = false;
  EXPECT_EQ(rmi_needle_value(knobs, true), 90);

  panel::GAUGEHDR* g = gauge_header("RMIA");
  click("RMIA", 100, 100);
  EXPECT_EQ(rmi_knobs[1].right, 1);
  EXPECT_EQ(sound_requests[kSndClick], 1u);
  // Pre-kill saves the knobs and post-install restores them; clearing the global in between plays
  // the reload. The environment outlives the test, so the variable is removed at the end.
  g->gauge_callback(g, panel::kPreKill, 0);
  rmi_knobs[1] = {};
  g->gauge_callback(g, panel::kPostInstall, 0);
  EXPECT_EQ(rmi_knobs[1].right, 1);
  EXPECT_EQ(rmi_knobs[1].left, 0);
  ::unsetenv("ATR_RMIA.INIT");
}

TEST(AdfKnobs, StandbyStepsWrapWithoutCarrying) {
  struct Case {
    double (*step)(double, bool);
    double from;
    bool right;
    double to;
  };
  // Each knob turns its own digit and leaves the rest. The hundreds run from 1 to 16, so 1600 goes
  // to 100, and 50 turned left gives 50 - 100 + 1700 = 1650. The tens go from 395 to 305 without
  // touching the hundreds, and the units step by 0.5 from 389.5 to 380.0.
  const Case cases[] = {
      {adf_hundreds_step, 1600.0, true, 100.0},   {adf_hundreds_step, 100.0, false, 1600.0},
      {adf_hundreds_step, 50.0, false, 1650.0},   {adf_hundreds_step, 0.0, false, 1600.0},
      {adf_hundreds_step, 385.5, true, 485.5},    {adf_tens_step, 395.0, true, 305.0},
      {adf_tens_step, 305.0, false, 395.0},       {adf_units_step, 389.5, true, 380.0},
      {adf_units_step, 380.0, false, 389.5},      {adf_units_step, 1609.0, true, 1609.5},
  };
  for (const Case& c : cases) EXPECT_EQ(c.step(c.from, c.right), c.to) << c.from << (c.right ? " right" : " left");
}

TEST_F(RadioHeads, AdfTransferWaitsForTheButtonToPop) {
  // Together the two BCD variables make the active frequency, 385.5, which the transfer must bring
  // into standby.
  sim_.vars[v::kAdfFrequency] = 0x0385;
  sim_.vars[v::kAdfExtended] = 0x0005;
  state.ATR_MSYS_ADF_STBY = 412.5;
  EXPECT_EQ(click("ADF", 115, 20), Keys{}) << "the count starts at 1: not popped yet";
  sound_requests.fill(0);
  pre_update("ADF", 5);
  EXPECT_EQ(sound_requests[kSndClickQuiet], 1u) << "the first release clicks";
  EXPECT_EQ(click("ADF", 115, 20), (Keys{{k::kAdfSet, static_cast<std::int32_t>(adf_frequency_to_bcd(412.5))}}));
  EXPECT_DOUBLE_EQ(state.ATR_MSYS_ADF_STBY, 385.5);
  EXPECT_EQ(pedestal.adf.picture, 2);
  // The button is still in, so a second press is refused until the pre-updates have let it out.
  EXPECT_EQ(click("ADF", 115, 20), Keys{});
  pre_update("ADF", 6);
  EXPECT_EQ(pedestal.adf.picture, 1);
  EXPECT_EQ(click("ADF", 115, 20).size(), 1u);
}

TEST_F(RadioHeads, ComHeadsTransponderAndAudioPanel) {
  EXPECT_EQ(click("CMM1", 115, 20), (Keys{{k::kCom1Swap, 0}}));
  EXPECT_EQ(click("CMM1", 115, 20), (Keys{{k::kCom1Swap, 0}})) << "COM transfers always swap";
  EXPECT_EQ(click("CMM2", 10, 50, kRight), (Keys{{k::kCom2WholeInc, 0}}));
  EXPECT_EQ(click("CMM2", 10, 50, kLeft), (Keys{{k::kCom2WholeDec, 0}}));
  EXPECT_EQ(click("CMM2", 75, 50, kRight), (Keys{{k::kCom2FractInc, 0}}));
  // Without the bus neither the knob nor the transfer sends an event.
  state.ATR_MSYS_ELEC_DC_ESS_BUS = false;
  sound_requests.fill(0);
  EXPECT_EQ(click("CMM1", 10, 50), Keys{});
  EXPECT_EQ(click("CMM2", 115, 20), Keys{});
  EXPECT_EQ(sound_requests[kSndClickQuiet], 2u) << "unpowered COM knobs still click";

  sim_.vars[v::kTransponderCode] = 0x1200;
  sound_requests.fill(0);
  EXPECT_EQ(click("XPDR", 10, 20), Keys{});
  EXPECT_EQ(sound_requests[kSndClickQuiet], 0u);
  EXPECT_EQ(line("XPDR", 1), "");
  click("XPDR", 20, 115);
  EXPECT_EQ(line("XPDR", 1), "") << "switched on, but no essential bus";
  state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  EXPECT_EQ(line("XPDR", 1), "1200");
  sound_requests.fill(0);
  EXPECT_EQ(click("XPDR", 60, 20), (Keys{{k::kXpndr10Inc, 0}}));
  EXPECT_EQ(sound_requests[kSndClickQuiet], 0u) << "the digits never click";

  // The transmit selectors exclude one another: choosing PA must clear the three set here.
  state.ATR_AUDP_HF1_SEL = state.ATR_AUDP_HF2_SEL = state.ATR_AUDP_VOICE_SEL = 1;
  EXPECT_EQ(click("AUDP", 130, 40), Keys{}) << "PA leaves the VHF transmit keys to the simulator";
  EXPECT_EQ(state.ATR_AUDP_PA_SEL, 1);
  EXPECT_EQ(state.ATR_AUDP_HF1_SEL + state.ATR_AUDP_HF2_SEL + state.ATR_AUDP_VOICE_SEL, 0);
  EXPECT_EQ(click("AUDP", 45, 155), (Keys{{k::kNav1IdentOn, 0}}));
  EXPECT_EQ(click("AUDP", 45, 155), (Keys{{k::kNav1IdentOff, 0}}));
  EXPECT_EQ(click("AUDP", 212, 155), Keys{}) << "ADF 2 has no identification";
  EXPECT_EQ(click("AUDP", 35, 40), (Keys{{k::kCom1Transmit, 0}}));
}

}  // namespace
}  // namespace gp::test
