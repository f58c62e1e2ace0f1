/*
 * Defines the single copy of each page record and steps the page states: EXEC raises a modified
 * state by one, an edit lowers it again, and an edit of an active phase is also exported and
 * queued as a change.
 */
#include "navcomputer/cdu/page_records.h"

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/change.h"

namespace nc {

ClimbPageRecord g_clb_page;
CruisePageRecord g_crz_page;
DescentPageRecord g_des_page;
PageStates g_page_states;

// Each modified state is one below its settled one, so a single increment serves both, and a
// second EXEC returns false.
bool execute_page_state(std::int16_t& state) {
  if (state == 0 || state == 2) {
    ++state;
    return true;
  }
  return false;
}

void modify_page_state(FlightPhasePage page) {
  namespace ch = blocks::change;
  std::int16_t* record = &g_clb_page.clb_page_state;
  std::int16_t* copy = &g_fmc.clb_state;
  auto status = ch::climb_status;
  const char* name = "climb_status";
  if (page == FlightPhasePage::cruise) {
    record = &g_crz_page.crz_page_state;
    copy = &g_fmc.crz_state;
    status = ch::cruise_status;
    name = "cruise_status";
  } else if (page == FlightPhasePage::descent) {
    record = &g_des_page.des_page_state;
    copy = &g_fmc.des_state;
    status = ch::descent_status;
    name = "descent_status";
  }
  if (*record == 3) {
    *record = 2;
    g_change_export.set(status, 2);
    add_change("CHNG", name);
  } else {
    *record = 0;
  }
  *copy = *record;
}

}  // namespace nc
