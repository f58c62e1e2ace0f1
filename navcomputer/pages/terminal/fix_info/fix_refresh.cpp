// The FIX INFO refresh of the main cycle: the aircraft's radial and distance
// from the fix, and the distance to go and ETA of each crossing; crossings
// passed are removed.

#include "navcomputer/link/block_reads.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"

namespace nc {

void delete_fix_row(std::int16_t& row) {
  if (!remove_fix_row(g_fix_info, row)) return;
  g_change_export.set(blocks::change::fltplan_change, 2);
  add_change("FLTP", "fix_info");
  add_change("CHNG", "fltplan_change");
}

void update_fix_intersections() {
  rt::trap_overflow_report("update_fix_intersections", [] {
    calc_fix_rad_dis();
    // The gauge's point numbers the route it flies: while a modification
    // waits that is the active copy, and the working route's own point (on
    // the same fix) is the one its crossings are reckoned from.
    const std::int16_t current = g_fmc.route_status == 2 ? g_plan.plan_current_point
                                                         : read_current_point().value_or(g_plan.plan_current_point);
    refresh_fix_crossings(g_plan, g_fix_info, current, read_fix_aircraft(), [](int r) {
      auto row = static_cast<std::int16_t>(r);
      delete_fix_row(row);
    });
  });
}

}  // namespace nc
