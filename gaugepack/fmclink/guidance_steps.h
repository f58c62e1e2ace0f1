#pragma once
// The guidance steps that the link cycle runs, in its order, and the two
// guidance services the link calls.  guidance_defaults.cpp gives each a weak,
// empty definition; the guidance part defines the same functions and the
// linker takes its definitions instead.

namespace gp {

void vertical_guidance_step();
void hold_arrival_step();
void thrust_step();
void vnav_phase_step();
void vnav_mode_step();
void lnav_leg_step();
void vnav_status_step();

// Reads section FMC_AUTOPILOT of the FMC configuration file (post-install,
// and when Navcomputer asks with perf_change 99).
void read_fmc_autopilot_config();
// Ends the lateral guidance's leg state when Navcomputer ends the hold.
void reset_leg_point_state();

}  // namespace gp
