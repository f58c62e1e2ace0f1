// Where the aircraft is on a hold's racetrack, when it next crosses the
// fix (FIX ETA) and how long the fuel lets it keep holding (HOLD AVAIL).
#pragma once

#include <cstdint>
#include <string_view>

namespace nc {

// HOLD AVAIL never shows more than 99 hours 59 minutes.
inline constexpr std::int32_t kMaxHoldAvail = 9959;
// Ground speed taken when the simulator gives none.
inline constexpr float kStandInGroundSpeed = 300.0f;  // kt

// The side of the pattern the aircraft is on, from the bearings (degrees)
// of the fix A, the corners B, C, D and the aircraft from the pattern's
// centre: 1 before corner 1 ... 4 on the inbound leg, 0 when the corners are
// not in flying order around the centre or the turn is neither "R" nor "L".
std::int16_t find_hold_side(float a, float b, float c, float d, float aircraft, std::string_view turn) noexcept;

// Stores fix_eta and hold_avail of hold `index` from the aircraft's
// position, ground speed, clock, fuel and fuel flow, the route's predicted
// fuel and the reserves.  An index outside the table does nothing.
void calc_hold_progress(std::int16_t& index);

}  // namespace nc
