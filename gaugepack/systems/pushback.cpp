#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/fsuipc_link.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {
constexpr std::uint32_t kOffPushbackState = 0x31F0;
constexpr std::int32_t kNoPushback = 3;
constexpr std::int32_t kCommandStop = 3;
}  // namespace

// Starts or stops the simulator's pushback from the present values alone.
// A read that fails (the link closed) leaves the state at "no pushback", so
// a running pushback is stopped and none is started.
void pushback_step() {
  const double ground_speed = sim_var(panel::var::kGroundSpeed);
  const double running = sim_var(panel::var::kPushbackRunning);
  std::int32_t fs_state = kNoPushback;
  std::uint32_t result = 0;
  fsuipc_link_read(kOffPushbackState, 4, &fs_state, &result);
  fsuipc_link_process(&result);
  if (ground_speed > 2.0 || fs_state == kNoPushback || state.ATR_MSYS_PUSH_CMD == kCommandStop) {
    if (running == 1.0) sim_key(panel::key::kPushbackToggle);
    return;
  }
  if (running == 0.0 && fs_state >= 0 && fs_state <= 2) sim_key(panel::key::kPushbackToggle);
}

}  // namespace gp
