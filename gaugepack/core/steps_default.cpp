#include "gaugepack/core/steps.h"

#define GP_DEFAULT __attribute__((weak))

namespace gp {

GP_DEFAULT void lnav_coupling_step() {}
GP_DEFAULT void gpws_callouts_step() {}
GP_DEFAULT void power_management_step() {}
GP_DEFAULT void takeoff_callouts_step() {}

GP_DEFAULT void battery_step() {}
GP_DEFAULT void external_power_step() {}
GP_DEFAULT void generators_step() {}
GP_DEFAULT void buses_step() {}
GP_DEFAULT void fuel_step() {}
GP_DEFAULT void engine_start_step() {}
GP_DEFAULT void hydraulics_step() {}
GP_DEFAULT void bleed_step() {}
GP_DEFAULT void fire_bottles_step() {}
GP_DEFAULT void speed_limits_step() {}
GP_DEFAULT void autopilot_mode_step() {}
GP_DEFAULT void panel_lighting_step() {}
GP_DEFAULT void low_torque_flag_step() {}
GP_DEFAULT void mixture_hold_step() {}
GP_DEFAULT void pushback_step() {}
GP_DEFAULT void cat2_monitor_step() {}

GP_DEFAULT void fsuipc_link_open() {}
GP_DEFAULT void fsuipc_link_mark_closed() {}
GP_DEFAULT void fmc_link_connect() {}
GP_DEFAULT void load_performance_record() {}
GP_DEFAULT std::uintptr_t graphics_startup() { return 0; }
GP_DEFAULT void graphics_shutdown(std::uintptr_t) {}

}  // namespace gp
