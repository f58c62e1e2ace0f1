// The two lists derived from the working route: the VIA/TO rows of the
// RTE pages (with their display columns) and the LEGS list, with their
// packed forms for plan files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/packed_io.h"

namespace nc {

inline constexpr std::size_t kRouteRows = 100;
inline constexpr std::size_t kLegsEntries = 100;
inline constexpr std::size_t kRteColumnSlots = 200;

struct RouteRows {
  std::array<rt::FixedString<12>, kRouteRows> row_via{};
  std::array<rt::FixedString<7>, kRouteRows> row_to{};
  std::int16_t row_count = 0;  // index of the last row; -1: none
  std::array<std::int16_t, kRouteRows> row_plan_index{};

  template <class Self, class F>
  static constexpr void visit(Self& r, F& f) {
    f(r.row_via), f(r.row_to), f(r.row_count), f(r.row_plan_index);
  }
  bool operator==(const RouteRows&) const = default;
};

struct LegsList {
  std::int16_t legs_count = 0;                                // index of the last entry
  std::array<rt::FixedString<7>, kLegsEntries> legs_ident{};  // 7 blanks: a route discontinuity
  std::array<rt::FixedString<36>, kLegsEntries> legs_name{};
  std::array<float, kLegsEntries> legs_lat{}, legs_lon{};
  std::array<rt::FixedString<3>, kLegsEntries> legs_type{};
  std::array<rt::FixedString<6>, kLegsEntries> legs_freq{};
  std::array<rt::FixedString<12>, kLegsEntries> legs_via{};
  std::array<std::int32_t, kLegsEntries> legs_alt1{}, legs_alt2{};
  std::array<rt::FixedString<1>, kLegsEntries> legs_kind{};
  std::array<float, kLegsEntries> legs_course{};  // magnetic; 999 for a hold
  std::array<float, kLegsEntries> legs_distance{}, legs_eta{}, legs_cum_distance{};
  std::array<std::int16_t, kLegsEntries> legs_speed{};
  std::array<std::int16_t, kLegsEntries> legs_connected{};
  std::array<float, kLegsEntries> legs_wind_speed{}, legs_wind_dir{};

  template <class Self, class F>
  static constexpr void visit(Self& l, F& f) {
    f(l.legs_count), f(l.legs_ident), f(l.legs_name), f(l.legs_lat), f(l.legs_lon), f(l.legs_type), f(l.legs_freq),
        f(l.legs_via), f(l.legs_alt1), f(l.legs_alt2), f(l.legs_kind), f(l.legs_course), f(l.legs_distance),
        f(l.legs_eta), f(l.legs_cum_distance), f(l.legs_speed), f(l.legs_connected), f(l.legs_wind_speed),
        f(l.legs_wind_dir);
  }
  bool operator==(const LegsList&) const = default;
};

inline constexpr std::size_t kRouteRowsFileSize = 2102;
inline constexpr std::size_t kLegsListFileSize = 10902;

std::array<std::byte, kRouteRowsFileSize> pack(const RouteRows& rows);
RouteRows unpack_route_rows(std::span<const std::byte, kRouteRowsFileSize> bytes);
std::array<std::byte, kLegsListFileSize> pack(const LegsList& legs);
LegsList unpack_legs_list(std::span<const std::byte, kLegsListFileSize> bytes);

extern RouteRows g_route_rows;
extern LegsList g_legs;
extern std::array<rt::FixedString<8>, kRteColumnSlots> g_rte_via_column;  // route row r in slot r + 3
extern std::array<rt::FixedString<7>, kRteColumnSlots> g_rte_to_column;

// Kept beside the LEGS list by its build: the plan index of the point each
// entry shows (a hold entry: its fix; a discontinuity entry: the point the
// gap follows), and the first gap of a route whose entries did not all fit.
struct LegsPlanIndex {
  std::array<std::int16_t, kLegsEntries> plan_index{};
  std::int16_t gap_beyond = -1;  // plan index of the first gap past entry 99; -1: none
};
extern LegsPlanIndex g_legs_plan_index;
// Entry k shows plan point k, nothing lies beyond (for a list restored as
// stored, whose build is not known).
void reset_legs_plan_index();

// The first route discontinuity of the LEGS list as last built: the plan
// index of the point that the first entry with legs_connected false shows,
// or the gap past the list's end; -1 when there is none.
std::int16_t legs_first_gap();

void build_route_rows();
void build_legs_list();

// Magnetic course from a true course and a variation, folded once each way.
float magnetic_course(float true_course, float variation);

}  // namespace nc
