// The FMC as it starts, for key fuzzers that begin every input afresh: an
// empty route, working and active, no holds (nor a direct-to's copy), the LEGS and RTE lists and
// their page states cleared, the start values and entry flags set again.
#pragma once

#include <cstddef>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/pages/route/direct_to.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/route_lists.h"

namespace nc::fuzz {

inline void reset_route_pages() {
  g_plan = FlightPlan{};
  for (std::size_t i = 0; i < kPlanPoints; ++i) clear_point(g_plan, i);
  g_plan_active = g_plan;
  g_holds = {};
  g_hold_count = 0;
  g_holds_active = {};
  g_hold_count_active = 0;
  g_direct_to = {};
  g_legs = LegsList{};
  reset_legs_plan_index();
  g_route_rows = RouteRows{};
  g_fmc = FmcState{};
  apply_start_values(g_fmc);
  g_flags = EntryFlags{};
  copy_working_to_active();
  for (auto& t : g_rte_via_column) t = "";
  for (auto& t : g_rte_to_column) t = "";
  g_page_states = {};
  g_route_page_state = {};
  g_cdu.exec_pending = 0;
  g_changes.clear();
  g_created_waypoint_count = 0;
}

}  // namespace nc::fuzz
