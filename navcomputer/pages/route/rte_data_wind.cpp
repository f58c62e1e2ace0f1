// The RTE DATA wind keys 1R to 5R: a forecast wind for the waypoint of the
// row, typed as DIR/SPD, DIR alone or /SPD, at points flown at CRZ ALT.

#include <cmath>
#include <string>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/route_lists.h"

namespace nc {

namespace {

constexpr const char* kWindInvalidEntry = "INVALID ENTRY";

// A typed number truncated towards zero; nothing when it is not a number
// or lies outside 0 to `max`.
bool read_part(std::string_view text, int max, float& value) {
  float v = 0;
  try {
    v = parse_single(text);
  } catch (...) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  v = std::trunc(v);
  if (v < 0 || v > static_cast<float>(max)) return false;
  value = v == 0 ? 0.0f : v;  // -0.5 stores 0, not -0
  return true;
}

void wind_key(int row) {
  const std::int32_t entry = (g_frame.current_page - 200) * 5 + row;
  if (g_fmc.legs_rte_data == 0) return;
  if (g_fmc.legs_rte_data != 1 || entry < 0 || entry >= static_cast<std::int32_t>(kLegsEntries))
    return show_fmc_message(kWindInvalidEntry);
  std::int16_t e = static_cast<std::int16_t>(entry);
  enter_waypoint_wind(e);
}

}  // namespace

void enter_waypoint_wind(std::int16_t& entry) {
  if (entry < 0 || entry >= static_cast<std::int16_t>(kLegsEntries)) return show_fmc_message(kWindInvalidEntry);
  const auto k = static_cast<std::size_t>(entry);
  // Only waypoints flown at the cruise altitude take winds.
  if (g_legs.legs_alt1[k] != g_fmc.crz_alt) return show_fmc_message(kWindInvalidEntry);
  // A row that shows no point of the plan (a discontinuity, the end mark, a
  // row past the list) takes none either, whatever the altitudes read.
  const std::string_view ident = g_legs.legs_ident[k].view();
  if (!plan_has_waypoint(ident)) return show_fmc_message(kWindInvalidEntry);
  // The row's point: of two of one name, the one still to fly.
  const std::int16_t p = find_waypoint_index_ahead(ident, ident);
  entry = p;

  const std::string& pad = g_frame.scratchpad;
  const std::size_t slash = pad.find('/');
  float dir = 0, speed = 0;
  const auto u = static_cast<std::size_t>(p);
  if (slash == std::string::npos) {
    if (!read_part(pad, 359, dir)) return show_fmc_message(kWindInvalidEntry);
    g_plan.wpt_wind_dir[u] = dir;
  } else if (slash == 0) {
    if (!read_part(std::string_view(pad).substr(1), kMaxWindSpeed, speed)) return show_fmc_message(kWindInvalidEntry);
    g_plan.wpt_wind_speed[u] = speed;
  } else {
    if (!read_part(std::string_view(pad).substr(0, slash), 359, dir) ||
        !read_part(std::string_view(pad).substr(slash + 1), kMaxWindSpeed, speed))
      return show_fmc_message(kWindInvalidEntry);
    g_plan.wpt_wind_speed[u] = speed;
    g_plan.wpt_wind_dir[u] = dir;
  }
  g_frame.scratchpad.clear();
  // The active route (no modification waiting) takes the wind at once, so
  // that a later ERASE keeps it; the predictions fly with it from now on.
  if (g_fmc.route_status == 1 && p <= g_plan_active.point_count &&
      g_plan_active.wpt_ident[u] == g_plan.wpt_ident[u]) {
    g_plan_active.wpt_wind_speed[u] = g_plan.wpt_wind_speed[u];
    g_plan_active.wpt_wind_dir[u] = g_plan.wpt_wind_dir[u];
  }
  predict_waypoints();
  if (g_fmc.route_status == 1) {
    g_plan_active.cum_time = g_plan.cum_time;
    g_plan_active.leg_fuel = g_plan.leg_fuel;
  }
  build_legs_list();
}

void legs_lsk_1r() { wind_key(1); }
void legs_lsk_2r() { wind_key(2); }
void legs_lsk_3r() { wind_key(3); }
void legs_lsk_4r() { wind_key(4); }
void legs_lsk_5r() { wind_key(5); }

}  // namespace nc
