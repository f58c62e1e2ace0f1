// The performance model's fitted curves: takeoff and assumed-temperature N1
// with its reduction, climb, go-around and maximum-continuous N1, holding
// speed and fuel flow.  Pure functions: no state, no globals.  Temperatures
// in degrees C, altitudes in feet, N1 in percent.  Values the fits store in
// a 32-bit float are rounded there; everything else is double precision.
// Outside their intervals the functions give 0; they reject no input.
#pragma once

#include <cstdint>

namespace nc::perf {

// Takeoff rating codes 24 (TO), 22 (TO-1), 20 (TO-2); any other code gives 0.
float calc_takeoff_n1(float temperature, float altitude, std::int16_t rating);
float calc_assumed_temp_n1(float oat, float sel_temp, float altitude, std::int16_t rating);
float calc_assumed_temp_n1_delta(float temp_difference, float oat, std::int16_t rating);

// Climb rating word 0 (CLB), 1 (CLB-1), 2 (CLB-2); any other word gives 0.
float calc_climb_n1(float temperature, float altitude, std::int16_t climb_rating);
float calc_go_around_n1(float temperature, float altitude, std::int16_t rating);
float calc_continuous_n1(float temperature, float altitude);

// Gross weight in thousands of pounds; 0 outside 0..99999 ft.
float calc_hold_speed(std::int32_t altitude, float gross_weight);
// Fuel flow per hour; 0 outside -99999..99999 ft.
float calc_fuel_flow(std::int32_t altitude, float n1);

// The sixth-degree term of the go-around curve of codes 22 and 20 from 40 to
// below 50 degrees C: keeps that curve between its neighbours up to 7000 ft.
inline constexpr double kGoAround22At40C6 = -0.00002;

// Puts the model into the route's services (predictions, predicted N1).
void install_perf_model();

}  // namespace nc::perf
