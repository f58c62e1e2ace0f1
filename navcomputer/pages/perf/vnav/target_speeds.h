// The speed of every intermediate route point by the flight phase it lies
// in (climb before the top of climb, descent after the top of descent,
// cruise between), with the speed restriction on climb and descent points
// at or below its altitude.
#pragma once

#include <cstdint>

namespace nc::vnav {

// The speed restriction the CLB and DES pages set: knots and feet, 250 kt
// at or below 10000 ft at start-up.
extern std::int32_t spd_rest_speed;
extern std::int32_t spd_rest_alt;
inline constexpr std::int32_t kDefaultSpdRestSpeed = 250;
inline constexpr std::int32_t kDefaultSpdRestAlt = 10000;

// A target speed of 1000 or more is a fixed speed (speed + 1000).
inline constexpr std::int16_t kFixedSpeedMark = 1000;
inline constexpr std::int16_t kRunwaySpeedBelowRestriction = 210;

// The speed a new hold flies at `altitude` (ft) when the holding-speed model
// gives `model_speed` (kt), bounded as the phase targets are: within the
// descent limits of PERF LIMITS, at or below the restriction altitude no
// faster than the restriction speed, and always a speed the RTE HOLD page
// itself accepts (210 to 335 kt).  The model is fitted for far heavier
// weights than this aircraft's, where it runs to 500 kt and more; a model
// speed that is not a number gives the lowest speed.
float bounded_hold_speed(float model_speed, std::int32_t altitude);
inline constexpr float kLowestHoldSpeed = 210.0f, kHighestHoldSpeed = 335.0f;

// Writes target_speed of points 1 to point_count - 1 of the working route;
// with an arrival runway the point before the last gets 0.
void calc_target_speeds();

// Puts calc_target_speeds into the route's services and the restriction's
// start values into the start-up's part globals.  (The holding speed joins
// the services with the performance model, at start-up.)
void install_target_speeds();

}  // namespace nc::vnav
