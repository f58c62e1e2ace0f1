#pragma once
// The control-stand window (CSNL, CSTD), the pedestal trim panel (TRMS) and
// the window backgrounds and click areas that lead between the overhead,
// control-stand and pedestal windows.

#include <array>
#include <cstdint>

#include "platform/panel/panel.h"

namespace gp {

// Rendered height of the CSTD background over 864: turns mouse positions
// in window pixels into lever values.
extern double cstd_scale;
// Aileron trim switch, rudder trim knob, pitch trim switch: 0 held left
// (up), 1 centre, 2 held right (down).
extern std::array<std::uint32_t, 3> trim_switch_position;

enum class Levers { first, both, second };

// Drawn positions (vertical offsets in pixels) of the levers.
double power_lever_offset(int engine);
double condition_lever_offset(int engine);

// Lever areas: the left press at y (from the top of the area, window
// pixels) takes hold of the levers where they stand; a left drag to y moves
// their handles with the pointer, a pixel for a pixel, each value passed
// sent (a drag without a hold takes hold); a right click is the notch.
void power_lever_grab(Levers levers, std::int32_t y);
void power_lever_drag(Levers levers, std::int32_t y);
void power_lever_notch(Levers levers);
void condition_lever_grab(Levers levers, std::int32_t y);
void condition_lever_drag(Levers levers, std::int32_t y);
void condition_lever_notch(Levers levers);
void fuel_shutoff_feather(int engine);
void parking_brake_click();

enum class TrimSwitch { aileron = 0, rudder = 1, pitch = 2 };
// One event on a half of a trim switch (second: right or lower half).
void trim_switch_event(TrimSwitch which, bool second_half, std::uint32_t flags);

void csnl_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void cstd_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void ohnl_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

}  // namespace gp
