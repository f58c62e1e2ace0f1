#include "navcomputer/input/exec_key.h"

#include <cmath>
#include <string>

#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/cdu/phase_speeds.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc {

namespace {

namespace pf = blocks::performance;
namespace ch = blocks::change;

constexpr std::uint8_t kBitPerfInit = 1, kBitRoute = 2, kBitCrz = 4, kBitN1 = 8, kBitHold = 16, kBitDes = 32,
                       kBitClb = 64, kBitSettings = 128;

bool pending(std::uint8_t bit) { return (g_cdu.exec_pending & bit) != 0; }
void clear_bit(std::uint8_t bit) { g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending - bit); }

template <class F, class... A>
void call_exec(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// A page speed of 0 or less was never computed or entered (a page opened
// before its figures, a record from an empty plan): the target in force
// stays, so the gauge is never sent 0 kt or M.000.  True when the target is
// one to send.  The executions first bring the page's values into the
// phase's PERF LIMITS, on the page too, so that it shows what is flown.
template <class T>
bool take_speed(T& target, T page_value) {
  if (page_value > 0) target = page_value;
  return target > 0;
}

// The speed field and its change, when there is a speed to send.
template <class Field, class T>
void export_speed(bool valid, Field field, T value, std::string_view name) {
  if (!valid) return;
  g_performance_export.set(field, value);
  add_change("PERF", name);
}

void route_exported() {
  if (g_fmc.route_built != 0) call_exec(key_services().recompute_route);
  add_change("FLTP", "ALL");
  g_change_export.set(ch::fltplan_change, 2);
  add_change("CHNG", "fltplan_change");
}

// The page state after EXEC; a phase made active clears the gauge's status.
void execute_state(std::int16_t& state, blocks::I32<blocks::BlockId::Change> status, std::string_view name) {
  if (execute_page_state(state)) {
    g_change_export.set(status, 0);
    add_change("CHNG", name);
  }
}

// A route whose check calls the cruise altitude in force UNABLE is not
// executed: EXEC says so, and the gauge keeps the route it flies.
bool cruise_altitude_unable_on_route() {
  const auto& unable = key_services().route_cruise_altitude_unable;
  if (!unable || !unable()) return false;
  show_fmc_message(kUnableCruiseAltitudeMessage);
  return true;
}

void route_activation() {
  g_fmc.route_status = 1;
  g_change_export.set(ch::route_status, 1);
  add_change("CHNG", "route_status");
  clear_bit(kBitRoute);
  g_flags.route_executed = kTrue;
  activate_selected_procedures();
  call_exec(key_services().route_executed);
  call_exec(key_services().procedures_follow_route);
}

void climb_execution() {
  ClimbPageRecord& p = g_clb_page;
  keep_within_limits(SpeedPhase::climb, p.clb_page_cas, p.clb_page_mach);
  const bool cas = take_speed(g_fmc.tgt_clb_spd, p.clb_page_cas);
  g_fmc.clb_mode = p.climb_mode;
  const bool mach = take_speed(g_fmc.tgt_clb_mach, p.clb_page_mach);
  // A page without a cruise altitude (0) keeps the one in force: the gauge
  // is not sent 0 over the PERF INIT altitude.
  // Once executed, the page shows the altitude in force again (a later
  // PERF INIT entry included) and a later EXEC does not send this one.
  const bool has_crz_alt = p.clb_page_alt != 0;
  if (has_crz_alt) {
    g_fmc.crz_alt = p.clb_page_alt;
    g_flags.crz_alt_entered = kTrue;
    g_performance_export.set(pf::crz_altitude, static_cast<float>(g_fmc.crz_alt));
    p.clb_page_alt = 0;
  }
  g_change_export.set(ch::perf_change, 2);
  if (has_crz_alt) add_change("PERF", "crz_altitude");
  export_speed(cas, pf::clbspd, g_fmc.tgt_clb_spd, "clbspd");
  export_speed(mach, pf::clbmach, g_fmc.tgt_clb_mach, "clbmach");
  add_change("CHNG", "perf_change");
  clear_bit(kBitClb);
  execute_state(g_clb_page.clb_page_state, ch::climb_status, "climb_status");
  g_fmc.clb_state = g_clb_page.clb_page_state;
  route_exported();
}

void cruise_execution() {
  CruisePageRecord& p = g_crz_page;
  g_fmc.crz_state = p.crz_page_state;
  g_fmc.crz_mode = p.crz_speed_mode;
  keep_cruise_within_limits(p.crz_page_cas, p.crz_page_mach, cruise_level(), p.crz_speed_mode != 1);
  const bool mach = take_speed(g_fmc.tgt_crz_mach, p.crz_page_mach);
  const bool cas = take_speed(g_fmc.tgt_crz_spd, p.crz_page_cas);
  // Without an altitude entered on the page the cruise altitude stays as it
  // is (PERF INIT's), and no step is asked for.
  const bool alt_entered = p.crz_page_alt_entered != 0;
  // A new altitude entered while in cruise asks the gauge for a step.
  if (alt_entered &&
      std::fabs(g_read.fs2k.get(blocks::fs2k::sim_altitude) - static_cast<float>(g_fmc.crz_alt)) < 100.0f) {
    call_exec(key_services().refresh_performance);
    if (std::fabs(g_read.performance.get(pf::crz_altitude) - static_cast<float>(p.crz_page_alt)) > 100.0f) {
      g_performance_export.set(pf::step_altitude, p.crz_page_alt);
      g_performance_export.set(pf::step_trigger, 1);
      add_change("PERF", "step_trigger");
      add_change("PERF", "step_altitude");
    }
  }
  // The page's altitude, once in force, is no entry of its own any more: the
  // page shows the cruise altitude in force (a later PERF INIT entry
  // included) and a later EXEC of a speed leaves it alone.
  if (alt_entered) {
    g_fmc.crz_alt = p.crz_page_alt;
    g_flags.crz_alt_entered = kTrue;
    if (p.step_alt == p.crz_page_alt) p.step_entered = 0;
    p.crz_page_alt_entered = 0;
  }
  call_exec(key_services().calc_opt_alt_penalty);
  if (alt_entered) g_performance_export.set(pf::crz_altitude, static_cast<float>(g_fmc.crz_alt));
  g_change_export.set(ch::perf_change, 2);
  export_speed(cas, pf::crzspd, g_fmc.tgt_crz_spd, "crzspd");
  export_speed(mach, pf::crzmach, g_fmc.tgt_crz_mach, "crzmach");
  if (alt_entered) add_change("PERF", "crz_altitude");
  add_change("CHNG", "perf_change");
  clear_bit(kBitCrz);
  execute_state(p.crz_page_state, ch::cruise_status, "cruise_status");
  g_fmc.crz_state = p.crz_page_state;
  route_exported();
}

void descent_execution() {
  DescentPageRecord& p = g_des_page;
  keep_within_limits(SpeedPhase::descent, p.des_page_cas, p.des_page_mach);
  const bool cas = take_speed(g_fmc.tgt_des_spd, p.des_page_cas);
  g_fmc.des_speed_mode = p.des_speed_mode;
  const bool mach = take_speed(g_fmc.tgt_des_mach, p.des_page_mach);
  g_fmc.des_path_mode = p.des_path_mode;
  g_performance_export.set(pf::destype, g_fmc.des_path_mode);
  g_change_export.set(ch::perf_change, 2);
  add_change("PERF", "destype");
  export_speed(cas, pf::desspd, g_fmc.tgt_des_spd, "desspd");
  export_speed(mach, pf::desmach, g_fmc.tgt_des_mach, "desmach");
  add_change("CHNG", "perf_change");
  clear_bit(kBitDes);
  execute_state(g_des_page.des_page_state, ch::descent_status, "descent_status");
  g_fmc.des_state = g_des_page.des_page_state;
  if (g_frame.descent_capture_armed) {
    g_change_export.set(ch::descent_capture, 1);
    add_change("CHNG", "descent_capture");
  }
  route_exported();
}

void thrust_rating_execution() {
  g_flags.to_rating_confirmed = kTrue;
  g_flags.clb_rating_confirmed = kTrue;
  g_fmc.clb_rating = g_fmc.clb_rating_sel;
  g_fmc.to_rating = g_fmc.to_rating_sel;
  switch (g_fmc.to_rating_sel) {
    case 0: g_performance_export.set(pf::eng_rating, 24); break;
    case 1: g_performance_export.set(pf::eng_rating, 22); break;
    case 2: g_performance_export.set(pf::eng_rating, 20); break;
    default: break;
  }
  g_performance_export.set(pf::clbtype, g_fmc.clb_rating_sel);
  g_performance_export.set(pf::tr_alt, g_fmc.tr_alt);
  g_change_export.set(ch::perf_change, 2);
  add_change("PERF", "eng_rating");
  add_change("PERF", "clbtype");
  add_change("PERF", "tr_alt");
  add_change("CHNG", "perf_change");
  clear_bit(kBitN1);
}

void hold_execution() {
  const int index = g_frame.current_page - 1500;
  if (index < 0 || index > 4) return;  // there are five hold records
  call_exec(key_services().set_hold_executed, index);
  clear_bit(kBitHold);
  g_flags.holds_exist = kTrue;
  // A hold in the descent anchors the path at its level, the one the gauge
  // descends to: the route is worked through again (top of descent, the
  // hold's level) and sent whole before the hold's points are built.
  route_exported();
  call_exec(key_services().build_hold, index);
}

void settings_execution() {
  clear_bit(kBitSettings);
  call_exec(key_services().write_config);
  g_page_states.settings_changed = false;
  g_frame.current_page = g_page_states.previous_page;
  render_cdu(true);
}

bool scratchpad_command() {
  const std::string cmd = rt::to_upper(rt::trim(g_frame.scratchpad));
  static constexpr std::string_view kLighting[] = {"DAY", "NIGHT", "NIGHT LIGHT", "NIGHT OFF"};
  for (std::int16_t mode = 0; mode < 4; ++mode) {
    if (cmd != kLighting[mode]) continue;
    g_settings.current_lighting_mode = mode;
    g_settings.lighting_override = true;
    g_frame.face_drawn = false;
    g_frame.scratchpad.clear();
    reload_bitmaps();
    render_cdu(true);
    return true;
  }
  if (cmd == "POWER OFF" || cmd == "POWER ON") {
    const std::int32_t v = cmd == "POWER ON" ? 1 : 0;
    g_read.panel.set(blocks::panel::fmc_power_a, v);
    g_read.panel.set(blocks::panel::fmc_power_b, v);
  } else if (cmd == "TUTORIAL") {
    if (key_services().open_tutorial_chooser) key_services().open_tutorial_chooser();
  } else {
    return false;
  }
  g_frame.scratchpad.clear();
  render_cdu(true);
  return true;
}

}  // namespace

void activate_selected_procedures() {
  for (std::int16_t* s : {&g_fmc.dep_proc_state, &g_fmc.dep_trans_state, &g_fmc.dep_rwy_state, &g_fmc.arr_proc_state,
                          &g_fmc.arr_trans_state, &g_fmc.arr_rwy_state})
    if (*s == 1) *s = 2;
}

void handle_exec_key() {
  if (scratchpad_command()) return;
  const std::int16_t page = g_frame.current_page;
  if (page == 40) {
    if (!pending(kBitPerfInit)) return;
    g_fmc.perf_init_complete = kTrue;
    clear_bit(kBitPerfInit);
  } else if (page >= 100 && page <= 199) {
    if (!pending(kBitRoute) || cruise_altitude_unable_on_route()) return;
    route_activation();
    g_page_states.rte_to_pending = false;
  } else if (page >= 200 && page <= 299) {
    if (!pending(kBitRoute) || g_fmc.route_status == 1 || cruise_altitude_unable_on_route()) return;
    route_activation();
    g_flags.legs_direct_mode = 0;
    g_page_states.legs_intercept_entered = false;
  } else if (page == 400 || page == 500) {
    // DEPARTURES and ARRIVALS (their first pages, where every key of theirs
    // returns) execute the route modified there.
    if (pending(kBitRoute) && g_fmc.route_status != 1 && !cruise_altitude_unable_on_route()) route_activation();
  } else if (page == 900) {
    if (pending(kBitClb)) climb_execution();
  } else if (page == 1000) {
    if (pending(kBitCrz)) cruise_execution();
  } else if (page == 1100) {
    if (pending(kBitDes)) descent_execution();
  } else if (page == 1400) {
    if (pending(kBitN1)) thrust_rating_execution();
  } else if (page >= 1500 && page <= 1599) {
    if (pending(kBitHold)) hold_execution();
  } else if (page == 9999) {
    if (pending(kBitSettings)) settings_execution();
  } else if (page == 60 && pending(kBitPerfInit)) {
    // TAKEOFF REF executes nothing of its own; with PERF INIT still waiting
    // (and LNAV and VNAV kept from the gauge until it is executed) the
    // pilot is told where the EXEC belongs.
    show_fmc_message(kPerfInitNotExecuted);
  }
}

}  // namespace nc
