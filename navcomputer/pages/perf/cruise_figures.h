#pragma once
// The cruise speeds (long-range and economy) and the time and distance to
// the top of descent or to the step point, behind the CRZ page.

#include <cstdint>

#include "navcomputer/pages/perf/clock_time.h"

namespace nc {

// The lowest Mach the speed-limit lowering goes down to.
inline constexpr float kLowestLoweredMach = 0.001f;

// Long-range cruise Mach by altitude band and weight (thousands of pounds);
// 0 below 0 ft and above 99999 ft.
float lrc_table_mach(float weight, std::int32_t altitude) noexcept;

// Lowers `mach` in steps of 0.001 while its CAS at `altitude` is within 10 kt
// of the speed-limit line (never below kLowestLoweredMach); sets `cas` to
// the CAS of the Mach kept.
void lower_under_speed_limit(float& mach, std::int16_t& cas, std::int32_t altitude);

// Sets the CRZ page's Mach and CAS to the LRC speed for `weight` at
// `altitude` (the Mach from the table and the CAS at that altitude).
void calc_lrc_speed(float weight, std::int32_t altitude);
// Sets the CRZ page's Mach and CAS to the ECON speed of the cost index in
// force at the page's cruise level (cruise_level()), within PERF LIMITS.
void calc_econ_cruise_speed();


// Time and distance flown at a ground speed first `gs_first` then `gs`
// (knots), one-second steps, until past `distance` NM: the closed form of
// the plain loop (while X <= D and the previous GS > 100).
struct Run {
  double distance = 0;
  std::int64_t seconds = 0;
};
Run run_to_distance(double gs_first, double gs, double distance) noexcept;

// TO T/D or the step point from the simulator's state, while within 100 ft
// of the cruise altitude. Raises run-time errors; the cycle update wraps it.
void distance_time_crz_body();
// The cycle update: the body under its trap.
void distance_time_crz();
// Registers distance_time_crz as the cycle update of that name.
void register_cruise_figures();

}  // namespace nc
