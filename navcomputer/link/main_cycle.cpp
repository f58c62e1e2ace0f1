/*
 * Runs one timer tick of block traffic. While linked, it reads the gauge's blocks into g_read,
 * answers change codes by queuing replies, lets the hooks work on the fresh values, and finally
 * drains the queue into the blocks that were marked dirty. The order matters: update_Current_Info
 * refreshes the change codes that update_Check_FileMaps tests and the clock second that
 * second_checker compares. Without a link, only the hooks outside the block work run.
 */
#include "navcomputer/link/main_cycle.h"

#include "navcomputer/link/block_reads.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/codes.h"

namespace nc {

namespace ch = blocks::change;
namespace pn = blocks::panel;
namespace fs = blocks::fs2k;
namespace code = blocks::change_code;

namespace {

// Calling an empty std::function throws, so a hook that was not set is skipped.
void run(const std::function<void()>& f) {
  if (f) f();
}

// Queues a CHNG field with a value.
void queue_change(blocks::I32<BlockId::Change> field, std::string_view name, std::int32_t value) {
  g_change_export.set(field, value);
  add_change("CHNG", name);
}

}  // namespace

void MainCycle::tick() {
  run(hooks().focus_return);
  if (g_flags.ref_airport_entered && g_flags.gate_entered) g_fmc.pos_init_complete = kTrue;
  if (!link_.all_linked()) link_.link_to_gauge();
  // Taken before update_Current_Info, which may replace the point with the gauge's.
  previous_current_point = plan_current_point();
  const bool linked = link_.all_linked();
  if (linked) {
    reload_countdown = static_cast<std::int16_t>(reload_countdown + 1);
    // The count goes from -1 to 0 on the first linked tick, which reads at once, then up to 19;
    // the next step turns 20 into -1 without a read. A full read thus comes every 21 linked ticks.
    if (reload_countdown == 20) reload_countdown = -1;
    if (reload_countdown == 0) update_Read_FileMaps();
    update_Current_Info();
    update_Check_FileMaps();
    run(hooks().status_updates_after_check);
    if (second_checker()) {
      run(hooks().status_updates_running);
      panel_resend();
      run(hooks().message_flag_update);
      run(hooks().optimum_altitude_update);
    }
  } else {
    run(hooks().optimum_altitude_update);
  }
  if (linked) {
    update_Write_FileMaps();
    // Until this write the flag stops the gauge's older point from replacing the one set here.
    fmc_moved_current_point = false;
  }
  run(hooks().render_cdu);
}

void MainCycle::panel_resend() {
  if (!panel_resend_pending) return;
  // Two calls only count, 0 to 1 and 1 to 2, and the third sends. Ticks with a stopped simulator
  // clock do not reach this method and do not count.
  if (resend_wait_ < 2) {
    ++resend_wait_;
    return;
  }
  resend_wait_ = 0;
  g_panel_export.set(pn::fmc_visible, panel_resend_fmc_visible);
  g_panel_export.set(pn::lts, panel_resend_lts);
  add_change("PANL", "fmc_visible");
  add_change("PANL", "lts");
  queue_change(ch::panel_change, "panel_change", code::kByNavcomputer);
  panel_resend_pending = false;
}

void MainCycle::update_Current_Info() {
  link_.map_shared_block(BlockMode::Refresh, BlockId::Change);
  if (g_read.change.get(ch::fltplan_change) == code::kGaugeClosing) {
    shut_down_();
    // Returning here skips get_sim_values, which would map the FS2K view again after the callback
    // had unmapped it.
    return;
  }
  link_.get_sim_values();
  if (!fmc_moved_current_point) {
    // The active leg indexes the route: only points the block can carry.
    if (const auto p = read_current_point()) set_plan_current_point(*p);
  }
  run(hooks().status_updates_after_read);
  // The gauge answers a captured path with 3; 2 is accepted as well.
  const std::int32_t capture = g_read.change.get(ch::descent_capture);
  if ((capture == 2 || capture == 3) && descent_capture_requested) {
    descent_capture_requested = false;
    // The answer is zeroed in the block as well; a 3 left there would end the next request at
    // once.
    queue_change(ch::descent_capture, "descent_capture", 0);
  }
}

void MainCycle::update_Check_FileMaps() {
  if (g_read.change.get(ch::fltplan_change) == code::kByGauge) {
    link_.map_shared_block(BlockMode::Refresh, BlockId::FlightPlan);
    queue_change(ch::fltplan_change, "fltplan_change", code::kByNavcomputer);
  }
  // The panel is read on every linked tick, whatever its change code says.
  link_.map_shared_block(BlockMode::Refresh, BlockId::Panel);
  g_frame.plan_map_mode = g_read.panel.get(pn::MapCtrMode) == 1;
  queue_change(ch::panel_change, "panel_change", code::kByNavcomputer);
  run(hooks().update_panel_commands);
  if (g_read.change.get(ch::perf_change) == code::kByGauge) {
    link_.map_shared_block(BlockMode::Refresh, BlockId::Performance);
    queue_change(ch::perf_change, "perf_change", code::kByNavcomputer);
  }
}

// Reads the three blocks regardless of change codes. Change and FS2K are left to
// update_Current_Info, which follows in the same tick.
void MainCycle::update_Read_FileMaps() {
  ++full_reads_;
  link_.map_shared_block(BlockMode::Refresh, BlockId::FlightPlan);
  link_.map_shared_block(BlockMode::Refresh, BlockId::Panel);
  link_.map_shared_block(BlockMode::Refresh, BlockId::Performance);
}

void MainCycle::update_Write_FileMaps() {
  const bool descent = update_cruise_reached();
  const auto& target = descent ? hooks().calc_descent_target_altitude : hooks().calc_climb_target_altitude;
  // Runs before the drain, so a change queued by the hook still goes out in this tick.
  if (target) target(plan_current_point(), true);

  export_changes(g_changes, [this](BlockId id) { link_.map_shared_block(BlockMode::Refresh, id); });
  DirtyFlags& d = g_changes.dirty();
  if (d.flight_plan) link_.map_shared_block(BlockMode::Write, BlockId::FlightPlan);
  if (d.panel) link_.map_shared_block(BlockMode::Write, BlockId::Panel);
  if (d.performance) link_.map_shared_block(BlockMode::Write, BlockId::Performance);
  // Written last, so the data is in its block before the code that announces it.
  if (d.change) link_.map_shared_block(BlockMode::Write, BlockId::Change);
  d = {};
}

bool MainCycle::second_checker() {
  const std::int32_t second = g_read.fs2k.get(fs::sim_second);
  if (second != last_sim_second_) {
    clock_stall_count_ = 0;
  } else {
    clock_stall_count_ = static_cast<std::int16_t>(clock_stall_count_ + 1);
    // Falling back to 10 keeps the 16-bit count from overflowing and still reads as stopped, since
    // 10 is not below 5.
    if (clock_stall_count_ == 10000) clock_stall_count_ = 10;
  }
  last_sim_second_ = static_cast<std::int16_t>(second);
  return clock_stall_count_ < 5;
}

}  // namespace nc
