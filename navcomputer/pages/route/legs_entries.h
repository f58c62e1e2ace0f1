// The LEGS page's left keys 1L to 5L (copy, delete, insert before a row's
// point, cut up to a runway point), the latitude/longitude entry and the
// route helpers they share with the other route pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace nc {

void legs_lsk_1l();
void legs_lsk_2l();
void legs_lsk_3l();
void legs_lsk_4l();
void legs_lsk_5l();

// The first plan point (from 0) that is a runway point named `ident`: the
// point before it gets its connected flag set.  False, nothing changed,
// when there is none.
bool mark_runway_point(std::string_view ident);
// Deletes point `start` and every point after it up to the first later point
// named `ident`, which then takes index `start`.
void delete_legs_to_fix(std::string_view ident, std::int16_t start);
// Index of the first "*INTC" point, 9999 when there is none.
std::int16_t find_intc_point();

// The 15-character scratchpad entry N4730.5E00830.0 as the lat/lon record,
// named LTLN1 to LTLN9 and offered as candidate 0 (kind 6).  False, with
// nothing but the candidate list changed, for an entry that is no position
// or when all nine names are points of the working route.
bool parse_latlon_waypoint();

// What the direct-to and hold keys of the LEGS page add to 1L and 2L.  An
// empty function: no direct-to is pending and no hold is in progress.
struct LegsEntryHooks {
  // A hold row may not be deleted (its hold is in progress; 1L and 2L).
  std::function<bool(std::string_view ident)> hold_row_in_progress;
  // 1L: the entry names the fix of the hold in progress.
  std::function<bool(std::string_view entry)> entry_is_hold_fix;
  // 1L on the first LEGS page: the entry names a route point; a direct-to
  // to it is set up.
  std::function<bool(std::string_view entry)> set_intercept_course_from_leg;
  // 1L with a direct-to pending and a route point named.
  std::function<void(std::string_view entry)> apply_direct_to;
  // 1L, "DATA NOT FOUND" with a direct-to pending: the route as it was.
  std::function<void()> undo_direct_to;
  // 1L with a direct-to pending: the lookup found candidates; gives the
  // index to insert at (`leg_found`: the leg step recognised the entry).
  std::function<std::int16_t(bool leg_found)> direct_insert_index;
  // 1L with a direct-to pending, after the insertion of one candidate.
  std::function<void(std::int16_t index)> after_direct_insert;
};
LegsEntryHooks& legs_entry_hooks();

}  // namespace nc
