#include "gaugepack/fmclink/guidance_steps.h"

#define GP_DEFAULT __attribute__((weak))

namespace gp {

GP_DEFAULT void vertical_guidance_step() {}
GP_DEFAULT void hold_arrival_step() {}
GP_DEFAULT void thrust_step() {}
GP_DEFAULT void vnav_phase_step() {}
GP_DEFAULT void vnav_mode_step() {}
GP_DEFAULT void lnav_leg_step() {}
GP_DEFAULT void vnav_status_step() {}
GP_DEFAULT void read_fmc_autopilot_config() {}
GP_DEFAULT void reset_leg_point_state() {}

}  // namespace gp
