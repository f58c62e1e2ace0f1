#include <algorithm>
#include <cstdlib>

#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/pages/perf/vnav/vnav_profile.h"

namespace nc::vnav {

namespace {

// (a - elevation) x speed / span; a span of 0 gives 0.
float share(std::int32_t a, std::int32_t elevation, std::int16_t speed, std::int64_t span) {
  if (span == 0) return 0.0f;
  const std::int64_t product = (static_cast<std::int64_t>(a) - elevation) * speed;
  return static_cast<float>(static_cast<double>(product) / static_cast<double>(span));
}

}  // namespace

void apply_cruise_wind(const RouteView& r, const Inputs& in, const VnavPoints& points) {
  const std::int64_t climb_span = static_cast<std::int64_t>(in.crz_alt) - r.origin_elevation;
  const std::int64_t descent_span = static_cast<std::int64_t>(in.crz_alt) - r.dest_elevation;
  const int last = std::min<int>(r.point_count, kLastPlanIndex);
  for (int i = 0; i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    r.wpt_wind_dir[u] = in.crz_wind_dir;
    const std::int32_t a = r.wpt_alt1[u];
    const std::int64_t above = static_cast<std::int64_t>(a) - in.crz_alt;
    if (r.cum_distance[u] <= points.toc_distance && a < in.crz_alt)
      r.wpt_wind_speed[u] = share(a, r.origin_elevation, in.crz_wind_speed, climb_span);
    else if (std::abs(above) < 100)
      r.wpt_wind_speed[u] = in.crz_wind_speed;
    else if (above < 0)
      r.wpt_wind_speed[u] = share(a, r.dest_elevation, in.crz_wind_speed, descent_span);
  }
}

void apply_cruise_wind() { apply_cruise_wind(route_view(g_plan), program_inputs(), vnav_record()); }

void install_vnav_services() {
  RouteServices& s = route_services();
  s.calc_vnav_profile = [] { calc_vnav_profile(); };
  s.apply_cruise_wind = [] { apply_cruise_wind(); };
  s.vnav_points = [] { return vnav_record(); };
  s.keep_vnav_state = keep_vnav_state;
  s.calc_vertical_rate = calc_vertical_rate;
  s.calc_tas_from_ias = nc::calc_tas_from_ias;
}

}  // namespace nc::vnav
