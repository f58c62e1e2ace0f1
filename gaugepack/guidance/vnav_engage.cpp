// VNAV taken and left from the autopilot panel.  The VNAV button only asks
// (AircraftState aplt_vnav_pressed); this step, at the head of every
// systems tick, answers in FM_Panel's VNAV word, which the FMC makes
// available (0) once the route, the positions and the performance are in.
// VNAV flies the pitch itself, so it and the panel's vertical modes take
// turns: engaging VNAV ends IAS, VS or ALT, and one of them taken while VNAV
// flies leaves VNAV.  The glide slope keeps the pitch: VNAV is not taken
// while the approach is selected.
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/guidance/autopilot_modes.h"
#include "sharedblocks/panel.h"

namespace gp {

namespace {

using blocks::BlockId;
namespace pnl = blocks::panel;

constexpr std::int32_t kVnavEngaged = 1;
constexpr std::int32_t kVnavAvailable = 0;
constexpr std::int32_t kLateralApproach = 3;
constexpr std::int32_t kVerticalGlideSlope = 4;

}  // namespace

void vnav_engagement_step() {
  const bool pressed = state.aplt_vnav_pressed;
  state.aplt_vnav_pressed = false;
  auto panel = block_view<BlockId::Panel>();
  if (!panel) {
    state.aplt_vnav_engaged = false;
    return;
  }
  const std::int32_t word = panel->get(pnl::vnav);
  std::int32_t next = word;
  std::int32_t& vmode = state.ATR_MSYS_APLT_VMODE;
  const bool approach = state.ATR_MSYS_APLT_HMODE == kLateralApproach || vmode == kVerticalGlideSlope;
  if (pressed) {
    if (word == kVnavEngaged) {
      next = kVnavAvailable;
    } else if (word == kVnavAvailable && !approach) {
      next = kVnavEngaged;
      vmode = 0;  // the panel's vertical mode gives the pitch to VNAV
    }
  } else if (word == kVnavEngaged && vmode != 0 && vmode != state.ATR_MSYS_APLT_OLD_VMODE) {
    next = kVnavAvailable;  // a vertical mode taken on the panel: VNAV lets go
  }
  if (next != word) {
    panel->set(pnl::vnav, next);
    block_op(BlockId::Panel, kOpFlush);
    fmc_mark_changed(BlockId::Panel, ChangeKind::Reread);
  }
  state.aplt_vnav_engaged = next == kVnavEngaged;
}

}  // namespace gp
