// The takeoff and approach reference pages and the engine-rating page:
// TAKEOFF REF (60) with the takeoff N1 and the cycle's V2 + 20, N1 LIMIT
// (1400) with the ratings and T/R ALT, APPROACH REF (80) with Vref.
#pragma once

#include "navcomputer/navdata/aviation_formulas.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/route/predictions.h"
#include "platform/runtime/trap.h"

namespace nc {

// TAKEOFF REF.
void draw_takeoff_ref_page();
void takeoff_ref_lsk_1l();
void takeoff_ref_lsk_2l();
void takeoff_ref_lsk_1r();
void takeoff_ref_lsk_2r();
void takeoff_ref_lsk_3r();
// Every cycle: V2 + 20 from the takeoff tables and the maximum go-around
// N1, queued for the panel.
void get_v2_plus_20();
// The takeoff N1 of the rating in force at the aircraft's altitude into
// to_n1_1/to_n1_2 (with the OAT and SEL TEMP; the caller checks what it needs).
void takeoff_n1_step();

// N1 LIMIT.
void draw_n1_limit_page();
void n1_limit_lsk_1l();
void n1_limit_lsk_2l();
void n1_limit_lsk_3l();
void n1_limit_lsk_4l();
void n1_limit_lsk_6l();
void n1_limit_lsk_1r();
void n1_limit_lsk_2r();
void n1_limit_lsk_3r();
void n1_limit_lsk_4r();
void n1_limit_lsk_6r();
// The standard-atmosphere temperature is navdata's standard_temperature.
// Above 50 ft over the ground (a height that is not a number is ground).
bool airborne();

// APPROACH REF.
void draw_approach_ref_page();
void approach_ref_lsk_1r();
void approach_ref_lsk_2r();
void approach_ref_lsk_3r();
void approach_ref_lsk_4r();
// Vref in knots for a gross weight (thousands of pounds) and flaps 15, 30
// or 40; 0 for any other flap.
std::int16_t calc_vref(float gross_weight, std::int16_t flap);
// Recomputes the three Vref values and sends the VREF in force when the
// panel holds another one.
void update_Vref();

// Shared by the three pages.
namespace ref_entry {
inline constexpr const char* kInvalidEntry = "INVALID ENTRY";
inline constexpr const char* kDegree = "\xB0";
// The scratchpad's number; nothing when it is not one.
std::optional<double> number(std::string_view text);
// The airport temperatures the takeoff figures can use, degrees C: the
// takeoff tables end below 70 C, and nothing colder than -54 C is flown.
inline constexpr double kMinAirportCelsius = -54, kMaxAirportCelsius = 69;
inline bool usable_airport_celsius(double c) { return c >= kMinAirportCelsius && c <= kMaxAirportCelsius; }
// Degrees C to F: n x 9 / 5 + 32, rounded half to even.
std::int16_t to_fahrenheit(std::int16_t celsius);
// Runs a key's entry; a run-time error inside refuses the entry.
template <class Body>
void entry_trap(Body&& body);
// The go-around, takeoff, assumed-temperature, climb and continuous N1 of
// the performance model (0 while the model is not installed).
float go_around_n1(float temperature, float altitude, std::int32_t code);
float climb_n1(float temperature, float altitude, std::int32_t rating);
float continuous_n1(float temperature, float altitude);
// The OAT entered on TAKEOFF REF or N1 LIMIT, stored and sent; an assumed
// temperature it reaches is no longer one (dropped, the gauge told 999).
inline constexpr std::int32_t kNoSelTemp = 999;
void store_oat(std::int16_t celsius, std::int16_t fahrenheit);
// A SEL TEMP, stored and sent; false (nothing changes) when it is not above
// the OAT entered: an assumed temperature never raises the takeoff N1.
bool store_sel_temp(std::int16_t celsius, std::int16_t fahrenheit);
// The go-around N1 that APPROACH REF shows and the gauge is sent: at the
// destination's elevation, with the takeoff OAT and rating in force; none
// without an OAT or outside 0 to kMostN1.
inline constexpr float kMostN1 = kHighestN1;
std::optional<float> go_around_limit();
// "00.0 / 00.0" of a value.
std::string n1_pair(float value);
template <class Body>
void entry_trap(Body&& body) {
  if (!rt::trap_and_leave(static_cast<Body&&>(body))) show_fmc_message(kInvalidEntry);
}
}  // namespace ref_entry

// Registers the pages, their keys and the cycle updates.
void register_ref_pages();

}  // namespace nc
