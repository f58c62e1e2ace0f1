#pragma once
// The steps that the master system gauge calls in a fixed order, each built
// by its own part of the module (systems, guidance, fmclink, displays).
// steps_default.cpp gives every one a weak, empty definition, so the frame
// links and runs before a step is written; the part that writes a step simply
// defines the same function and the linker takes it in place of the empty one.

#include <cstdint>

namespace gp {

// Per frame (MSYS pre-update), after read_model_id.
void lnav_coupling_step();
void gpws_callouts_step();
void power_management_step();
void takeoff_callouts_step();

// The 100 ms systems timer, in this order.
void battery_step();
void external_power_step();
void generators_step();
void buses_step();
void fuel_step();
void engine_start_step();
void hydraulics_step();
void bleed_step();
void fire_bottles_step();
void speed_limits_step();
void autopilot_mode_step();
void panel_lighting_step();
void low_torque_flag_step();
void mixture_hold_step();
void pushback_step();
void cat2_monitor_step();

// Connect, post-install and disconnect.
void fsuipc_link_open();
void fsuipc_link_mark_closed();
void fmc_link_connect();
void load_performance_record();
// Starts the drawing library (version 1, no debug callback, background
// thread and external codecs not suppressed) and returns its token.
std::uintptr_t graphics_startup();
void graphics_shutdown(std::uintptr_t token);

}  // namespace gp
