// FM_Performance: 30 words of performance targets and hold states.
#pragma once

#include "sharedblocks/field_table.h"

namespace blocks::performance {

// Passed to i32 and f32 as a template argument, the id becomes part of a handle's type, so handles
// of two blocks are different types even where their offsets agree.
inline constexpr BlockId kId = BlockId::Performance;

// Offsets are in bytes and each word is 4 wide. A word inserted before gw would move gw from 56 to
// 60 and shift the rest with it; one appended at 120 leaves the existing offsets alone, but the
// size has to grow too.
inline constexpr FieldInfo kFields[] = {
    int_field("clbspd", 0),           // knots
    float_field("clbmach", 4),
    int_field("crzspd", 8),
    float_field("crzmach", 12),
    int_field("desspd", 16),
    float_field("desmach", 20),
    int_field("clbtype", 24),         // climb rating 0 CLB, 1 CLB-1, 2 CLB-2
    int_field("tr_alt", 28),          // thrust reduction height, feet
    int_field("eng_rating", 32),      // 24 TO, 22 TO-1, 20 TO-2
    int_field("destype", 36),         // 0 path, 1 speed
    int_field("vnav_mode", 40),       // VNAV phase 0 to 7
    int_field("holding", 44),         // hold state; 2 = leave the hold after the fix
    float_field("tgt_altitude", 48),  // feet
    float_field("mcp_altitude", 52),
    int_field("gw", 56),              // pounds
    float_field("crz_altitude", 60),
    int_field("oat", 64),             // degrees C
    int_field("sel", 68),             // assumed temperature, 999 = none
    int_field("alt_hold", 72),
    int_field("spd_hold", 76),
    int_field("mach_hold", 80),
    int_field("hdg_hold", 84),
    int_field("alt_var", 88),         // feet
    int_field("vvi_var", 92),         // feet per minute
    int_field("spd_var", 96),         // knots
    float_field("mach_var", 100),     // Mach held
    float_field("hdg_var", 104),      // heading to fly, degrees
    int_field("descent_pt", 108),     // route point the descent is planned to; 999 = last
    int_field("step_trigger", 112),
    int_field("step_altitude", 116),  // feet
};
// The last word starts at 116 and ends at 120, the size the catalog test also expects of this
// block.
static_assert(detail::tiles(kFields, 120));

using detail::f32;
using detail::i32;
// constexpr makes the lookup by name happen while compiling. The helper has to suit the table's
// type: the bits of 1.0f are 0x3F800000, which read as an integer give 1065353216.
inline constexpr auto clbspd = i32<kId>(kFields, "clbspd");
inline constexpr auto clbmach = f32<kId>(kFields, "clbmach");
inline constexpr auto crzspd = i32<kId>(kFields, "crzspd");
inline constexpr auto crzmach = f32<kId>(kFields, "crzmach");
inline constexpr auto desspd = i32<kId>(kFields, "desspd");
inline constexpr auto desmach = f32<kId>(kFields, "desmach");
inline constexpr auto clbtype = i32<kId>(kFields, "clbtype");
inline constexpr auto tr_alt = i32<kId>(kFields, "tr_alt");
inline constexpr auto eng_rating = i32<kId>(kFields, "eng_rating");
inline constexpr auto destype = i32<kId>(kFields, "destype");
inline constexpr auto vnav_mode = i32<kId>(kFields, "vnav_mode");
inline constexpr auto holding = i32<kId>(kFields, "holding");
// Altitudes come in two types: this one, mcp_altitude and crz_altitude are floats, while tr_alt,
// alt_var and step_altitude are integers. A value passed between the groups needs a conversion,
// not a copy of its bits.
inline constexpr auto tgt_altitude = f32<kId>(kFields, "tgt_altitude");
inline constexpr auto mcp_altitude = f32<kId>(kFields, "mcp_altitude");
inline constexpr auto gw = i32<kId>(kFields, "gw");
inline constexpr auto crz_altitude = f32<kId>(kFields, "crz_altitude");
inline constexpr auto oat = i32<kId>(kFields, "oat");
inline constexpr auto sel = i32<kId>(kFields, "sel");
inline constexpr auto alt_hold = i32<kId>(kFields, "alt_hold");
inline constexpr auto spd_hold = i32<kId>(kFields, "spd_hold");
inline constexpr auto mach_hold = i32<kId>(kFields, "mach_hold");
inline constexpr auto hdg_hold = i32<kId>(kFields, "hdg_hold");
inline constexpr auto alt_var = i32<kId>(kFields, "alt_var");
inline constexpr auto vvi_var = i32<kId>(kFields, "vvi_var");
inline constexpr auto spd_var = i32<kId>(kFields, "spd_var");
inline constexpr auto mach_var = f32<kId>(kFields, "mach_var");
inline constexpr auto hdg_var = f32<kId>(kFields, "hdg_var");
// The marker 999 is not a usable index: flight_plan::wpt takes 0 to 98 and throws beyond, so it
// must be turned into a real point first.
inline constexpr auto descent_pt = i32<kId>(kFields, "descent_pt");
inline constexpr auto step_trigger = i32<kId>(kFields, "step_trigger");
inline constexpr auto step_altitude = i32<kId>(kFields, "step_altitude");

// Exchanging two names in the table would leave the offsets and the total unchanged; these literal
// offsets catch that for the four fields named.
static_assert(gw.offset == 56 && sel.offset == 68 && hdg_var.offset == 104 && step_altitude.offset == 116);

}  // namespace blocks::performance
