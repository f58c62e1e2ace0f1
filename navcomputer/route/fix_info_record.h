// The FIX INFO page's record: the fix, the aircraft's radial and distance
// from it, up to three crossings and the abeam point, and the text the page
// last copied into the scratchpad (which a LEGS row turns into a fix).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/fixed_text.h"

namespace nc {

inline constexpr std::size_t kFixInfoRows = 3;

struct FixInfo {
  rt::FixedString<5> ident{std::string_view{}};  // five blanks: no fix
  float lat = 0, lon = 0;
  float radial_from = 0, distance_from = 0;
  std::int16_t row_count = 0;
  std::array<float, kFixInfoRows> row_radial{}, row_distance{}, row_eta{}, row_dtg{}, row_altitude{};
  std::array<float, kFixInfoRows> row_lat{}, row_lon{};
  std::array<std::int16_t, kFixInfoRows> row_leg{};
  std::int16_t abeam_valid = 0;
  float abeam_radial = 0, abeam_distance = 0, abeam_eta = 0, abeam_dtg = 0, abeam_altitude = 0;
  float abeam_lat = 0, abeam_lon = 0;
  std::array<float, kFixInfoRows> export_radial{}, export_distance{};
};

extern FixInfo g_fix_info;
// The text last copied into the scratchpad and the crossing it names: rows
// 0 to 2, or 3 for the abeam point.
extern std::string g_fix_copy_text;
extern std::int16_t g_fix_copy_row;

// The whole record as zero bytes, the ident included.
void clear_fix_info();

// The aircraft's radial and distance from the fix; the FIX INFO page installs
// it (empty: nothing is computed).
extern std::function<void()> g_calc_fix_rad_dis;

}  // namespace nc
