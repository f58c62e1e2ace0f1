// The LNAV coupling of every frame: FM_Panel's power, light and LNAV words,
// the desired track to the active point, and while LNAV is engaged the
// heading hold steered to the heading the lateral guidance publishes.
#include <cmath>
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/guidance/autopilot_modes.h"
#include "platform/panel/key_events.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp {

namespace {

using blocks::BlockId;
namespace pnl = blocks::panel;
namespace k = panel::key;

constexpr std::int32_t kLightsOn = 2;

// This step last wrote 1 into FM_Panel's LNAV word.
bool lnav_published = false;

void flush_panel() { block_op(BlockId::Panel, kOpFlush); }

// Whole degrees 0 to 360 (360 itself stays).
std::int32_t wrap_track(std::int32_t t) {
  if (t < 0) return (t % 360 + 360) % 360;
  if (t > 360) return t % 360 == 0 ? 360 : t % 360;
  return t;
}

void update_desired_track(int point) {
  const auto plan = block_view<BlockId::FlightPlan>();
  if (!plan) return;
  const auto w = blocks::flight_plan::wpt(static_cast<std::size_t>(point));
  const double bearing = nav_bearing_to_point(plan->get(w.lat), plan->get(w.lon));
  if (!std::isfinite(bearing)) return;
  state.ATR_MSYS_FMC_DTRK = wrap_track(saturate_i32(bearing - 90.0));
}

}  // namespace

void lnav_coupling_reset() { lnav_published = false; }

void lnav_coupling_step() {
  {
    auto panel = block_view<BlockId::Panel>();
    if (!panel) return;
    if (!state.ATR_MSYS_ELEC_DC_EMER_BUS) {
      if (panel->get(pnl::fmc_power_b) != 0) {
        panel->set(pnl::fmc_power_b, 0);
        panel->set(pnl::fmc_power_a, 0);
        flush_panel();
      }
      return;
    }
    if (panel->get(pnl::fmc_power_b) == 0) {
      panel->set(pnl::fmc_power_b, 1);
      panel->set(pnl::fmc_power_a, 1);
      flush_panel();
    }
    const std::int32_t lts = panel->get(pnl::lts);
    if (state.ATR_MSYS_LIGHTING && lts != kLightsOn) {
      panel->set(pnl::lts, kLightsOn);
      flush_panel();
    } else if (!state.ATR_MSYS_LIGHTING && lts == kLightsOn) {
      panel->set(pnl::lts, 0);
      flush_panel();
    }
  }
  block_op(BlockId::Change, kOpRemap);
  const std::optional<int> point = fmc_active_point();
  if (!point) return;
  update_desired_track(*point);
  if (auto panel = block_view<BlockId::Panel>(); panel && panel->get(pnl::lnav) != -1) {
    // A 0 where this step published 1 is the guidance's end of the route:
    // LNAV gives way to the heading mode instead of taking the word back.
    if (state.ATR_MSYS_FMC_LNAV && lnav_published && panel->get(pnl::lnav) == 0) {
      lnav_published = false;
      autopilot_lnav_route_ended();
      return;
    }
    panel->set(pnl::lnav, state.ATR_MSYS_FMC_LNAV ? 1 : 0);
    lnav_published = state.ATR_MSYS_FMC_LNAV;
    flush_panel();
  }
  block_op(BlockId::Change, kOpRemap);
  if (!state.ATR_MSYS_FMC_LNAV) return;
  sim_key(k::kHeadingHoldOn);
  // The heading comes from a block the FMC may rewrite whole: a value that
  // is not a number leaves the bug where it is.
  if (const auto perf = block_view<BlockId::Performance>()) {
    const float heading = perf->get(blocks::performance::hdg_var);
    if (std::isfinite(heading)) sim_key(k::kHeadingBugSet, saturate_i32(heading));
  }
}

}  // namespace gp
