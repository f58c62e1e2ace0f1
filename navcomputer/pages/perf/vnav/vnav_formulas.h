// The VNAV engine's helpers: the climb-rate model, the deceleration
// allowance of the descent, the constraint look-ups and the one-second
// climb steps.
#pragma once

#include <cstdint>

#include "navcomputer/pages/perf/vnav/vnav_route.h"

namespace nc::vnav {

// 5280 ft per nautical mile on a 3-degree path.
inline constexpr double kPathGradient = 0.05240777928304115;  // tan(3 deg), computed in double
inline constexpr double kFeetPerNm = 5280.0;
inline constexpr double kPathFeetPerNm = kFeetPerNm * kPathGradient;
inline constexpr float kSpeedLimitAltitude = 10000.0f;
inline constexpr std::int16_t kSpeedBelowLimit = 250;
inline constexpr std::int32_t kMinClimbRate = 500;  // ft/min

// Climb rate in feet per minute from the blend of four quartic fits in
// altitude / 2000 (two speeds, full and empty tanks): the fuel fraction
// `fuel_percent` / 100 blends full and empty, the indicated airspeed blends
// (and beyond 230 to 290 kt extrapolates) the two speeds; rounded half to
// even, at least 500. `mode` is taken and not used (every caller passes 0).
std::int32_t calc_vertical_rate(float fuel_percent, std::int32_t altitude, std::int16_t mode, std::int16_t ias);

// How far before its base the descent path reaches the base's altitude: the
// gauge's own rule (sharedblocks/descent_path.h), so that the top of descent
// placed here is the one the gauge flies: 5 NM, plus (descent speed - 240)
// / 10 for the descent from a cruise above 10000 ft to a base under it (it
// slows down once, where it crosses 10000 ft) with the descent speed above
// 240 kt.
float calc_descent_allowance(const Inputs& in, double target_ft);

// The altitude cap of the climb segment from point i: the first point from
// i + 2 on whose restriction is the climb's (a departure's, or one before
// the top of descent `tod_at`, distance from the origin) and that is not an
// "A" or "N" point: its altitude ("B", "T"), the middle of its window
// ("M"), 0 for any other letter; 0 when there is none.
float find_next_climb_constraint(const RouteView& r, int i, float tod_at);

// The altitude floor of the descent at point i: the first "T" or "A" point
// (its altitude) or "M" point (its upper limit) from i to the point before
// the last; the destination elevation when there is none.
float find_next_descent_constraint(const RouteView& r, int i);

// Counters of one profile computation, for the benchmark and the tests.
struct Stats {
  std::int32_t climb_steps = 0;     // simulated seconds
  std::int32_t distance_calls = 0;  // great-circle distances of the descent
  std::int32_t reanchors = 0;
};

// What a climb step works with: the route, the inputs and the airspeed rule.
struct Context {
  const RouteView& route;
  const Inputs& in;
  const TasFunction& tas;
  Stats& stats;
};

// Ground speed on leg `leg` with the wind of point `wind_point`.
float ground_speed(const Context& c, float tas, int leg, int wind_point);

// One-second climb integration from point i towards the end distance `end`:
// while A < L and X <= end (and, below 10000 only, A <= 10000) the altitude
// rises by one second of the climb rate and the distance by the average of
// the old and new ground speed. S (ground speed), A and X are updated.
struct ClimbState {
  float S = 0;  // ground speed, knots
  float V = 0;  // indicated airspeed, knots
  float A = 0;  // altitude, feet
  float L = 0;  // limit of the segment, feet
  float X = 0;  // distance from the origin, NM
};
void calc_climb_step_below_10000(const Context& c, ClimbState& s, float end, int i);
void calc_climb_step(const Context& c, ClimbState& s, float end, int i);

// Rounds half to even into a 32-bit altitude, saturating at the range ends.
std::int32_t round_altitude(double x) noexcept;

}  // namespace nc::vnav
