// The RTE and LEGS pages: their draw routines, the LEGS page's number
// helpers and the RTE DATA wind keys.
#pragma once

#include <cstdint>
#include <string>

namespace nc {

// RTE pages, page codes 100 to 199.
void draw_route_page();

// LEGS and RTE DATA pages, page codes 200 to 299.
void draw_legs_page();
// The altitude text of LEGS list entry `entry` (0 to 99).
std::string format_constraint_text(std::int16_t& entry);
// Mach number of a calibrated airspeed (knots) at an altitude (feet).
float calc_mach_from_cas(float& cas, float& altitude);

// RTE DATA winds on 1R to 5R.
void legs_lsk_1r();
void legs_lsk_2r();
void legs_lsk_3r();
void legs_lsk_4r();
void legs_lsk_5r();
// Stores the scratchpad's wind at the point of LEGS list entry `entry`; the
// entry is overwritten with that point's plan index.
void enter_waypoint_wind(std::int16_t& entry);

// Registers the routines and keys with the frame.
void register_route_pages();

}  // namespace nc
