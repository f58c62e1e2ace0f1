#pragma once
// The DES page: descent speed (ECON or selected), path or speed descent, the
// speed restriction, the descent capture, and the next descent target's
// figures. Entries go to the page's own record; EXEC sends them.

#include <cstdint>
#include <string>

namespace nc {

// Degrees from the aircraft down to the descent target; kept while there
// is no target or the aircraft is at it.
extern float vertical_bearing;

void draw_descent_page();
void descent_lsk_2l();
void descent_lsk_3l();
void descent_lsk_5l();
void descent_lsk_5r();
void descent_lsk_6r();

// The ECON descent speed of the cost index (80 without one) into the page.
void set_econ_descent_speed();
// "HHMM Z / D.d NM" to route point `point` along the route from the active
// point; sets vertical_bearing.
std::string calc_descent_page_data(std::int16_t point);

void register_descent_page();

}  // namespace nc
