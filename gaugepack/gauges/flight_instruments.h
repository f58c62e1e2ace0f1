#pragma once
// The airspeed, altitude and standby instruments: what their elements show
// and what their hot spots do, apart from the element records.

#include <cstdint>

#include "platform/panel/panel.h"

namespace gp {

// ---------------------------------------------------------------- airspeed
// Calibrated airspeed in knots for a Mach number at a pressure altitude in
// feet (heights above 140,000 ft count as 140,000 ft).
double calibrated_airspeed(double mach, double altitude_ft);
// The maximum-speed pointer's value.
double max_speed_pointer_value();

enum class SpeedBug { yellow, white, red, green };
// One step of a speed bug: up for the right button, down otherwise.
void step_speed_bug(SpeedBug bug, bool right);
// One call on a half of an orange-bug knob: the simulator's speed reference
// steps down (left half) or up (right half), 10 kt for a right click and 1 kt
// for any other call, within 60..400 kt; the knob's picture counter turns.
void step_orange_bug(bool up_half, std::uint32_t flags, std::int32_t& knob_picture);

extern std::int32_t asi_bug_knob_picture;
extern std::int32_t asia_bug_knob_picture;

// ---------------------------------------------------------------- altitude
// The stepped roll of a digit drum that starts rolling at fraction `start`.
double stepped_roll(double digit_value, double start);
// Drum values of the altimeter for altitude A.
double alt_last_two(double a);
double alt_hundreds(double a);
double alt_thousands(double a);
double alt_ten_thousands(double a);

// One evaluation of the altitude-alert logic; returns the light's picture
// (0 on, -1 off).
double altitude_alert_step();

// The baro knobs: ALT sets the setting a hundredth of an inch down (left
// button) or up, ALTA steps the simulator's setting.
void alt_baro_knob(std::uint32_t flags);
void alta_baro_knob(std::uint32_t flags);

}  // namespace gp
