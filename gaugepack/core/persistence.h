#pragma once
// Saving the aircraft state into process environment variables and bringing
// it back, so that it outlives an unload and reload of the module.

#include <cstdint>

#include "gaugepack/core/aircraft_state.h"

namespace gp {

inline constexpr const char* kStateMarker = "ATR_MSYS_INIT";

// Writes every persisted field, then the marker "1" as the last variable.
void state_save(const AircraftState& s = state);

// Without the marker: saves instead.  With it: reads every persisted field
// back; a value outside its field's range is clamped into it.
void state_restore(AircraftState& s = state);

// The knob positions of one RMI gauge, kept under "<prefix>.LEFT_KNOB",
// "<prefix>.RIGHT_KNOB" and the marker "<prefix>.INIT" (prefix "ATR_RMI" or
// "ATR_RMIA").
struct RmiKnobs {
  std::int32_t left = 0;
  std::int32_t right = 0;
};
void rmi_knobs_save(const char* prefix, const RmiKnobs& knobs);
// Any non-empty marker restores; none saves the given knobs instead.
void rmi_knobs_restore(const char* prefix, RmiKnobs& knobs);

}  // namespace gp
