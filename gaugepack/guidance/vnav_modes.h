#pragma once
// VNAV mode management: the target altitude, the state transitions, the
// MCP disconnect and the mode step, which calls the flight steps
// (vnav_flight.h) that fly each mode.  The state both share across cycles is
// in vnav_state.h.

#include <cstdint>

#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_state.h"

namespace gp {

// The log of VNAV state changes, relative to the simulator's folder.
inline constexpr const char* kVnavLogFile = ".\\PerformanceGauge.txt";
// The log is appended to at every mode change of every flight; once it has
// reached this size it starts again empty, so that it never fills the disk.
inline constexpr long kVnavLogLimitBytes = 1L << 20;

float vnav_target_altitude_step();
float step_climb_target_altitude();
void vnav_state_transitions();
std::int32_t vnav_mcp_disconnect();

}  // namespace gp
