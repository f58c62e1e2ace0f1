#pragma once
// The engine, flap, gear, fuel, trim, brake and clock indicators: what their
// elements show and what their hot spots do, apart from the element records.

#include <cstdint>

#include "platform/panel/panel.h"

namespace gp {

extern double eng2_fuel_unit_weight;
extern double fqty_fuel_unit_weight;

// ENG1 read-outs and lights (engine 1 or 2).
void eng1_torque_text(int engine, panel::ElementHeader* element);
void eng1_np_text(int engine, panel::ElementHeader* element);
void eng1_itt_text(int engine, panel::ElementHeader* element);
double eng1_itt_light(int engine);
// Gas-generator dial pointers: the first shows the engine's speed, the
// second its second value (the same speed on the 42-300).
double eng1_gg_pointer(int engine, bool second);
// NP needles: the unlit needle stops at 1.02, the lit one does not.
double eng1_np_needle(int engine, bool lit);
// The manual torque bug of an engine: one call of its hot spot.
void eng1_torque_bug_step(int engine, std::uint32_t flags);
// The NP target of the tooltips.
double eng1_np_target();

// ENG2 fuel-used counter of tank 1 or 2 (engine 1 or 2).
void eng2_fuel_used_text(int engine, panel::ElementHeader* element);
void eng2_fuel_used_reset(int engine);

// GEAR: a position light's picture from the gear variable, the lever
// picture (keeps the gear down on the ground) and the lever's hot spot.
double gear_light_picture(double position);
double gear_lever_picture();
void gear_lever_click();

// FQTY read-out of tank 1 or 2.
void fqty_text(int tank, panel::ElementHeader* element);

// BPRS needles: accumulator, right and left brakes.
double brake_accumulator();
double brake_right();
double brake_left();

void eng1_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void eng2_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void gear_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);
void fqty_callback(panel::GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra);

}  // namespace gp
