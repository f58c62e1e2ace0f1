// The waypoint passage and the optimum and maximum cruise altitudes.
#include <cmath>

#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/status/status_common.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/fs2k.h"

namespace nc {

using namespace status_detail;
namespace ch = blocks::change;
namespace fs = blocks::fs2k;

void update_CurrentPoint_Change() {
  rt::trap_overflow_report("update_CurrentPoint_Change", [] {
    const bool cruise = update_cruise_reached();
    const std::int16_t point = plan_current_point();
    const MainCycle* cycle = status_cycle();
    const std::int16_t previous = cycle ? cycle->previous_current_point : point;
    if (point == previous) return;
    if (previous < 0 || previous >= static_cast<std::int16_t>(kPlanPoints)) throw rt::RuntimeError(rt::err_subscript);
    // The waypoint just passed.  An active point of 1, the first after the
    // origin, passes nothing: the gauge's first point at the link, before
    // any route was typed, or a route started again.  PROGRESS then shows
    // the origin until a point is passed.
    if (point >= 2) {
      const auto altitude = whole<std::int32_t>(g_read.fs2k.get(fs::sim_altitude));
      if (!altitude) throw rt::RuntimeError(rt::err_overflow);
      g_progress.from_ident = g_plan.wpt_ident[static_cast<std::size_t>(previous)];
      g_progress.from_alt = *altitude;
      g_progress.from_fuel = g_read.fs2k.get(fs::sim_fuel_weight);
      const std::int64_t hhmm =
          std::int64_t{g_read.fs2k.get(fs::sim_hour)} * 100 + g_read.fs2k.get(fs::sim_minute);
      g_progress.from_ata = static_cast<float>(hhmm);
    }
    if (!cruise) {
      if (hooks().calc_climb_target_altitude) hooks().calc_climb_target_altitude(point, true);
    } else {
      if (hooks().calc_descent_target_altitude) hooks().calc_descent_target_altitude(point, true);
      g_des_page.des_page_state = 3;
      g_fmc.des_state = 3;
    }
    queue_change(ch::fltplan_change, "fltplan_change", blocks::change_code::kByNavcomputer);
    queue_change(ch::perf_change, "perf_change", blocks::change_code::kByNavcomputer);
  });
}

void update_Calc_Optimum_and_Trip_Altitude() {
  rt::trap_overflow_report("update_Calc_Optimum_and_Trip_Altitude", [] {
    if (!g_flags.gw_entered || !std::isfinite(g_fmc.gross_weight)) return;
    if (g_fmc.tgt_crz_mach != 0) {
      // The formula overwrites its argument with the weight band: a copy
      // keeps the gross weight.
      float weight = g_fmc.gross_weight;
      g_fmc.opt_alt = calc_optimum_altitude(weight);
      calc_opt_alt_penalty();
    }
    // TRIP: the highest cruise altitude the weight, the distance and the
    // route's profile all allow, the one the cruise altitude keys take.
    refresh_trip_altitude();
  });
}

}  // namespace nc
