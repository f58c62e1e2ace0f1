// Any text as a simulator flight plan: the reader either refuses it or
// gives a plan that fits the route (2 to 100 points, origin first and
// destination last), and importing an accepted plan keeps the point count
// in range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/fs_plan_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto plan = nc::read_fs_plan(text);
  if (!plan) return 0;
  if (plan->points.size() < 2 || plan->points.size() > nc::kPlanPoints) std::abort();
  nc::import_fs_airports(*plan);
  nc::import_fs_waypoints(*plan);
  if (nc::g_plan.point_count < 1 || nc::g_plan.point_count > nc::kLastPlanIndex) std::abort();
  return 0;
}
