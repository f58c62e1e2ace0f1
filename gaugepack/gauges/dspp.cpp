// DSPP, the display control panel: the ND format buttons, the navigation
// source, the bearing selectors, the PFD and ND dimmers with the decision
// height, and the weather-radar controls.  AVNL and SUNC, the two view
// pictures, close their windows when clicked.
#include "gaugepack/gauges/dspp.h"

#include <algorithm>
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/knob_input.h"

namespace gp {

std::int32_t dh_knob_turn = 0;
std::int32_t nd_inner_knob = 0;

std::int32_t dimmer_picture(std::int32_t brightness) { return std::clamp((brightness - 15) / 5, 0, 16); }

const char* position_text(std::span<const char* const> texts, std::int32_t position) {
  if (position < 0 || static_cast<std::size_t>(position) >= texts.size()) return "---";
  return texts[static_cast<std::size_t>(position)];
}

namespace {

using namespace parts;
namespace m = panel::mouse;

constexpr std::uint32_t kDisplayPanelWindow = 27;
constexpr std::uint32_t kSunVisorWindow = 25;
constexpr std::uint32_t kApproachViewWindow = 53;
constexpr std::int32_t kDsppLatVorLoc = 2;
constexpr std::int32_t kDsppLatLnav = 5;
constexpr std::int32_t kDimOff = 15;
constexpr std::int32_t kDimFull = 100;
constexpr std::int32_t kKnobPictures = 17;

// ---------------------------------------------------------------- pictures
double on(bool v) { return v ? 1 : 0; }
double brg1(panel::ElementHeader*) { return state.ATR_DSPP_BRG1; }
double brg2(panel::ElementHeader*) { return state.ATR_DSPP_BRG2; }
double wx_mode(panel::ElementHeader*) { return state.ATR_DSPP_WX_MODE; }
double range(panel::ElementHeader*) { return state.ATR_DSPP_RANGE; }
double pfd_dim(panel::ElementHeader*) { return dimmer_picture(state.ATR_DSPP_PFD_DIM); }
double dh_knob(panel::ElementHeader*) { return dh_knob_turn; }
double nd_dim(panel::ElementHeader*) { return dimmer_picture(state.ATR_DSPP_ND_DIM); }
double nd_inner(panel::ElementHeader*) { return nd_inner_knob; }
double wx_gain(panel::ElementHeader*) { return state.ATR_DSPP_WX_GAIN; }
double wx_tilt(panel::ElementHeader*) { return state.ATR_DSPP_WX_TILT; }
double full_arc(panel::ElementHeader*) { return on(state.ATR_DSPP_FULL); }
double map_button(panel::ElementHeader*) { return on(state.ATR_DSPP_MAP); }
double gspd_button(panel::ElementHeader*) { return on(!state.ATR_DSPP_GSPD); }
double vl_button(panel::ElementHeader*) { return on(!state.ATR_DSPP_RNAV); }
double rnv_button(panel::ElementHeader*) { return on(state.ATR_DSPP_RNAV); }
double tgt_button(panel::ElementHeader*) { return on(state.ATR_DSPP_TGT); }
double gcr_button(panel::ElementHeader*) { return on(state.ATR_DSPP_GCR); }
double rct_button(panel::ElementHeader*) { return on(state.ATR_DSPP_RCT); }

panel::ElementIcon control(int picture, int x, int y, int count, panel::ElementCallback cb) {
  return icon(picture, x, y, count, cb, img::kTransparent, nullptr);
}

struct DisplayPanel {
  panel::ElementHeader background = face(12200);
  panel::ElementHeader lit_face = face(12210, 0, 0, img::kBright | img::kHideSelf);
  panel::ElementIcon icons[18] = {
      control(12220, 56, 113, 4, brg1),
      control(12230, 356, 113, 4, brg2),
      control(12240, 165, 258, 5, wx_mode),
      control(12250, 257, 258, 6, range),
      control(12280, 163, 97, kKnobPictures, pfd_dim),
      control(12260, 163, 97, kKnobPictures, dh_knob),
      control(12300, 251, 97, kKnobPictures, nd_dim),
      control(12320, 251, 97, kKnobPictures, nd_inner),
      control(12340, 82, 270, kKnobPictures, wx_gain),
      control(12360, 339, 270, 19, wx_tilt),
      control(12380, 61, 27, 2, full_arc),
      control(12385, 113, 27, 2, map_button),
      control(12390, 164, 27, 2, gspd_button),
      control(12395, 295, 27, 2, vl_button),
      control(12400, 347, 27, 2, rnv_button),
      control(12405, 133, 220, 2, tgt_button),
      control(12410, 189, 220, 2, gcr_button),
      control(12415, 246, 220, 2, rct_button),
  };
  ElementChain<20> chain{&background,        &lit_face,          &icons[0].header,  &icons[1].header,
                         &icons[2].header,   &icons[3].header,   &icons[4].header,  &icons[5].header,
                         &icons[6].header,   &icons[7].header,   &icons[8].header,  &icons[9].header,
                         &icons[10].header,  &icons[11].header,  &icons[12].header, &icons[13].header,
                         &icons[14].header,  &icons[15].header,  &icons[16].header, &icons[17].header};
};
DisplayPanel g_dspp;

// ---------------------------------------------------------------- buttons
void dim_click() { request_sound(kSndClickQuiet); }

template <bool AircraftState::*Field>
std::int32_t toggle_button(panel::Pixpoint*, std::uint32_t) {
  dim_click();
  state.*Field = !(state.*Field);
  return 0;
}

// Choosing a source drops the autopilot's lateral mode that flies the
// other one, with the master caution and the advisory message.
void nav_source(bool rnav, std::int32_t dropped_mode) {
  dim_click();
  state.ATR_DSPP_RNAV = rnav;
  if (state.ATR_MSYS_APLT_HMODE != dropped_mode) return;
  state.ATR_MSYS_APLT_HMODE = 0;
  state.master_caution = true;
  state.aplt_msg_check_nav_source = true;
}
std::int32_t source_vor_loc(panel::Pixpoint*, std::uint32_t) {
  nav_source(false, kDsppLatLnav);
  return 0;
}
std::int32_t source_fmc(panel::Pixpoint*, std::uint32_t) {
  nav_source(true, kDsppLatVorLoc);
  return 0;
}
std::int32_t close_panel(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_close(kDisplayPanelWindow);
  return 0;
}

// ---------------------------------------------------------------- knobs
// A held button keeps turning the knob the way its press did.
bool left_turn(std::uint32_t flags) { return !knob_event(flags).right; }

// One step of a selector within 0..top; a knob at its end does nothing.
void step_selector(std::int32_t& value, int direction, std::int32_t top, bool sound) {
  const std::int32_t next = value + direction;
  if (next < 0 || next > top) return;
  value = next;
  if (sound) dim_click();
}

// Knobs whose left turn raises the value, and those whose left turn lowers it.
template <std::int32_t AircraftState::*Field, std::int32_t Top, bool LeftUp, bool Sound>
std::int32_t selector(panel::Pixpoint*, std::uint32_t flags) {
  const bool left = left_turn(flags);
  step_selector(state.*Field, left == LeftUp ? 1 : -1, Top, Sound);
  return 0;
}

// Only the step into and out of OFF clicks.
template <std::int32_t AircraftState::*Field>
std::int32_t dimmer(panel::Pixpoint*, std::uint32_t flags) {
  std::int32_t& v = state.*Field;
  if (left_turn(flags)) {
    if (v < kDimOff + 5) return 0;
    v -= 5;
    if (v == kDimOff) dim_click();
  } else {
    if (v >= kDimFull) return 0;
    v += 5;
    if (v == kDimOff + 5) dim_click();
  }
  return 0;
}

// The height stops at 0 and 990; the knob picture keeps turning.
std::int32_t decision_height(panel::Pixpoint*, std::uint32_t flags) {
  std::int32_t& dh = state.ATR_MSYS_DH;
  if (left_turn(flags)) {
    if (dh > 0) dh -= 10;
    if (--dh_knob_turn < 0) dh_knob_turn = kKnobPictures - 1;
  } else {
    if (dh < 990) dh += 10;
    if (++dh_knob_turn > kKnobPictures - 1) dh_knob_turn = 0;
  }
  return 0;
}

std::int32_t nd_inner_turn(panel::Pixpoint*, std::uint32_t flags) {
  if (left_turn(flags)) {
    if (nd_inner_knob > 0) --nd_inner_knob;
  } else {
    if (nd_inner_knob < kKnobPictures - 1) ++nd_inner_knob;
  }
  return 0;
}

// ---------------------------------------------------------------- tooltips
constexpr const char* kBearing1[] = {"Off", "VOR1", "ADF1", "RNAV"};
constexpr const char* kBearing2[] = {"Off", "VOR2", "ADF1", "RNAV"};
constexpr const char* kRadarModes[] = {"Off", "Standby", "Test", "Weather", "Ground Map"};
constexpr const char* kRanges[] = {"10nm", "25nm", "50nm", "100nm", "200nm", "300nm"};

const char* bearing1_text(double) { return position_text(kBearing1, state.ATR_DSPP_BRG1); }
const char* bearing2_text(double) { return position_text(kBearing2, state.ATR_DSPP_BRG2); }
const char* mode_text(double) { return position_text(kRadarModes, state.ATR_DSPP_WX_MODE); }
const char* range_text(double) { return position_text(kRanges, state.ATR_DSPP_RANGE); }

panel::MouseArg text_arg(panel::TooltipTextCallback cb) {
  panel::MouseArg a;
  a.string_callback = cb;
  return a;
}
const panel::MouseArg kBearing1Arg[] = {text_arg(bearing1_text)};
const panel::MouseArg kBearing2Arg[] = {text_arg(bearing2_text)};
const panel::MouseArg kModeArg[] = {text_arg(mode_text)};
const panel::MouseArg kRangeArg[] = {text_arg(range_text)};

// ---------------------------------------------------------------- hot spots
constexpr std::uint32_t kButton = m::kLeftSingle;
constexpr std::uint32_t kDsppKnob = m::kLeftSingle | m::kRightSingle | m::kDownRepeat;

using S = AircraftState;

#define GP_DSPP_AREA(x, y, w, h, tip, flags, fn)                                                          \
  panel::mouse_parent({x, y, w, h}), panel::mouse_tooltip(tip),                                             \
      panel::mouse_child({0, 0, w, h}, panel::kCursorHand, flags, fn), panel::mouse_end_parent()
#define GP_DSPP_KNOB(x, y, w, h, tip, arg, fn)                                                             \
  panel::mouse_parent({x, y, w, h}), panel::mouse_tooltip(tip, 1, arg),                                     \
      panel::mouse_child({0, 0, 71, 56}, panel::kCursorHand, kDsppKnob, fn), panel::mouse_end_parent()

panel::MOUSERECT g_dspp_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_DSPP_AREA(60, 25, 49, 49, "Toggle Full/Arc mode", kButton, toggle_button<&S::ATR_DSPP_FULL>),
    GP_DSPP_AREA(111, 25, 49, 49, "Toggle Map display", kButton, toggle_button<&S::ATR_DSPP_MAP>),
    GP_DSPP_AREA(164, 25, 49, 49, "Toggle Groundspeed/Time to go display", kButton,
                 toggle_button<&S::ATR_DSPP_GSPD>),
    GP_DSPP_AREA(294, 25, 49, 49, "Nav Source: VOR/LOC", kButton, source_vor_loc),
    GP_DSPP_AREA(346, 25, 49, 49, "Nav Source: FMC", kButton, source_fmc),
    GP_DSPP_KNOB(41, 105, 71, 56, "No. 1 Bearing Selector: %1!s!", kBearing1Arg,
                 (selector<&S::ATR_DSPP_BRG1, 3, true, true>)),
    // The two concentric knobs: the upper half of each takes the outer
    // knob (the dimmer), the lower half the inner one, the whole knob as it
    // is drawn (44 x 44 from row 97) and nothing left between the halves.
    panel::mouse_parent({149, 93, 71, 56}),
    panel::mouse_tooltip("PFD Dim/Decision Height"),
    panel::mouse_child({0, 0, 71, 28}, panel::kCursorHand, kDsppKnob, dimmer<&S::ATR_DSPP_PFD_DIM>),
    panel::mouse_child({0, 28, 71, 28}, panel::kCursorHand, kDsppKnob, decision_height),
    panel::mouse_end_parent(),
    panel::mouse_parent({237, 93, 71, 56}),
    panel::mouse_tooltip("ND Dim"),
    panel::mouse_child({0, 0, 71, 28}, panel::kCursorHand, kDsppKnob, dimmer<&S::ATR_DSPP_ND_DIM>),
    panel::mouse_child({0, 28, 71, 28}, panel::kCursorHand, kDsppKnob, nd_inner_turn),
    panel::mouse_end_parent(),
    GP_DSPP_KNOB(345, 105, 71, 56, "No. 2 Bearing Selector: %1!s!", kBearing2Arg,
                 (selector<&S::ATR_DSPP_BRG2, 3, false, true>)),
    GP_DSPP_AREA(132, 218, 49, 32, "WXR Target Alert", kButton, toggle_button<&S::ATR_DSPP_TGT>),
    GP_DSPP_AREA(187, 218, 49, 32, "WXR Ground Clutter Reduction", kButton, toggle_button<&S::ATR_DSPP_GCR>),
    GP_DSPP_AREA(244, 218, 49, 32, "WXR Rain Echo Attenuation Compensation", kButton,
                 toggle_button<&S::ATR_DSPP_RCT>),
    GP_DSPP_KNOB(67, 261, 64, 56, "WXR Gain Selector", nullptr, (selector<&S::ATR_DSPP_WX_GAIN, 16, true, false>)),
    GP_DSPP_KNOB(157, 253, 64, 56, "WXR Mode Selector: %1!s!", kModeArg,
                 (selector<&S::ATR_DSPP_WX_MODE, 4, false, true>)),
    GP_DSPP_KNOB(249, 253, 64, 56, "Range Selector: %1!s!", kRangeArg,
                 (selector<&S::ATR_DSPP_RANGE, 5, false, true>)),
    GP_DSPP_KNOB(328, 261, 64, 56, "WXR Tilt Selector", nullptr, (selector<&S::ATR_DSPP_WX_TILT, 18, false, false>)),
    GP_DSPP_AREA(412, 296, 44, 35, "Close Window", kButton, close_panel),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

#undef GP_DSPP_AREA
#undef GP_DSPP_KNOB

// ---------------------------------------------------------------- AVNL, SUNC
struct ApproachView {
  panel::ElementHeader background = face(1065);
  panel::ElementHeader lit = face(1067, 0, 0, img::kBright | img::kHideTree);
  ElementChain<2> chain{&background, &lit};
};
ApproachView g_avnl;

std::int32_t close_approach_view(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_close(kApproachViewWindow);
  return 0;
}
std::int32_t close_sun_visor(panel::Pixpoint*, std::uint32_t) {
  sim().panel_window_close(kSunVisorWindow);
  return 0;
}

panel::MOUSERECT g_avnl_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_parent({0, 0, 173, 552}),
    panel::mouse_tooltip("Close Approach View"),
    panel::mouse_child({0, 0, 173, 552}, panel::kCursorHand, m::kLeftSingle, close_approach_view),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

panel::ElementHeader g_sunc = face(24000);
panel::MOUSERECT g_sunc_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    panel::mouse_child({0, 0, 609, 209}, panel::kCursorHand, m::kLeftSingle, close_sun_visor),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

}  // namespace

void dspp_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  if (service != panel::kPreUpdate) return;
  panel::ElementHeader* lit = element_at_depth(gauge, 1);
  if (lit == nullptr) return;
  if (state.ATR_MSYS_LIGHTING)
    lit->image_flags &= ~img::kHideSelf;
  else
    lit->image_flags |= img::kHideSelf;
}

void avnl_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t) {
  switch (service) {
    case panel::kPreUpdate:
      update_lit_copy(gauge, 1, state.ATR_MSYS_LIGHTING);
      return;
    case panel::kPanelOpen:
      state.ATR_WND_APPRVIEW = true;
      return;
    case panel::kPanelClose:
      state.ATR_WND_APPRVIEW = false;
      return;
    default:
      return;
  }
}

GP_GAUGE(DSPP, g_dspp.chain.head(), g_dspp_mouse, dspp_callback);
GP_GAUGE(AVNL, g_avnl.chain.head(), g_avnl_mouse, avnl_callback);
GP_GAUGE(SUNC, &g_sunc, g_sunc_mouse, nullptr);

}  // namespace gp
