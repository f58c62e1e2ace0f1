#pragma once
// The path descent's vertical speed and speed target: the 3-degree path's
// rate toward the FMC's target, given way to the speed where the idle
// descent would run on past it, and speed targets never above VMO or MMO.

#include <cstdint>

namespace gp {

// The steepest path descent the ATR flies: about its flight-idle descent at
// the descent speeds (1,800 ft/min at 240 kt).  A steeper one only gathers
// speed toward VMO and dives through the level-off at the next constraint.
inline constexpr float kSteepestPathFpm = 2000.0f;

// The path's vertical speed from altitude a down to the target by `end` nm
// (5 nm or more) before the reference point, d nm ahead, at this cycle's
// ground speed.  With that point reached while still above the target (a
// floor kept till its point with the next constraint close behind it) the
// descent goes on as steeply as the aircraft flies; the level-off at the
// target ends it.
float path_vertical_speed(float tgt, float a, float d, float end);

// The path gives way to the speed: once this cycle's airspeed lies more
// than kSpeedBandKt above its target, the path's descent V (negative) eases
// by kGiveWayFpmPerKt for each knot more, down to level flight, so that
// the idle descent never runs on toward VMO or a flap limit.  The path is
// rejoined (at most kSteepestPathFpm) once the speed is back in its band.
inline constexpr float kSpeedBandKt = 5.0f;
inline constexpr float kGiveWayFpmPerKt = 150.0f;
float give_way_to_speed(float V, float target_kt);

// A speed target never above speed_limit_kt() (VMO and MMO less a margin):
// the FMC's ECON descent speed may lie above them.
std::int32_t capped_speed(std::int32_t speed);

}  // namespace gp
