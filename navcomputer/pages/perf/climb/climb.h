// The climb: target climb speeds by mode, the time and distance to the next
// climb target with the top-of-climb point sent to the gauges, and the CLB
// page (code 900) with its line-select keys.
#pragma once

#include <cstdint>
#include <string>

namespace nc {

// Latched once the top of climb is passed; clear_route resets it.
extern std::int16_t toc_passed;

// Sets the CLB page's speed and Mach from the climb mode (ECON from the
// cost index, MAX RATE and MAX ANGLE from the weight band). With `apply`
// they also become the executed climb targets and are sent to the gauges.
void calc_climb_speed(bool apply);
// The Mach of a CAS at 26400 ft and back (CAS rounded half to even).
float climb_mach_of_cas(double cas);
std::int16_t climb_cas_of_mach(double mach);

// "hhmm Z / d.d NM" to the target point (888 = the cruise altitude), or the
// dashes; places or withdraws the T/C in the exported VNAV points.
std::string dist_time_climb(std::int16_t target_point);

// The speed restriction code the gauges decode: speed x 1000 + altitude / 100
// (the altitude part at most 999).
std::int32_t spd_alt_rest_code(std::int32_t speed, std::int32_t altitude);
// The SPD REST entry, shared with the DES page: sets and sends the restriction.
void spd_rest_entry();

void draw_climb_page();
void climb_lsk_1l();
void climb_lsk_2l();
void climb_lsk_3l();
void climb_lsk_4l();
void climb_lsk_5l();
void climb_lsk_6l();

// Installs the page, its keys, the cycle's dist_time_climb, the ECON climb
// service and the T/C latch reset.
void register_climb_pages();

}  // namespace nc
