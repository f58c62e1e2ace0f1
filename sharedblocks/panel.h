// FM_Panel: 27 words of panel and takeoff state.
#pragma once

#include "sharedblocks/field_table.h"

namespace blocks::panel {

inline constexpr BlockId kId = BlockId::Panel;

inline constexpr FieldInfo kFields[] = {
    int_field("lnav", 0),          // -1 no route; 1 LNAV engaged, 0 not
    int_field("vnav", 4),          // -1 not available; 1 engaged, 0 disengaged
    int_field("nav1", 8),          // 1 = tune NAV1 to the active point's frequency
    int_field("nav2", 12),         // likewise NAV2
    int_field("v1", 16),           // knots
    int_field("vr", 20),           // knots
    int_field("v2", 24),           // knots
    int_field("lts", 28),          // 2 while the panel lights are on
    float_field("n1_1", 32),       // percent
    float_field("n1_2", 36),
    float_field("Man_n1_1", 40),   // manual N1
    float_field("Man_n1_2", 44),
    int_field("eng_display", 48),
    float_field("max_ga_1", 52),   // go-around N1
    float_field("max_ga_2", 56),
    int_field("MapCtrMode", 60),
    int_field("MapCtrPoint", 64),  // route point at the centre of the map
    int_field("N1_hold", 68),      // 1 manual N1, 2 computed N1
    int_field("lvl_change", 72),   // 1 by speed, 2 by Mach
    int_field("fmc_visible", 76),  // pop-up window state, see codes.h
    int_field("vref", 80),         // knots
    int_field("n1_request", 84),   // 1 takeoff, 2 go-around
    int_field("v2_plus_20", 88),   // knots
    int_field("fmc_power_a", 92),  // CDU power flags (1 = powered)
    int_field("fmc_power_b", 96),
    int_field("vref_flap", 100),   // 15, 30 or 40
    int_field("descent_warning", 104),  // 1 at the top of descent; answered with 2
};
static_assert(detail::tiles(kFields, 108));

using detail::f32;
using detail::i32;
inline constexpr auto lnav = i32<kId>(kFields, "lnav");
inline constexpr auto vnav = i32<kId>(kFields, "vnav");
inline constexpr auto nav1 = i32<kId>(kFields, "nav1");
inline constexpr auto nav2 = i32<kId>(kFields, "nav2");
inline constexpr auto v1 = i32<kId>(kFields, "v1");
inline constexpr auto vr = i32<kId>(kFields, "vr");
inline constexpr auto v2 = i32<kId>(kFields, "v2");
inline constexpr auto lts = i32<kId>(kFields, "lts");
inline constexpr auto n1_1 = f32<kId>(kFields, "n1_1");
inline constexpr auto n1_2 = f32<kId>(kFields, "n1_2");
inline constexpr auto Man_n1_1 = f32<kId>(kFields, "Man_n1_1");
inline constexpr auto Man_n1_2 = f32<kId>(kFields, "Man_n1_2");
inline constexpr auto eng_display = i32<kId>(kFields, "eng_display");
inline constexpr auto max_ga_1 = f32<kId>(kFields, "max_ga_1");
inline constexpr auto max_ga_2 = f32<kId>(kFields, "max_ga_2");
inline constexpr auto MapCtrMode = i32<kId>(kFields, "MapCtrMode");
inline constexpr auto MapCtrPoint = i32<kId>(kFields, "MapCtrPoint");
inline constexpr auto N1_hold = i32<kId>(kFields, "N1_hold");
inline constexpr auto lvl_change = i32<kId>(kFields, "lvl_change");
inline constexpr auto fmc_visible = i32<kId>(kFields, "fmc_visible");
inline constexpr auto vref = i32<kId>(kFields, "vref");
inline constexpr auto n1_request = i32<kId>(kFields, "n1_request");
inline constexpr auto v2_plus_20 = i32<kId>(kFields, "v2_plus_20");
inline constexpr auto fmc_power_a = i32<kId>(kFields, "fmc_power_a");
inline constexpr auto fmc_power_b = i32<kId>(kFields, "fmc_power_b");
inline constexpr auto vref_flap = i32<kId>(kFields, "vref_flap");
inline constexpr auto descent_warning = i32<kId>(kFields, "descent_warning");

static_assert(fmc_visible.offset == 76 && vref_flap.offset == 100 && descent_warning.offset == 104);
static_assert(fmc_power_a.offset == 92 && fmc_power_b.offset == 96 && v2_plus_20.offset == 88);

}  // namespace blocks::panel
