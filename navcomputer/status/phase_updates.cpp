// The message flag, the phase statuses, the route export, LNAV/VNAV arming
// and the gross weight.
#include <algorithm>
#include <cmath>
#include <string>

#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/status/status_common.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/fs2k.h"

namespace nc {

using namespace status_detail;
namespace ch = blocks::change;
namespace pn = blocks::panel;

void update_Message_Flag() {
  const std::string_view shown = rt::trim(g_frame.scratchpad);
  const auto texts = fmc_messages();
  const bool message = std::find(texts.begin(), texts.end(), shown) != texts.end();
  queue_change(ch::fmc_message, "fmc_message", message ? 1 : 0);
}

namespace {

// One rule for the three phases: while no page change waits for EXEC (2),
// the gauge's 0 makes the phase 1 and its 1 makes it 3.
void follow_phase(std::string_view name, std::int16_t& executed, std::int16_t& page_state,
                  blocks::I32<BlockId::Change> gauge_field) {
  rt::trap_overflow_report(name, [&] {
    if (executed == 2) return;
    const std::int32_t gauge = g_read.change.get(gauge_field);
    if (gauge == 0) executed = page_state = 1;
    else if (gauge == 1) executed = page_state = 3;
  });
}

}  // namespace

void update_ClimbStatus() {
  follow_phase("update_ClimbStatus", g_fmc.clb_state, g_clb_page.clb_page_state, ch::climb_status);
}
void update_CruiseStatus() {
  follow_phase("update_CruiseStatus", g_fmc.crz_state, g_crz_page.crz_page_state, ch::cruise_status);
}
void update_DescentStatus() {
  follow_phase("update_DescentStatus", g_fmc.des_state, g_des_page.des_page_state, ch::descent_status);
}

void update_Export_FlightPlan() {
  rt::trap_overflow_report("update_Export_FlightPlan", [] {
    // A modification waits for EXEC: until then the gauge flies the active
    // route (EXEC sends the route itself).
    if (!g_fmc.route_built || g_route_exported || g_fmc.route_status == 2) return;
    if (hooks().calc_climb_target_altitude) hooks().calc_climb_target_altitude(plan_current_point(), true);
    add_change("FLTP", "ALL");
    queue_change(ch::perf_change, "perf_change", blocks::change_code::kByNavcomputer);
    queue_change(ch::fltplan_change, "fltplan_change", blocks::change_code::kByNavcomputer);
    g_route_exported = kTrue;
  });
}

void update_Enable_LNAV_and_VNAV() {
  rt::trap_overflow_report("update_Enable_LNAV_and_VNAV", [] {
    if (!g_fmc.pos_init_complete || !g_fmc.perf_init_complete || !g_flags.crz_alt_entered || !g_flags.oat_entered ||
        !g_flags.route_executed)
      return;
    bool queued = false;
    for (auto [field, name] : {std::pair{pn::lnav, "lnav"}, std::pair{pn::vnav, "vnav"}}) {
      if (g_read.panel.get(field) != -1) continue;
      queue(g_panel_export, "PANL", field, name, 0);
      queued = true;
    }
    if (queued) queue_change(ch::panel_change, "panel_change", blocks::change_code::kByNavcomputer);
  });
}

void update_Gross_Weight() {
  if (!g_flags.zfw_entered) return;
  const float gross = g_read.fs2k.get(blocks::fs2k::sim_fuel_weight) + g_fmc.zfw;
  // A weight that is not a number, or whose pounds leave the 32-bit range,
  // is skipped for this cycle.
  const auto pounds = whole<std::int32_t>(static_cast<double>(gross) * 1000.0);
  if (!pounds) return;
  g_fmc.gross_weight = gross;
  StatusMemory& m = status_memory();
  if (std::fabs(gross - m.last_gross_weight_sent) <= 0.1f) return;
  queue(g_performance_export, "PERF", blocks::performance::gw, "gw", *pounds);
  queue_change(ch::perf_change, "perf_change", blocks::change_code::kByNavcomputer);
  m.last_gross_weight_sent = gross;
}

}  // namespace nc
