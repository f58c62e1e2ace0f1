#include "navcomputer/pages/route/route_helpers.h"

#include <algorithm>

#include "navcomputer/route/flight_plan.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

namespace {

// Index of the first inner point from `from` on named `text`, or -1.
int inner_point(std::string_view text, int from = 1) {
  const std::string_view wanted = rt::trim(text);
  const int last = std::min<int>(g_plan.point_count, kPlanPoints) - 1;
  for (int i = std::max(from, 1); i <= last; ++i)
    if (rt::trim(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()) == wanted) return i;
  return -1;
}

}  // namespace

std::int16_t find_waypoint_index(std::string_view first, std::string_view second) {
  int i = inner_point(first);
  if (i < 0) i = inner_point(second);
  return static_cast<std::int16_t>(i < 0 ? g_plan.point_count : i);
}

std::int16_t find_waypoint_index_ahead(std::string_view first, std::string_view second) {
  const int from = g_plan.plan_current_point;
  int i = inner_point(first, from);
  if (i < 0) i = inner_point(second, from);
  return static_cast<std::int16_t>(i < 0 ? g_plan.point_count : i);
}

bool plan_has_waypoint(std::string_view ident) { return inner_point(ident) >= 0; }

std::string shown_text(std::string_view stored) {
  std::string s(stored);
  std::replace(s.begin(), s.end(), '\0', ' ');
  return std::string(rt::trim(s));
}

}  // namespace nc
