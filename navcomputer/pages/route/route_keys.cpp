#include "navcomputer/pages/route/route_keys.h"

#include <cmath>
#include <exception>
#include <string_view>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/route/direct_to.h"
#include "navcomputer/pages/route/route_entry.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/gate_jump.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/route_lists.h"
#include "sharedblocks/change.h"

namespace nc {

namespace {

constexpr const char* kKeysInvalidEntry = "INVALID ENTRY";
constexpr std::uint8_t kKeysExecBit = 2;
constexpr std::int16_t kImportExportPage = 800;

int page_index() { return g_frame.current_page - 100; }

// Which refusal rule of the table a key follows.
enum class Guard : std::uint8_t {
  EmptyOrDelete,  // 1L, 1R: empty, "DELETE", or no route beyond page 1
  Delete,         // 2L, 2R, 3R: "DELETE", or no route beyond page 1
  NeedsRoute,     // 3L, 4L, 5L, 4R, 5R: "DELETE", or no route on any page
};

// The refusals every key of lines 1 to 5 makes before its work; a key that
// passes withdraws both offers.
bool key_passes(Guard guard) {
  const std::string entry = rt::to_upper(std::string(rt::trim(g_frame.scratchpad)));
  const bool built = g_fmc.route_built != 0;
  bool refused = entry == "DELETE";
  switch (guard) {
    case Guard::EmptyOrDelete: refused = refused || entry.empty() || (!built && page_index() != 0); break;
    case Guard::Delete: refused = refused || (!built && page_index() != 0); break;
    case Guard::NeedsRoute: refused = refused || !built; break;
  }
  if (refused) {
    show_route_message(kKeysInvalidEntry);
    return false;
  }
  g_route_page_state.erase_offered = kFalse;
  g_page_states.rte_to_pending = false;
  return true;
}

// The keys that refuse an entry whose work fails with "INVALID ENTRY".
template <class F>
void trapped(F work) {
  try {
    work();
  } catch (const std::exception&) {
    show_route_message(kKeysInvalidEntry);
  }
}

std::int16_t row_position(int line) { return static_cast<std::int16_t>(5 * page_index() + line - 1); }

void via_key(int line) {
  std::int16_t k = row_position(line);
  enter_route_via(k);
}
void to_key(int line) {
  std::int16_t k = row_position(line);
  enter_route_to(k);
}

void save_active() {
  g_plan_active = g_plan;
  copy_working_to_active();
  send_route_etas(g_plan_active);
}

bool both_ends_set() {
  return !shown_text(g_plan.origin.icao.view()).empty() && !shown_text(g_plan.destination.icao.view()).empty();
}

// ORIGIN (origin true) or DEST.
void enter_route_end(bool origin) {
  RouteEnd& end = origin ? g_plan.origin : g_plan.destination;
  const std::string old = shown_text(end.icao.view());
  const NavDatabase& db = nav_database();
  const auto record = find_airport(db, rt::trim(g_frame.scratchpad));
  if (!record || *record < 0 || static_cast<std::size_t>(*record) >= db.airports.size()) {
    show_route_message("DATA NOT FOUND");
    return;
  }
  const AirportRecord& a = db.airports[static_cast<std::size_t>(*record)];
  const std::string icao(rt::trim(a.icao.view()));
  const bool change = icao != old && !old.empty();
  if (change) save_active();

  end.icao = icao;
  end.lat = a.lat;
  end.lon = a.lon;
  end.elevation = a.elevation;
  end.runways_listed = end.runway_count = a.runway_count;
  end.runway_record = a.runway_record;

  FlightPlan& p = g_plan;
  if (!origin && p.point_count == 0) p.point_count = 1;
  const auto at = static_cast<std::size_t>(origin ? 0 : std::clamp<int>(p.point_count, 0, kLastPlanIndex));
  p.wpt_ident[at] = icao;
  p.wpt_name[at] = end.name;
  p.wpt_lat[at] = end.lat;
  p.wpt_lon[at] = end.lon;
  p.wpt_alt1[at] = end.elevation;
  p.wpt_alt2[at] = 0;
  p.wpt_kind[at] = "T";
  p.connected[at] = kTrue;
  p.wpt_via[at] = "";

  if (origin && !change && !g_flags.ref_airport_entered) {
    g_fmc.ref_airport = icao;
    g_fmc.ref_airport_lat = end.lat;
    g_fmc.ref_airport_lon = end.lon;
    g_flags.ref_airport_entered = kTrue;
    if (!g_flags.gate_entered) {
      g_fmc.gate = "ANY GATE";
      g_fmc.gate_lat = g_fmc.ref_airport_lat;
      g_fmc.gate_lon = g_fmc.ref_airport_lon;
      g_flags.gate_entered = kTrue;
    }
  }
  g_frame.scratchpad.clear();
  if (change) {
    const bool active = g_fmc.route_status == 1;
    clear_route(origin ? "DEPT" : "DEST");
    g_route_page_state.erase_offered = kTrue;
    // A new destination of the active route modifies it (EXEC or ERASE);
    // a new origin starts another route.
    if (!origin && active) change_route_to_mod();
  }
  if (both_ends_set()) {
    recompute_route();
    build_legs_list();
    build_route_rows();
  }
}

void enter_co_route() {
  const std::string name = g_frame.scratchpad;
  const auto& import = import_co_route_service();
  const std::int16_t result = import ? import(name) : kFalse;
  if (result == kCoRouteRefused) return;  // the importer showed its message on RTE page 1
  if (result != kFalse) {
    g_fmc.co_route = rt::trim(name);
    g_frame.current_page = 100;
    g_frame.scratchpad.clear();
    return;
  }
  show_route_message("DATA NOT FOUND");
  g_frame.current_page = kImportExportPage;
}

void load_origin_runways() {
  const RouteEnd& o = g_plan.origin;
  nav_database().load_departure_runways(o.runway_record, o.runway_count);
}

void enter_runway() {
  const std::string origin = shown_text(g_plan.origin.icao.view());
  if (!is_known_airport(nav_database(), origin)) {
    show_route_message("NOT IN DATABASE");
    return;
  }
  const std::string entry(rt::trim(g_frame.scratchpad));
  if (entry.empty()) {
    // DEPARTURES for the origin, as the DEP/ARR INDEX departure key opens it.
    open_departures_page(true, true);
    return;
  }
  // The airport's whole runway list is searched; a refused entry leaves the
  // list the pages show as it was.
  auto& runways = nav_database().departure_runways;
  std::vector<RunwayRecord> shown_list = runways;
  load_origin_runways();
  const auto refuse = [&](const char* message) {
    runways = std::move(shown_list);
    show_route_message(message);
  };
  if (entry.rfind("RW", 0) != 0) return refuse(kKeysInvalidEntry);
  const std::string_view wanted = rt::trim(std::string_view(entry).substr(2));
  const int count = std::min<int>(g_plan.origin.runway_count, static_cast<int>(runways.size()));
  for (int i = 0; i < count; ++i) {
    if (rt::trim(runways[static_cast<std::size_t>(i)].ident.view()) != wanted) continue;
    if (const auto& change = key_services().change_departure_runway) {
      // As a pick on DEPARTURES: the SID follows the runway.
      if (!change(i)) return refuse(kKeysInvalidEntry);
    } else {
      g_fmc.dep_rwy_index = static_cast<std::int16_t>(i);
      g_fmc.dep_rwy_state = 1;
      g_fmc.dep_rwy_ident = wanted;  // the pages find the runway again by it
    }
    g_frame.scratchpad.clear();
    return;
  }
  refuse("NOT IN DATABASE");
}

void enter_flight_number() {
  const float value = parse_single(rt::trim(g_frame.scratchpad));
  const double whole = std::trunc(static_cast<double>(value));
  if (!std::isfinite(whole) || whole < 0 || whole > 9999) {
    show_route_message(kKeysInvalidEntry);
    return;
  }
  g_fmc.flight_no = static_cast<std::int16_t>(whole);
  g_flags.flight_no_entered = kTrue;
  g_frame.scratchpad.clear();
}

bool route_has_discontinuity() {
  const int count = std::min<int>(g_legs.legs_count, static_cast<int>(kLegsEntries) - 1);
  for (int i = 0; i <= count; ++i)
    if (g_legs.legs_connected[static_cast<std::size_t>(i)] == 0) return true;
  return false;
}

// Saves the route as the active copies and marks where its rows end.
void save_activation() {
  g_page_states.rte_to_pending = false;
  save_active();
  for (int k = 3; k < static_cast<int>(kRteColumnSlots); ++k) {
    if (!shown_text(g_rte_to_column[static_cast<std::size_t>(k)].view()).empty()) continue;
    g_route_page_state.activated_rows_end = static_cast<std::int16_t>(k);
    break;
  }
}

// ACTIVATE has just saved the route as the active copies, so there is
// nothing left to erase, also when the LEGS page lit EXEC before it.
void request_exec() {
  g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kKeysExecBit);
  g_activate_pressed = kTrue;
  g_route_page_state.erase_offered = kFalse;
}

}  // namespace

std::function<std::int16_t(const std::string&)>& import_co_route_service() {
  static std::function<std::int16_t(const std::string&)> service = import_co_route;
  return service;
}

void route_lsk_1l() {
  if (!key_passes(Guard::EmptyOrDelete)) return;
  if (page_index() == 0) return trapped([] { enter_route_end(true); });
  trapped([] { via_key(1); });
}

void route_lsk_2l() {
  if (!key_passes(Guard::Delete)) return;
  if (page_index() == 0) return trapped(enter_co_route);
  trapped([] { via_key(2); });
}

void route_lsk_3l() {
  if (!key_passes(Guard::NeedsRoute)) return;
  if (page_index() == 0) return trapped(enter_runway);
  trapped([] { via_key(3); });
}

void route_lsk_4l() {
  if (!key_passes(Guard::NeedsRoute)) return;
  // Page 1, line 4 is the first route row, which takes no VIA.
  if (page_index() != 0) via_key(4);
}

void route_lsk_5l() {
  if (key_passes(Guard::NeedsRoute)) via_key(5);
}

bool route_modification_erasable() {
  return g_fmc.route_status == 2 && g_flags.route_executed != 0 && g_fmc.route_built != 0;
}

void route_lsk_6l() {
  if (g_route_page_state.erase_offered || route_modification_erasable()) erase_route_modification();
}

void erase_route_modification() {
  // The route comes back with its holds; the pilot's other entries stay as
  // they are.  The gauge flew them all along: nothing is sent but the status.
  g_plan = g_plan_active;
  restore_active_holds();
  restore_route_from_active();
  const int from = std::max<int>(g_route_page_state.activated_rows_end, 0);
  for (int k = from; k < static_cast<int>(kRteColumnSlots); ++k) {
    g_rte_via_column[static_cast<std::size_t>(k)] = "";
    g_rte_to_column[static_cast<std::size_t>(k)] = "";
  }
  recompute_route();
  build_legs_list();
  build_route_rows();
  g_route_page_state.erase_offered = kFalse;
  if (const auto& follow = key_services().procedures_follow_route) follow();
  // The gauge learns the status the route is back at (an erased change of
  // an active route is active again; it had been told MOD).
  g_change_export.set(blocks::change::route_status, g_fmc.route_status);
  add_change("CHNG", "route_status");
}

void route_executed() {
  direct_to_executed();
  save_activation();
  g_route_page_state.erase_offered = kFalse;
}

void route_lsk_1r() {
  if (!key_passes(Guard::EmptyOrDelete)) return;
  if (page_index() == 0) return trapped([] { enter_route_end(false); });
  trapped([] { to_key(1); });
}

void route_lsk_2r() {
  if (!key_passes(Guard::Delete)) return;
  if (page_index() == 0) return trapped(enter_flight_number);
  trapped([] { to_key(2); });
}

void route_lsk_3r() {
  if (!key_passes(Guard::Delete)) return;
  if (page_index() == 0) {
    g_frame.current_page = kImportExportPage;
    return;
  }
  trapped([] { to_key(3); });
}

void route_lsk_4r() {
  if (key_passes(Guard::NeedsRoute)) to_key(4);
}

void route_lsk_5r() {
  if (key_passes(Guard::NeedsRoute)) to_key(5);
}

void route_lsk_6r() {
  const bool gap = route_has_discontinuity();
  // A modification of the active route is executed as it stands: ACTIVATE
  // is not offered for it (it would make the modified route the copy that
  // ERASE returns to).
  const bool modification = g_fmc.route_status == 2;
  if (g_page_states.rte_to_pending && !modification) {
    save_activation();
    request_exec();
  } else if (!g_fmc.pos_init_complete) {
    g_frame.current_page = 20;
  } else if (!g_fmc.perf_init_complete) {
    g_frame.current_page = 40;
  } else if (!gap && g_fmc.route_status == -1 && g_fmc.route_built && g_flags.crz_alt_entered) {
    // A route whose check calls the cruise altitude UNABLE is not
    // activated: the pilot enters one it takes first.
    if (route_cruise_altitude_unable()) return show_route_message(kUnableCruiseAltitude);
    save_activation();
    g_activate_pressed = kTrue;
    g_route_page_state.erase_offered = kFalse;
    request_exec();
  }
}

void register_route_keys() {
  register_lsk_handler("route_lsk_1l", route_lsk_1l);
  register_lsk_handler("route_lsk_2l", route_lsk_2l);
  register_lsk_handler("route_lsk_3l", route_lsk_3l);
  register_lsk_handler("route_lsk_4l", route_lsk_4l);
  register_lsk_handler("route_lsk_5l", route_lsk_5l);
  register_lsk_handler("route_lsk_6l", route_lsk_6l);
  register_lsk_handler("route_lsk_1r", route_lsk_1r);
  register_lsk_handler("route_lsk_2r", route_lsk_2r);
  register_lsk_handler("route_lsk_3r", route_lsk_3r);
  register_lsk_handler("route_lsk_4r", route_lsk_4r);
  register_lsk_handler("route_lsk_5r", route_lsk_5r);
  register_lsk_handler("route_lsk_6r", route_lsk_6r);
  key_services().route_executed = route_executed;
  key_services().selection_left = abandon_waypoint_selection;
}

}  // namespace nc
