// FM_Autopilot: the gauge's own six words; Navcomputer never links it.
#pragma once

#include "sharedblocks/field_table.h"

namespace blocks::autopilot {

inline constexpr BlockId kId = BlockId::Autopilot;

inline constexpr FieldInfo kFields[] = {
    int_field("ap_engaged", 0),     // 1 while the autopilot master is on
    int_field("reserved_1", 4),
    int_field("ap_target_alt", 8),  // feet
    int_field("ap_target_vs", 12),  // feet per minute
    int_field("ap_mode", 16),       // vertical guidance mode 0 to 10
    int_field("reserved_5", 20),
};
static_assert(detail::tiles(kFields, 24));

using detail::i32;
inline constexpr auto ap_engaged = i32<kId>(kFields, "ap_engaged");
inline constexpr auto ap_target_alt = i32<kId>(kFields, "ap_target_alt");
inline constexpr auto ap_target_vs = i32<kId>(kFields, "ap_target_vs");
inline constexpr auto ap_mode = i32<kId>(kFields, "ap_mode");

static_assert(ap_mode.offset == 16);

}  // namespace blocks::autopilot
