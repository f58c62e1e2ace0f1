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

// Writes target_speed of points 1 to point_count - 1 of the working route;
// with an arrival runway the point before the last gets 0.
void calc_target_speeds();

// Puts calc_target_speeds into the route's services and the restriction's
// start values into the start-up's part globals.
void install_target_speeds();

}  // namespace nc::vnav
