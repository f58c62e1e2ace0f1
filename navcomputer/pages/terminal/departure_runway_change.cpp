// The departure runway entered on RTE: a pick of that runway, whatever was
// chosen before, that the SID follows; on the active route a modification
// whose runway the gauge gets at EXEC.

#include <string>

#include <optional>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/terminal/procedure_build.h"
#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/pages/terminal/runway_record.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/flight_plan.h"

namespace nc {

namespace {

constexpr auto kChangeSide = ProcedureKind::Sid;

std::string change_trimmed(std::string_view s) { return std::string(rt::trim(s)); }

// The SID's last fix, where it joins the route's airways, stays in the
// route as a point of its own when the SID goes (the SID took the route's
// own point over when it was built).
void keep_sid_end() {
  int last = -1;
  for (int i = 1; i < g_plan.point_count && i < static_cast<int>(kPlanPoints); ++i)
    if (change_trimmed(g_plan.wpt_type[static_cast<std::size_t>(i)].view()) == "SID") last = i;
  if (last < 0) return;
  const auto u = static_cast<std::size_t>(last);
  const std::string ident = change_trimmed(g_plan.wpt_ident[u].view());
  const float lat = g_plan.wpt_lat[u], lon = g_plan.wpt_lon[u];
  delete_sid_points();
  auto& list = g_waypoint_candidates;
  list.reset();
  find_waypoint_candidates(nav_database(), ident, list, created_waypoint_list(), pilot_waypoint_list());
  std::optional<WaypointCandidate> chosen;
  float best = 1.0f;  // the same fix lies within a mile of the SID's place
  for (const WaypointCandidate& c : list.entries)
    if (const auto at = candidate_point(nav_database(), c)) {
      const float d = at->lat == lat && at->lon == lon ? 0.0f : calc_dist_course(lat, lon, at->lat, at->lon);
      if (d <= best) best = d, chosen = c;
    }
  if (!chosen) {
    if (!add_created_waypoint(ident, lat, lon)) return;
    chosen = WaypointCandidate{g_created_waypoint_count - 1, candidate_created};
  }
  list.entries.assign(1, *chosen);
  list.candidate_count = 1;
  g_return_page = g_frame.current_page;
  insert_waypoint(0, 1, "DIRECT", 0, 0, "N");
}

void drop_sid(const std::string& runway) {
  auto sel = departure_selection();
  keep_sid_end();
  // The origin no longer leaves by the SID.
  g_plan.wpt_via[0] = "DIRECT";
  sel.procedure_state = sel.transition_state = 0;
  sel.procedure_index = sel.transition_index = 0;
  sel.procedure_name = "";
  sel.transition_name = "";
  get_sids(g_plan.origin.icao.view());
  filter_sids_by_runway(runway);
}

// The chosen SID for the new runway: its transition of the same name for
// that runway, built into the route in place of the old one; a SID that
// does not serve the runway leaves the route.  What stays is selected: it
// becomes active again with the route's EXEC.
void sid_follows_runway(const std::string& runway) {
  auto sel = departure_selection();
  if (sel.procedure_state == 0) {
    get_sids(g_plan.origin.icao.view());
    filter_sids_by_runway(runway);
    return;
  }
  const std::string sid = change_trimmed(sel.procedure_name.view());
  get_transition_sid(sid);
  const auto& transitions = transition_list(kChangeSide);
  if (transitions.empty()) return drop_sid(runway);
  sel.procedure_state = 1;
  if (sel.transition_state == 0) return;
  const std::string name = change_trimmed(sel.transition_name.view());
  delete_sid_points();
  for (std::size_t j = 0; j < transitions.size(); ++j) {
    if (change_trimmed(transitions[j].transition.view()) != name) continue;
    sel.transition_index = static_cast<std::int16_t>(j);
    sel.transition_state = 1;
    get_sid_segments(record_key(transitions[j]));
    filter_departure_runways(transitions[j].runway.view());
    refind_selected_runway(kChangeSide);
    return;
  }
  sel.transition_state = 0;
  sel.transition_name = "";
}

bool origin_moved() {
  const NavDatabase& db = nav_database();
  const auto record = find_airport(db, change_trimmed(g_plan.origin.icao.view()));
  if (!record || *record < 0 || static_cast<std::size_t>(*record) >= db.airports.size()) return false;
  const AirportRecord& a = db.airports[static_cast<std::size_t>(*record)];
  return g_plan.wpt_lat[0] != a.lat || g_plan.wpt_lon[0] != a.lon;
}

bool gauge_has_departure_runway(const std::string& ident) {
  const auto field = blocks::flight_plan::rwy(0).ident;
  return change_trimmed(g_flight_plan_export.get(field)) == ident;
}

}  // namespace

bool change_departure_runway(int index) {
  auto& runways = runway_list(kChangeSide);
  if (index < 0 || static_cast<std::size_t>(index) >= runways.size()) return false;
  const RunwayExport record = make_runway_record(kChangeSide, static_cast<std::int16_t>(index));  // may fail: nothing changed
  auto sel = departure_selection();
  const bool same = sel.runway_state != 0 && change_trimmed(sel.runway_ident.view()) == record.ident;
  sel.runway_index = static_cast<std::int16_t>(index);
  sel.runway_ident = record.ident;
  if (same) return true;
  const bool active = g_fmc.route_status == 1;
  sel.runway_state = 1;
  // An origin that a runway pick moved to its runway's far end moves with
  // the new runway; one still at the airport's place stays there.
  if (record.opposite_found && origin_moved()) {
    g_plan.origin.lat = g_plan.wpt_lat[0] = record.opp_lat;
    g_plan.origin.lon = g_plan.wpt_lon[0] = record.opp_lon;
  }
  // A hold at a fix the new runway's SID keeps stays there.
  const auto holds = g_holds;
  const std::int16_t hold_count = g_hold_count;
  sid_follows_runway(record.ident);
  bring_back_holds(holds, hold_count);
  if (g_fmc.route_built != 0) recompute_route();
  build_legs_list();
  // The runway of the active route is changed by its EXEC; until then the
  // gauge keeps the one it flies.
  if (active) change_route_to_mod();
  if (g_fmc.route_status != 2) send_runway_record(kChangeSide, record);
  return true;
}

namespace {

std::int16_t index_of_name(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<std::int16_t>(i);
  return 0;
}

// The lists of one side hold the selection's entries at its indexes again
// (ERASE may bring back a selection made from another list): a list whose
// entry at the index is not the selection's is read anew and the entry
// found by its name.
void refind_side(ProcedureKind kind) {
  auto sel = selection(kind);
  const bool sid = kind == kChangeSide;
  if (sel.runway_state != 0) {
    const auto& runways = runway_list(kind);
    const auto ri = static_cast<std::size_t>(sel.runway_index);
    if (sel.runway_index < 0 || ri >= runways.size() ||
        change_trimmed(runways[ri].ident.view()) != change_trimmed(sel.runway_ident.view()))
      reload_runways(kind);
  }
  if (sel.procedure_state == 0) return;
  const std::string name = change_trimmed(sel.procedure_name.view());
  const auto listed = [](const auto& list, std::int16_t index, auto member, const std::string& want) {
    const auto i = static_cast<std::size_t>(index);
    return index >= 0 && i < list.size() && change_trimmed((list[i].*member).view()) == want;
  };
  if (!listed(procedure_list(kind), sel.procedure_index, &ProcedureEntry::name, name)) {
    if (sid) get_sids(g_plan.origin.icao.view());
    else get_stars(g_plan.destination.icao.view());
    std::vector<std::string> names;
    for (const auto& e : procedure_list(kind)) names.push_back(change_trimmed(e.name.view()));
    sel.procedure_index = index_of_name(names, name);
  }
  if (sel.transition_state == 0) return;
  const std::string transition = change_trimmed(sel.transition_name.view());
  // The transition's entry is also the selected runway's (a name may stand
  // for one transition of each runway).
  const auto for_runway = [&sel](const std::vector<ProcedureTransition>& list, std::int16_t index) {
    const auto i = static_cast<std::size_t>(index);
    if (index < 0 || i >= list.size() || sel.runway_state == 0) return true;
    const std::string runway = change_trimmed(list[i].runway.view());
    return runway == "ALL" || runway == change_trimmed(sel.runway_ident.view());
  };
  if (listed(transition_list(kind), sel.transition_index, &ProcedureTransition::transition, transition) &&
      for_runway(transition_list(kind), sel.transition_index))
    return;
  // Read for the selected runway, so that the name is that runway's
  // transition (a STAR may name every runway's the same).
  if (sid) get_transition_sid(name);
  else get_transition(name);
  std::vector<std::string> names;
  for (const auto& t : transition_list(kind)) names.push_back(change_trimmed(t.transition.view()));
  sel.transition_index = index_of_name(names, transition);
}

void send_departure_runway() {
  if (g_fmc.dep_rwy_state == 0) return;
  const std::string ident = change_trimmed(g_fmc.dep_rwy_ident.view());
  if (ident.empty() || gauge_has_departure_runway(ident)) return;
  const auto shown = runway_list(kChangeSide);
  reload_runways(kChangeSide);
  const auto& all = runway_list(kChangeSide);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (change_trimmed(all[i].ident.view()) != ident) continue;
    send_runway_record(kChangeSide, make_runway_record(kChangeSide, static_cast<std::int16_t>(i)));
    break;
  }
  runway_list(kChangeSide) = shown;
  refind_selected_runway(kChangeSide);
}

}  // namespace

void procedures_follow_route() {
  rt::trap_and_leave([] {
    refind_side(ProcedureKind::Sid);
    refind_side(ProcedureKind::Star);
    send_departure_runway();
  });
}

}  // namespace nc
