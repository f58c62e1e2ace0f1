/*
 * Clears the route wholly, on its departure side or on its arrival side, and puts the executed
 * route's states back into the working ones. All of it works on shared globals: the plan, the FMC
 * entries and their flags, the holds and the page lists. A full clear also overwrites the active
 * copies and sends the empty state to the linked blocks. The departure and arrival clears do not
 * assign the active copies themselves, and restore_route_from_active reads those.
 */
#include "navcomputer/route/clear_route.h"

#include <algorithm>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/codes.h"

namespace nc {

namespace {

// Hooks are optional, and calling an empty std::function would throw.
void call_hook(const std::function<void()>& f) {
  if (f) f();
}

// A route end as its route point: the point gets the end's place and
// elevation, no VIA and the airport constraint kind.
void put_route_end(const RouteEnd& end, std::size_t at) {
  FlightPlan& p = g_plan;
  p.wpt_ident[at] = end.icao.view();
  p.wpt_name[at] = end.name;
  p.wpt_lat[at] = end.lat;
  p.wpt_lon[at] = end.lon;
  p.wpt_alt1[at] = end.elevation;
  p.wpt_alt2[at] = 0;
  p.wpt_kind[at] = "T";
  p.connected[at] = kTrue;
  p.wpt_via[at] = "";
}

// Without the service installed the answer is false, so callers skip the shared blocks.
bool linked() {
  const auto& f = cdu_services().all_blocks_linked;
  return f && f();
}

void map_block(std::string_view name, int mode) {
  if (const auto& f = cdu_services().map_shared_block) f(name, mode);
}

// Without a template loader: the empty plan, the entries at their start
// values (the transition altitude of the configuration kept).
void load_start_state() {
  clear_flight_plan();
  for (std::size_t i = 0; i < kPlanPoints; ++i) clear_point(g_plan, i);
  // Taken before clear_fmc_state replaces the whole of g_fmc and written back after
  // apply_start_values, so neither step can lose it.
  const std::int32_t trans_alt = g_fmc.trans_alt;
  clear_fmc_state();
  apply_start_values(g_fmc);
  apply_start_values(g_flags);
  g_fmc.co_route = "";
  g_fmc.trans_alt = trans_alt;
  g_holds = {};
  cancel_hold_removal();  // no hold left to remove
  g_hold_count = 0;
  clear_route_rows();
  clear_legs_list();
  reset_legs_plan_index();
  clear_rte_texts();
}

// The template hook, if set, replaces load_start_state altogether and may refuse. The flight
// latches and the TOC state are reset even then, while the active copies and the blocks are left
// alone.
void clear_everything() {
  bool loaded = true;
  if (const auto& load = clear_route_hooks().load_empty_fmc)
    loaded = load();
  else
    load_start_state();
  reset_flight_latches();
  call_hook(clear_route_hooks().reset_toc_passed);
  if (!loaded) return;  // the refused template leaves the FMC and the blocks as they were
  // An empty route offers neither ERASE nor ACTIVATE.
  clear_rte_texts();
  // ERASE after the clear must not bring the old route back.
  g_plan_active = g_plan;
  copy_working_to_active();
  if (!linked()) return;
  // Panel is mapped first so that the two values read next are current when they go to
  // arm_panel_resend. The change code is set before Change is mapped with mode 3, and all four
  // blocks go through mode 3 before any is mapped with mode 2.
  map_block("Panel", 2);
  const auto fmc_visible = static_cast<std::int16_t>(g_read.panel.get(blocks::panel::fmc_visible));
  const auto lts = static_cast<std::int16_t>(g_read.panel.get(blocks::panel::lts));
  if (const auto& arm = cdu_services().arm_panel_resend) arm(fmc_visible, lts);
  g_write.change.set(blocks::change::current_point, blocks::change_code::kWriteDefaults);
  for (const char* name : {"Change", "Performance", "Panel", "FltPlan"}) map_block(name, 3);
  for (const char* name : {"Change", "Performance", "Panel", "FltPlan"}) map_block(name, 2);
}

// Keeps only the origin's ident, place, elevation and runway data; the rest of the plan goes,
// destination included. The origin is copied by value because clear_flight_plan overwrites the
// object it lives in, and it must be filled again before put_route_end reads it.
void clear_departure_side() {
  const RouteEnd kept = g_plan.origin;
  clear_flight_plan();
  RouteEnd& o = g_plan.origin;
  o.icao = kept.icao;
  o.lat = kept.lat;
  o.lon = kept.lon;
  o.elevation = kept.elevation;
  o.runways_listed = kept.runways_listed;
  o.runway_count = kept.runway_count;
  o.runway_record = kept.runway_record;
  put_route_end(o, 0);
  // point_count is the index of the last point, so 0 leaves the origin as the only one.
  g_plan.point_count = 0;
  // Holds belong to points that are gone (their flag is cleared below).
  g_holds = {};
  cancel_hold_removal();  // no hold left to remove
  g_hold_count = 0;
  call_hook(clear_route_hooks().clear_vnav_points);
  clear_fix_info();
  clear_route_rows();
  clear_legs_list();
  reset_fmc_entries();
  clear_entry_flags();
  clear_progress_data();
  call_hook(clear_route_hooks().reset_toc_passed);
  clear_rte_texts();
}

void clear_arrival_side() {
  clear_arrival();
  // Read only after clear_arrival, whose deletions can move the end of the route. The destination
  // itself is kept and written as the last point there.
  const int at = std::clamp<int>(g_plan.point_count, 0, kLastPlanIndex);
  put_route_end(g_plan.destination, static_cast<std::size_t>(at));
  clear_route_rows();
  clear_legs_list();
  clear_progress_data();
  clear_rte_texts();
}

void reload_arrival_runways() {
  RouteEnd& d = g_plan.destination;
  d.runways_listed = d.runway_count;
  nav_database().load_arrival_runways(d.runway_record, d.runway_count);
}

// Index of the first point of that type, or -1.
int first_point_of_type(std::string_view type) {
  const int last = std::clamp<int>(g_plan.point_count, 0, kLastPlanIndex);
  for (int i = 0; i <= last; ++i)
    if (rt::trim(g_plan.wpt_type[static_cast<std::size_t>(i)].view()) == type) return i;
  return -1;
}

// The search starts again from index 0 after each deletion, since an index found earlier may no
// longer fit the plan. A refusal must end the loop, or the same point would be found forever;
// points not yet deleted then stay.
void delete_points_of_type(std::string_view type) {
  for (int i = first_point_of_type(type); i >= 0; i = first_point_of_type(type))
    if (delete_waypoint(static_cast<std::int16_t>(i)) == EditResult::Refused) return;
}

}  // namespace

// The one set of hooks is built on the first call, so it can be filled at any time, even during
// static initialization.
ClearRouteHooks& clear_route_hooks() {
  static ClearRouteHooks hooks;
  return hooks;
}

// Case and surrounding blanks do not matter, so " dest " clears the arrival side. Any other text,
// an empty one included, clears everything.
void clear_route(std::string_view mode) {
  const std::string m = rt::to_upper(std::string(rt::trim(mode)));
  if (m == "DEPT")
    clear_departure_side();
  else if (m == "DEST")
    clear_arrival_side();
  else
    clear_everything();
}

void clear_flight_plan() { g_plan = FlightPlan{}; }
void clear_route_rows() { g_route_rows = RouteRows{}; }
void clear_legs_list() { g_legs = LegsList{}; }

// Gives the bare defaults only; load_start_state calls apply_start_values afterwards for the start
// values.
void clear_fmc_state() {
  g_fmc = FmcState{};
  g_flags = EntryFlags{};
}

void clear_rte_texts() {
  for (auto& t : g_rte_via_column) t = "";
  for (auto& t : g_rte_to_column) t = "";
  call_hook(clear_route_hooks().reset_rte_offers);
}

// Resets the listed fields one by one, unlike clear_fmc_state, so entries such as crz_alt,
// trans_alt and the target speeds survive a new origin.
void reset_fmc_entries() {
  FmcState& s = g_fmc;
  s.max_crz_alt = 0;
  s.ref_airport_lat = s.ref_airport_lon = 0;
  s.ref_airport = "";
  s.gate = "";
  s.gate_lat = s.gate_lon = s.gate_heading = 0;
  s.gate_confirmed = kFalse;
  s.takeoff_v1 = s.takeoff_vr = s.takeoff_v2 = 0;
  s.flight_no = 0;
  s.route_built = kFalse;
  // With an active route_status of 1, this -1 makes gauge_keeps_active_route true, so the gauge
  // stays on the executed route and its holds.
  s.route_status = -1;
  s.co_route = "";
  s.takeoff_elev_offset = 0;
  s.arr_proc_state = s.arr_trans_state = s.arr_proc_index = s.arr_trans_index = 0;
  s.arr_rwy_state = s.arr_rwy_index = 0;
  s.dep_proc_state = s.dep_trans_state = s.dep_proc_index = s.dep_trans_index = 0;
  s.dep_rwy_state = s.dep_rwy_index = 0;
  s.map_ctr_point = 0;
  s.pos_init_complete = kFalse;
  s.rwy_ext = 0;
  s.opt_alt = 0;
  s.opt_alt_penalty = 0;
  s.td_dist = s.td_eta = 0;
  s.clb_tgt_alt = s.des_tgt_alt = 0;
  s.clb_tgt_index = s.des_tgt_index = 0;
  s.ed_alt = 0;
  s.legs_rte_data = 0;
}

// Goes with reset_fmc_entries: a value set to zero there must not still count as entered.
// restore_route_from_active also relies on these zeros to tell a cleared entry from one made
// since. Flags not listed, such as crz_alt_entered, keep their state.
void clear_entry_flags() {
  EntryFlags& f = g_flags;
  for (std::int16_t* w : {&f.reserved_0, &f.reserved_1, &f.max_crz_alt_computed, &f.ref_airport_entered,
                          &f.gate_entered, &f.v1_entered, &f.vr_entered, &f.v2_entered, &f.flight_no_entered,
                          &f.legs_direct_mode, &f.legs_hold_at_mode, &f.reserved_21, &f.rwy_ext_shown,
                          &f.reserved_24, &f.opt_alt_computed, &f.holds_exist, &f.route_executed})
    *w = 0;
}

// Route states are copied unconditionally, pilot entries only where the working flag is 0. The
// plan, the holds and the page lists are not touched, so the caller has to bring those back
// separately.
void restore_route_from_active() {
  FmcState& s = g_fmc;
  const FmcState& a = g_fmc_active;
  EntryFlags& f = g_flags;
  const EntryFlags& fa = g_flags_active;
  // The route's states, whatever they are now.
  s.route_built = a.route_built;
  s.route_status = a.route_status;
  s.co_route = a.co_route;
  s.takeoff_elev_offset = a.takeoff_elev_offset;
  s.arr_proc_state = a.arr_proc_state, s.arr_trans_state = a.arr_trans_state;
  s.arr_proc_index = a.arr_proc_index, s.arr_trans_index = a.arr_trans_index;
  s.arr_proc_name = a.arr_proc_name, s.arr_trans_name = a.arr_trans_name;
  s.arr_rwy_state = a.arr_rwy_state, s.arr_rwy_index = a.arr_rwy_index, s.arr_rwy_ident = a.arr_rwy_ident;
  s.dep_proc_state = a.dep_proc_state, s.dep_trans_state = a.dep_trans_state;
  s.dep_proc_index = a.dep_proc_index, s.dep_trans_index = a.dep_trans_index;
  s.dep_proc_name = a.dep_proc_name, s.dep_trans_name = a.dep_trans_name;
  s.dep_rwy_state = a.dep_rwy_state, s.dep_rwy_index = a.dep_rwy_index, s.dep_rwy_ident = a.dep_rwy_ident;
  s.map_ctr_point = a.map_ctr_point;
  s.rwy_ext = a.rwy_ext;
  s.td_dist = a.td_dist, s.td_eta = a.td_eta;
  s.clb_tgt_alt = a.clb_tgt_alt, s.des_tgt_alt = a.des_tgt_alt;
  s.clb_tgt_index = a.clb_tgt_index, s.des_tgt_index = a.des_tgt_index;
  s.ed_alt = a.ed_alt;
  f.route_executed = fa.route_executed;
  f.rwy_ext_shown = fa.rwy_ext_shown;
  f.legs_direct_mode = fa.legs_direct_mode;
  // Entries a new origin cleared come back; one entered since stays.
  if (f.ref_airport_entered == 0) {
    f.ref_airport_entered = fa.ref_airport_entered;
    s.ref_airport = a.ref_airport, s.ref_airport_lat = a.ref_airport_lat, s.ref_airport_lon = a.ref_airport_lon;
  }
  if (f.gate_entered == 0) {
    f.gate_entered = fa.gate_entered;
    s.gate = a.gate, s.gate_lat = a.gate_lat, s.gate_lon = a.gate_lon, s.gate_heading = a.gate_heading;
    s.gate_confirmed = a.gate_confirmed;
  }
  // This one has no separate flag, so its own zero marks it as cleared.
  if (s.pos_init_complete == 0) s.pos_init_complete = a.pos_init_complete;
  // Flag and speed move together. If V1 was cleared and the active one is 140, 140 returns; if 138
  // has been entered since, its flag is set and 138 stays. Each speed is decided on its own.
  if (f.v1_entered == 0) f.v1_entered = fa.v1_entered, s.takeoff_v1 = a.takeoff_v1;
  if (f.vr_entered == 0) f.vr_entered = fa.vr_entered, s.takeoff_vr = a.takeoff_vr;
  if (f.v2_entered == 0) f.v2_entered = fa.v2_entered, s.takeoff_v2 = a.takeoff_v2;
  if (f.flight_no_entered == 0) f.flight_no_entered = fa.flight_no_entered, s.flight_no = a.flight_no;
}

void delete_star_points() { delete_points_of_type("STR"); }

// Removes points by type, STR first and then RWY, so SID and enroute points stay. The recompute
// runs once both kinds have been dealt with.
void clear_arrival() {
  FmcState& s = g_fmc;
  s.arr_proc_state = 0;
  s.arr_proc_name = "";
  s.arr_trans_state = 0;
  s.arr_trans_name = "";
  reload_arrival_runways();
  delete_star_points();
  s.arr_rwy_state = 0;
  s.arr_rwy_ident = "";
  reload_arrival_runways();
  delete_points_of_type("RWY");
  g_flags.rwy_ext_shown = 0;
  s.rwy_ext = 0;
  recompute_route();
  // Cleared after recompute_route, so that nothing it leaves in the cruise and optimum altitudes
  // or their computed flags outlives the old arrival.
  s.max_crz_alt = 0;
  s.arr_proc_state = s.arr_trans_state = s.arr_proc_index = s.arr_trans_index = 0;
  s.arr_rwy_state = s.arr_rwy_index = 0;
  s.rwy_ext = 0;
  s.opt_alt = 0;
  s.opt_alt_penalty = 0;
  EntryFlags& f = g_flags;
  f.max_crz_alt_computed = f.opt_alt_computed = f.rwy_ext_shown = f.reserved_24 = f.route_executed = 0;
}

}  // namespace nc
