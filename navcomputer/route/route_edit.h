// The two operations that change the number of route points, the pass
// that merges repeated points, the change of an active route to MOD and
// the cruise-altitude check they end with.
#pragma once

#include <cstdint>
#include <string_view>

namespace nc {

enum class EditResult : std::uint8_t {
  Done,
  Refused,  // an index outside the route or a full route: nothing changed
};

// Inserts the point of candidate `candidate_index` of the candidate list so
// that it becomes point `insert_index` (0 to point_count + 1); the points
// from there on move up. Refused when the route already holds 99 points,
// for an index outside the route and for a candidate index outside the
// list. The caller recomputes afterwards.
EditResult insert_waypoint(std::int16_t candidate_index, std::int16_t insert_index, std::string_view via,
                           std::int32_t alt1, std::int32_t alt2, std::string_view kind);

// Removes point `index` (0 to point_count, while the route has more than
// its origin); the points above move down. The caller recomputes.
EditResult delete_waypoint(std::int16_t index);

// Drops everything from the point after a repeated point up to its repeat
// when both lie within 1 NM; repeats until nothing is found. Points 0 and
// point_count never take part, nor the points behind the active one
// (plan_current_point), which are flown. Returns how many points were dropped.
int remove_duplicate_points();

// An edit of an active route makes it modified (MOD RTE) and tells the gauge.
void change_route_to_mod();

// A modification of the active route asks for EXEC on whichever route page
// it is made or shown (RTE, LEGS, DEPARTURES, ARRIVALS), without ACTIVATE;
// while the route has a discontinuity it cannot be executed.  Rebuilds the
// LEGS list.  Leaves the request of a route never made active alone.
void request_exec_for_modification();

// The cruise check the edits end with: runs the check when a cruise
// altitude is entered and the LEGS list as last built shows no gap.
void run_cruise_check();

}  // namespace nc
