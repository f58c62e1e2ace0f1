#pragma once
// Connect-time synchronisation of the aircraft state with the simulator, the
// cold-and-dark reset, and the initial condition-lever positions.  Variables
// are read and key events sent through sim().

#include "gaugepack/core/aircraft_state.h"

namespace gp {

void sync_state_with_simulator(AircraftState& s = state);
void cold_dark_reset(AircraftState& s = state);
void set_initial_condition_levers(AircraftState& s = state);

}  // namespace gp
