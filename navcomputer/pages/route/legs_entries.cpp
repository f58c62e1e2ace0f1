// The LEGS rows' left keys: one press copies, deletes, inserts before the
// row's point or cuts the route up to a runway point.

#include "navcomputer/pages/route/legs_entries.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "navcomputer/link/block_reads.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/route/route_entry.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/panel.h"

namespace nc {

namespace {

constexpr std::int16_t kPilotKind = 4;
constexpr std::int16_t kSelectionPage = 700;
// A row past the end of the list: a text no plan point carries.
const std::string kNoText(1, '\0');

// Ends a press with "INVALID ENTRY".
struct InvalidEntry : std::runtime_error {
  InvalidEntry() : std::runtime_error("invalid entry") {}
};

void rebuild() {
  recompute_route();
  build_legs_list();
}

std::string trimmed(std::string_view s) { return std::string(rt::trim(s)); }

// The trimmed ident of LegsList entry r; nothing past the list's end.
std::optional<std::string> row_ident(int r) {
  if (r < 0 || r > g_legs.legs_count || r >= static_cast<int>(kLegsEntries)) return std::nullopt;
  return trimmed(g_legs.legs_ident[static_cast<std::size_t>(r)].view());
}

std::string row_name(int r) {
  if (r < 0 || r > g_legs.legs_count || r >= static_cast<int>(kLegsEntries)) return {};
  return trimmed(g_legs.legs_name[static_cast<std::size_t>(r)].view());
}

// Where a new point goes for row r, with `second` as the ident's fallback.
// The rows show the points still to fly: a fix of the same name passed
// before is never the row's.
std::int16_t row_insert_index(int r, std::string_view second) {
  const std::optional<std::string> ident = row_ident(r);
  if (!ident) return find_waypoint_index_ahead(kNoText, second);
  if (!ident->empty()) return find_waypoint_index_ahead(*ident, second);
  const std::optional<std::string> above = row_ident(r - 1);
  if (!above || above->empty()) return 1;
  // Boxes right after the point flown from: the new point is the active one.
  if (r - 1 == 0) return static_cast<std::int16_t>(g_legs_plan_index.plan_index[0] + 1);
  return static_cast<std::int16_t>(find_waypoint_index_ahead(*above, second) + 1);
}

// A new point needs a free slot: refused before anything changes.
void need_room() {
  if (g_plan.point_count >= kLastRouteIndex) throw InvalidEntry();
}

void insert_candidate_0(std::int16_t index) {
  g_candidate_index = 0;
  g_return_page = g_frame.current_page;
  if (insert_waypoint(0, index, "DIRECT", 0, 0, "N") != EditResult::Done) throw InvalidEntry();
}

bool lnav_engaged_at(std::int16_t plan_index) {
  const auto& linked = cdu_services().all_blocks_linked;
  if (linked && linked()) {
    if (const auto& map = cdu_services().map_shared_block) map("Panel", 2);
  }
  const std::optional<std::int16_t> current = read_current_point();
  return current && *current == plan_index && g_read.panel.get(blocks::panel::lnav) == 1;
}

void delete_row(int key, int r) {
  const std::optional<std::string> ident = row_ident(r);
  const std::string name = row_name(r);
  if (ident && !ident->empty() && name.size() >= 4 && name.ends_with("HOLD")) {
    const auto& guard = legs_entry_hooks().hold_row_in_progress;
    if (key <= 2 && guard && guard(*ident)) throw InvalidEntry();
    g_frame.scratchpad.clear();
    // An executed hold goes as it came, by EXEC: its RTE HOLD page shows
    // the removal waiting (ERASE there keeps the hold).
    if (const auto k = request_hold_removal(*ident)) {
      g_current_hold_index = *k;
      g_frame.current_page = static_cast<std::int16_t>(1500 + *k);
      return;
    }
    delete_hold(*ident);
    return;
  }
  // Only a row that shows a point between the origin and the destination.
  if (!ident || ident->empty() || r >= g_legs.legs_count) throw InvalidEntry();
  const std::int16_t index = find_waypoint_index_ahead(*ident, "");
  if (index < 1 || index >= g_plan.point_count) throw InvalidEntry();
  if (key == 1 && lnav_engaged_at(index)) throw InvalidEntry();
  if (delete_waypoint(index) != EditResult::Done) throw InvalidEntry();
  recompute_route();
  g_flags.legs_direct_mode = 0;
  g_frame.scratchpad.clear();
  rebuild();
}

// A fix from the FIX INFO page's copied crossing, inserted before the row's
// point.
void insert_fix_info_point(int r) {
  need_room();
  const std::int16_t count = g_pilot_waypoint_count;
  if (count < 0 || count + 1 >= static_cast<int>(kPilotWaypoints)) throw InvalidEntry();
  const std::string fix = trimmed(g_fix_info.ident.view());
  std::string name;
  for (int n = 1;; ++n) {
    name = fix + (n < 10 ? "0" : "") + std::to_string(n);
    bool used = false;
    for (int i = 0; i <= count && !used; ++i)
      used = trimmed(g_pilot_waypoints[static_cast<std::size_t>(i)].ident.view()) == name;
    if (!used) break;
  }
  const std::int16_t row = g_fix_copy_row;
  if (row < 0) throw InvalidEntry();
  NamedPoint& p = g_pilot_waypoints[static_cast<std::size_t>(count + 1)];
  p.ident = name;
  if (row <= 2) {
    p.lat = g_fix_info.row_lat[static_cast<std::size_t>(row)];
    p.lon = g_fix_info.row_lon[static_cast<std::size_t>(row)];
  } else {
    p.lat = g_fix_info.abeam_lat;
    p.lon = g_fix_info.abeam_lon;
  }
  g_pilot_waypoint_count = static_cast<std::int16_t>(count + 1);
  g_waypoint_candidates.entries.push_back({count + 1, kPilotKind});
  const std::optional<std::string> ident = row_ident(r);
  insert_candidate_0(find_waypoint_index_ahead(ident ? *ident : kNoText, ""));
  g_frame.scratchpad.clear();
  rebuild();
}

// The first plan point (from `from`) named `ident`.
std::optional<std::int16_t> plan_point_named(std::string_view ident, int from = 0) {
  const int last = std::min<int>(g_plan.point_count, kLastPlanIndex);
  for (int i = std::max(from, 0); i <= last; ++i)
    if (trimmed(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) == ident) return static_cast<std::int16_t>(i);
  return std::nullopt;
}

// The first plan point that is a runway point named `ident`.
std::optional<std::int16_t> runway_point(std::string_view ident) {
  const std::string wanted = trimmed(ident);
  const int last = std::min<int>(g_plan.point_count, kLastPlanIndex);
  for (int i = 0; i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (trimmed(g_plan.wpt_ident[u].view()) == wanted && trimmed(g_plan.wpt_type[u].view()) == "RWY")
      return static_cast<std::int16_t>(i);
  }
  return std::nullopt;
}

// The row's plan point for a cut to a runway point: by the row's ident, the
// next row's after an intercept point, and on the boxes of a route
// discontinuity the point after the row above (the runway then follows it).
std::optional<std::int16_t> cut_start(int r) {
  std::optional<std::string> ident = row_ident(r);
  if (ident && *ident == "*INTC") ident = row_ident(r + 1);
  if (!ident) return std::nullopt;
  if (ident->empty()) {
    const std::optional<std::string> above = row_ident(r - 1);
    if (!above || above->empty()) return std::nullopt;
    const std::optional<std::int16_t> i = plan_point_named(*above);
    if (!i) return std::nullopt;
    return static_cast<std::int16_t>(*i + 1);
  }
  return plan_point_named(*ident);
}

// A runway entry on row r: the route from the row's point up to the runway
// point is cut, and the route then runs into the runway.  A runway that does
// not lie ahead of the row (the departure runway, or the row itself) leaves
// nothing to cut and is refused.
void cut_to_runway(int r, const std::string& e) {
  const std::optional<std::int16_t> start = cut_start(r);
  if (!start || *start < 1) throw InvalidEntry();
  const bool ahead = plan_point_named(e, *start + 1).has_value();
  // The boxes of a discontinuity right before the runway point: joined.
  const bool joins =
      !ahead && runway_point(e) == start && g_plan.connected[static_cast<std::size_t>(*start - 1)] == kFalse;
  if (!ahead && !joins) throw InvalidEntry();
  mark_runway_point(e);
  delete_legs_to_fix(e, *start);
  mark_runway_point(e);
  rebuild();
  g_frame.scratchpad.clear();
}

void look_up(int key, int r, const std::string& e, bool leg_found) {
  const LegsEntryHooks& hooks = legs_entry_hooks();
  const bool direct = key == 1 && g_flags.legs_direct_mode != 0;
  find_waypoint_candidates(nav_database(), e, g_waypoint_candidates, created_waypoint_list(), pilot_waypoint_list());
  const std::int32_t n = g_waypoint_candidates.candidate_count;
  g_frame.scratchpad.clear();
  if (n <= 0) {
    // Not found, or no ident at all (too long for one): refused, with the
    // entry kept for correction.
    g_frame.scratchpad = e;
    show_fmc_message(n == 0 ? "DATA NOT FOUND" : "INVALID ENTRY");
    // A direct-to under way (its copy of the route taken) is undone; one
    // only asked for (DIRECT TO shown, nothing changed yet) leaves the route
    // as it is: the copy is a former direct-to's, or none.
    if (direct && g_flags.legs_direct_mode != 1 && hooks.undo_direct_to) hooks.undo_direct_to();
    if (key == 1) g_flags.legs_direct_mode = 0;
    rebuild();
    return;
  }
  need_room();
  const std::int16_t index = direct && hooks.direct_insert_index ? hooks.direct_insert_index(leg_found)
                                                                 : row_insert_index(r, e);
  if (n == 1) {
    insert_candidate_0(index);
    if (direct && hooks.after_direct_insert) hooks.after_direct_insert(index);
    rebuild();
    rebuild();
    return;
  }
  g_selection_mode = "Waypoint";
  g_insert_index = index;
  g_return_page = g_frame.current_page;
  g_frame.current_page = kSelectionPage;
  remember_waypoint_selection(e, -1, g_route_page_state.erase_offered, g_page_states.rte_to_pending);
  rebuild();
  g_waypoint_candidates.candidate_count = n - 1;
}

void enter(int key, int r, const std::string& e) {
  const LegsEntryHooks& hooks = legs_entry_hooks();
  if (key == 1 && hooks.entry_is_hold_fix && hooks.entry_is_hold_fix(e)) {
    g_flags.legs_direct_mode = 0;
    throw InvalidEntry();
  }
  const std::string copied = trimmed(g_fix_copy_text);
  if (!copied.empty() && e == copied) {
    insert_fix_info_point(r);
    return;
  }
  const std::optional<std::int16_t> runway = runway_point(e);
  bool leg_found = false;
  if (key == 1 && g_frame.current_page == 200 && hooks.set_intercept_course_from_leg)
    leg_found = hooks.set_intercept_course_from_leg(e);
  if (runway && rt::trim(g_frame.scratchpad).starts_with("MA-")) {
    // Joins the route at the missed-approach point; joined already, the
    // entry has nothing to do.
    if (*runway < 1 || g_plan.connected[static_cast<std::size_t>(*runway - 1)] != kFalse) throw InvalidEntry();
    mark_runway_point(e);
    rebuild();
    g_frame.scratchpad.clear();
    return;
  }
  const std::optional<std::string> ident = row_ident(r);
  if (key == 1 && ident && !ident->empty() && g_flags.legs_direct_mode != 0 && leg_found && hooks.apply_direct_to) {
    if (runway) mark_runway_point(e);
    hooks.apply_direct_to(e);
    rebuild();
    g_frame.scratchpad.clear();
    return;
  }
  if (e.size() == 15) {
    need_room();
    if (!parse_latlon_waypoint()) throw InvalidEntry();
    g_frame.scratchpad.clear();
    insert_candidate_0(row_insert_index(r, ""));
    rebuild();
    return;
  }
  if (runway) return cut_to_runway(r, e);
  look_up(key, r, e, leg_found);
}

void press(int key) {
  g_waypoint_candidates.reset();
  const std::string e = trimmed(g_frame.scratchpad);
  if (key == 1) {
    g_route_page_state.legs_entry_text = e;
    g_route_page_state.legs_entry_point = g_plan.plan_current_point;
  }
  try {
    if (g_fmc.legs_rte_data != 0) {
      // The RTE DATA rows take winds on their right keys, nothing on these.
      rebuild();
      if (!e.empty()) show_fmc_message("INVALID ENTRY");
      return;
    }
    const int r = (g_frame.current_page - 200) * 5 + key;
    if (e.empty()) {
      if (r <= g_legs.legs_count - 1) {
        const std::optional<std::string> ident = row_ident(r);
        g_frame.scratchpad = ident ? *ident : std::string();
      }
      rebuild();
      return;
    }
    if (r < 0 || r >= static_cast<int>(kLegsEntries)) throw InvalidEntry();
    if (e == "DELETE")
      delete_row(key, r);
    else
      enter(key, r, e);
  } catch (const std::exception&) {
    show_fmc_message("INVALID ENTRY");
  }
}

}  // namespace

LegsEntryHooks& legs_entry_hooks() {
  static LegsEntryHooks hooks;
  return hooks;
}

void legs_lsk_1l() { press(1); }
void legs_lsk_2l() { press(2); }
void legs_lsk_3l() { press(3); }
void legs_lsk_4l() { press(4); }
void legs_lsk_5l() { press(5); }

bool mark_runway_point(std::string_view ident) {
  const std::optional<std::int16_t> i = runway_point(ident);
  if (!i) return false;
  if (*i >= 1) g_plan.connected[static_cast<std::size_t>(*i - 1)] = kTrue;
  return true;
}

void delete_legs_to_fix(std::string_view ident, std::int16_t start) {
  const std::string wanted = trimmed(ident);
  if (start < 0) return;
  int from = start;
  // Each round deletes a point or moves past a hit at index 1: bounded.
  for (int round = 0; round <= 2 * (kLastPlanIndex + 1); ++round) {
    const int last = std::min<int>(g_plan.point_count, kLastPlanIndex);
    int hit = -1;
    for (int i = from; i <= last && hit < 0; ++i)
      if (trimmed(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) == wanted) hit = i;
    if (hit < 0 || hit == start) return;
    if (hit >= 2) {
      if (delete_waypoint(static_cast<std::int16_t>(hit - 1)) != EditResult::Done) return;
      from = start;
    } else {
      from = hit + 1;  // the origin is never deleted
    }
  }
}

std::int16_t find_intc_point() {
  const int last = std::min<int>(g_plan.point_count, kLastPlanIndex);
  for (int i = 0; i <= last; ++i)
    if (trimmed(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) == "*INTC") return static_cast<std::int16_t>(i);
  return 9999;
}

}  // namespace nc
