// Direct-to and intercepts on the LEGS page: the 6R key (INTC LEG TO,
// INTC CRS, map STEP, RTE DATA toggle), the 6L key (DIRECT TO, ERASE, HOLD
// AT through the hold pages' service) and the bookkeeping every change of
// the active leg ends with.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"

namespace nc {

struct DirectToState {
  FlightPlan legs_backup_plan;  // the working plan as the direct-to found it
  // Its holds, and whether the route was active and unmodified (ERASE then
  // returns to the route as executed).
  std::array<HoldRecord, kHoldRecords> backup_holds{};
  std::int16_t backup_hold_count = 0;
  bool backup_was_active = false;
  // The hold in progress that the direct-to leaves: its exit goes to the
  // gauge with the EXEC (-1: none).
  std::int16_t hold_to_exit = -1;
  float intercept_lat = 0, intercept_lon = 0;
};
extern DirectToState g_direct_to;

void legs_lsk_6r();
void legs_lsk_6l();

// The great circle leaving point 1 on course1 meets the one leaving point 2
// on course2 ahead of both (degrees, east positive): the meeting point goes
// to g_direct_to.intercept_lat/lon.  False for parallel or diverging
// courses, a meeting behind, coincident points or any non-finite step.
bool calc_intercept_point(float lat1, float lon1, float course1, float lat2, float lon2, float course2);

void apply_intercept_leg(std::string_view ident);
void apply_intercept_course(float course);
bool set_intercept_course_from_leg(std::string_view ident);
void set_intercept_course_from_candidate(std::int16_t n);
void apply_direct_to(std::string_view ident);
// ACT to MOD, the end of a hold in progress asked for (sent with the
// EXEC), the direct marker at `index` alone, FLTP ALL and fltplan_change 2
// queued.
void mark_route_modified(std::int16_t index);
// EXEC of the route (before it is kept as executed): the gauge told the
// route's active point where it flies to another, no direct-to waits any
// more, and the hold the executed direct-to leaves is ended.
void direct_to_executed();

// Installs the hooks of the LEGS 1L key and the selection page.
void install_direct_to_hooks();

}  // namespace nc
