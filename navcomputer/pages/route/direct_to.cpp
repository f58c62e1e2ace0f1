#include "navcomputer/pages/route/direct_to.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "navcomputer/link/block_reads.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/route/legs_entries.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/pages/route/route_keys.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/selection_page.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/fs2k.h"

namespace nc {

DirectToState g_direct_to;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kRad = kPi / 180.0;
constexpr float kMaxInterceptDistance = 500.0f;  // NM

std::string trimmed_ident(std::string_view s) { return std::string(rt::trim(shown_text(s))); }

double clamped_acos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }
double clamped_asin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }
double wrap(double y, double x) { return y - x * std::floor(y / x); }

// Great-circle distance (NM) and true course (degrees 0..360) between two
// positions in degrees, east positive.
double distance_nm(double lat1, double lon1, double lat2, double lon2) {
  const double a = std::sin((lat2 - lat1) * kRad / 2), b = std::sin((lon2 - lon1) * kRad / 2);
  const double h = a * a + std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * b * b;
  return 2 * clamped_asin(std::sqrt(h)) / kRad * 60.0;
}
double true_course(double lat1, double lon1, double lat2, double lon2) {
  const double dl = (lon2 - lon1) * kRad, p1 = lat1 * kRad, p2 = lat2 * kRad;
  const double c = std::atan2(std::sin(dl) * std::cos(p2),
                              std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
  return wrap(c / kRad, 360.0);
}

bool blocks_linked() {
  const auto& linked = cdu_services().all_blocks_linked;
  return linked && linked();
}

struct Aircraft {
  float lat, lon, heading;
};
Aircraft aircraft() {
  namespace f = blocks::fs2k;
  return {g_read.fs2k.get(f::sim_latitude), g_read.fs2k.get(f::sim_longitude), g_read.fs2k.get(f::sim_heading_true)};
}

int last_index() { return std::clamp<int>(g_plan.point_count, -1, kLastPlanIndex); }

// First plan point 0 to the point count bearing the trimmed ident; -1 when none.
int plan_point(std::string_view ident) {
  const std::string want = trimmed_ident(ident);
  if (want.empty()) return -1;
  for (int i = 0; i <= last_index(); ++i)
    if (trimmed_ident(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) == want) return i;
  return -1;
}

std::string legs_entry_ident(int k) {
  if (k < 0 || k > g_legs.legs_count || k >= static_cast<int>(kLegsEntries)) return {};
  return trimmed_ident(g_legs.legs_ident[static_cast<std::size_t>(k)].view());
}

void act_to_mod() {
  if (g_fmc.route_status == 1) change_route_to_mod();
}

// The gauge is told its new active leg by the EXEC of the direct-to, and by
// nothing before it: until then it flies the route as executed.
void send_current_point(std::int16_t index) {
  g_change_export.set(blocks::change::current_point, index);
  g_plan_active.plan_current_point = index;
  if (const auto& moved = cdu_services().set_fmc_moved_current_point) moved();
  add_change("CHNG", "current_point");
}

// The current point the route goes back to when the direct-to is undone:
// the gauge's (it may have sequenced meanwhile) for a route it flies as it
// was, else the one kept with the copy.  A 1L press of the pending
// direct-to saves the point it moved to, which would leave the restored
// route on a point it never had.
std::int16_t point_before_direct_to() {
  const FlightPlan& b = g_direct_to.legs_backup_plan;
  if (g_direct_to.backup_was_active && g_flags.route_executed != 0) {
    const std::int16_t flown = g_plan_active.plan_current_point;
    if (flown >= 0 && flown <= b.point_count) return flown;
  }
  const std::int16_t p = b.plan_current_point;
  return p >= 0 && p <= b.point_count ? p : g_route_page_state.legs_entry_point;
}

// The route as a direct-to or intercept finds it, for ERASE.
void take_direct_to_backup() {
  DirectToState& d = g_direct_to;
  d.legs_backup_plan = g_plan;
  d.backup_holds = g_holds;
  d.backup_hold_count = g_hold_count;
  d.backup_was_active = g_fmc.route_status == 1;
  d.hold_to_exit = -1;
}

// The working route, its holds and its current point as the direct-to
// found them.
void restore_direct_to_backup() {
  const DirectToState& d = g_direct_to;
  g_plan = d.legs_backup_plan;
  g_holds = d.backup_holds;
  g_hold_count = d.backup_hold_count;
  g_flags.holds_exist = g_hold_count >= 1 ? kTrue : kFalse;
  g_direct_to.hold_to_exit = -1;
  g_page_states.legs_intercept_entered = false;
  g_plan.plan_current_point = point_before_direct_to();
}

void refuse(std::string_view message) {
  g_cdu.saved_scratchpad = g_frame.scratchpad;
  g_frame.scratchpad = std::string(message);
}

void rebuild_after_direct() {
  recompute_route();
  build_legs_list();
}

bool legs_gap() {
  for (int k = 0; k <= g_legs.legs_count && k < static_cast<int>(kLegsEntries); ++k)
    if (g_legs.legs_connected[static_cast<std::size_t>(k)] == 0) return true;
  return false;
}

// The one created record named "*INTC", reused by every intercept.
std::optional<std::int32_t> intc_record() {
  const auto n = std::clamp<std::int32_t>(g_created_waypoint_count, 0, static_cast<std::int32_t>(kCreatedWaypoints));
  for (std::int32_t i = 0; i < n; ++i)
    if (trimmed_ident(g_created_waypoints[static_cast<std::size_t>(i)].ident.view()) == "*INTC") return i;
  if (n >= static_cast<std::int32_t>(kCreatedWaypoints)) return std::nullopt;
  if (!add_created_waypoint("*INTC", 0, 0)) return std::nullopt;
  return n;
}

// The intercept of `course` (true) into plan point p from the aircraft.
enum class Intercept { found, none, too_far, off_course };
Intercept intercept_into(int p, float course) {
  const auto i = static_cast<std::size_t>(p);
  const float reverse = course + 180.0f >= 360.0f ? course + 180.0f - 360.0f : course + 180.0f;
  const Aircraft a = aircraft();
  if (!calc_intercept_point(a.lat, a.lon, a.heading, g_plan.wpt_lat[i], g_plan.wpt_lon[i], reverse))
    return Intercept::none;
  const float ilat = g_direct_to.intercept_lat, ilon = g_direct_to.intercept_lon;
  if (distance_nm(ilat, ilon, g_plan.wpt_lat[i], g_plan.wpt_lon[i]) > kMaxInterceptDistance) return Intercept::too_far;
  if (!is_on_course(ilat, ilon, g_plan.wpt_lat[i], g_plan.wpt_lon[i], course)) return Intercept::off_course;
  return Intercept::found;
}

bool parse_course(const std::string& s, float& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

void step_map_centre() {
  std::int16_t& centre = g_fmc.map_ctr_point;
  int c = centre + 1;
  if (c >= g_legs.legs_count || c < 1) c = 1;  // wraps at the LEGS list, whatever the plan holds
  centre = static_cast<std::int16_t>(c);
  const std::string ident = legs_entry_ident(c);
  if (ident.empty()) return;
  for (int i = 0; i <= last_index(); ++i) {
    if (trimmed_ident(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) != ident) continue;
    g_panel_export.set(blocks::panel::MapCtrPoint, i);
    add_change("PANL", "MapCtrPoint");
    g_change_export.set(blocks::change::panel_change, 2);
    add_change("CHNG", "panel_change");
  }
}

// A hold is in progress (the gauge flies it) at the fix `ident`.
// Hands the fix in the scratchpad to row 1 of the first LEGS page, in its
// LEGS rows (the RTE DATA view takes no direct-to).  A direct-to that built
// nothing (the entry refused) leaves no ERASE behind it: DIRECT TO is
// offered again.
void direct_to_row_1() {
  g_frame.current_page = 200;
  g_fmc.legs_rte_data = 0;
  legs_lsk_1l();
  const bool on_legs = g_frame.current_page >= 200 && g_frame.current_page <= 299;
  if (g_flags.legs_direct_mode == 2 && on_legs && g_plan == g_direct_to.legs_backup_plan)
    g_flags.legs_direct_mode = 1;
}

bool hold_in_progress_at(std::string_view ident) {
  const std::optional<std::int16_t> hold = read_cur_hold();
  const std::optional<std::int32_t> status = read_hold_status();
  if (!hold || *hold == blocks::flight_plan::kNoHold || !status || *status == 0) return false;
  return trimmed_ident(g_holds[static_cast<std::size_t>(*hold)].hold_fix.view()) == trimmed_ident(ident);
}

}  // namespace

bool calc_intercept_point(float lat1_deg, float lon1_deg, float course1, float lat2_deg, float lon2_deg,
                          float course2) {
  // West-positive longitudes, as the crossing formulas take them.
  const double lat1 = static_cast<float>(lat1_deg * kRad), lon1 = static_cast<float>(-lon1_deg * kRad);
  const double lat2 = static_cast<float>(lat2_deg * kRad), lon2 = static_cast<float>(-lon2_deg * kRad);
  const double crs13 = course1 * kRad, crs23 = course2 * kRad;
  const double h = std::pow(std::sin((lat1 - lat2) / 2), 2) +
                   std::cos(lat1) * std::cos(lat2) * std::pow(std::sin((lon1 - lon2) / 2), 2);
  const double d12 = 2 * clamped_asin(std::sqrt(h));
  const double den1 = std::cos(lat1) * std::sin(d12), den2 = std::cos(lat2) * std::sin(d12);
  if (!(std::isfinite(d12) && den1 != 0 && den2 != 0)) return false;
  const double a = clamped_acos((std::sin(lat2) - std::sin(lat1) * std::cos(d12)) / den1);
  const double crs12 = std::sin(lon2 - lon1) < 0 ? a : kTwoPi - a;
  const double b = clamped_acos((std::sin(lat1) - std::sin(lat2) * std::cos(d12)) / den2);
  const double crs21 = std::sin(lon1 - lon2) < 0 ? b : kTwoPi - b;
  double ang1 = wrap(crs13 - crs12 + kPi, kTwoPi) - kPi;
  double ang2 = wrap(crs21 - crs23 + kPi, kTwoPi) - kPi;
  if (!(std::sin(ang1) * std::sin(ang2) > std::sqrt(1e-15))) return false;
  ang1 = std::abs(ang1);
  ang2 = std::abs(ang2);
  const double ang3 = clamped_acos(std::sin(ang1) * std::sin(ang2) * std::cos(d12) - std::cos(ang1) * std::cos(ang2));
  if (std::sin(ang3) == 0) return false;
  const double d13 = clamped_asin(std::sin(d12) * std::sin(ang2) / std::sin(ang3));
  const auto lat3 = static_cast<float>(clamped_asin(std::sin(lat1) * std::cos(d13) + std::cos(lat1) * std::sin(d13) * std::cos(crs13)));
  if (std::cos(lat3) == 0) return false;
  const double dlon = clamped_asin(std::sin(crs13) * std::sin(d13) / std::cos(lat3));
  const auto lon3 = static_cast<float>(wrap(lon1 - dlon + kPi, kTwoPi) - kPi);
  const auto out_lat = static_cast<float>(lat3 / kRad), out_lon = static_cast<float>(-lon3 / kRad);
  if (!std::isfinite(out_lat) || !std::isfinite(out_lon)) return false;
  g_direct_to.intercept_lat = out_lat;
  g_direct_to.intercept_lon = out_lon;
  return true;
}

void mark_route_modified(std::int16_t index) {
  act_to_mod();
  const std::optional<std::int16_t> hold = read_cur_hold();
  const std::optional<std::int32_t> status = read_hold_status();
  // The hold in progress ends when the route that leaves it is executed:
  // until then the gauge flies it on (and ERASE keeps it).
  if (hold && *hold >= 0 && *hold < static_cast<std::int16_t>(kHoldRecords) && status && *status != 0)
    g_direct_to.hold_to_exit = *hold;
  // One marker only: the point the new active leg leads to.
  const int marked = std::max<int>(index, 0);
  for (int i = 0; i <= kLastPlanIndex; ++i) g_plan.wpt_hold[static_cast<std::size_t>(i)] = i == marked ? 1 : 0;
  add_change("FLTP", "ALL");
  g_change_export.set(blocks::change::fltplan_change, 2);
  add_change("CHNG", "fltplan_change");
}

void direct_to_executed() {
  // The route executed is flown from the point the pages show active: a
  // direct-to's, or the same fix where the modification renumbered the
  // points behind it.  The gauge is told when that is another point than
  // the one it flies to.
  const std::int16_t point = g_plan.plan_current_point;
  const std::optional<std::int16_t> flown = read_current_point();
  if (point >= 0 && point <= g_plan.point_count && (!flown || *flown != point)) send_current_point(point);
  // The direct-to is the route now: none waits (the route kept as the one
  // ERASE returns to keeps none either).
  g_flags.legs_direct_mode = 0;
  g_page_states.legs_intercept_entered = false;
  const std::int16_t hold = g_direct_to.hold_to_exit;
  g_direct_to.hold_to_exit = -1;
  if (hold < 0 || hold >= g_hold_count) return;
  g_holds[static_cast<std::size_t>(hold)].exiting = kTrue;
  g_change_export.set(blocks::change::hold_status, 100);
  add_change("CHNG", "hold_status");
}

bool set_intercept_course_from_leg(std::string_view ident) {
  const int i = plan_point(ident);
  // Only a point between the origin and the destination is a leg to fly
  // to: the airports are no LEGS rows (a direct-to the origin would fly to
  // the destination, one to the destination would leave no leg at all).
  if (i < 1 || i >= g_plan.point_count) return false;
  if (g_flags.legs_direct_mode != 2 && g_flags.legs_direct_mode != 3) {
    g_flags.legs_direct_mode = 2;
    take_direct_to_backup();
  }
  if (!g_page_states.legs_intercept_entered && !legs_entry_ident(1).empty()) {
    const auto p = static_cast<std::size_t>(i);
    g_route_page_state.intc_crs = g_plan.leg_course[p] - read_magvar(nav_database(), g_plan.wpt_lat[p], g_plan.wpt_lon[p]);
  }
  return true;
}

void set_intercept_course_from_candidate(std::int16_t n) {
  if (n < 0 || static_cast<std::size_t>(n) >= g_waypoint_candidates.entries.size()) return;
  const std::optional<CandidatePoint> point =
      candidate_point(nav_database(), g_waypoint_candidates.entries[static_cast<std::size_t>(n)]);
  const float lat = point ? point->lat : 0.0f, lon = point ? point->lon : 0.0f;
  if (g_flags.legs_direct_mode == 0) return;
  const Aircraft a = aircraft();
  const auto bearing = static_cast<float>(true_course(a.lat, a.lon, lat, lon));
  g_route_page_state.intc_crs = bearing - read_magvar(nav_database(), lat, lon);
}

void apply_direct_to(std::string_view ident) {
  g_route_page_state.legs_entry_point = g_plan.plan_current_point;
  std::int16_t at = find_waypoint_index(rt::trim(ident), rt::trim(ident));
  // The working route's active leg: the gauge learns it at the EXEC.
  g_plan.plan_current_point = at;
  if (g_flags.legs_direct_mode == 3) {
    // Checked before the route changes: without a record there is no intercept.
    const std::optional<std::int32_t> record = intc_record();
    if (!record) {
      show_fmc_message("INVALID ENTRY");
      return;
    }
    if (const std::int16_t k = find_intc_point(); k != 9999) {
      at = k;
      delete_waypoint(k);
      rebuild_after_direct();
    }
    NamedPoint& intc = g_created_waypoints[static_cast<std::size_t>(*record)];
    intc.lat = g_direct_to.intercept_lat;
    intc.lon = g_direct_to.intercept_lon;
    g_waypoint_candidates.entries.assign(1, WaypointCandidate{*record, candidate_created});
    g_waypoint_candidates.candidate_count = 1;
    g_return_page = g_frame.current_page;
    g_candidate_index = 0;
    insert_waypoint(0, at, "DIRECT", 0, 0, "N");
    rebuild_after_direct();
  }
  g_insert_index = at;
  mark_route_modified(at);
}

void apply_intercept_leg(std::string_view ident) {
  if (!blocks_linked()) {
    g_flags.legs_direct_mode = 0;
    refuse("NOT CONTACTED TO FLTSIM");
    return;
  }
  take_direct_to_backup();
  const int p = plan_point(ident);
  if (p >= 0) {
    const float course = g_plan.leg_course[static_cast<std::size_t>(p)];
    switch (intercept_into(p, course)) {
      case Intercept::too_far:
        return;
      case Intercept::found:
        g_flags.legs_direct_mode = 3;
        direct_to_row_1();
        act_to_mod();
        return;
      default:
        g_flags.legs_direct_mode = 0;
        refuse("NOT ON INTERCEPT HEADING");
        return;
    }
  }
  if (g_flags.legs_direct_mode != 1) return;
  if (trimmed_ident(ident) != legs_entry_ident(1)) {
    g_flags.legs_direct_mode = 2;
    take_direct_to_backup();
    direct_to_row_1();
  } else {
    refuse("NOT ON INTERCEPT HEADING");
  }
}

void apply_intercept_course(float course) {
  if (!blocks_linked()) {
    refuse("NOT ON INTERCEPT HEADING");
    return;
  }
  const int p = plan_point(g_route_page_state.legs_entry_text);
  if (p < 0) {  // the fix of the pending direct-to has left the route
    refuse("NOT ON INTERCEPT HEADING");
    return;
  }
  const auto i = static_cast<std::size_t>(p);
  const float true_crs = read_magvar(nav_database(), g_plan.wpt_lat[i], g_plan.wpt_lon[i]) + course;
  switch (intercept_into(p, true_crs)) {
    case Intercept::too_far:
      return;
    case Intercept::found:
      g_flags.legs_direct_mode = 3;
      g_frame.scratchpad = g_route_page_state.legs_entry_text;
      direct_to_row_1();
      g_route_page_state.intc_crs = course + 1000.0f;
      act_to_mod();
      return;
    default:
      refuse("NOT ON INTERCEPT HEADING");
      return;
  }
}

void legs_lsk_6r() {
  const std::string entry = trimmed_ident(g_frame.scratchpad);
  const std::int16_t mode = g_flags.legs_direct_mode;
  if (mode == 1) {
    if (!entry.empty()) apply_intercept_leg(entry);
    return;
  }
  if (mode == 2 || mode == 3) {
    if (legs_entry_ident(1).empty()) return refuse("INVALID ENTRY");
    float course = 0;
    if (!entry.empty()) {
      if (!parse_course(entry, course) || course < 0 || course > 360) return refuse("INVALID ENTRY");
    } else {
      const float c = g_route_page_state.intc_crs;
      course = c >= 1000 ? c - 1000 : c;
    }
    g_page_states.legs_intercept_entered = true;
    apply_intercept_course(course);
    return;
  }
  // In the HOLD AT state 6R offers nothing (the hold's fix is typed at 6L).
  if (g_flags.legs_hold_at_mode != 0) return;
  const bool gap = legs_gap();
  if (g_frame.plan_map_mode && !gap) return step_map_centre();
  if (g_fmc.pos_init_complete == 0) {
    g_frame.current_page = 20;
  } else if (g_fmc.perf_init_complete == 0) {
    g_frame.current_page = 40;
  } else if (g_fmc.route_status == 1 && g_fmc.route_built != 0 && !gap) {
    if (g_fmc.legs_rte_data == 0) g_fmc.legs_rte_data = 1;
    else if (g_fmc.legs_rte_data == 1) g_fmc.legs_rte_data = 0;
  }
}

void legs_lsk_6l() {
  const std::int16_t mode = g_flags.legs_direct_mode;
  if (mode == 1) {
    if (trimmed_ident(g_frame.scratchpad).empty()) return;
    g_flags.legs_direct_mode = 2;
    take_direct_to_backup();
    direct_to_row_1();
    return;
  }
  if (mode == 2 || mode == 3) {
    // ERASE: the route, its holds and its restrictions as the direct-to
    // found them; an active route it modified is active again, as executed.
    g_flags.legs_direct_mode = 0;
    if (g_direct_to.backup_was_active && route_modification_erasable()) {
      g_direct_to.hold_to_exit = -1;
      g_page_states.legs_intercept_entered = false;
      // The route as executed, on the point the gauge flies to: the gauge
      // was never told otherwise.
      erase_route_modification();
      return;
    }
    restore_direct_to_backup();
    rebuild_after_direct();
    return;
  }
  if (g_flags.legs_hold_at_mode == 0 && route_modification_erasable()) return erase_route_modification();
  if (const auto& hold_at = key_services().legs_hold_at) hold_at();
}

void install_direct_to_hooks() {
  LegsEntryHooks& h = legs_entry_hooks();
  h.set_intercept_course_from_leg = set_intercept_course_from_leg;
  h.apply_direct_to = apply_direct_to;
  h.undo_direct_to = restore_direct_to_backup;
  h.direct_insert_index = [](bool leg_found) {
    const std::int16_t at = g_plan.plan_current_point;
    if (g_waypoint_candidates.candidate_count == 1) {
      if (!leg_found) set_intercept_course_from_candidate(0);
      mark_route_modified(at);
    }
    return at;
  };
  h.after_direct_insert = [](std::int16_t) {};
  h.entry_is_hold_fix = [](std::string_view entry) { return hold_in_progress_at(entry); };
  h.hold_row_in_progress = [](std::string_view ident) { return hold_in_progress_at(ident); };
  SelectionHooks& s = selection_hooks();
  s.set_intercept_course_from_candidate = set_intercept_course_from_candidate;
  s.mark_route_modified = [](std::int16_t index) { mark_route_modified(index); };
}

}  // namespace nc
