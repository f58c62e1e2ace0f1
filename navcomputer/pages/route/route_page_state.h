// The route pages' own words: the offers of the RTE page and the LEGS page
// words that the route-page keys set.  The words the route core and the CDU
// input already hold stay there: ACTIVATE pressed is g_activate_pressed
// (route/candidates.h), the pending TO offer g_page_states.rte_to_pending
// (cdu/page_records.h), the selection list's mode g_selection_mode
// (input/lsk_dispatch.h).
#pragma once

#include <cstdint>
#include <string>

namespace nc {

struct RoutePageState {
  std::int16_t erase_offered = 0;       // Boolean: "< ERASE" on the RTE page
  std::int16_t activated_rows_end = 0;  // first display position with an empty TO at the last activation
  float intc_crs = 0;                   // the intercept course of the LEGS page (+1000: entered)
  std::string legs_entry_text;          // trimmed scratchpad of the last LEGS 1L press
  std::int16_t legs_entry_point = 0;    // the plan's current point at that press
};

// An ident typed on RTE or LEGS that opened SELECT DESIRED WAYPOINT and is
// waiting for its pick: left without one, the ident goes back to the
// scratchpad and the RTE row it stood on as it was.
struct PendingWaypointSelection {
  bool waiting = false;
  std::string ident;
  int rte_row = -1;  // the RTE position of the TO entry; -1 from LEGS
  std::int16_t erase_offered = 0;
  bool to_pending = false;
};

extern PendingWaypointSelection g_pending_selection;

extern RoutePageState g_route_page_state;

}  // namespace nc
