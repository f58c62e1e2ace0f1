// The top of descent: the gauge reports it in FM_Panel descent_warning; the
// FMC asks for a new MCP altitude while the window still shows the cruise
// level, acknowledges with 2 and pauses the simulator when so set.
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/link/fsuipc_link.h"
#include "navcomputer/status/status_common.h"
#include "navcomputer/status/status_updates.h"
#include "platform/runtime/trap.h"

namespace nc {

using namespace status_detail;
namespace pn = blocks::panel;
namespace pf = blocks::performance;

void update_check_for_tod_warning() {
  rt::trap_overflow_report("update_check_for_tod_warning", [] {
    StatusMemory& m = status_memory();
    const float mcp = g_read.performance.get(pf::mcp_altitude);
    const float cruise = g_read.performance.get(pf::crz_altitude);
    if (g_read.panel.get(pn::descent_warning) == 1) {
      if (mcp == cruise) {
        // Shown again while the gauge still reads 1: the entry saved the
        // first time stays saved.
        if (g_frame.scratchpad != kResetMcpAltitude) g_cdu.saved_scratchpad = g_frame.scratchpad;
        g_frame.scratchpad = kResetMcpAltitude;
        m.warning_shown = true;
      }
      queue(g_panel_export, "PANL", pn::descent_warning, "descent_warning", 2);
      queue_change(blocks::change::panel_change, "panel_change", blocks::change_code::kByNavcomputer);
      if (g_settings.Pause_At_TOD == 1) {
        const std::int16_t pause = 1;
        fsuipc_write_now(kOffPause, 2, &pause);  // no FSUIPC: no pause
      }
    }
    if (m.warning_shown && mcp != cruise) {
      g_frame.scratchpad = g_cdu.saved_scratchpad;
      m.warning_shown = false;
    }
  });
}

}  // namespace nc
