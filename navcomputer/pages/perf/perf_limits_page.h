// PERF LIMITS: the minimum and maximum speed and Mach of the climb, cruise
// and descent, entered on the second performance page.  An entry takes
// effect at once and pulls the phase's targets into the new limits.
#pragma once

namespace nc {

void draw_perf_limits_page();
void perf_limits_lsk_2l();
void perf_limits_lsk_3l();
void perf_limits_lsk_4l();
void perf_limits_lsk_2r();
void perf_limits_lsk_3r();
void perf_limits_lsk_4r();

// Registers the draw routine and the six handlers by name.
void register_perf_limits_page();

}  // namespace nc
