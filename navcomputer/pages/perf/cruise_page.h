#pragma once
// The CRZ page: cruise altitude, cruise speed (ECON, selected, LRC), the
// step altitude with its savings, and the cruise figures. Entries go to the
// page's own record; EXEC sends them.

#include <cstdint>
#include <string>

namespace nc {

void draw_cruise_page();
void cruise_lsk_1l();
void cruise_lsk_2l();
void cruise_lsk_5l();
void cruise_lsk_6l();
void cruise_lsk_1r();

// "HHMM.t": t counts the whole ten-second intervals of the minute.
std::string ten_second_time(float t);
// The penalty in percent of flying `step_alt` against `opt_alt`; set B
// while the cruise is not yet active on the page (state 1), else set A.
double step_penalty(std::int32_t opt_alt, std::int32_t step_alt, bool set_b);

void register_cruise_page();

}  // namespace nc
