#include "navcomputer/pages/route/route_entry.h"

#include <utility>

#include <algorithm>

#include <array>
#include <cstdlib>
#include <limits>
#include <optional>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/route/airway_path.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"

namespace nc {

namespace {

constexpr const char* kEntryInvalid = "INVALID ENTRY";
constexpr const char* kDirect = "DIRECT";
constexpr std::int16_t kEntrySelectionPage = 700;

constexpr std::size_t kRteToWidth = decltype(g_rte_to_column)::value_type::size();
// A fix typed as a TO has at most five characters; the column is wider for
// the route's own points (runway extension and missed-approach points).
constexpr std::size_t kTypedFixWidth = 5;

bool in_columns(int k) { return k >= 0 && k < static_cast<int>(kRteColumnSlots); }

std::string to_text(int k) { return in_columns(k) ? shown_text(g_rte_to_column[static_cast<std::size_t>(k)].view()) : ""; }
std::string via_text(int k) { return in_columns(k) ? shown_text(g_rte_via_column[static_cast<std::size_t>(k)].view()) : ""; }
void set_to(int k, std::string_view t) {
  if (in_columns(k)) g_rte_to_column[static_cast<std::size_t>(k)] = t.substr(0, kRteToWidth);
}
void set_via(int k, std::string_view t) {
  if (in_columns(k)) g_rte_via_column[static_cast<std::size_t>(k)] = t.substr(0, 8);
}

void set_offers(bool on) {
  g_route_page_state.erase_offered = on ? kTrue : kFalse;
  g_page_states.rte_to_pending = on;
}

void rebuild_rows() {
  build_legs_list();
  build_route_rows();
}

void look_up_ident(std::string_view ident) {
  g_waypoint_candidates.reset();
  find_waypoint_candidates(nav_database(), rt::trim(ident), g_waypoint_candidates, created_waypoint_list(),
                           pilot_waypoint_list());
}

std::int32_t found_count() {
  return g_waypoint_candidates.candidate_count > 0 ? static_cast<std::int32_t>(g_waypoint_candidates.entries.size()) : 0;
}

bool is_navaid(const WaypointCandidate& c) {
  return c.candidate_kind == candidate_vor || c.candidate_kind == candidate_intersection ||
         c.candidate_kind == candidate_ndb;
}

// Of several candidates for an airway fix: the one at the fix's exact
// place, else the nearest (the first of equals); navaids and intersections
// only.  Nothing when none qualifies.
constexpr float kNamesakeNm = kAirwayNamesakeNm;

std::optional<WaypointCandidate> choose_airway_candidate(const AirwayFixEntry& fix) {
  std::optional<WaypointCandidate> best;
  float best_distance = std::numeric_limits<float>::infinity();
  for (const WaypointCandidate& c : g_waypoint_candidates.entries) {
    if (!is_navaid(c)) continue;
    const auto point = candidate_point(nav_database(), c);
    if (!point) continue;
    if (point->lat == fix.lat && point->lon == fix.lon) return c;
    const float d = calc_dist_course(fix.lat, fix.lon, point->lat, point->lon);
    if (d < best_distance || !best) {
      best_distance = d;
      best = c;
    }
  }
  return best;
}

// Everything an expansion can change, to put back when it cannot finish.
struct RouteSnapshot {
  FlightPlan plan = g_plan;
  std::array<HoldRecord, kHoldRecords> holds = g_holds;
  std::int16_t hold_count = g_hold_count;
  FmcState fmc = g_fmc;
  EntryFlags flags = g_flags;
  std::int32_t created = g_created_waypoint_count;
  std::int16_t activate_pressed = g_activate_pressed;
  std::int16_t page = g_frame.current_page;

  void restore() const {
    g_plan = plan;
    g_holds = holds;
    g_hold_count = hold_count;
    g_fmc = fmc;
    g_flags = flags;
    g_created_waypoint_count = created;
    g_activate_pressed = activate_pressed;
    g_frame.current_page = page;
  }
};

void refuse_to(int k) {
  set_to(k, "");
  show_route_message(kEntryInvalid);
  set_offers(false);
}

bool insert_airway_positions(const std::vector<int>& path, std::int16_t& insert_at, std::string_view airway);

// The route point whose TO stands at position k: the plan index of its
// row, -1 when position k shows no route point.
int row_point(int k) {
  const int row = k - 3;
  if (row < 0 || row > g_route_rows.row_count || row >= static_cast<int>(kRouteRows)) return -1;
  const int i = g_route_rows.row_plan_index[static_cast<std::size_t>(row)];
  if (i < 0 || i > g_plan.point_count || i > kLastPlanIndex) return -1;
  if (shown_text(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) != to_text(k)) return -1;
  return i;
}

// The airway position of the point at position k (the row above a VIA),
// -1 when the airway does not pass it.
int airway_entry_position(const AirwayResult& a, int k) {
  const int i = row_point(k);
  if (i < 0) return -1;
  const auto u = static_cast<std::size_t>(i);
  return airway_position_at(a, to_text(k), g_plan.wpt_lat[u], g_plan.wpt_lon[u]);
}

// An airway is taken only where it passes the point before it: unknown,
// "NOT IN DATABASE"; known elsewhere, "INVALID ENTRY".  Empty: taken.
std::string airway_refusal(std::string_view name, int k) {
  AirwayResult a;
  load_airway(nav_database(), name, a);
  if (a.fixes.empty()) return "NOT IN DATABASE";
  return airway_entry_position(a, k - 1) < 0 ? kEntryInvalid : "";
}

// The airway case of a TO entry on position k: the fixes along the airway
// from the point above to the typed exit, or "INVALID ENTRY" when the
// airway does not lead from the one to the other.
void enter_airway(int k) {
  AirwayResult& a = loaded_airway();
  a.from_ident = to_text(k - 1);
  a.to_ident = to_text(k);
  load_airway(nav_database(), via_text(k), a);
  const int entry = airway_entry_position(a, k - 1);
  const std::vector<int> path = entry < 0 ? std::vector<int>{} : airway_path(a, entry, rt::trim(a.to_ident.view()));
  const std::string exit_typed(rt::trim(a.to_ident.view()));
  // The typed exit stays with the refusal, for CLR to bring back.
  const auto refuse = [&] {
    g_frame.scratchpad = exit_typed;
    refuse_to(k);
  };
  if (path.size() < 2) return refuse();
  a.from_index = path.front();
  a.to_index = path.back();
  std::int16_t insert_at = static_cast<std::int16_t>(std::max(row_point(k - 1), 1));
  // Room for every fix after the entry: counted first, so that a long
  // airway is refused whole.
  if (g_plan.point_count + static_cast<int>(path.size()) - 1 > kLastRouteIndex) return refuse();
  const RouteSnapshot before;
  if (!insert_airway_positions(path, insert_at, via_text(k))) {
    before.restore();
    return refuse();
  }
  a.from_index = a.to_index = airway_not_found;
  set_offers(true);
}

std::string last_inserted_fix;

}  // namespace

AirwayResult& loaded_airway() {
  static AirwayResult airway;
  return airway;
}

void enter_route_via(std::int16_t& position) {
  const int k = position;
  const std::string entry(rt::trim(g_frame.scratchpad));
  if (!entry.empty() && in_columns(k)) {
    const std::string refusal =
        to_text(k - 1).empty() || rt::to_upper(entry) == kDirect ? "" : airway_refusal(entry.substr(0, 8), k);
    if (!refusal.empty()) {
      show_route_message(refusal.c_str());
      g_route_page_state.erase_offered = kFalse;
    } else if (!to_text(k - 1).empty()) {
      set_via(k, entry);
      g_frame.scratchpad.clear();
      g_route_page_state.erase_offered = kTrue;
      if (!via_text(k).empty()) set_to(k, "");
    } else {
      show_route_message(kEntryInvalid);
      g_route_page_state.erase_offered = kFalse;
    }
  }
  rebuild_rows();
}

void enter_route_to(std::int16_t& position) {
  const int k = position;
  g_waypoint_candidates.reset();
  const std::string entry(rt::trim(g_frame.scratchpad));
  if (!entry.empty() && in_columns(k)) {
    // An ident longer than a fix's is no fix: cut, it would name another one.
    if (!to_text(k).empty() || entry.size() > kTypedFixWidth) {
      show_route_message(kEntryInvalid);
      return;
    }
    // A full route takes no further fix.
    if (g_plan.point_count >= kLastRouteIndex) {
      refuse_to(k);
      rebuild_rows();
      return;
    }
    bool refused = false;
    const std::int16_t erase_before = g_route_page_state.erase_offered;
    const bool to_pending_before = g_page_states.rte_to_pending;
    if (k - 1 <= 2 || !to_text(k - 1).empty()) {
      set_to(k, entry);
      g_frame.scratchpad.clear();
      set_offers(true);
    } else {
      show_route_message(kEntryInvalid);
      refused = true;
    }
    const std::string via = via_text(k);
    if (!refused && !via.empty() && via != kDirect && k >= 4) {
      enter_airway(k);
    } else if (refused) {
      set_via(k, "");
      set_offers(false);
    } else {
      std::string fix = to_text(k);
      if (find_route_waypoint(fix)) {
        set_via(k, kDirect);
        set_offers(true);
        if (g_frame.current_page == kEntrySelectionPage)
          remember_waypoint_selection(fix, k, erase_before, to_pending_before);
      } else {
        set_to(k, "");
        set_offers(false);
      }
    }
  }
  recompute_route();
  rebuild_rows();
}

bool find_route_waypoint(std::string& ident) {
  look_up_ident(ident);
  g_frame.scratchpad.clear();
  const std::int32_t count = found_count();
  if (count == 0) {
    show_route_message("DATA NOT FOUND");
    return false;
  }
  const std::string id(rt::trim(ident));
  // A fix of the rows (from the active point on) takes the new one's place;
  // one passed before is no row: the new one goes before the destination.
  g_insert_index = find_waypoint_index_ahead(id, id);
  g_return_page = g_frame.current_page;
  if (count > 1) {
    g_selection_mode = "Waypoint";
    g_frame.current_page = kEntrySelectionPage;
    return true;
  }
  g_candidate_index = 0;
  if (insert_waypoint(0, g_insert_index, kDirect, 0, 0, "N") == EditResult::Refused) {
    show_route_message(kEntryInvalid);
    return false;
  }
  return true;
}

void remember_waypoint_selection(std::string_view ident, int rte_row, std::int16_t erase_offered, bool to_pending) {
  g_pending_selection = {true, std::string(rt::trim(ident)), rte_row, erase_offered, to_pending};
}

void abandon_waypoint_selection() {
  PendingWaypointSelection p = std::exchange(g_pending_selection, PendingWaypointSelection{});
  if (!p.waiting) return;
  if (g_frame.scratchpad.empty()) g_frame.scratchpad = p.ident;
  if (p.rte_row < 0) return;
  if (to_text(p.rte_row) == p.ident) {
    set_to(p.rte_row, "");
    set_via(p.rte_row, "");
  }
  g_route_page_state.erase_offered = p.erase_offered;
  g_page_states.rte_to_pending = p.to_pending;
  rebuild_rows();
}

bool expand_airway(std::int16_t& entry, std::int16_t& exit, std::int16_t& insert_at, std::int16_t& direction,
                   std::string& airway) {
  const AirwayResult& a = loaded_airway();
  const int d = direction < 0 ? -1 : 1;
  if (entry < 0 || exit < 0 || entry >= a.fix_count() || exit >= a.fix_count()) return false;
  std::vector<int> path;
  for (int i = entry; d > 0 ? i <= exit : i >= exit; i += d) path.push_back(i);
  return insert_airway_positions(path, insert_at, airway);
}

namespace {

// Inserts the airway's fixes at the positions after path.front() (the entry
// point, which stays where it is and takes the airway as its VIA: a point's
// row shows the VIA of the point before it) at plan index insert_at, which
// ends past the last one; the last carries DIRECT.
bool insert_airway_positions(const std::vector<int>& path, std::int16_t& insert_at, std::string_view airway) {
  const AirwayResult& a = loaded_airway();
  const std::string name(rt::trim(airway));
  if (path.empty()) return false;
  const std::string entry_ident(rt::trim(a.fixes[static_cast<std::size_t>(path.front())].ident.view()));
  if (insert_at >= 1 && insert_at < g_plan.point_count &&
      shown_text(g_plan.wpt_ident[static_cast<std::size_t>(insert_at)].view()) == entry_ident) {
    g_plan.wpt_via[static_cast<std::size_t>(insert_at)] = name;
    ++insert_at;
  }
  last_inserted_fix = entry_ident;
  bool ok = true;
  for (std::size_t step = 1; ok && step < path.size(); ++step) {
    const int i = path[step];
    const bool last = step + 1 == path.size();
    const AirwayFixEntry& fix = a.fixes[static_cast<std::size_t>(i)];
    const std::string fix_name(rt::trim(fix.ident.view()));
    look_up_ident(fix_name);
    WaypointCandidate chosen;
    if (found_count() > 0) {
      chosen = found_count() == 1 ? g_waypoint_candidates.entries.front()
                                  : choose_airway_candidate(fix).value_or(g_waypoint_candidates.entries.front());
      // A namesake far from the airway's place is another fix of the same
      // name elsewhere in the world: the airway's own place is taken then.
      const auto far = [&fix](const WaypointCandidate& c) {
        const auto at = candidate_point(nav_database(), c);
        return at && calc_dist_course(fix.lat, fix.lon, at->lat, at->lon) > kNamesakeNm;
      };
      if (far(chosen)) {
        const auto& all = g_waypoint_candidates.entries;
        const auto near = std::find_if(all.begin(), all.end(), [&far](const WaypointCandidate& c) { return !far(c); });
        if (near != all.end()) chosen = *near;
        else g_waypoint_candidates.reset();
      }
    }
    if (found_count() == 0) {
      if (fix_name == last_inserted_fix) continue;
      if (!add_created_waypoint(fix_name, fix.lat, fix.lon)) {
        ok = false;
        break;
      }
      chosen = {g_created_waypoint_count - 1, candidate_created};
    }
    const auto point = candidate_point(nav_database(), chosen);
    const std::string ident = point ? std::string(rt::trim(point->ident.view())) : fix_name;
    if (ident == last_inserted_fix) continue;
    last_inserted_fix = ident;
    g_waypoint_candidates.entries.assign(1, chosen);
    g_waypoint_candidates.candidate_count = 1;
    g_insert_index = insert_at;
    g_return_page = g_frame.current_page;
    g_candidate_index = 0;
    if (insert_waypoint(0, insert_at, last ? kDirect : name, 0, 0, "N") == EditResult::Refused) ok = false;
    else ++insert_at;
  }
  last_inserted_fix.clear();
  return ok;
}

}  // namespace

}  // namespace nc
