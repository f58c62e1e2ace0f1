// Any bytes made into a marked 53647-byte plan file: the loader refuses it
// or applies it and rebuilds the selections, and what it applies keeps
// every count in range.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/saved_plan_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string image(reinterpret_cast<const char*>(data), std::min(size, nc::kSavedPlanFileSize));
  image.resize(nc::kSavedPlanFileSize, '\0');
  image.replace(60, 8, "FMCAIRAC");
  if (!nc::apply_saved_plan(image, false)) return 0;
  nc::rebuild_after_load();  // the rest of a load, on whatever the plan names
  if (nc::g_plan.point_count < 0 || nc::g_plan.point_count > nc::kLastPlanIndex) std::abort();
  if (nc::g_hold_count < 0 || nc::g_hold_count > static_cast<std::int16_t>(nc::kHoldRecords)) std::abort();
  if (nc::g_legs.legs_count < 0 || nc::g_legs.legs_count >= static_cast<std::int16_t>(nc::kLegsEntries)) std::abort();
  if (nc::g_pilot_waypoint_count < 0 || nc::g_pilot_waypoint_count > static_cast<std::int16_t>(nc::kPilotWaypoints))
    std::abort();
  if (nc::g_route_rows.row_count < -1 || nc::g_route_rows.row_count >= static_cast<std::int16_t>(nc::kRouteRows))
    std::abort();
  return 0;
}
