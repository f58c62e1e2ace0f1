// The FIX INFO page's record: the fix, the aircraft's radial and distance
// from it, up to three crossings and the abeam point, and the text the page
// last copied into the scratchpad (which a LEGS row turns into a fix).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "navcomputer/route/packed_io.h"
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

  template <class Self, class F>
  static constexpr void visit(Self& x, F& f) {
    f(x.ident), f(x.lat), f(x.lon), f(x.radial_from), f(x.distance_from), f(x.row_count);
    f(x.row_radial), f(x.row_distance), f(x.row_eta), f(x.row_dtg), f(x.row_altitude), f(x.row_lat), f(x.row_lon);
    f(x.row_leg), f(x.abeam_valid);
    f(x.abeam_radial), f(x.abeam_distance), f(x.abeam_eta), f(x.abeam_dtg), f(x.abeam_altitude);
    f(x.abeam_lat), f(x.abeam_lon), f(x.export_radial), f(x.export_distance);
  }
  bool operator==(const FixInfo&) const = default;
};

// The record in saved plans: every field in order, the ident as 5 bytes.
inline constexpr std::size_t kFixInfoFileSize = 167;
std::array<std::byte, kFixInfoFileSize> pack(const FixInfo& fix);
FixInfo unpack_fix_info(std::span<const std::byte, kFixInfoFileSize> bytes);

// A row's export value that names no radial or distance.
inline constexpr float kFixExportUnused = 100000.0f;

extern FixInfo g_fix_info;
// The text last copied into the scratchpad and the crossing it names: rows
// 0 to 2, or 3 for the abeam point.
extern std::string g_fix_copy_text;
extern std::int16_t g_fix_copy_row;
// True (-1) shows "< ERASE" on the page; saved with the plan.
extern std::int16_t g_fix_erase_prompt;
// The last radial (magnetic degrees) and distance (NM) typed on a row key.
extern float g_fix_entered_radial;
extern float g_fix_entered_distance;

// The whole record as zero bytes, the ident included.
void clear_fix_info();

// The aircraft's radial and distance from the fix; the FIX INFO page installs
// it (empty: nothing is computed).
extern std::function<void()> g_calc_fix_rad_dis;

}  // namespace nc
