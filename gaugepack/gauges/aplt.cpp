// APLT, the autopilot control panel: mode buttons (VNAV among them, under
// ALT in the vertical column), AP and YD engagement, the
// bank-angle and coupling selectors, the two resets and the pitch wheel; the
// coupling, YD and AP lights; and the surface the advisory display is drawn
// on.  The buttons only write the mode fields; the systems tick turns them
// into the simulator's autopilot.
#include "gaugepack/gauges/aplt.h"

#include <algorithm>
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/element_chain.h"
#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/callbacks.h"
#include "gaugepack/gauges/gauge_parts.h"
#include "gaugepack/gauges/lamps.h"
#include "platform/panel/key_events.h"

namespace gp {

namespace {

using namespace parts;
namespace k = panel::key;
namespace m = panel::mouse;

constexpr int kVarAutopilot = 103;
constexpr int kVarYawDamper = 114;
constexpr int kVarAutopilotAltitude = 109;
constexpr int kVarElevatorTrim = 783;
constexpr int kVarWheelEnable = 792;

constexpr double kTrimToKeyUnits = -67052.0;
constexpr std::int64_t kTrimStep = 410;
constexpr std::int64_t kTrimLimit = 16383;
constexpr double kOpenAltitude = 90000.0;

enum : std::int32_t { kLatHdg = 1, kLatVorLoc = 2, kLatApp = 3, kLatBc = 4, kLatLnav = 5 };
enum : std::int32_t { kVertIas = 1, kVertVs = 2, kVertAlt = 3, kVertGs = 4 };

// ---------------------------------------------------------------- lights
double right_arrow(panel::ElementHeader*) { return lamp(state.ATR_MSYS_APLT_CPL || state.aplt_dual_coupling); }
double left_arrow(panel::ElementHeader*) { return lamp(!state.ATR_MSYS_APLT_CPL || state.aplt_dual_coupling); }
double yd_light(panel::ElementHeader*) { return lamp(sim_var(kVarYawDamper) != 0.0); }
double ap_light(panel::ElementHeader*) { return lamp(sim_var(kVarAutopilot) != 0.0); }

struct AutopilotPanel {
  panel::ElementHeader face_el = face(1460);
  panel::ElementHeader display = face(1480, 12, 3, img::kBright | img::kCreateSurface);
  panel::ElementIcon cpl_right = icon(1475, 132, 116, 1, right_arrow, img::kTransparent, nullptr);
  panel::ElementIcon cpl_left = icon(1470, 106, 116, 1, left_arrow, img::kTransparent, nullptr);
  panel::ElementIcon yd_right = icon(1475, 132, 85, 1, yd_light, img::kTransparent, nullptr);
  panel::ElementIcon yd_left = icon(1470, 106, 85, 1, yd_light, img::kTransparent, nullptr);
  panel::ElementIcon ap_right = icon(1475, 132, 69, 1, ap_light, img::kTransparent, nullptr);
  panel::ElementIcon ap_left = icon(1470, 106, 69, 1, ap_light, img::kTransparent, nullptr);
  ElementChain<8> chain{&face_el,         &display,         &cpl_right.header, &cpl_left.header,
                        &yd_right.header, &yd_left.header, &ap_right.header,  &ap_left.header};
};
AutopilotPanel g_aplt;

// ---------------------------------------------------------------- buttons
void click() { request_sound(kSndClickQuiet); }

void toggle_mode(std::int32_t& mode, std::int32_t value) { mode = mode == value ? 0 : value; }

std::int32_t hdg_button(panel::Pixpoint*, std::uint32_t) {
  click();
  toggle_mode(state.ATR_MSYS_APLT_HMODE, kLatHdg);
  return 0;
}
std::int32_t nav_button(panel::Pixpoint*, std::uint32_t) {
  click();
  std::int32_t& h = state.ATR_MSYS_APLT_HMODE;
  if (h == kLatVorLoc || h == kLatLnav)
    h = 0;
  else
    h = state.ATR_DSPP_RNAV ? kLatLnav : kLatVorLoc;
  return 0;
}
std::int32_t app_button(panel::Pixpoint*, std::uint32_t) {
  click();
  if (state.ATR_MSYS_APLT_HMODE == kLatApp) {
    state.ATR_MSYS_APLT_HMODE = 0;
    state.ATR_MSYS_APLT_VMODE = 0;
  } else {
    state.ATR_MSYS_APLT_HMODE = kLatApp;
    state.ATR_MSYS_APLT_VMODE = kVertGs;
  }
  return 0;
}
std::int32_t bc_button(panel::Pixpoint*, std::uint32_t) {
  click();
  toggle_mode(state.ATR_MSYS_APLT_HMODE, kLatBc);
  return 0;
}
std::int32_t ias_button(panel::Pixpoint*, std::uint32_t) {
  click();
  toggle_mode(state.ATR_MSYS_APLT_VMODE, kVertIas);
  return 0;
}
std::int32_t vs_button(panel::Pixpoint*, std::uint32_t) {
  click();
  toggle_mode(state.ATR_MSYS_APLT_VMODE, kVertVs);
  // Engaged, no vertical speed of its own sent yet: the altitude capture
  // waits for the mode logic to fly it.
  if (state.ATR_MSYS_APLT_VMODE == kVertVs) state.aplt_vs_sent = false;
  return 0;
}
std::int32_t alt_button(panel::Pixpoint*, std::uint32_t) {
  click();
  if (state.ATR_MSYS_APLT_VMODE == kVertAlt) {
    state.ATR_MSYS_APLT_VMODE = 0;
  } else {
    state.ATR_MSYS_APLT_VMODE = kVertAlt;
    state.aplt_vs_sent = false;  // the altitude mode then holds the present altitude
  }
  return 0;
}
// VNAV: a request the mode logic answers on its next tick against the FMC's
// VNAV word (taken when available, left when engaged).
std::int32_t vnav_button(panel::Pixpoint*, std::uint32_t) {
  click();
  state.aplt_vnav_pressed = true;
  return 0;
}
std::int32_t bank_selector(panel::Pixpoint*, std::uint32_t) {
  click();
  state.ATR_MSYS_APLT_BANK = state.ATR_MSYS_APLT_BANK == 0 ? 1 : 0;
  return 0;
}
std::int32_t reset_modes(panel::Pixpoint*, std::uint32_t) {
  click();
  state.ATR_MSYS_APLT_HMODE = state.ATR_MSYS_APLT_VMODE = 0;
  state.ATR_MSYS_APLT_HARM = state.ATR_MSYS_APLT_VARM = 0;
  state.ATR_MSYS_APLT_GROUND = false;
  return 0;
}
std::int32_t ap_button(panel::Pixpoint*, std::uint32_t) {
  click();
  if (sim_var(kVarAutopilot) == 0.0) {
    if (state.ATR_MSYS_APLT_HMODE == kLatHdg) {
      state.ATR_MSYS_APLT_OLD_HMODE = 0;  // the heading mode starts again on the next tick
      sim_key(k::kHeadingBugSet, state.ATR_MSYS_APLT_HDG);
    }
    sim_key(k::kAutopilotOn);
    sim_key(k::kYawDamperOn);
  } else {
    sim_key(k::kAutopilotOff);
  }
  state.ATR_MSYS_APLT_GROUND = false;
  return 0;
}
std::int32_t yd_button(panel::Pixpoint*, std::uint32_t) {
  click();
  sim_key(sim_var(kVarYawDamper) == 0.0 ? k::kYawDamperOn : k::kYawDamperOff);
  state.ATR_MSYS_APLT_GROUND = false;
  return 0;
}
std::int32_t coupling_selector(panel::Pixpoint*, std::uint32_t) {
  click();
  state.ATR_MSYS_APLT_CPL = !state.ATR_MSYS_APLT_CPL;
  return 0;
}
std::int32_t reset_warnings(panel::Pixpoint*, std::uint32_t) {
  click();
  state.ATR_MSYS_APLT_GROUND = false;
  state.aplt_msg_check_nav_source = false;
  state.aplt_msg_cat2_invalid = false;
  return 0;
}

// ---------------------------------------------------------------- pitch wheel
// The down step belongs to the upper half, the up step to the lower half.
// Without a vertical mode the wheel trims; in IAS and VS it sets the target.
void pitch_wheel(bool up, std::uint32_t flags) {
  click();
  const double autopilot = sim_var(kVarAutopilot);
  if (autopilot == 0.0 && sim_var(kVarWheelEnable) == 0.0) return;
  switch (state.ATR_MSYS_APLT_VMODE) {
    case 0: {
      if (autopilot == 0.0) return;
      const std::int64_t t = sim_trunc<std::int32_t>(sim_var(kVarElevatorTrim) * kTrimToKeyUnits);
      const std::int64_t trim = up ? std::min(kTrimStep - t, kTrimLimit) : std::max(-kTrimStep - t, -kTrimLimit);
      sim_key(k::kElevatorTrimSet, std::clamp<std::int64_t>(trim, INT32_MIN, INT32_MAX));
      return;
    }
    case kVertIas: {
      const std::int32_t step = (flags & m::kLeftSingle) != 0 ? 1 : 10;
      std::int32_t& ias = state.ATR_MSYS_APLT_IAS;
      ias = static_cast<std::int32_t>(up ? std::max<std::int64_t>(std::int64_t{ias} - step, 80)
                                         : std::min<std::int64_t>(std::int64_t{ias} + step, 350));
      break;
    }
    case kVertVs: {
      // The mode logic may have set any vertical speed the simulator flew.
      std::int32_t& vs = state.ATR_MSYS_APLT_VS;
      vs = static_cast<std::int32_t>(up ? std::min<std::int64_t>(std::int64_t{vs} + 100, 6000)
                                        : std::max<std::int64_t>(std::int64_t{vs} - 100, -6000));
      break;
    }
    default:
      return;
  }
  // A new target ends an open climb or descent: the selected altitude again.
  const double target = sim_var(kVarAutopilotAltitude);
  if (target < -kOpenAltitude || target > kOpenAltitude) sim_key(k::kAltitudeSet, state.ATR_MSYS_ALT_SEL);
}
std::int32_t wheel_down(panel::Pixpoint*, std::uint32_t flags) {
  pitch_wheel(false, flags);
  return 0;
}
std::int32_t wheel_up(panel::Pixpoint*, std::uint32_t flags) {
  pitch_wheel(true, flags);
  return 0;
}

// ---------------------------------------------------------------- hot spots
constexpr std::uint32_t kClick = m::kLeftSingle;
constexpr std::uint32_t kWheel = m::kLeftSingle | m::kRightSingle | m::kDownRepeat;

#define GP_APLT_HELP(x, y, w, h, help, fn) \
  panel::mouse_parent({x, y, w, h}, help), panel::mouse_child({0, 0, w, h}, panel::kCursorHand, kClick, fn), \
      panel::mouse_end_parent()
#define GP_APLT_TIP(x, y, w, h, tip, fn)                                                                \
  panel::mouse_parent({x, y, w, h}), panel::mouse_tooltip(tip),                                          \
      panel::mouse_child({0, 0, w, h}, panel::kCursorHand, kClick, fn), panel::mouse_end_parent()

panel::MOUSERECT g_aplt_mouse[] = {
    panel::mouse_parent({0, 0, 0, 0}),
    GP_APLT_HELP(12, 62, 24, 15, 44423, hdg_button),
    panel::mouse_parent({12, 78, 24, 15}, 44421),
    panel::mouse_tooltip(aplt_nav_tooltip),
    panel::mouse_child({0, 0, 24, 15}, panel::kCursorHand, kClick, nav_button),
    panel::mouse_end_parent(),
    GP_APLT_HELP(12, 96, 24, 15, 44419, app_button),
    GP_APLT_HELP(12, 112, 24, 14, 44418, bc_button),
    GP_APLT_HELP(65, 62, 24, 15, 44417, ias_button),
    GP_APLT_HELP(65, 78, 24, 15, 44426, vs_button),
    GP_APLT_HELP(65, 96, 24, 15, 44428, alt_button),
    GP_APLT_TIP(65, 112, 24, 14, "VNAV Switch (engages or leaves VNAV once the FMC offers it)", vnav_button),
    GP_APLT_TIP(39, 63, 25, 14, "Bank Angle Selector", bank_selector),
    GP_APLT_TIP(39, 79, 25, 14, "Reset all modes", reset_modes),
    panel::mouse_parent({90, 62, 16, 64}, 44436),
    panel::mouse_child({0, 0, 16, 32}, panel::kCursorDownArrow, kWheel, wheel_down),
    panel::mouse_child({0, 32, 16, 32}, panel::kCursorUpArrow, kWheel, wheel_up),
    panel::mouse_end_parent(),
    GP_APLT_HELP(111, 64, 25, 15, 43790, ap_button),
    GP_APLT_HELP(111, 80, 25, 15, 44420, yd_button),
    GP_APLT_TIP(111, 111, 25, 15, "Coupling Selector", coupling_selector),
    panel::mouse_parent({130, 9, 22, 17}),
    panel::mouse_tooltip("Reset ADU warnings"),
    panel::mouse_child({0, 0, 22, 15}, panel::kCursorHand, kClick, reset_warnings),
    panel::mouse_end_parent(),
    panel::mouse_end_parent(),
    panel::mouse_end(),
};

#undef GP_APLT_HELP
#undef GP_APLT_TIP

}  // namespace

GP_GAUGE(APLT, g_aplt.chain.head(), g_aplt_mouse, aplt_callback);

}  // namespace gp
