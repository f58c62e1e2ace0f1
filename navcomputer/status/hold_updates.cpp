// The gauge's hold sequencing: a hold announced as cur_hold, active (gauge
// 1), exit armed and exiting (gauge 3, answered 4), removed (gauge 5,
// answered 0); 99 means no hold.
#include <string>

#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/status/status_common.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/trap.h"

namespace nc {

using namespace status_detail;
namespace ch = blocks::change;
namespace fp = blocks::flight_plan;

namespace {

// Stores the hold number in the exported flight plan and queues it, then queues fltplan_change
// with the navcomputer's code, so a new number does not go out without its change mark.
void queue_cur_hold(std::int32_t hold) {
  queue(g_flight_plan_export, "FLTP", fp::cur_hold, "cur_hold", hold);
  queue_change(ch::fltplan_change, "fltplan_change", blocks::change_code::kByNavcomputer);
}

bool valid_hold_index(std::int32_t v) { return v >= 0 && v < static_cast<std::int32_t>(kHoldRecords); }

}  // namespace

// Works in three steps: finish a removed hold, follow the state of the gauge's current hold, then
// announce a hold on the first leg. A bad hold number throws in the second step, so the third is
// skipped for that cycle.
void update_Hold_Checks() {
  rt::trap_overflow_report("update_Hold_Checks", [] {
    const std::int32_t status = g_read.change.get(ch::hold_status);
    if (status == 5) {
      const HoldRecord* exiting = nullptr;
      // Stops at the first exiting record, leaving the flags of later records as they were. If
      // none is exiting, nothing is deleted and status 5 gets no answer.
      for (HoldRecord& h : holds_in_use()) {
        h.in_hold = kFalse;
        h.exit_armed = kFalse;
        if (h.exiting) {
          exiting = &h;
          break;
        }
      }
      if (exiting) {
        if (g_frame.current_page >= 1500 && g_frame.current_page <= 1599) g_frame.current_page = 200;
        // A copy, because the view points into the record that delete_hold is about to remove.
        const std::string fix(exiting->hold_fix.view());
        delete_hold(fix);
        queue_change(ch::hold_status, "hold_status", 0);
      }
    }
    const std::int32_t cur = g_read.flight_plan.get(fp::cur_hold);
    if (cur != fp::kNoHold) {
      // A hold number outside the table: the procedure leaves quietly.
      if (!valid_hold_index(cur)) throw rt::RuntimeError(rt::err_subscript);
      HoldRecord& h = g_holds[static_cast<std::size_t>(cur)];
      if (status == 1) {
        h.in_hold = kTrue;
      } else if (status == 3) {
        h.exit_armed = kTrue;
        // This mark is what the status 5 step looks for later to know which hold to delete.
        h.exiting = kTrue;
        queue_change(ch::hold_status, "hold_status", 4);
      }
    }
    FlightLatches& latches = flight_latches();
    // The latch keeps the announcement to one time, even if the active point stays at 1 for many
    // cycles.
    if (plan_current_point() != 1 || latches.first_leg_hold_sent) return;
    const auto in_use = holds_in_use();
    for (std::size_t k = 0; k < in_use.size(); ++k) {
      if (in_use[k].plan_index != 1) continue;
      queue_cur_hold(static_cast<std::int32_t>(k));  // the last one queued wins
      latches.first_leg_hold_sent = true;
    }
  });
}

// With no hold under way, makes cur_hold match the active point. If record 2 holds at WPT40, point
// 40 is active and the gauge shows 99, 2 is queued; once 2 is read back, nothing more is sent. The
// first matching record wins.
void update_find_if_hold() {
  rt::trap_overflow_report("update_find_if_hold", [] {
    if (g_read.change.get(ch::hold_status) != 0) return;
    const std::int16_t point = plan_current_point();
    if (point < 0 || point >= static_cast<std::int16_t>(kPlanPoints)) throw rt::RuntimeError(rt::err_subscript);
    const std::string_view ident = rt::trim(g_plan.wpt_ident[static_cast<std::size_t>(point)].view());
    const std::int32_t cur = g_read.flight_plan.get(fp::cur_hold);
    const auto in_use = holds_in_use();
    for (std::size_t k = 0; k < in_use.size(); ++k) {
      if (rt::trim(in_use[k].hold_fix.view()) != ident) continue;
      if (static_cast<std::int32_t>(k) != cur) queue_cur_hold(static_cast<std::int32_t>(k));
      return;
    }
    // No hold fits the active point, so an old number is withdrawn, once the gauge has one to
    // withdraw.
    if (cur != fp::kNoHold) queue_cur_hold(fp::kNoHold);
  });
}

}  // namespace nc
