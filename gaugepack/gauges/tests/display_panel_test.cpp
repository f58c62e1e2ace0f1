// The display control panel, the two view pictures and the main panel's
// window hot spots.
#include <cstring>
#include <string>
#include <vector>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/dspp.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"

namespace gp::test {
namespace {

using Windows = std::vector<std::string>;

struct PanelPoint {
  int x, y;
};
constexpr PanelPoint kVorLoc{300, 30}, kFmc{350, 30}, kBrg1{50, 110}, kBrg2{350, 110}, kPfdDim{155, 100},
    kDh{190, 129}, kNdDim{245, 100}, kNdInner{290, 130}, kGain{70, 265}, kMode{160, 256}, kRange{252, 256},
    kTilt{331, 265};

class DisplayPanel : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    sim_.windows.clear();
    dh_knob_turn = 0;
    nd_inner_knob = 0;
  }
  void press(PanelPoint p, std::uint32_t flags = kLeft) { ASSERT_TRUE(click_gauge("DSPP", p.x, p.y, flags)); }
  unsigned clicks() const { return sound_requests[kSndClickQuiet]; }
  // The text a tooltip of DSPP shows: its "%1!s!" filled from its argument.
  static std::string tooltip(const char* prefix) {
    for (const panel::MOUSERECT* r = gauge_header("DSPP")->mouse_rect; r->rect_type != panel::kMouseEnd; ++r) {
      if (r->rect_type != panel::kMouseTooltip || std::strncmp(r->mouse_function.text, prefix, std::strlen(prefix)))
        continue;
      std::string text = r->mouse_function.text;
      const auto at = text.find("%1!s!");
      if (at != std::string::npos) text.replace(at, 5, r->arg[0].string_callback(0));
      return text;
    }
    return "";
  }
};

TEST_F(DisplayPanel, NavSourceDropsTheModeOfTheOtherSource) {
  struct Case {
    const char* what;
    PanelPoint button;
    int hmode;
    bool rnav_after;
    int hmode_after;
    bool caution;
  };
  const Case cases[] = {
      {"FMC in VOR/LOC", kFmc, 2, true, 0, true},     {"FMC in HDG", kFmc, 1, true, 1, false},
      {"FMC in LNAV", kFmc, 5, true, 5, false},       {"V/L in LNAV", kVorLoc, 5, false, 0, true},
      {"V/L in VOR/LOC", kVorLoc, 2, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    state.ATR_DSPP_RNAV = !c.rnav_after;
    state.ATR_MSYS_APLT_HMODE = c.hmode;
    press(c.button);
    EXPECT_EQ(state.ATR_DSPP_RNAV, c.rnav_after);
    EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, c.hmode_after);
    EXPECT_EQ(state.master_caution, c.caution);
    EXPECT_EQ(state.aplt_msg_check_nav_source, c.caution);
    EXPECT_EQ(clicks(), 1u);
  }
  // V/L while already on VOR/LOC still clicks and still drops LNAV.
  state.ATR_MSYS_APLT_HMODE = 5;
  press(kVorLoc);
  EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, 0);
  EXPECT_EQ(clicks(), 2u);
}

TEST_F(DisplayPanel, DimmersClickOnlyIntoAndOutOfOff) {
  struct Case {
    int value;
    std::uint32_t flags;
    int after;
    unsigned clicks;
  };
  const Case cases[] = {
      {15, kLeft, 15, 0}, {20, kLeft, 15, 1}, {15, kRight, 20, 1}, {25, kRight, 30, 0},
      {100, kRight, 100, 0}, {95, kRight, 100, 0}, {100, kLeft, 95, 0}, {10, kLeft, 10, 0},
  };
  for (const Case& c : cases) {
    for (PanelPoint knob : {kPfdDim, kNdDim}) {
      SetUp();
      state.ATR_DSPP_PFD_DIM = state.ATR_DSPP_ND_DIM = c.value;
      press(knob, c.flags);
      const int changed = knob.x == kPfdDim.x ? state.ATR_DSPP_PFD_DIM : state.ATR_DSPP_ND_DIM;
      const int other = knob.x == kPfdDim.x ? state.ATR_DSPP_ND_DIM : state.ATR_DSPP_PFD_DIM;
      EXPECT_EQ(changed, c.after) << c.value;
      EXPECT_EQ(other, c.value);
      EXPECT_EQ(clicks(), c.clicks) << c.value;
    }
  }
  // The knob's 17 pictures hold every brightness, saved values out of range too.
  const int pictures[][2] = {{15, 0}, {20, 1}, {55, 8}, {95, 16}, {100, 16}, {10, 0}, {0, 0}, {-400, 0}, {400, 16}};
  for (const auto& p : pictures) EXPECT_EQ(dimmer_picture(p[0]), p[1]) << p[0];
  auto* pfd_knob = panel::as<panel::ElementIcon>(element_at_depth(gauge_header("DSPP"), 6));
  state.ATR_DSPP_PFD_DIM = 100;
  EXPECT_EQ(pfd_knob->update_cb(&pfd_knob->header), 16);
}

TEST_F(DisplayPanel, DecisionHeightStopsWhileItsKnobTurns) {
  state.ATR_MSYS_DH = 0;
  press(kDh, kLeft);
  EXPECT_EQ(state.ATR_MSYS_DH, 0);
  EXPECT_EQ(dh_knob_turn, 16);
  press(kDh, kRight);
  press(kDh, kRight);
  EXPECT_EQ(state.ATR_MSYS_DH, 20);
  EXPECT_EQ(dh_knob_turn, 1);
  state.ATR_MSYS_DH = 990;
  dh_knob_turn = 16;
  press(kDh, kRight);
  EXPECT_EQ(state.ATR_MSYS_DH, 990);
  EXPECT_EQ(dh_knob_turn, 0);
  EXPECT_EQ(clicks(), 0u);
}

TEST_F(DisplayPanel, SelectorsTurnTheirWayAndStopSilently) {
  struct Case {
    const char* what;
    PanelPoint knob;
    std::int32_t AircraftState::*field;
    int value;
    std::uint32_t flags;
    int after;
    unsigned clicks;
  };
  using S = AircraftState;
  const Case cases[] = {
      {"bearing 1 left up", kBrg1, &S::ATR_DSPP_BRG1, 1, kLeft, 2, 1},
      {"bearing 2 left down", kBrg2, &S::ATR_DSPP_BRG2, 1, kLeft, 0, 1},
      {"bearing 1 at the top", kBrg1, &S::ATR_DSPP_BRG1, 3, kLeft, 3, 0},
      {"bearing 2 at the top", kBrg2, &S::ATR_DSPP_BRG2, 3, kRight, 3, 0},
      {"gain silent", kGain, &S::ATR_DSPP_WX_GAIN, 5, kLeft, 6, 0},
      {"gain at the top", kGain, &S::ATR_DSPP_WX_GAIN, 16, kLeft, 16, 0},
      {"tilt silent", kTilt, &S::ATR_DSPP_WX_TILT, 18, kLeft, 17, 0},
      {"tilt at the top", kTilt, &S::ATR_DSPP_WX_TILT, 18, kRight, 18, 0},
      {"radar mode", kMode, &S::ATR_DSPP_WX_MODE, 4, kLeft, 3, 1},
      {"radar mode at the top", kMode, &S::ATR_DSPP_WX_MODE, 4, kRight, 4, 0},
      {"range", kRange, &S::ATR_DSPP_RANGE, 0, kRight, 1, 1},
      {"range at the bottom", kRange, &S::ATR_DSPP_RANGE, 0, kLeft, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    state.*c.field = c.value;
    press(c.knob, c.flags);
    EXPECT_EQ(state.*c.field, c.after);
    EXPECT_EQ(clicks(), c.clicks);
  }
  SetUp();
  press(kNdInner, kLeft);
  EXPECT_EQ(nd_inner_knob, 0);
  for (int i = 0; i < 20; ++i) press(kNdInner, kRight);
  EXPECT_EQ(nd_inner_knob, 16);
  EXPECT_EQ(clicks(), 0u);
}

TEST_F(DisplayPanel, HeldButtonsKeepTheirDirection) {
  state.ATR_DSPP_BRG1 = 0;
  press(kBrg1, kLeft);
  press(kBrg1, kRepeat);
  EXPECT_EQ(state.ATR_DSPP_BRG1, 2);  // left held: up, up
  state.ATR_DSPP_RANGE = 5;
  press(kRange, kLeft);
  press(kRange, kRepeat);
  press(kRange, kRepeat);
  EXPECT_EQ(state.ATR_DSPP_RANGE, 2);
  // Both buttons held on one knob: the repeats follow the later press.
  state.ATR_DSPP_WX_GAIN = 8;
  press(kGain, kLeft);
  press(kGain, kRight);
  press(kGain, kRepeat);
  EXPECT_EQ(state.ATR_DSPP_WX_GAIN, 7);
}

TEST_F(DisplayPanel, TooltipsNameThePosition) {
  state.ATR_DSPP_BRG1 = 3;
  state.ATR_DSPP_BRG2 = 1;
  state.ATR_DSPP_WX_MODE = 4;
  state.ATR_DSPP_RANGE = 5;
  EXPECT_EQ(tooltip("No. 1"), "No. 1 Bearing Selector: RNAV");
  EXPECT_EQ(tooltip("No. 2"), "No. 2 Bearing Selector: VOR2");
  EXPECT_EQ(tooltip("WXR Mode"), "WXR Mode Selector: Ground Map");
  EXPECT_EQ(tooltip("Range"), "Range Selector: 300nm");
  state.ATR_DSPP_BRG1 = 7;
  state.ATR_DSPP_RANGE = -1;
  EXPECT_EQ(tooltip("No. 1"), "No. 1 Bearing Selector: ---");
  EXPECT_EQ(tooltip("Range"), "Range Selector: ---");
}

TEST_F(DisplayPanel, LitFaceAndButtons) {
  panel::GAUGEHDR* g = gauge_header("DSPP");
  state.ATR_MSYS_LIGHTING = true;
  g->gauge_callback(g, panel::kPreUpdate, 0);
  EXPECT_EQ(element_at_depth(g, 1)->image_flags & panel::image::kHideSelf, 0u);
  state.ATR_MSYS_LIGHTING = false;
  g->gauge_callback(g, panel::kPreUpdate, 0);
  EXPECT_NE(element_at_depth(g, 1)->image_flags & panel::image::kHideSelf, 0u);

  ASSERT_TRUE(click_gauge("DSPP", 65, 30, kLeft));  // FULL/ARC
  ASSERT_TRUE(click_gauge("DSPP", 170, 30, kLeft));  // GSPD/TTG
  ASSERT_TRUE(click_gauge("DSPP", 250, 225, kLeft));  // RCT
  EXPECT_TRUE(state.ATR_DSPP_FULL && state.ATR_DSPP_GSPD && state.ATR_DSPP_RCT);
  EXPECT_EQ(clicks(), 3u);
  auto value = [&](int depth) {
    auto* icon = panel::as<panel::ElementIcon>(element_at_depth(g, depth));
    return icon->update_cb(&icon->header);
  };
  EXPECT_EQ(value(12), 1);  // FULL/ARC
  EXPECT_EQ(value(14), 0);  // GSPD/TTG shows 1 only for time to go
  EXPECT_EQ(value(15), 1);  // V/L while the source is VOR/LOC
  EXPECT_EQ(value(16), 0);
}

TEST_F(DisplayPanel, ViewWindowsAndMainPanelHotSpots) {
  const struct {
    const char* gauge;
    int x, y;
    const char* window;
  } spots[] = {
      {"DSPP", 420, 300, "close 27"},  {"AVNL", 100, 300, "close 53"},  {"SUNC", 600, 200, "close 25"},
      {"MPNL", 600, 830, "toggle 21"}, {"MPNL", 1100, 850, "toggle 22"}, {"MPNL", 580, 500, "toggle 26"},
      {"MPNL", 800, 840, "toggle 27"}, {"MPNL", 1000, 50, "open 20"},    {"MPNL", 50, 600, "toggle 23"},
      {"MPNL", 400, 50, "toggle 25"},  {"MPNL", 450, 400, "toggle 53"},  {"PFD", 80, 60, "toggle 50"},
      {"PFDZ", 80, 60, "close 50"},    {"ND", 80, 60, "toggle 51"},      {"NDZ", 80, 60, "toggle 51"},
  };
  for (const auto& s : spots) {
    sim_.windows.clear();
    ASSERT_TRUE(click_gauge(s.gauge, s.x, s.y, kLeft)) << s.gauge << " " << s.x;
    EXPECT_EQ(sim_.windows, Windows{s.window}) << s.gauge << " " << s.x;
  }
  EXPECT_FALSE(click_gauge("PFD", 80, 5, kLeft));  // above the screen
  EXPECT_EQ(sound_requests[kSndClickQuiet], 0u);
  EXPECT_TRUE(registration_problems().empty());

  panel::GAUGEHDR* avnl = gauge_header("AVNL");
  avnl->gauge_callback(avnl, panel::kPanelOpen, 0);
  EXPECT_TRUE(state.ATR_WND_APPRVIEW);
  avnl->gauge_callback(avnl, panel::kPanelClose, 0);
  EXPECT_FALSE(state.ATR_WND_APPRVIEW);
}

TEST_F(DisplayPanel, MainPanelShowsTheLitPictureOfTheModel) {
  panel::GAUGEHDR* g = gauge_header("MPNL");
  const struct {
    std::int32_t model;
    int shown_depth;
  } cases[] = {{42300, 1}, {42500, 2}, {72200, 3}, {72201, 3}, {72202, 3}, {72212, 3}, {72500, 3}};
  state.ATR_MSYS_LIGHTING = true;
  for (const auto& c : cases) {
    state.ATR_MSYS_MODEL = c.model;
    g->gauge_callback(g, panel::kPreUpdate, 0);
    EXPECT_EQ(element_at_depth(g, 1)->image_flags & panel::image::kHideTree, 0u);
    for (int depth = 1; depth <= 3; ++depth)
      EXPECT_EQ((element_at_depth(g, depth)->image_flags & panel::image::kHideSelf) == 0, depth == c.shown_depth)
          << c.model << " depth " << depth;
  }
  state.ATR_MSYS_LIGHTING = false;
  g->gauge_callback(g, panel::kPreUpdate, 0);
  EXPECT_NE(element_at_depth(g, 1)->image_flags & panel::image::kHideTree, 0u);
}

}  // namespace
}  // namespace gp::test
