#include "gaugepack/fmclink/link_cycle.h"

#include <filesystem>
#include <fstream>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/sim_export.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/paths.h"
#include "sharedblocks/change.h"
#include "sharedblocks/codes.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

LinkCycleState fmc_link;

namespace {

using blocks::BlockId;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace code = blocks::change_code;

// The radio value: the four decimal digits of f mod 10000 as four hex digits.
std::uint32_t radio_bcd(std::int32_t frequency) {
  std::int32_t v = frequency % 10000;
  std::uint32_t bcd = 0;
  for (int shift = 0; shift < 16; shift += 4) {
    bcd |= static_cast<std::uint32_t>(v % 10) << shift;
    v /= 10;
  }
  return bcd;
}

bool readable_file(const char* windows_path) {
  // Opened as the readers open a file, without waiting, and not read.
  return ws::unreadable_reason(ws::resolve_path(windows_path), ws::kAnySize).empty();
}

}  // namespace

void raise_pending_code(std::int32_t& pending, ChangeKind kind) {
  if (kind == ChangeKind::Reread) {
    if (pending < 4) pending = code::kByGauge;
  } else if (pending < 2) {
    pending = code::kAcknowledged;
  }
}

void fmc_mark_changed(BlockId id, ChangeKind kind) {
  switch (id) {
    case BlockId::Performance:
      fmc_link.perf_dirty = 1;
      raise_pending_code(fmc_link.pending_perf_code, kind);
      break;
    case BlockId::Panel:
      fmc_link.panel_dirty = 1;
      raise_pending_code(fmc_link.pending_panel_code, kind);
      break;
    case BlockId::FlightPlan:
      fmc_link.fltplan_dirty = 1;
      raise_pending_code(fmc_link.pending_fltplan_code, kind);
      break;
    case BlockId::FS2K:
      fmc_link.fs2k_dirty = 1;
      return;
    default:
      return;
  }
  fmc_link.change_pending = 1;
}

std::optional<int> fmc_active_point() {
  const auto change = block_view<BlockId::Change>();
  if (!change) return std::nullopt;
  const std::int32_t p = change->get(chg::current_point);
  if (p < 0 || p >= static_cast<std::int32_t>(fp::kWptCount)) return std::nullopt;
  return p;
}

std::optional<int> fmc_route_point_count() {
  const auto plan = block_view<BlockId::FlightPlan>();
  if (!plan) return std::nullopt;
  const std::int32_t n = plan->get(fp::num_wpt);
  if (n < 0 || n > static_cast<std::int32_t>(fp::kWptCount)) return std::nullopt;
  return n;
}

std::optional<int> fmc_active_hold() {
  const auto plan = block_view<BlockId::FlightPlan>();
  if (!plan) return std::nullopt;
  const std::int32_t h = plan->get(fp::cur_hold);
  if (h < 0 || h >= static_cast<std::int32_t>(fp::kHoldCount)) return std::nullopt;
  return h;
}

void fmc_hold_exit_step() {
  const auto plan = block_view<BlockId::FlightPlan>();
  const auto change = block_view<BlockId::Change>();
  const auto perf = block_view<BlockId::Performance>();
  if (!plan || !change || !perf) return;
  if (plan->get(fp::cur_hold) == fp::kNoHold || change->get(chg::hold_status) < 100) return;
  perf->set(blocks::performance::holding, 0);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Reread);
  change->set(chg::hold_status, 5);
  plan->set(fp::cur_hold, fp::kNoHold);
  fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Reread);
  reset_leg_point_state();
}

void fmc_change_flags_step() {
  BlockSlot& change_slot = block_slot(BlockId::Change);
  if (change_slot.view == nullptr || change_slot.open != 1) return;
  block_op(BlockId::Change, kOpRemap);
  const auto change = block_view<BlockId::Change>();
  if (!change) return;  // the fresh view could not be made: unlinked until the next cycle

  fmc_hold_exit_step();

  if (change->get(chg::current_point) == code::kWriteDefaults) {
    fmc_link.defaults_written = fmc_link_write_defaults();
    return;
  }
  const std::int32_t perf_code = change->get(chg::perf_change);
  if (perf_code == code::kReloadAutopilot && block_slot(BlockId::Performance).view != nullptr) {
    read_fmc_autopilot_config();
    raise_pending_code(fmc_link.pending_perf_code, ChangeKind::Acknowledge);
    fmc_link.change_pending = 1;
  }
  if (perf_code == code::kByNavcomputer && block_slot(BlockId::Performance).view != nullptr) {
    block_op(BlockId::Performance, kOpRemap);
    raise_pending_code(fmc_link.pending_perf_code, ChangeKind::Acknowledge);
    fmc_link.change_pending = 1;
  }
  if (change->get(chg::panel_change) == code::kByNavcomputer && block_slot(BlockId::Panel).view != nullptr) {
    block_op(BlockId::Panel, kOpRemap);
    raise_pending_code(fmc_link.pending_panel_code, ChangeKind::Acknowledge);
    fmc_link.change_pending = 1;
  }
  if (change->get(chg::fltplan_change) == code::kByNavcomputer && block_slot(BlockId::FlightPlan).view != nullptr) {
    block_op(BlockId::FlightPlan, kOpRemap);
    raise_pending_code(fmc_link.pending_fltplan_code, ChangeKind::Acknowledge);
    fmc_link.change_pending = 1;
  }
  block_op(BlockId::Autopilot, kOpRemap);
  if (change->get(chg::current_point) != fmc_link.last_current_point) fmc_link.radio_tuned = 0;
}

void fmc_radio_tuning_step() {
  const auto panel = block_view<BlockId::Panel>();
  const auto plan = block_view<BlockId::FlightPlan>();
  const std::optional<int> point = fmc_active_point();
  if (!panel || !plan || !point || fmc_link.radio_tuned != 0) return;
  const std::int32_t f = plan->get(fp::wpt(static_cast<std::size_t>(*point)).frequency);
  if (f <= 0) return;
  const std::uint32_t value = radio_bcd(f);
  const bool nav2 = panel->get(blocks::panel::nav2) == 1;
  if (panel->get(blocks::panel::nav1) == 1) {
    sim_key(kKeyNav1Set, value);
    if (!nav2) {
      fmc_link.radio_tuned = 1;
      return;
    }
  }
  if (nav2) {
    sim_key(kKeyNav2Set, value);
    fmc_link.radio_tuned = 1;
  }
}

void fmc_link_cycle() {
  LinkCycleState& s = fmc_link;
  s.fs2k_dirty = s.perf_dirty = s.panel_dirty = s.fltplan_dirty = s.change_pending = 0;
  s.pending_perf_code = s.pending_panel_code = s.pending_fltplan_code = 0;

  fmc_window_state_step();

  for (BlockId id : {BlockId::Change, BlockId::Performance, BlockId::Panel, BlockId::FlightPlan, BlockId::FS2K})
    if (block_slot(id).view == nullptr) return;

  fmc_change_flags_step();
  export_fs_data();

  if (s.sim_paused != 1) {
    vertical_guidance_step();
    hold_arrival_step();
    thrust_step();
    vnav_phase_step();
    vnav_mode_step();
    lnav_leg_step();
    vnav_status_step();
    fmc_radio_tuning_step();
  }

  if (s.fs2k_dirty == 1) block_op(BlockId::FS2K, kOpFlush);
  if (s.perf_dirty == 1) block_op(BlockId::Performance, kOpFlush);
  if (s.panel_dirty == 1) block_op(BlockId::Panel, kOpFlush);
  if (s.fltplan_dirty == 1) block_op(BlockId::FlightPlan, kOpFlush);

  // A guidance step may have lost a view to a failed remap: write through
  // the views that are still there, never through a missing one.
  const auto change = block_view<BlockId::Change>();
  if (!change) return;
  if (s.change_pending == 1) {
    if (s.pending_perf_code != 0) change->set(chg::perf_change, s.pending_perf_code);
    if (s.pending_panel_code != 0) change->set(chg::panel_change, s.pending_panel_code);
    if (s.pending_fltplan_code != 0) change->set(chg::fltplan_change, s.pending_fltplan_code);
    block_op(BlockId::Change, kOpFlush);
  }
  s.last_current_point = change->get(chg::current_point);
}

void fmc_timer_proc(WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t) { fmc_link_cycle(); }

bool fmc_detect_fs2002() {
  return readable_file(".\\FS2002.exe") && readable_file(".\\FS2002.cfg") && readable_file(".\\stars.dat");
}

void fmc_link_connect() {
  if (!state.ATR_MSYS_FMC_FILEMAPS) state.ATR_MSYS_FMC_FILEMAPS = fmc_link_open_blocks();
}

void fmc_link_reset_cycle_state() {
  const WindowHandle window = fmc_link.sim_main_window;
  fmc_link = LinkCycleState{};
  fmc_link.sim_main_window = window;  // found at post-install; the timer stays on it
  state.ATR_MSYS_FMC_FILEMAPS = false;
}

void fmc_callback(panel::GAUGEHDR*, std::int32_t service, std::uint32_t) {
  LinkCycleState& s = fmc_link;
  switch (service) {
    case kServicePostInstall:
      s.sim_main_window = windowing().find_window(kSimMainWindowClass);
      windowing().set_timer(s.sim_main_window, kLinkTimerId, kLinkTimerPeriodMs, fmc_timer_proc);
      read_fmc_autopilot_config();
      return;
    case kServicePreUpdate:
      if (s.blocks_open == 0) {
        s.blocks_open = fmc_link_open_blocks() ? 1 : 0;
      } else if (s.defaults_written == 0) {
        s.defaults_written = fmc_link_write_defaults();
      }
      return;
    case kServicePreKill:
      windowing().kill_timer(s.sim_main_window, kLinkTimerId);
      return;
    case kServiceConnect:
      if (s.blocks_open == 0) {
        s.blocks_open = fmc_link_open_blocks() ? 1 : 0;
        if (s.blocks_open == 1) s.defaults_written = fmc_link_write_defaults();
      }
      s.fmc_fs2002 = fmc_detect_fs2002() ? 1 : 0;
      return;
    case kServiceDisconnect:
      fmc_closing_road();
      return;
    default:
      return;
  }
}

}  // namespace gp
