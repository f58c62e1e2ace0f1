// HOLD AT on the LEGS page: a new hold at a fix of the route, opened on its
// RTE HOLD page; and the key-script runner's "holdpt K" command, which
// prints hold_pt record K of FM_Flight_Plan as the gauge reads it.
#pragma once

#include <cstdint>
#include <string_view>

namespace nc {

// A new hold flies the route services' holding speed of its altitude and
// the gross weight; without the performance model, kStandInHoldSpeed.
inline constexpr float kStandInHoldSpeed = 210.0f;

// Creates a hold at the route point 1 to point_count - 1 whose trimmed ident
// equals the trimmed `ident` and opens its page; false when no point has it.
// Five holds already: nothing changes and "INVALID ENTRY" is shown.
bool hold_at(std::string_view ident);

// LEGS 6L while LEGS is in its HOLD AT state with the LEGS rows shown: HOLD
// AT with the scratchpad's ident, then the scratchpad is cleared.
void legs_hold_at_key();

void register_hold_commands();

}  // namespace nc
