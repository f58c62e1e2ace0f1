// The autopilot mode machines: what each mode sends on its first and later
// ticks, the fall-backs, the ground inhibit, the disconnect sound and the
// dual coupling.
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/autopilot_modes.h"
#include "platform/panel/key_events.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace k = panel::key;
using Keys = std::vector<Key>;

constexpr Key kAltOff{k::kAltitudeHoldOff, 0}, kAltOn{k::kAltitudeHoldOn, 0}, kAppOff{k::kApproachHoldOff, 0},
    kAppOn{k::kApproachHoldOn, 0}, kHdgOff{k::kHeadingHoldOff, 0}, kHdgOn{k::kHeadingHoldOn, 0},
    kNavOff{k::kNav1HoldOff, 0}, kNavOn{k::kNav1HoldOn, 0}, kBcOff{k::kBackCourseHoldOff, 0},
    kBcOn{k::kBackCourseHoldOn, 0};
Key alt_set(int v) { return {k::kAltitudeSet, v}; }
Key vs_set(int v) { return {k::kVerticalSpeedSet, v}; }
Key bug(int v) { return {k::kHeadingBugSet, v}; }

class AutopilotModes : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    autopilot_modes_reset();
    sound_requests.fill(0);
  }
  // One tick with the keys of that tick alone.
  Keys tick() {
    sim.keys.clear();
    autopilot_mode_step();
    return sim.keys;
  }
  void modes(int v, int old_v, int h, int old_h) {
    state.ATR_MSYS_APLT_VMODE = v;
    state.ATR_MSYS_APLT_OLD_VMODE = old_v;
    state.ATR_MSYS_APLT_HMODE = h;
    state.ATR_MSYS_APLT_OLD_HMODE = old_h;
  }
};

TEST_F(AutopilotModes, GroundInhibitAndOneDisconnectSound) {
  modes(3, 3, 1, 1);  // modes that send nothing on later ticks
  sim.vars = {{103, 1}, {60, 1}};
  EXPECT_EQ(tick(), (Keys{{k::kAutopilotOff, 0}, {k::kYawDamperOff, 0}}));
  EXPECT_TRUE(state.ATR_MSYS_APLT_GROUND);
  sim.vars = {{114, 1}, {60, 0}};  // the yaw damper alone, in the air
  EXPECT_EQ(tick(), Keys{});
  EXPECT_FALSE(state.ATR_MSYS_APLT_GROUND);
  state.ATR_MSYS_APLT_GROUND = true;
  sim.vars = {{60, 1}};  // both off: the message keeps its value
  tick();
  EXPECT_TRUE(state.ATR_MSYS_APLT_GROUND);

  sound_requests.fill(0);
  sim.vars = {{103, 1}};
  tick();
  EXPECT_EQ(sound_requests[kSndApDisconnect], 0u);
  sim.vars = {{103, 0}};
  tick();
  tick();
  EXPECT_EQ(sound_requests[kSndApDisconnect], 1u);
}

TEST_F(AutopilotModes, VerticalModesFirstTicks) {
  struct Case {
    const char* what;
    int vmode, old_vmode, hmode;
    bool vs_sent;
    std::map<int, double> vars;
    Keys keys;
    int vmode_after, vs, ias;
    bool alt_hold, vs_sent_after;
    int varm;
    int vs_before = 0;
  };
  const double climb = 1300, descent = -1300;  // 999 and -999 ft/min
  const Case cases[] = {
      {"IAS at 70 kt climbing below the selected altitude", 1, 0, 1, false, {{61, 70.9}, {65, climb}, {74, 5000}},
       {kAltOff, alt_set(8000), kAltOn, vs_set(999)}, 1, 999, 80, false, true, 0},
      {"IAS descending above the selected altitude", 1, 0, 1, false, {{61, 181.7}, {65, descent}, {74, 9000.5}},
       {kAltOff, alt_set(8000), kAltOn, vs_set(-999)}, 1, -999, 181, false, true, 0},
      {"VS climbing with the selected altitude below: open climb", 2, 0, 1, false, {{65, climb}, {74, 8500}},
       {kAltOff, alt_set(99999), kAltOn, vs_set(999)}, 2, 999, 200, false, true, 0},
      {"VS descending with the selected altitude above: open descent", 2, 1, 1, false, {{65, descent}, {74, 7999}},
       {kAltOff, alt_set(-99999), kAltOn, vs_set(-999)}, 2, -999, 200, false, true, 0},
      {"ALT from the panel holds the present altitude", 3, 0, 1, false, {{74, 5432.9}},
       {kAltOff, kAltOn, alt_set(5432)}, 3, 0, 200, true, false, 0},
      // The capture closes on the selected altitude: at the vertical speed
      // it was entered with where that leads toward it, never slower than
      // 500 ft/min, never away from it (flown as set, that would leave the
      // altitude shown captured behind).
      {"ALT after a vertical speed captures the selected one", 3, 2, 1, true, {{74, 5432.9}},
       {kAltOn, alt_set(8000), vs_set(500)}, 3, 500, 200, false, false, 0},
      {"ALT after a climb toward the selected altitude keeps its rate", 3, 2, 1, true, {{74, 7800}},
       {kAltOn, alt_set(8000)}, 3, 999, 200, false, false, 0, 999},
      {"ALT after a descent toward the selected altitude keeps its rate", 3, 1, 1, true, {{74, 8240}},
       {kAltOn, alt_set(8000)}, 3, -1400, 200, false, false, 0, -1400},
      {"ALT after a climb away above the selected altitude turns toward it", 3, 2, 1, true, {{74, 8200}},
       {kAltOn, alt_set(8000), vs_set(-500)}, 3, -500, 200, false, false, 0, 148},
      {"ALT after a descent away below the selected altitude turns toward it", 3, 1, 1, true, {{74, 7801}},
       {kAltOn, alt_set(8000), vs_set(500)}, 3, 500, 200, false, false, 0, -700},
      {"ALT after next to no descent toward the selected altitude closes at 500", 3, 2, 1, true, {{74, 8150}},
       {kAltOn, alt_set(8000), vs_set(-500)}, 3, -500, 200, false, false, 0, -16},
      {"ALT after a slow climb toward the selected altitude closes at 500", 3, 1, 1, true, {{74, 7950}},
       {kAltOn, alt_set(8000), vs_set(500)}, 3, 500, 200, false, false, 0, 499},
      {"ALT after a vertical speed on the selected altitude sends none", 3, 2, 1, true, {{74, 8000.7}},
       {kAltOn, alt_set(8000)}, 3, 300, 200, false, false, 0, 300},
      {"glide slope under the altitude hold is armed", 4, 3, 3, false, {}, {kAppOn}, 4, 0, 200, false, false, 1},
      {"glide slope from IAS", 4, 1, 3, false, {}, {kAppOff, kAppOn}, 4, 0, 200, false, false, 0},
      {"glide slope without approach falls back", 4, 0, 1, false, {}, {}, 0, 0, 200, false, false, 0},
      {"none repeats its off events", 0, 0, 1, false, {}, {kAltOff, kAppOff}, 0, 0, 200, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    modes(c.vmode, c.old_vmode, c.hmode, c.hmode);
    state.ATR_MSYS_ALT_SEL = 8000;
    state.ATR_MSYS_APLT_IAS = 200;
    state.ATR_MSYS_APLT_VS = c.vs_before;
    state.aplt_vs_sent = c.vs_sent;
    state.ATR_MSYS_APLT_ALT_HOLD = !c.alt_hold;
    sim.vars = c.vars;
    EXPECT_EQ(tick(), c.keys);
    EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, c.vmode_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_OLD_VMODE, c.vmode_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_VS, c.vs);
    EXPECT_EQ(state.ATR_MSYS_APLT_IAS, c.ias);
    if (c.vmode == 3) {
      EXPECT_EQ(state.ATR_MSYS_APLT_ALT_HOLD, c.alt_hold);
    }
    EXPECT_EQ(state.aplt_vs_sent, c.vs_sent_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_VARM, c.varm);
  }
}

TEST_F(AutopilotModes, IasStepsTheVerticalSpeedOnlyWhileTheDeviationGrows) {
  modes(1, 1, 1, 1);
  state.ATR_MSYS_APLT_IAS = 200;
  state.ATR_MSYS_APLT_VS = 500;
  ias_last_deviation = 0;
  const struct {
    double airspeed;
    int vs;
  } ticks[] = {{195, 400}, {180, 300}, {180, 300}, {196, 300}, {205, 400}, {230, 500}, {229, 500}, {200, 500}};
  for (const auto& t : ticks) {
    sim.vars = {{61, t.airspeed}};
    EXPECT_EQ(tick(), Keys{vs_set(t.vs)}) << t.airspeed;
    EXPECT_TRUE(state.aplt_vs_sent);
  }
  // A target taken from an extreme vertical speed stops at the end of its range.
  state.ATR_MSYS_APLT_VS = std::numeric_limits<std::int32_t>::min() + 50;
  ias_last_deviation = 0;
  sim.vars = {{61, 150}};
  EXPECT_EQ(tick(), Keys{vs_set(std::numeric_limits<std::int32_t>::min())});
  state.ATR_MSYS_APLT_VMODE = 2;  // the VS mode's later ticks send the target the wheel sets
  state.ATR_MSYS_APLT_OLD_VMODE = 2;
  state.ATR_MSYS_APLT_VS = -1200;
  EXPECT_EQ(tick(), Keys{vs_set(-1200)});
}

TEST_F(AutopilotModes, LateralModesFirstTicksAndFallBacks) {
  struct Case {
    const char* what;
    int hmode, old_hmode, vmode;
    std::map<int, double> vars;
    Keys keys;
    int hmode_after, harm;
  };
  const Case cases[] = {
      {"HDG from none", 1, 0, 3, {}, {kHdgOff, kNavOff, kAppOff, kBcOff, kHdgOn, bug(275)}, 1, 0},
      {"VOR/LOC from HDG is armed", 2, 1, 3, {}, {kNavOn}, 2, 1},
      {"VOR/LOC from BC", 2, 4, 3, {}, {kBcOff, kNavOn}, 2, 3},  // the armed mode is left alone
      {"VOR/LOC ends without signal", 2, 2, 3, {{49, 0}, {848, 0}}, {}, 0, 0},
      {"VOR/LOC stays with a signal", 2, 2, 3, {{49, 1}}, {}, 2, 0},
      {"VOR/LOC stays with GPS driving NAV", 2, 2, 3, {{848, 1}}, {}, 2, 0},
      {"APP from VOR/LOC", 3, 2, 4, {}, {kNavOff, kAppOn}, 3, 3},
      {"APP from HDG is armed", 3, 1, 4, {}, {kAppOn}, 3, 1},
      {"APP without glide slope falls back", 3, 3, 3, {}, {}, 0, 0},
      {"BC from APP", 4, 3, 3, {}, {kAppOff, kBcOn}, 4, 0},
      {"none after HDG", 0, 1, 3, {}, {kHdgOff}, 0, 0},
      {"none after LNAV", 0, 5, 3, {}, {kHdgOff}, 0, 0},
      {"HDG after LNAV keeps the heading hold", 1, 5, 3, {}, {kHdgOn, bug(275)}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    modes(c.vmode, c.vmode, c.hmode, c.old_hmode);
    state.ATR_MSYS_APLT_HDG = 275;
    state.ATR_MSYS_APLT_HARM = 3;
    sim.vars = c.vars;
    EXPECT_EQ(tick(), c.keys);
    EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, c.hmode_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_OLD_HMODE, c.hmode_after);
    if (c.hmode != c.old_hmode && c.hmode_after != 0) {
      EXPECT_EQ(state.ATR_MSYS_APLT_HARM, c.harm);
    }
  }
}

// The approach lives with the glide slope: IAS, VS or ALT taken while LOC
// and GS fly or are armed leave the approach too (lateral mode 0 on the next
// tick, its holds off on the one after), as the mode logic is given.
TEST_F(AutopilotModes, ApproachThenAnotherVerticalModeDropsTheLateralModeOnTheNextTick) {
  for (const int vertical : {1, 2, 3}) {
    SCOPED_TRACE(vertical);
    modes(4, 4, 3, 3);
    state.ATR_MSYS_APLT_HARM = 1;  // LOC armed under HDG
    state.ATR_MSYS_APLT_VMODE = vertical;
    sim.vars = {{61, 150}, {65, -1000}, {74, 4000}};
    tick();
    EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, 0);
    EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, vertical);
    const Keys next = tick();  // the mode-0 actions: every lateral hold off
    EXPECT_EQ(Keys(next.end() - 4, next.end()), (Keys{kHdgOff, kNavOff, kAppOff, kBcOff}));
    EXPECT_EQ(state.ATR_MSYS_APLT_HARM, 0);
  }
}

// CHECK NAV SOURCE (a source change dropped the NAV mode) goes out when a
// lateral mode is taken again and kept; a mode refused or dropped on its
// first tick, or none, leaves it.
TEST_F(AutopilotModes, CheckNavSourceClearsOnceALateralModeIsTakenAgain) {
  connect();
  auto panel = view<BlockId::Panel>();
  struct Case {
    const char* what;
    int h, old_h, v, lnav;
    bool message_after;
  };
  const Case cases[] = {
      {"no lateral mode since the drop", 0, 0, 0, 0, true},
      {"NAV on VOR/LOC", 2, 0, 0, 0, false},
      {"HDG", 1, 0, 2, 0, false},
      {"APP with the glide slope", 3, 0, 4, 0, false},
      {"APP without the glide slope (dropped)", 3, 0, 2, 0, true},
      {"BC", 4, 0, 0, 0, false},
      {"NAV on RNAV with a route", 5, 0, 0, 0, false},
      {"NAV on RNAV without a route (refused)", 5, 0, 0, -1, true},
      {"a mode kept from before (no new choice)", 2, 2, 0, 0, true},
      {"HDG changed for VOR/LOC", 2, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel.set(blocks::panel::lnav, c.lnav);
    modes(c.v, c.v, c.h, c.old_h);
    sim.vars = {{49, 1}};
    state.aplt_msg_check_nav_source = true;
    tick();
    EXPECT_EQ(state.aplt_msg_check_nav_source, c.message_after);
  }
}

// The VNAV button and the vertical modes against FM_Panel's VNAV word: a
// push takes VNAV where the FMC offers it (0) and ends the panel's vertical
// mode, a push leaves it; a vertical mode newly taken leaves it; nothing is
// taken where VNAV is not offered or the approach has the pitch.
TEST_F(AutopilotModes, VnavTakenAndLeftFromThePanel) {
  connect();
  auto panel = view<BlockId::Panel>();
  struct Case {
    const char* what;
    bool pushed;
    int word, h, v, old_v, word_after, v_after;  // FM_Panel's VNAV word and the modes, before and after
    bool shown;
  };
  const Case cases[] = {
      {"pushed where offered, in LNAV and VS", true, 0, 5, 2, 2, 1, 0, true},
      {"pushed where offered, no modes", true, 0, 0, 0, 0, 1, 0, true},
      {"pushed while engaged", true, 1, 5, 0, 0, 0, 0, false},
      {"pushed where not offered", true, -1, 5, 2, 2, -1, 2, false},
      {"pushed with APP selected", true, 0, 3, 4, 4, 0, 4, false},
      {"VS taken while engaged", false, 1, 5, 2, 0, 0, 2, false},
      {"IAS taken while engaged", false, 1, 5, 1, 0, 0, 1, false},
      {"ALT taken while engaged", false, 1, 5, 3, 0, 0, 3, false},
      {"APP taken while engaged", false, 1, 3, 4, 0, 0, 4, false},
      {"engaged, no vertical mode", false, 1, 5, 0, 0, 1, 0, true},
      {"offered, not pushed", false, 0, 5, 2, 2, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel.set(blocks::panel::vnav, c.word);
    panel.set(blocks::panel::lnav, 1);
    modes(c.v, c.old_v, c.h, c.h);
    state.aplt_vnav_pressed = c.pushed;
    sim.vars = {{49, 1}, {61, 180}, {74, 8000}};
    fmc_link.pending_panel_code = 0;
    tick();
    EXPECT_EQ(panel.get(blocks::panel::vnav), c.word_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, c.v_after);
    EXPECT_EQ(state.aplt_vnav_engaged, c.shown);
    EXPECT_FALSE(state.aplt_vnav_pressed);
    // A changed word is for the FMC to read again.
    EXPECT_EQ(fmc_link.pending_panel_code, c.word_after != c.word ? 3 : 0);
  }
  // Without the shared blocks the push is spent and nothing shows.
  release_link();
  state.aplt_vnav_pressed = true;
  state.aplt_vnav_engaged = true;
  tick();
  EXPECT_FALSE(state.aplt_vnav_pressed);
  EXPECT_FALSE(state.aplt_vnav_engaged);
}

TEST_F(AutopilotModes, LnavNeedsARouteAndThenFlysTheGuidanceHeading) {
  connect();
  auto panel = view<BlockId::Panel>();
  auto perf = view<BlockId::Performance>();
  auto change = view<BlockId::Change>();
  modes(3, 3, 5, 0);
  ASSERT_EQ(panel.get(blocks::panel::lnav), -1);
  EXPECT_EQ(tick(), Keys{});  // refused: nothing sent
  EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, 0);
  EXPECT_FALSE(state.ATR_MSYS_FMC_LNAV);

  panel.set(blocks::panel::lnav, 0);
  modes(3, 3, 5, 0);
  state.ATR_MSYS_ELEC_DC_EMER_BUS = false;  // the coupling itself idle
  EXPECT_EQ(tick(), (Keys{kHdgOff, kNavOff, kAppOff, kBcOff, kHdgOn}));
  EXPECT_TRUE(state.ATR_MSYS_FMC_LNAV);

  perf.set(blocks::performance::hdg_var, 123.9f);
  change.set(blocks::change::crs, 87);
  EXPECT_EQ(tick(), (Keys{bug(123), {k::kVor1ObsSet, 87}}));
  perf.set(blocks::performance::hdg_var, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(tick(), (Keys{{k::kVor1ObsSet, 87}}));  // the bug stays where it is
  perf.set(blocks::performance::hdg_var, 1e30f);
  EXPECT_EQ(tick(), (Keys{bug(2147483647), {k::kVor1ObsSet, 87}}));
}

TEST_F(AutopilotModes, DualCouplingOnTwoIlsFrequenciesAt1200FtOrBelow) {
  struct Case {
    const char* what;
    double ap, nav1, nav2, metres;
    int hmode;
    bool dual;
  };
  // Height = (var 73 - var 2 / 256) x 3.2808; var 2 = 10 m of ground.
  const Case cases[] = {
      {"1200 ft", 1, 0x0910, 0x1115, 375.7601, 3, true},
      {"1201 ft", 1, 0x0910, 0x1115, 376.0649, 3, false},
      {"autopilot off", 0, 0x0910, 0x1115, 100, 3, false},
      {"one VOR frequency", 1, 0x0910, 0x1140, 100, 3, false},
      {"not in approach", 1, 0x0910, 0x1115, 100, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modes(4, 4, c.hmode, c.hmode);
    sim.vars = {{103, c.ap}, {24, c.nav1}, {27, c.nav2}, {73, c.metres}, {2, 10 * 256}, {49, 1}};
    state.aplt_dual_coupling = !c.dual;
    tick();
    EXPECT_EQ(state.aplt_dual_coupling, c.dual);
  }
}

}  // namespace
}  // namespace gp::test
