// The RTE HOLD page (codes 1500 to 1504, one a hold): the hold's fix, turn,
// inbound course, leg time and distance, target speed, and while the
// aircraft flies it the time at the fix and the holding time; the keys that
// edit it, NEXT HOLD or ERASE, and EXIT HOLD.
#pragma once

#include <cstdint>

namespace nc {

// The page's EXEC-pending bit.
inline constexpr std::uint8_t kHoldExecBit = 16;

void draw_rte_hold_page();

void rte_hold_lsk_1l();  // FIX: cannot be changed
void rte_hold_lsk_2l();  // TURN DIR
void rte_hold_lsk_3l();  // INBD CRS
void rte_hold_lsk_4l();  // LEG TIME
void rte_hold_lsk_5l();  // LEG DIST
void rte_hold_lsk_6l();  // NEXT HOLD or ERASE
void rte_hold_lsk_1r();  // TGT SPD
void rte_hold_lsk_6r();  // EXIT HOLD

// Registers the page routine, its keys and the EXEC service's build_hold.
void register_hold_pages();

}  // namespace nc
