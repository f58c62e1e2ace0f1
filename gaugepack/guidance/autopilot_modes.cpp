// The autopilot mode machines of the systems tick.  Each axis compares its
// mode with the mode of the previous tick: a changed mode runs its first-tick
// actions, an unchanged one its later-tick actions; both are rows of a table
// indexed by the mode.
#include "gaugepack/guidance/autopilot_modes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/fmclink/block_slots.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

std::int32_t ias_last_deviation = -1;

namespace {

namespace k = panel::key;
using blocks::BlockId;

// Simulator variables read here.
constexpr int kVarGroundElevation = 2;  // metres x 256
constexpr int kVarNav1Frequency = 24;   // BCD
constexpr int kVarNav2Frequency = 27;   // BCD
constexpr int kVarNavSignal = 49;
constexpr int kVarOnGround = 60;
constexpr int kVarAirspeed = 61;
constexpr int kVarVerticalSpeed = 65;
constexpr int kVarAltitudeMetres = 73;
constexpr int kVarAltitude = 74;
constexpr int kVarAutopilot = 103;
constexpr int kVarYawDamper = 114;
constexpr int kVarGpsDrivesNav = 848;

constexpr double kVerticalSpeedToFpm = 0.7689468503937007;
constexpr double kMetresToFeet = 3.28083989501312;
constexpr std::int32_t kOpenClimb = 99999;
constexpr std::int32_t kOpenDescent = -99999;
constexpr std::int32_t kIasFloor = 80;
constexpr std::int32_t kIasVsStep = 100;
constexpr std::int32_t kDualCouplingHeight = 1200;
constexpr std::int32_t kCaptureLeastFpm = 500;  // ft/min: the least rate an altitude capture closes at

enum VMode : std::int32_t { kVNone = 0, kVIas = 1, kVVs = 2, kVAlt = 3, kVGs = 4 };
enum HMode : std::int32_t { kHNone = 0, kHHdg = 1, kHVorLoc = 2, kHApp = 3, kHBc = 4, kHLnav = 5 };

// "Off" events by vertical mode and by the lateral mode being left (LNAV's
// are not plain events: see autopilot_lateral_mode_events).
struct OffEvents {
  std::array<std::uint32_t, 4> ids;
  int count;
};
constexpr OffEvents kVerticalOff[] = {
    {{k::kAltitudeHoldOff, k::kApproachHoldOff}, 2},
    {{k::kAltitudeHoldOff}, 1},
    {{k::kAltitudeHoldOff}, 1},
    {{k::kAltitudeHoldOff}, 1},
    {{k::kApproachHoldOff}, 1},
};
constexpr OffEvents kLateralOff[] = {
    {{k::kHeadingHoldOff, k::kNav1HoldOff, k::kApproachHoldOff, k::kBackCourseHoldOff}, 4},
    {{k::kHeadingHoldOff}, 1},
    {{k::kNav1HoldOff}, 1},
    {{k::kApproachHoldOff}, 1},
    {{k::kBackCourseHoldOff}, 1},
};

void send(const OffEvents& e) {
  for (int i = 0; i < e.count; ++i) sim_key(e.ids[static_cast<std::size_t>(i)]);
}

std::int32_t trunc_var(int token) { return saturate_i32(sim_var(token)); }

// The altitude the simulator is to fly to when a climb or descent begins:
// the selected altitude when it lies ahead, else an open climb or descent.
std::int32_t altitude_target(bool climbing, std::int32_t altitude) {
  const std::int32_t sel = state.ATR_MSYS_ALT_SEL;
  if (climbing) return sel > altitude ? sel : kOpenClimb;
  return sel < altitude ? sel : kOpenDescent;
}

void send_vertical_speed() {
  sim_key(k::kVerticalSpeedSet, state.ATR_MSYS_APLT_VS);
  state.aplt_vs_sent = true;
}

// Climb or descent from the present vertical speed (IAS and VS modes).
void begin_climb_or_descent(bool climbing) {
  sim_key(k::kAltitudeSet, altitude_target(climbing, trunc_var(kVarAltitude)));
  sim_key(k::kAltitudeHoldOn);
  state.ATR_MSYS_APLT_VS = saturate_i32(sim_var(kVarVerticalSpeed) * kVerticalSpeedToFpm);
  send_vertical_speed();
}

// ---------------------------------------------------------------- vertical
void vertical_none_any() {
  autopilot_vertical_mode_events();
  state.ATR_MSYS_APLT_VARM = 0;
  state.ATR_MSYS_APLT_ALT_HOLD = false;
}

void vertical_ias_first() {
  const double airspeed = sim_var(kVarAirspeed);
  const double vertical_speed = sim_var(kVarVerticalSpeed);
  autopilot_vertical_mode_events();
  state.ATR_MSYS_APLT_VARM = 0;
  const std::int32_t ias = saturate_i32(airspeed);
  state.ATR_MSYS_APLT_IAS = ias < kIasFloor ? kIasFloor : ias;
  begin_climb_or_descent(!(vertical_speed < 0.0));
}

// The airspeed is held by the vertical speed: one step of 100 ft/min for
// every tick in which the deviation grows, none while it shrinks or stays.
void vertical_ias_later() {
  const std::int64_t d = static_cast<std::int64_t>(trunc_var(kVarAirspeed)) - state.ATR_MSYS_APLT_IAS;
  // The target came from the simulator's vertical speed: it steps without
  // wrapping at the ends of its range.
  std::int32_t& vs = state.ATR_MSYS_APLT_VS;
  if (d < 0 && d < ias_last_deviation) vs = saturate_i32(static_cast<double>(vs) - kIasVsStep);
  if (d > 0 && d > ias_last_deviation) vs = saturate_i32(static_cast<double>(vs) + kIasVsStep);
  ias_last_deviation = static_cast<std::int32_t>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
  send_vertical_speed();
}

void vertical_vs_first() {
  autopilot_vertical_mode_events();
  state.ATR_MSYS_APLT_VARM = 0;
  begin_climb_or_descent(trunc_var(kVarVerticalSpeed) >= 0);
}

void vertical_vs_later() { send_vertical_speed(); }

void vertical_alt_first() {
  state.ATR_MSYS_APLT_VARM = 0;
  if (!state.aplt_vs_sent) {
    // Entered from the panel: hold the present altitude.
    autopilot_vertical_mode_events();
    const std::int32_t altitude = trunc_var(kVarAltitude);
    sim_key(k::kAltitudeHoldOn);
    sim_key(k::kAltitudeSet, altitude);
    state.ATR_MSYS_APLT_ALT_HOLD = true;
  } else {
    // Entered while a vertical speed flies: capture the selected altitude.
    sim_key(k::kAltitudeHoldOn);
    sim_key(k::kAltitudeSet, state.ATR_MSYS_ALT_SEL);
    // The capture closes on it, at the vertical speed it was entered with
    // where that leads toward it, and never slower than the capture's least
    // rate: a vertical speed pointing away from it (or next to none) would
    // be flown as set, away from the altitude shown captured or crawling
    // toward it.
    const std::int64_t to_go = std::int64_t{state.ATR_MSYS_ALT_SEL} - trunc_var(kVarAltitude);
    const std::int32_t vs = state.ATR_MSYS_APLT_VS;
    if ((to_go > 0 && vs < kCaptureLeastFpm) || (to_go < 0 && vs > -kCaptureLeastFpm)) {
      state.ATR_MSYS_APLT_VS = to_go > 0 ? kCaptureLeastFpm : -kCaptureLeastFpm;
      sim_key(k::kVerticalSpeedSet, state.ATR_MSYS_APLT_VS);
    }
    state.ATR_MSYS_APLT_ALT_HOLD = false;
    state.aplt_vs_sent = false;
  }
}

// The glide slope lives only with the approach mode.
bool glide_slope_kept() {
  if (state.ATR_MSYS_APLT_HMODE == kHApp) return true;
  state.ATR_MSYS_APLT_VMODE = kVNone;
  return false;
}
void vertical_gs_first() {
  if (!glide_slope_kept()) return;
  if (state.ATR_MSYS_APLT_OLD_VMODE == kVAlt)
    state.ATR_MSYS_APLT_VARM = 1;  // armed below the altitude hold
  else
    autopilot_vertical_mode_events();
  sim_key(k::kApproachHoldOn);
}
void vertical_gs_later() { glide_slope_kept(); }

// ---------------------------------------------------------------- lateral
void lateral_none_any() {
  autopilot_lateral_mode_events();
  state.ATR_MSYS_APLT_HARM = 0;
}

void lateral_hdg_first() {
  autopilot_lateral_mode_events();
  state.ATR_MSYS_APLT_HARM = 0;
  sim_key(k::kHeadingHoldOn);
  sim_key(k::kHeadingBugSet, state.ATR_MSYS_APLT_HDG);
}

// A mode entered from the heading mode is armed while the heading flies.
void arm_or_leave_old_mode() {
  if (state.ATR_MSYS_APLT_OLD_HMODE == kHHdg)
    state.ATR_MSYS_APLT_HARM = 1;
  else
    autopilot_lateral_mode_events();
}

void lateral_vorloc_first() {
  arm_or_leave_old_mode();
  sim_key(k::kNav1HoldOn);
}
void lateral_vorloc_later() {
  if (sim_var(kVarNavSignal) == 0.0 && sim_var(kVarGpsDrivesNav) == 0.0) state.ATR_MSYS_APLT_HMODE = kHNone;
}

bool approach_kept() {
  if (state.ATR_MSYS_APLT_VMODE == kVGs) return true;
  state.ATR_MSYS_APLT_HMODE = kHNone;
  return false;
}
void lateral_app_first() {
  if (!approach_kept()) return;
  arm_or_leave_old_mode();
  sim_key(k::kApproachHoldOn);
}
void lateral_app_later() { approach_kept(); }

void lateral_bc_first() {
  autopilot_lateral_mode_events();
  state.ATR_MSYS_APLT_HARM = 0;
  sim_key(k::kBackCourseHoldOn);
}

void lateral_lnav_first() {
  const auto panel = block_view<BlockId::Panel>();
  if (!panel || panel->get(blocks::panel::lnav) == -1) {
    // No route from the FMC: LNAV is refused.
    state.ATR_MSYS_FMC_LNAV = false;
    state.ATR_MSYS_APLT_HARM = 0;
    state.ATR_MSYS_APLT_HMODE = kHNone;
    return;
  }
  autopilot_lateral_mode_events();
  state.ATR_MSYS_FMC_LNAV = true;
  state.ATR_MSYS_APLT_HARM = 0;
  lnav_coupling_step();
  sim_key(k::kHeadingHoldOn);
}
void lateral_lnav_later() {
  // The heading to fly comes from a block the FMC may rewrite whole: a value
  // that is not a number leaves the bug where it is.
  if (const auto perf = block_view<BlockId::Performance>()) {
    const float heading = perf->get(blocks::performance::hdg_var);
    if (std::isfinite(heading)) sim_key(k::kHeadingBugSet, saturate_i32(heading));
  }
  if (const auto change = block_view<BlockId::Change>()) sim_key(k::kVor1ObsSet, change->get(blocks::change::crs));
}

void nothing() {}

struct ModeActions {
  void (*first)();  // the first tick after a change of the mode
  void (*later)();  // every other tick
};
constexpr ModeActions kVertical[] = {
    {vertical_none_any, vertical_none_any},  // 0 none
    {vertical_ias_first, vertical_ias_later},  // 1 IAS
    {vertical_vs_first, vertical_vs_later},    // 2 vertical speed
    {vertical_alt_first, nothing},             // 3 altitude
    {vertical_gs_first, vertical_gs_later},    // 4 glide slope
};
constexpr ModeActions kLateral[] = {
    {lateral_none_any, lateral_none_any},          // 0 none
    {lateral_hdg_first, nothing},                  // 1 heading
    {lateral_vorloc_first, lateral_vorloc_later},  // 2 VOR/LOC
    {lateral_app_first, lateral_app_later},        // 3 approach
    {lateral_bc_first, nothing},                   // 4 back course
    {lateral_lnav_first, lateral_lnav_later},      // 5 LNAV
};

template <std::size_t N>
void run_mode(const ModeActions (&table)[N], std::int32_t mode, std::int32_t old_mode) {
  if (mode < 0 || static_cast<std::size_t>(mode) >= N) return;
  const ModeActions& a = table[static_cast<std::size_t>(mode)];
  (mode != old_mode ? a.first : a.later)();
}

void disconnect_sound(double autopilot) {
  if (autopilot == 0.0) {
    if (state.autopilot_engaged) request_sound(kSndApDisconnect);
    state.autopilot_engaged = false;
  } else {
    state.autopilot_engaged = true;
  }
}

void ground_inhibit(double autopilot, double yaw_damper) {
  if (autopilot == 0.0 && yaw_damper == 0.0) return;
  if (sim_var(kVarOnGround) != 0.0) {
    sim_key(k::kAutopilotOff);
    sim_key(k::kYawDamperOff);
    state.ATR_MSYS_APLT_GROUND = true;
  } else {
    state.ATR_MSYS_APLT_GROUND = false;
  }
}

// Both coupling arrows light on a dual-ILS approach below 1200 ft.
bool dual_coupling() {
  if (!state.autopilot_engaged) return false;
  const auto nav1 = static_cast<std::uint32_t>(trunc_var(kVarNav1Frequency));
  const auto nav2 = static_cast<std::uint32_t>(trunc_var(kVarNav2Frequency));
  if (!is_ils_frequency(nav1) || !is_ils_frequency(nav2)) return false;
  const double metres = sim_var(kVarAltitudeMetres) - sim_var(kVarGroundElevation) * 0.00390625;
  const std::int32_t height = saturate_i32(metres * kMetresToFeet);
  return height <= kDualCouplingHeight && state.ATR_MSYS_APLT_HMODE == kHApp;
}

}  // namespace

void autopilot_vertical_mode_events() {
  const std::int32_t m = state.ATR_MSYS_APLT_VMODE;
  if (m >= 0 && m < static_cast<std::int32_t>(std::size(kVerticalOff))) send(kVerticalOff[m]);
}

void autopilot_lnav_route_ended() {
  const double heading = sim_var(panel::var::kHeadingMagnetic);
  if (std::isfinite(heading)) state.ATR_MSYS_APLT_HDG = ((saturate_i32(std::lround(heading)) % 360) + 360) % 360;
  state.ATR_MSYS_APLT_HMODE = kHHdg;
}

void autopilot_lateral_mode_events() {
  const std::int32_t old = state.ATR_MSYS_APLT_OLD_HMODE;
  if (old == kHLnav) {
    state.ATR_MSYS_FMC_LNAV = false;
    lnav_coupling_step();
    if (state.ATR_MSYS_APLT_HMODE != kHHdg) sim_key(k::kHeadingHoldOff);
    return;
  }
  if (old >= 0 && old < static_cast<std::int32_t>(std::size(kLateralOff))) send(kLateralOff[old]);
}

void autopilot_mode_step() {
  const double autopilot = sim_var(kVarAutopilot);
  const double yaw_damper = sim_var(kVarYawDamper);
  disconnect_sound(autopilot);
  ground_inhibit(autopilot, yaw_damper);
  vnav_engagement_step();
  run_mode(kVertical, state.ATR_MSYS_APLT_VMODE, state.ATR_MSYS_APLT_OLD_VMODE);
  const std::int32_t lateral = state.ATR_MSYS_APLT_HMODE;
  run_mode(kLateral, lateral, state.ATR_MSYS_APLT_OLD_HMODE);
  // CHECK NAV SOURCE tells that a change of the navigation source dropped
  // the NAV mode; a lateral mode taken again, and kept on its first tick,
  // ends that conflict and the message with it.
  if (lateral != kHNone && lateral != state.ATR_MSYS_APLT_OLD_HMODE && state.ATR_MSYS_APLT_HMODE == lateral)
    state.aplt_msg_check_nav_source = false;
  state.ATR_MSYS_APLT_OLD_HMODE = state.ATR_MSYS_APLT_HMODE;
  state.ATR_MSYS_APLT_OLD_VMODE = state.ATR_MSYS_APLT_VMODE;
  state.aplt_dual_coupling = dual_coupling();
}

void autopilot_modes_reset() {
  ias_last_deviation = -1;
  lnav_coupling_reset();
}

}  // namespace gp
