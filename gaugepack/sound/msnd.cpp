// The sound gauge MSND: loads the sounds after MSYS's post-install has found
// the simulator window, plays the requests on every post-update and releases
// everything at the pre-kill.

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/sound/sound_player.h"

namespace gp {

void msnd_callback(panel::GAUGEHDR*, std::int32_t service, std::uint32_t) {
  if (!msys.connected) return;
  switch (service) {
    case kServicePostInstall: sound_init(msys.sim_main_window, msys.resource_module); break;
    case kServicePostUpdate: sound_player_step(); break;
    case kServicePreKill: sound_release(); break;
    default: break;
  }
}

GP_GAUGE(MSND, nullptr, nullptr, msnd_callback);

}  // namespace gp
