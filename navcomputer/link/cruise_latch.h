// The flight's latches that the cycle keeps between cycles: cruise reached
// (from then on the targets are the descent's) and the hold at the fix of
// leg 1 announced.  One state for the whole program: the cycle's target
// step and the waypoint passage read the same latch.  Both are cleared when
// the aircraft is back on the ground after a flight, when the whole route
// is cleared and when a plan is loaded, so that a second flight in one run
// starts with climb targets and announces its first-leg hold again.
#pragma once

#include <limits>

namespace nc {

struct FlightLatches {
  bool cruise_reached = false;
  // The level the descent begins from: the cruise altitude when the cruise
  // was reached, the highest altitude flown since the latch when a top of
  // descent passed in the climb set it (none until then).
  float descent_top_ft = std::numeric_limits<float>::infinity();
  bool first_leg_hold_sent = false;
  bool airborne = false;  // the aircraft has left the ground since the last reset
};

FlightLatches& flight_latches();

// Clears both latches (the route clearing and the plan load call it).
void reset_flight_latches();

// Height above the ground at or below which the aircraft counts as on the
// ground.
inline constexpr float kOnGroundHeightFt = 50.0f;

// One cycle's update from the FM_FS2K read copy and the FMC state: a landing
// (on the ground after having been airborne) resets the latches; then, with
// a cruise altitude entered, cruise is reached once the altitude is within
// 250 ft of it, or once the airborne aircraft has passed the top of descent
// before that.  Returns cruise_reached.
bool update_cruise_reached();

// The level the descent begins from: the cruise altitude, or the top of a
// climb that met the top of descent under it.
float descent_top_ft();

}  // namespace nc
