// The autopilot control panel and the power-management selector: the mode
// buttons, AP and YD, the pitch wheel, the knob's steps and the lights.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"
#include "platform/panel/key_events.h"

namespace gp::test {
namespace {

namespace k = panel::key;
using Keys = std::vector<Key>;

// Clicks the autopilot panel and the power-management selector at fixed points and compares the
// modes, keys, click sounds and lamp pictures that follow. Most tests run a table of cases, each
// giving the state before a click and the state after it. Simulator variables are supplied as
// numbered entries and the commands sent are collected in sim_.keys, so both have to be reset
// between cases. The last test stands apart: it walks the element chains of several gauges and
// checks that each picture they use is known.
struct Point {
  int x, y;
};
// Points inside the drawn buttons, in the gauge's own coordinates. The wheel has one for each
// half, because the half decides the direction.
constexpr Point kHdg{15, 65}, kNav{15, 80}, kApp{15, 100}, kBc{15, 115}, kIas{70, 65}, kVs{70, 80},
    kAlt{70, 100}, kBank{45, 66}, kResetModes{45, 82}, kWheelUpper{95, 70}, kWheelLower{95, 100}, kAp{115, 67},
    kYd{115, 83}, kCpl{115, 114}, kResetWarnings{135, 12};

class AutopilotPanel : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    // Also called inside the case loops, where a key or variable left over from one row would
    // spoil the next.
    sim_.keys.clear();
    sim_.vars.clear();
  }
  // A failed assertion here leaves press() but not the test that called it, which goes on to its
  // own checks.
  void press(Point p, std::uint32_t flags = kLeft) { ASSERT_TRUE(click_gauge("APLT", p.x, p.y, flags)); }
  // Treats the element as an icon and calls its callback directly, so the depth passed in has to
  // be that of an icon.
  static double element_value(const char* gauge, int depth) {
    auto* icon = panel::as<panel::ElementIcon>(element_at_depth(gauge_header(gauge), depth));
    return icon->update_cb(&icon->header);
  }
};

TEST_F(AutopilotPanel, ModeButtons) {
  struct Case {
    const char* what;
    Point button;
    int hmode, vmode;
    bool rnav, vs_sent;
    int hmode_after, vmode_after;
    bool vs_sent_after;
  };
  // The case names give the numbers away. Horizontal: 1 HDG, 2 VOR/LOC, 3 APP, 4 BC, 5 LNAV.
  // Vertical: 1 IAS, 2 VS, 3 ALT, 4 glide slope; 0 is no mode on either side.
  const Case cases[] = {
      {"NAV leaves LNAV whatever the source", kNav, 5, 0, false, false, 0, 0, false},
      {"NAV on VOR/LOC", kNav, 0, 0, false, false, 2, 0, false},
      {"NAV on RNAV", kNav, 1, 0, true, false, 5, 0, false},
      {"NAV leaves VOR/LOC", kNav, 2, 3, true, false, 0, 3, false},
      {"APP engages with the glide slope", kApp, 1, 2, false, false, 3, 4, false},
      {"APP off clears IAS too", kApp, 3, 1, false, false, 0, 0, false},
      {"APP off clears VS too", kApp, 3, 2, false, false, 0, 0, false},
      {"APP off clears ALT too", kApp, 3, 3, false, false, 0, 0, false},
      {"HDG on", kHdg, 5, 0, false, false, 1, 0, false},
      {"HDG off", kHdg, 1, 0, false, false, 0, 0, false},
      {"BC on", kBc, 3, 4, false, false, 4, 4, false},
      {"IAS on", kIas, 0, 2, false, true, 0, 1, true},
      {"VS off", kVs, 0, 2, false, true, 0, 0, true},
      {"VS from ALT waits for its own vertical speed", kVs, 0, 3, false, true, 0, 2, false},
      {"VS from IAS waits for its own vertical speed", kVs, 0, 1, false, true, 0, 2, false},
      {"ALT from VS holds the present altitude", kAlt, 0, 2, false, true, 0, 3, false},
      {"ALT off", kAlt, 0, 3, false, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    state.ATR_MSYS_APLT_HMODE = c.hmode;
    state.ATR_MSYS_APLT_VMODE = c.vmode;
    state.ATR_DSPP_RNAV = c.rnav;
    state.aplt_vs_sent = c.vs_sent;
    press(c.button);
    EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, c.hmode_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, c.vmode_after);
    // Entering VS or ALT clears the mark, while leaving a mode or entering IAS keeps it as it was.
    EXPECT_EQ(state.aplt_vs_sent, c.vs_sent_after);
    EXPECT_EQ(sound_requests[kSndClickQuiet], 1u);
    // The mode buttons change state alone; no simulator command goes out with the click.
    EXPECT_TRUE(sim_.keys.empty());
  }
  // VNAV, taken over its whole drawn button (65,112 24 x 14, under ALT),
  // only asks: the modes stay for the mode logic to answer on its tick.
  for (const Point p : {Point{66, 113}, Point{77, 119}, Point{88, 125}}) {
    SetUp();
    state.aplt_vnav_pressed = false;
    state.ATR_MSYS_APLT_HMODE = 5;
    state.ATR_MSYS_APLT_VMODE = 2;
    press(p);
    EXPECT_TRUE(state.aplt_vnav_pressed) << p.x << "," << p.y;
    EXPECT_EQ(state.ATR_MSYS_APLT_VMODE, 2);
    EXPECT_EQ(sound_requests[kSndClickQuiet], 1u);
    EXPECT_TRUE(sim_.keys.empty());
  }
  SetUp();
  state.aplt_vnav_pressed = false;
  // One row above the VNAV button, whose top edge is at 112.
  EXPECT_FALSE(click_gauge("APLT", 77, 111, kLeft));  // the panel between ALT and VNAV
  EXPECT_FALSE(state.aplt_vnav_pressed);
  // NAV in LNAV after the source went to VOR/LOC: off, then VOR/LOC.
  SetUp();
  state.ATR_MSYS_APLT_HMODE = 5;
  // The first press takes LNAV, 5, to 0; the second starts from 0 with no RNAV source and gives 2.
  press(kNav);
  press(kNav);
  EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, 2);
}

TEST_F(AutopilotPanel, SelectorsAndResets) {
  state.ATR_MSYS_APLT_HMODE = 3;
  state.ATR_MSYS_APLT_VMODE = 4;
  state.ATR_MSYS_APLT_HARM = state.ATR_MSYS_APLT_VARM = 1;
  state.ATR_MSYS_APLT_GROUND = state.aplt_msg_check_nav_source = state.aplt_msg_cat2_invalid = true;
  press(kBank);
  press(kCpl);
  press(kResetModes);
  EXPECT_EQ(state.ATR_MSYS_APLT_BANK, 1);
  EXPECT_TRUE(state.ATR_MSYS_APLT_CPL);
  // A sum of 0 stands for four separate checks, as these modes are not negative.
  EXPECT_EQ(state.ATR_MSYS_APLT_HMODE + state.ATR_MSYS_APLT_VMODE + state.ATR_MSYS_APLT_HARM +
                state.ATR_MSYS_APLT_VARM,
            0);
  EXPECT_FALSE(state.ATR_MSYS_APLT_GROUND);
  // Resetting the modes leaves the messages alone; they have their own button, pressed next.
  EXPECT_TRUE(state.aplt_msg_check_nav_source);
  press(kResetWarnings);
  EXPECT_FALSE(state.aplt_msg_check_nav_source || state.aplt_msg_cat2_invalid);
  // One quiet click for each of the four presses.
  EXPECT_EQ(sound_requests[kSndClickQuiet], 4u);
}

TEST_F(AutopilotPanel, ApAndYdEngageAndDisengage) {
  state.ATR_MSYS_APLT_HMODE = 1;
  state.ATR_MSYS_APLT_OLD_HMODE = 1;
  state.ATR_MSYS_APLT_HDG = 245;
  state.ATR_MSYS_APLT_GROUND = true;
  press(kAp);
  // In heading mode the bug is set before the autopilot comes on, so that it engages on the
  // selected heading of 245. The yaw damper is switched on with it.
  EXPECT_EQ(sim_.keys, (Keys{{k::kHeadingBugSet, 245}, {k::kAutopilotOn, 0}, {k::kYawDamperOn, 0}}));
  EXPECT_EQ(state.ATR_MSYS_APLT_OLD_HMODE, 0);
  EXPECT_FALSE(state.ATR_MSYS_APLT_GROUND);

  sim_.keys.clear();
  state.ATR_MSYS_APLT_HMODE = 2;
  press(kAp);
  // In another horizontal mode no heading bug is sent.
  EXPECT_EQ(sim_.keys, (Keys{{k::kAutopilotOn, 0}, {k::kYawDamperOn, 0}}));
  sim_.keys.clear();
  // Entry 103 reports the autopilot as engaged and 114, set below, the yaw damper. The sent keys
  // do not change them here, so the test has to.
  sim_.vars[103] = 1;
  press(kAp);
  press(kYd);
  sim_.vars[114] = 1;
  press(kYd);
  // Switching the autopilot off leaves the yaw damper alone; its keys come from its own button.
  EXPECT_EQ(sim_.keys, (Keys{{k::kAutopilotOff, 0}, {k::kYawDamperOn, 0}, {k::kYawDamperOff, 0}}));
}

TEST_F(AutopilotPanel, PitchWheel) {
  struct Case {
    const char* what;
    int vmode;
    double ap, enable, trim, ap_altitude;
    int ias, vs;
    Point half;
    std::uint32_t flags;
    int ias_after, vs_after;
    Keys keys;
  };
  // The upper half raises the speed but lowers the vertical speed and the trim. A left click moves
  // the speed by 1, a right or held one by 10, within 80 to 350. The vertical speed moves by 100
  // within 6000 either way: -5950 would become -6050 and stops at -6000. A trim command stops at
  // 16383, and one step up from neutral gives 410. With an autopilot altitude of 99999 or -99999,
  // turning the wheel in IAS or VS also sends the selected altitude again.
  const Case cases[] = {
      {"IAS right click up to 350", 1, 1, 0, 0, 0, 345, 0, kWheelUpper, kRight, 350, 0, {}},
      {"IAS right click down to 80", 1, 1, 0, 0, 0, 85, 0, kWheelLower, kRight, 80, 0, {}},
      {"IAS left click steps 1", 1, 1, 0, 0, 0, 200, 0, kWheelUpper, kLeft, 201, 0, {}},
      {"IAS held steps 10", 1, 1, 0, 0, 0, 200, 0, kWheelLower, kRepeat, 190, 0, {}},
      {"VS down limited", 2, 1, 0, 0, 0, 200, -5950, kWheelUpper, kLeft, 200, -6000, {}},
      {"VS down at the limit", 2, 1, 0, 0, 0, 200, -6000, kWheelUpper, kRight, 200, -6000, {}},
      {"VS up limited", 2, 1, 0, 0, 0, 200, 5950, kWheelLower, kRepeat, 200, 6000, {}},
      {"trim down", 0, 1, 0, 0.25, 0, 200, 0, kWheelUpper, kLeft, 200, 0, {{k::kElevatorTrimSet, 16353}}},
      {"trim up limited", 0, 1, 0, 0.25, 0, 200, 0, kWheelLower, kLeft, 200, 0, {{k::kElevatorTrimSet, 16383}}},
      {"trim up from neutral", 0, 1, 0, 0, 0, 200, 0, kWheelLower, kLeft, 200, 0, {{k::kElevatorTrimSet, 410}}},
      {"both off: a click only", 1, 0, 0, 0, 0, 200, 0, kWheelUpper, kLeft, 200, 0, {}},
      {"autopilot off: no trim", 0, 0, 1, 0.25, 0, 200, 0, kWheelUpper, kLeft, 200, 0, {}},
      {"autopilot off, wheel enabled: IAS", 1, 0, 1, 0.25, 0, 200, 0, kWheelUpper, kLeft, 201, 0, {}},
      {"open climb: the selected altitude again", 2, 1, 0, 0, 99999, 200, 0, kWheelLower, kLeft, 200, 100,
       {{k::kAltitudeSet, 7000}}},
      {"open descent likewise", 1, 1, 0, 0, -99999, 200, 0, kWheelLower, kLeft, 199, 0, {{k::kAltitudeSet, 7000}}},
      {"altitude mode: nothing", 3, 1, 0, 0, 99999, 200, 0, kWheelLower, kLeft, 200, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    state.ATR_MSYS_APLT_VMODE = c.vmode;
    state.ATR_MSYS_APLT_IAS = c.ias;
    state.ATR_MSYS_APLT_VS = c.vs;
    state.ATR_MSYS_ALT_SEL = 7000;
    // Assigning the whole map drops the variables of the previous row. The wheel answers when
    // either 103 or 792 is set, but trimming needs 103 itself.
    sim_.vars = {{103, c.ap}, {792, c.enable}, {783, c.trim}, {109, c.ap_altitude}};
    press(c.half, c.flags);
    EXPECT_EQ(state.ATR_MSYS_APLT_IAS, c.ias_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_VS, c.vs_after);
    EXPECT_EQ(sim_.keys, c.keys);
    // The click is heard in each row, including those where nothing moves.
    EXPECT_EQ(sound_requests[kSndClickQuiet], 1u);
  }
}

TEST_F(AutopilotPanel, PowerManagementKnob) {
  auto knob = [](std::uint32_t flags) { return click_gauge("PMGT", 15, 10, flags); };
  state.ATR_MSYS_PMGT_KNOB = 3;
  state.ATR_FDAU_TQ_DIFF1 = state.ATR_FDAU_NP_DIFF2 = 4.5;
  // The knob is at its upper end, so this checks that the click is taken by the gauge and yet has
  // no effect.
  ASSERT_TRUE(knob(kRight));  // end stop: silent, nothing reset
  EXPECT_EQ(state.ATR_MSYS_PMGT_KNOB, 3);
  EXPECT_EQ(sound_requests[kSndClick], 0u);
  EXPECT_EQ(state.ATR_FDAU_TQ_DIFF1, 4.5);

  sim_.vars[60] = 0;  // in the air
  knob(kLeft);
  EXPECT_EQ(state.ATR_MSYS_PMGT_KNOB, 2);
  // Moving the knob in the air sets the mark, and moving it on the ground clears it again below.
  EXPECT_TRUE(state.ATR_MSYS_PMGT_TO_AIR);
  // A real step clears the stored differences, which the end stop above left at 4.5.
  EXPECT_EQ(state.ATR_FDAU_TQ_DIFF1 + state.ATR_FDAU_NP_DIFF2, 0.0);
  sim_.vars[60] = 1;
  // A held button arrives as a repeat that does not say which button it is, so the direction has
  // to come from the last click.
  knob(kRepeat);  // the held left button goes on down
  EXPECT_EQ(state.ATR_MSYS_PMGT_KNOB, 1);
  EXPECT_FALSE(state.ATR_MSYS_PMGT_TO_AIR);
  knob(kRight);
  knob(kRepeat);  // the held right button goes on up, never down
  EXPECT_EQ(state.ATR_MSYS_PMGT_KNOB, 3);
  // Two steps down and two up; the turn against the stop added nothing.
  EXPECT_EQ(sound_requests[kSndClick], 4u);

  // Its tooltip says which button turns it which way (clockwise is up, to CRZ).
  std::string tip;
  // Walks the mouse list up to its end marker, which has to be there for the loop to stop. If
  // there were several tooltips, the last would be kept.
  for (const panel::MOUSERECT* r = gauge_header("PMGT")->mouse_rect; r->rect_type != panel::kMouseEnd; ++r)
    if (r->rect_type == panel::kMouseTooltip) tip = r->mouse_function.text;
  EXPECT_EQ(tip, "Power Management Knob (left click: anticlockwise, toward TO; right click: clockwise, toward CRZ)");

  state.ATR_MSYS_PMGT_KNOB = 0;
  state.ATR_FDAU_TQ_DIFF2 = 2.0;
  knob(kLeft);
  EXPECT_EQ(state.ATR_MSYS_PMGT_KNOB, 0);
  // The lower end stop behaves like the upper one: no step, no sound, and the stored difference
  // stays.
  EXPECT_EQ(state.ATR_FDAU_TQ_DIFF2, 2.0);
  EXPECT_EQ(sound_requests[kSndClick], 4u);

  // The TO button takes its click wherever its light is drawn (the light
  // is 21 x 21), and nowhere above it, on the PWR MGT legend.
  const panel::Pixpoint light = element_at_depth(gauge_header("PMGT"), 2)->position;
  // The four corners and the middle. The last pixel of a 21 wide light is at offset 20, so these
  // are the outermost points that must work.
  for (auto [dx, dy] : {std::pair{0, 0}, {20, 0}, {0, 20}, {20, 20}, {10, 10}}) {
    SCOPED_TRACE(testing::Message() << "light +" << dx << "," << dy);
    sim_.keys.clear();
    ASSERT_TRUE(click_gauge("PMGT", light.x + dx, light.y + dy, kLeft));
    EXPECT_EQ(sim_.keys, (Keys{{k::kTogaToggle, 0}}));
  }
  // The button has the quiet click, counted apart from the four clicks of the knob.
  EXPECT_EQ(sound_requests[kSndClickQuiet], 5u);
  sim_.keys.clear();
  click_gauge("PMGT", light.x + 10, light.y - 3, kLeft);
  EXPECT_TRUE(sim_.keys.empty());
}

TEST_F(AutopilotPanel, LightsFollowTheLightRule) {
  // APLT depths: 2 right arrow, 3 left arrow, 4/5 YD, 6/7 AP.  PMGT: 2 the
  // push-button light (0 lit, 1 dark), 1 the knob.
  struct Case {
    const char* what;
    bool test, dc, cpl, dual;
    double ap, yd, toga;
    double right, left, yd_lamp, ap_lamp, pmgt;
  };
  // The light test shows all the lamps without power. Otherwise the coupling side picks the left
  // or right arrow, and dual coupling lights both whatever the side. A partial value of 0.7 is
  // enough for the TO light.
  const Case cases[] = {
      {"lights test without power", true, false, false, false, 0, 0, 1, 0, 0, 0, 0, 0},
      // The TO light unlit or unpowered is hidden: the face's dark button shows.
      {"no power", false, false, true, true, 1, 1, 0, -1, -1, -1, -1, -1},
      {"left side coupled, AP on", false, true, false, false, 1, 0, 1, -1, 0, -1, 0, -1},
      {"right side, YD on", false, true, true, false, 0, 1, 0, 0, -1, 0, -1, 0},
      {"dual coupling", false, true, true, true, 0, 0, 0.7, 0, 0, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // There is no reset between these rows, so each one sets all the inputs the lamps depend on.
    state.ATR_MSYS_LIGHTTEST = c.test;
    state.ATR_MSYS_ELEC_DC_ESS_BUS = c.dc;
    state.ATR_MSYS_APLT_CPL = c.cpl;
    state.aplt_dual_coupling = c.dual;
    sim_.vars = {{103, c.ap}, {114, c.yd}, {788, c.toga}};
    EXPECT_EQ(element_value("APLT", 2), c.right);
    EXPECT_EQ(element_value("APLT", 3), c.left);
    EXPECT_EQ(element_value("APLT", 4), c.yd_lamp);
    // The YD lamp is made of two elements, and the AP lamp likewise; both parts have to agree.
    EXPECT_EQ(element_value("APLT", 5), c.yd_lamp);
    EXPECT_EQ(element_value("APLT", 6), c.ap_lamp);
    EXPECT_EQ(element_value("APLT", 7), c.ap_lamp);
    EXPECT_EQ(element_value("PMGT", 2), c.pmgt);
  }
  state.ATR_MSYS_PMGT_KNOB = 2;
  EXPECT_EQ(element_value("PMGT", 1), 2);
  EXPECT_EQ(element_value("PMGT", 3), 2);  // the lit copy turns with it
}

// Every picture of these gauges is generated, at the size the displays and
// the panel rely on.
TEST(PanelPictures, EveryPictureOfThePanelsIsGenerated) {
  // Maps a picture number to its width and height, filled from the tables first and completed by
  // hand below.
  std::map<int, std::pair<int, int>> sizes;
  for (const auto& entry : std::filesystem::directory_iterator(GP_PICTURE_TABLES)) {
    if (entry.path().extension() != ".tsv") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::istringstream cols(line);
      int id = 0, w = 0, h = 0;
      // An empty line does no harm: its first character reads as the terminator, and the numbers
      // then fail to parse.
      if (line[0] != '#' && cols >> id >> w >> h) sizes[id] = {w, h};
    }
  }
  // The faces, the coupling arrows and the selector knob drawn as art of their own.
  for (int id : {1460, 1445, 12200, 12210}) sizes.emplace(id, std::pair{0, 0});
  for (int id : {1470, 1475}) sizes.emplace(id, std::pair{20, 12});
  for (int id = 1450; id < 1454; ++id) sizes.emplace(id, std::pair{42, 28});
  for (const char* name : {"APLT", "PMGT", "DSPP", "AVNL", "SUNC", "MPNL"}) {
    int elements = 0;
    for (panel::ElementHeader* e = element_at_depth(gauge_header(name), 0); e != nullptr; e = element_child(e)) {
      ++elements;
      // An icon uses consecutive numbers from its resource id, so one with four pictures starting
      // at 1450 needs 1450 to 1453. Other elements need just their own.
      const int count = e->element_type == panel::kElementIcon ? panel::as<panel::ElementIcon>(e)->picture_count : 1;
      for (int k = 0; k < count; ++k) EXPECT_TRUE(sizes.count(e->resource_id + k)) << name << " " << e->resource_id + k;
    }
    // Without this, a gauge with no elements would pass, because the loop would check nothing.
    EXPECT_GT(elements, 0) << name;
  }
  // Looking up a missing number adds it as 0 by 0, so a lost picture fails here by its size.
  EXPECT_EQ(sizes[1480], (std::pair{120, 53}));
  EXPECT_EQ(sizes[1065], (std::pair{821, 552}));
  EXPECT_EQ(sizes[24000], (std::pair{609, 209}));
}

}  // namespace
}  // namespace gp::test
