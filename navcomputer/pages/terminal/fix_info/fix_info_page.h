// The FIX INFO page: the reference fix, up to three radial or distance rows
// with their crossings of the route ahead, the abeam point, and the
// refresh of their distances to go as the aircraft flies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "navcomputer/pages/terminal/fix_info/fix_geometry.h"

namespace nc {

inline constexpr std::int16_t kFixInfoPageCode = 1200;

void draw_fix_info_page();
void fix_info_lsk_1l();
void fix_info_lsk_2l();
void fix_info_lsk_3l();
void fix_info_lsk_4l();
void fix_info_lsk_5l();
void fix_info_lsk_6l();

bool set_fix_from_route(std::string_view entry);
bool set_fix_from_airport(std::string_view entry);
// The aircraft's magnetic radial and distance from the fix.
void calc_fix_rad_dis();
// Searches the route ahead for row `row`'s crossing (mode 0 radial, 1
// distance, 2 abeam) with the last entered radial or distance.
void compute_fix_crossings(std::int16_t mode, std::int16_t row);

// The periodic refresh while the page shows, and the removal of one row.
void update_fix_intersections();
void delete_fix_row(std::int16_t& row);

// The simulator values the crossings are computed with.
FixAircraft read_fix_aircraft();

// Texts of the page's formats.
std::string fix_format_rad_dis(float radial, float distance, bool aircraft_line);  // A
std::string fix_format_row(float radial, float distance);                          // B
std::string fix_format_eta(float eta);                                             // C
std::string fix_format_dtg(float dtg);                                             // D
std::string fix_format_altitude(float altitude, std::int32_t trans_alt);           // E

// Registers the page's draw routine, keys, cycle update and start values.
void register_fix_info_page();

}  // namespace nc
