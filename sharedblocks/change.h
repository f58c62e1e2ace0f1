// FM_Change: 118 words of change codes, sequencing and guidance results.
#pragma once

#include "sharedblocks/field_table.h"

namespace blocks::change {

inline constexpr BlockId kId = BlockId::Change;
inline constexpr std::size_t kEtaCount = 99;

inline constexpr FieldInfo kFields[] = {
    int_field("fltplan_change", 0),   // change code of FM_Flight_Plan; 99999 = gauge closing
    int_field("panel_change", 4),     // change code of FM_Panel
    int_field("perf_change", 8),      // change code of FM_Performance; 99 = re-read autopilot parameters
    int_field("current_point", 12),   // active leg 0 to 98; 7777 = rewrite the defaults
    int_field("route_status", 16),
    int_field("climb_status", 20),
    int_field("cruise_status", 24),
    int_field("descent_status", 28),
    int_field("hold_status", 32),     // 1 entered, 3 exit pending, 4 answered, 5 finished; >= 100 ends the hold
    float_field("eta", 36, kEtaCount),  // hours x 100 + minutes, route points 0 to 98
    int_field("fmc_message", 432),
    int_field("crs", 436),            // magnetic course of the active leg, degrees
    float_field("crs_deviation", 440),  // cross-track distance, nm
    int_field("gld_altitude", 444),   // height above the descent path, feet
    int_field("fix_type", 448),
    int_field("vguid_flag", 452),
    float_field("FltDir_Vertical", 456),  // commanded pitch, degrees
    int_field("FltDir_Mode", 460),
    int_field("descent_capture", 464),  // 1 request; 2 or 3 the gauge's answer
    int_field("spd_alt_rest", 468),   // knots x 1000 + altitude / 100
};
static_assert(detail::tiles(kFields, 472));

using detail::f32;
using detail::i32;
inline constexpr auto fltplan_change = i32<kId>(kFields, "fltplan_change");
inline constexpr auto panel_change = i32<kId>(kFields, "panel_change");
inline constexpr auto perf_change = i32<kId>(kFields, "perf_change");
inline constexpr auto current_point = i32<kId>(kFields, "current_point");
inline constexpr auto route_status = i32<kId>(kFields, "route_status");
inline constexpr auto climb_status = i32<kId>(kFields, "climb_status");
inline constexpr auto cruise_status = i32<kId>(kFields, "cruise_status");
inline constexpr auto descent_status = i32<kId>(kFields, "descent_status");
inline constexpr auto hold_status = i32<kId>(kFields, "hold_status");
inline constexpr auto eta = detail::f32s<kId>(kFields, "eta");
inline constexpr auto fmc_message = i32<kId>(kFields, "fmc_message");
inline constexpr auto crs = i32<kId>(kFields, "crs");
inline constexpr auto crs_deviation = f32<kId>(kFields, "crs_deviation");
inline constexpr auto gld_altitude = i32<kId>(kFields, "gld_altitude");
inline constexpr auto fix_type = i32<kId>(kFields, "fix_type");
inline constexpr auto vguid_flag = i32<kId>(kFields, "vguid_flag");
inline constexpr auto FltDir_Vertical = f32<kId>(kFields, "FltDir_Vertical");
inline constexpr auto FltDir_Mode = i32<kId>(kFields, "FltDir_Mode");
inline constexpr auto descent_capture = i32<kId>(kFields, "descent_capture");
inline constexpr auto spd_alt_rest = i32<kId>(kFields, "spd_alt_rest");

static_assert(eta[0].offset == 36 && eta[98].offset == 428 && fmc_message.offset == 432);
static_assert(descent_capture.offset == 464 && spd_alt_rest.offset == 468);

}  // namespace blocks::change
