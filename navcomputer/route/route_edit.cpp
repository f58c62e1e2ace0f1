#include "navcomputer/route/route_edit.h"

#include <algorithm>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"

namespace nc {

namespace {

bool is_ppos_or_intc(const rt::FixedString<7>& ident) {
  const std::string_view t = rt::trim(ident.view());
  return t == "*PPOS" || t == "*INTC";
}

bool route_is_sound(const FlightPlan& p) { return p.point_count >= 0 && p.point_count <= kLastPlanIndex; }

// The discontinuity probe: the first gap of the LEGS list as last built,
// taken as the plan index of the point before it.
void probe_gap(FlightPlan& p, std::size_t at) {
  const std::int16_t g = legs_first_gap();
  if (g < 0 || g > kLastPlanIndex) return;
  const auto u = static_cast<std::size_t>(g);
  if (u + 2 <= kLastPlanIndex && p.wpt_ident[u + 2] == p.wpt_ident[at]) p.connected[u + 1] = kTrue;
  if (u + 1 <= kLastPlanIndex && p.wpt_ident[u + 1] == p.wpt_ident[at]) p.connected[u] = kTrue;
}

// The same point further on in the route than `at` (the same ident within
// 1 NM, neither route end), or -1.
int same_point_ahead(const FlightPlan& p, std::size_t at) {
  const std::string_view ident = rt::trim(p.wpt_ident[at].view());
  if (ident.empty() || ident.front() == '*') return -1;
  const int last = std::min<int>(p.point_count, kLastPlanIndex);
  for (int j = static_cast<int>(at) + 1; j <= last - 1; ++j) {
    const auto u = static_cast<std::size_t>(j);
    if (rt::trim(p.wpt_ident[u].view()) != ident) continue;
    if (calc_dist_course(p.wpt_lat[at], p.wpt_lon[at], p.wpt_lat[u], p.wpt_lon[u]) <= 1.0f) return j;
  }
  return -1;
}

// A point typed on LEGS (or picked from its list) between a point and the
// airway fix after it breaks the airway there: the point before now leaves
// DIRECT for the new one, and the RTE rows no longer show the new point as
// reached along the airway (a SID's last fix that leaves by an airway
// included).  A procedure's own VIA ("NUNRI3.NUNRI") and a runway point's
// stay: their rows are the procedure's.
void break_airway_before(FlightPlan& p, std::size_t at) {
  if (at < 1) return;
  const std::size_t before = at - 1;
  const std::string_view via = rt::trim(p.wpt_via[before].view());
  if (via.empty() || via == "DIRECT" || via.find('.') != std::string_view::npos) return;
  if (rt::trim(p.wpt_type[before].view()) == "RWY") return;
  p.wpt_via[before] = "DIRECT";
}

}  // namespace

void change_route_to_mod() {
  g_activate_pressed = kFalse;
  g_fmc.route_status = 2;
  g_change_export.set(blocks::change::route_status, 2);
  add_change("CHNG", "route_status");
}

void request_exec_for_modification() {
  constexpr std::uint8_t kRouteBit = 2;
  // The active route as executed (after EXEC or ERASE) has nothing to execute.
  if (g_fmc.route_status == 1) g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending & ~kRouteBit);
  // A route whose check calls the cruise altitude UNABLE is not executed.
  if (route_cruise_altitude_unable()) {
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending & ~kRouteBit);
    g_activate_pressed = kFalse;
    return;
  }
  if (g_fmc.route_status != 2 || g_fmc.route_built == 0) return;
  build_legs_list();
  if (legs_first_gap() >= 0) {
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending & ~kRouteBit);
    g_activate_pressed = kFalse;
  } else {
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kRouteBit);
  }
}

void run_cruise_check() { check_cruise_altitude_after_route_change(); }

int remove_duplicate_points() {
  FlightPlan& p = g_plan;
  int dropped = 0;
  // The points behind the active one are flown: a fix typed again (the way
  // back after a missed approach) is a new point, not a cut back to the old
  // one, which would take the active point and the legs after it away.
  const int first = std::max<int>(p.plan_current_point, 1);
  for (bool found = true; found;) {
    found = false;
    const int last = std::min<int>(p.point_count, kLastPlanIndex);
    for (int i = first; i <= last - 1 && !found; ++i) {
      for (int j = i + 1; j <= last - 1 && !found; ++j) {
        const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
        if (!(p.wpt_ident[a] == p.wpt_ident[b])) continue;
        if (calc_dist_course(p.wpt_lat[a], p.wpt_lon[a], p.wpt_lat[b], p.wpt_lon[b]) > 1.0f) continue;
        const int span = j - i;
        for (int k = j + 1; k <= last; ++k)
          move_point(p, static_cast<std::size_t>(k), static_cast<std::size_t>(k - span));
        // The freed slots are emptied as a deletion empties its last slot.
        for (int k = last - span + 1; k <= last; ++k) clear_point(p, static_cast<std::size_t>(k));
        p.point_count = static_cast<std::int16_t>(last - span);
        renumber_holds_after_merge(static_cast<std::int16_t>(i), static_cast<std::int16_t>(j));
        dropped += span;
        found = true;
      }
    }
  }
  return dropped;
}

EditResult insert_waypoint(std::int16_t candidate_index, std::int16_t insert_index, std::string_view via,
                           std::int32_t alt1, std::int32_t alt2, std::string_view kind) {
  FlightPlan& p = g_plan;
  // A route holds 99 points, what the gauge carries: an insertion into a
  // full route, at an index outside the route or of a candidate outside the
  // list changes nothing.
  if (!route_is_sound(p) || p.point_count >= kLastRouteIndex) return EditResult::Refused;
  if (insert_index < 0 || insert_index > p.point_count + 1) return EditResult::Refused;
  if (candidate_index < 0 || static_cast<std::size_t>(candidate_index) >= g_waypoint_candidates.entries.size())
    return EditResult::Refused;
  const auto at = static_cast<std::size_t>(insert_index);

  renumber_holds_after_insert(insert_index);
  const bool legs_gap = legs_first_gap() >= 0;
  probe_gap(p, at);
  for (int k = p.point_count; k >= insert_index; --k)
    move_point(p, static_cast<std::size_t>(k), static_cast<std::size_t>(k + 1));

  if (const auto point =
          candidate_point(nav_database(), g_waypoint_candidates.entries[static_cast<std::size_t>(candidate_index)])) {
    p.wpt_ident[at] = point->ident;
    p.wpt_name[at] = point->name;
    p.wpt_lat[at] = point->lat;
    p.wpt_lon[at] = point->lon;
    p.wpt_type[at] = point->type;
    p.wpt_freq[at] = with_locale_separator(point->freq);
  }
  p.wpt_via[at] = via;
  p.wpt_alt1[at] = alt1;
  p.wpt_alt2[at] = alt2;
  p.wpt_kind[at] = kind.substr(0, 1);
  p.leg_course[at] = p.leg_distance[at] = p.cum_time[at] = p.cum_distance[at] = 0;
  p.target_speed[at] = 0;
  p.wpt_eta[at] = p.wpt_wind_speed[at] = p.wpt_wind_dir[at] = 0;
  ++p.point_count;

  // A point the route holds further on is that point: the route goes
  // straight on to it, and it keeps what it carries there (a procedure's
  // restrictions and type, a wind, the airway it leaves by, the leg after
  // it) whichever way it was typed.  The merge below then drops what lay
  // between.
  const int ahead = same_point_ahead(p, at);
  if (ahead > 0) move_point(p, static_cast<std::size_t>(ahead), at);
  const std::int16_t page = g_frame.current_page;
  const bool legs_or_select = (page >= 200 && page <= 299) || (page >= 700 && page <= 799);
  const std::int16_t typed_on = page >= 700 && page <= 799 ? g_return_page : page;
  if (typed_on >= 200 && typed_on <= 299 && ahead <= 0) break_airway_before(p, at);
  remove_duplicate_points();
  const std::int16_t leg_after_kept = p.connected[at];

  if (g_fmc.route_status == 1) {
    if (is_ppos_or_intc(p.wpt_ident[at])) {
      p.connected[at] = kTrue;
    } else if (legs_or_select) {
      if (g_flags.legs_direct_mode == 3)
        p.connected[at] = kTrue;
      else if (at == 0) {
      } else if (is_ppos_or_intc(p.wpt_ident[at - 1]))
        p.connected[at] = kTrue;
      else if (insert_index == p.point_count - 1)
        p.connected[at] = kTrue;
      else
        p.connected[at] = kFalse;
    } else {
      p.connected[at] = kTrue;
    }
    change_route_to_mod();
  } else {
    g_activate_pressed = kFalse;
    p.connected[at] = kTrue;
    if (at >= 1) p.connected[at - 1] = kTrue;
  }

  // The point kept from further on keeps its leg after it: no new gap.
  if (ahead > 0) p.connected[at] = leg_after_kept;

  if (!legs_gap) run_cruise_check();
  g_frame.current_page = g_return_page;
  return EditResult::Done;
}

EditResult delete_waypoint(std::int16_t index) {
  FlightPlan& p = g_plan;
  // Only a point of the route, and never the last one left.
  if (!route_is_sound(p) || p.point_count < 1 || index < 0 || index > p.point_count) return EditResult::Refused;
  const auto at = static_cast<std::size_t>(index);
  const int count = p.point_count;

  const bool ppos = rt::trim(p.wpt_ident[at].view()) == "*PPOS";
  remove_holds_at_point(index);
  g_flags.holds_exist = g_hold_count >= 1 ? kTrue : kFalse;
  for (int k = index; k <= count - 1; ++k) move_point(p, static_cast<std::size_t>(k + 1), static_cast<std::size_t>(k));
  clear_point(p, static_cast<std::size_t>(count));

  if (ppos) {
    if (at >= 1) p.connected[at - 1] = kTrue;
  } else if (at >= 1) {
    if (g_fmc.route_status == 1) {
      change_route_to_mod();
      p.connected[at - 1] = (index == count - 1 || index == 1) ? kTrue : kFalse;
    } else {
      p.connected[at - 1] = kTrue;
    }
  }
  --p.point_count;
  run_cruise_check();
  return EditResult::Done;
}

}  // namespace nc
