// The DEPARTURES page: SID, transition and runway of the origin, the
// departure runway record and the origin moved to the runway's far end.

#include <vector>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/terminal/procedure_build.h"
#include "navcomputer/pages/terminal/procedure_page.h"
#include "navcomputer/pages/terminal/runway_record.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"

namespace nc {

namespace {

constexpr auto kSid = ProcedureKind::Sid;
constexpr std::int16_t kPage1 = 400;

// After the whole route came back from the departures copy, each hold
// goes with its fix again; a hold whose fix left the route is deleted.
void reattach_holds() {
  std::vector<std::string> gone;
  for (auto& h : holds_in_use()) {
    const auto fix = rt::trim(h.hold_fix.view());
    bool found = false;
    for (int i = 0; i <= g_plan.point_count && i < static_cast<int>(kPlanPoints); ++i)
      if (rt::trim(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) == fix) {
        h.plan_index = static_cast<std::int16_t>(i);
        found = true;
        break;
      }
    if (!found) gone.emplace_back(fix);
  }
  for (const auto& fix : gone) delete_hold(fix);
}

void deselect_transition() {
  g_plan = g_plan_departures;
  reattach_holds();
  build_legs_list();
  recompute_route();
  deselect_transition_rest(kSid);
}

void left(int k) {
  run_procedure_key(kPage1, [k] { procedure_left_key(kSid, k, deselect_transition); });
}

void pick_runway(int k) {
  const auto& list = runway_list(kSid);
  const auto listed = std::min<std::size_t>(list.size(), static_cast<std::size_t>(std::max(0, g_plan.origin.runways_listed)));
  const int i = row_entry(listed, procedure_page_n(kSid), k, 5, 1);
  if (i < 0) return;
  const RunwayExport record = make_runway_record(kSid, static_cast<std::int16_t>(i));  // may fail: nothing changed
  const bool active = g_fmc.route_status == 1;
  auto sel = departure_selection();
  sel.runway_index = static_cast<std::int16_t>(i);
  sel.runway_state = 1;
  sel.runway_ident = record.ident;
  if (record.opposite_found) {
    g_plan.origin.lat = g_plan.wpt_lat[0] = record.opp_lat;
    g_plan.origin.lon = g_plan.wpt_lon[0] = record.opp_lon;
  }
  narrow_after_runway_pick(kSid, record.ident);
  // As on RTE: the runway (and the origin point moved to it) of the active
  // route change by its EXEC; until then the gauge keeps the ones it flies.
  if (active) change_route_to_mod();
  if (g_fmc.route_status != 2) send_runway_record(kSid, record);
}

void deselect_runway() {
  auto sel = departure_selection();
  if (sel.procedure_state == 1) deselect_procedure(kSid);
  sel.runway_state = 0;
  sel.runway_ident = "";
  g_plan.origin.runways_listed = g_plan.origin.runway_count;
  reload_runways(kSid);
  if (procedure_list(kSid).empty() || sel.procedure_state == 0) get_sids(g_plan.origin.icao.view());
}

void right(int k) {
  run_procedure_key(kPage1, [k] {
    const auto state = g_fmc.dep_rwy_state;
    if (state == 0) pick_runway(k);
    else if (state == 1 && k == 1) deselect_runway();
  });
}

}  // namespace

void set_departure_runway() {
  const RunwayExport record = make_runway_record(kSid, g_fmc.dep_rwy_index);
  send_runway_record(kSid, record);
  if (record.opposite_found) {
    g_plan.origin.lat = g_plan.wpt_lat[0] = record.opp_lat;
    g_plan.origin.lon = g_plan.wpt_lon[0] = record.opp_lon;
  }
}

void draw_departures_page() {
  const int n = procedure_page_n(kSid);
  ProcedurePageText t = procedure_page_text(kSid, n);
  if (g_frame.procedure_side == "Dept") {
    g_page_counts.departures_page_count = procedure_page_count(kSid);
    t.title = std::string(rt::trim(g_plan.origin.icao.view())) + " DEPARTURES";
    t.page_number = std::to_string(n + 1) + " / " + std::to_string(g_page_counts.departures_page_count);
  }
  put_procedure_page(t);
  request_exec_for_modification();
}

void departures_lsk_1l() { left(1); }
void departures_lsk_2l() { left(2); }
void departures_lsk_3l() { left(3); }
void departures_lsk_4l() { left(4); }
void departures_lsk_5l() { left(5); }
void departures_lsk_6l() { run_procedure_key([] { procedure_key_6l(kSid); }); }
void departures_lsk_1r() { right(1); }
void departures_lsk_2r() { right(2); }
void departures_lsk_3r() { right(3); }
void departures_lsk_4r() { right(4); }
void departures_lsk_5r() { right(5); }

}  // namespace nc
