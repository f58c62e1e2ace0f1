// The climb targets by mode and the one-second climb simulation to the next
// climb target, with the top-of-climb point kept in the exported VNAV points.

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/clock_time.h"
#include "navcomputer/pages/perf/vnav/vnav_formulas.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/performance.h"

namespace nc {

namespace ch = blocks::change;
namespace pf = blocks::performance;
namespace fp = blocks::flight_plan;
namespace fs = blocks::fs2k;

std::int16_t toc_passed = 0;

namespace {


double delta_26400() {
  static const double d = std::pow(1.0 - 6.875586e-6 * 26400.0, 5.2558797);
  return d;
}

constexpr std::int16_t kCruiseTarget = 888;
constexpr const char* kDashes = "---- Z / --.- NM";

}  // namespace

float climb_mach_of_cas(double cas) {
  const double q = std::pow(1.0 + (cas / 661.4786) * (cas / 661.4786) / 5.0, 3.5) - 1.0;
  return rt::to_single(std::sqrt(5.0 * (std::pow(q / delta_26400() + 1.0, 2.0 / 7.0) - 1.0)));
}

std::int16_t climb_cas_of_mach(double mach) {
  const double q = std::pow(1.0 + mach * mach / 5.0, 3.5) - 1.0;
  return rt::cint(661.4786 * std::sqrt(5.0 * (std::pow(1.0 + delta_26400() * q, 2.0 / 7.0) - 1.0)));
}

void calc_climb_speed(bool apply) {
  ClimbPageRecord& p = g_clb_page;
  auto by_band = [](std::int16_t light) {
    ClimbPageRecord& page = g_clb_page;
    const float min_gw = g_settings.weight_limits[0], max_gw = g_settings.weight_limits[1];
    const float mid = rt::to_single(min_gw + (static_cast<double>(max_gw) - min_gw) / 2.0);
    std::int16_t cas = light;
    if (g_fmc.gross_weight > max_gw) cas = static_cast<std::int16_t>(light + 20);
    else if (g_fmc.gross_weight > mid) cas = static_cast<std::int16_t>(light + 10);
    page.clb_page_cas = cas;
    page.clb_page_mach = climb_mach_of_cas(cas);
  };
  switch (p.climb_mode) {
    case 0:
      if (g_flags.cost_index_entered != kFalse) {
        const double x = g_fmc.cost_index / 20.0 + 1.0;
        p.clb_page_cas = rt::fix_int16(-0.6222 * x * x + 13.867 * x + 257.76);
        p.clb_page_mach = rt::to_single(0.0218 * std::log(x) + 0.7272);
      }
      break;
    case 1:
      if (g_flags.gw_entered != kFalse) by_band(280);
      break;
    case 2:
      if (g_flags.gw_entered != kFalse) by_band(230);
      break;
    default: break;
  }
  keep_within_limits(SpeedPhase::climb, p.clb_page_cas, p.clb_page_mach);
  if (!apply) return;
  g_fmc.tgt_clb_spd = p.clb_page_cas;
  g_fmc.tgt_clb_mach = p.clb_page_mach;
  g_performance_export.set(pf::clbspd, static_cast<std::int32_t>(p.clb_page_cas));
  g_performance_export.set(pf::clbmach, p.clb_page_mach);
  add_change("PERF", "clbspd");
  add_change("PERF", "clbmach");
  // Marked for the gauge, which takes the block only so.
  g_change_export.set(blocks::change::perf_change, 2);
  add_change("CHNG", "perf_change");
}

namespace {

// The exported VNAV points from the gauge's last copy, with the T/C pair set.
void send_toc(float lat, float lon) {
  for (std::size_t i = 0; i < fp::vpt.count; ++i) g_flight_plan_export.set(fp::vpt[i], g_read.flight_plan.get(fp::vpt[i]));
  g_flight_plan_export.set(fp::vpt[fp::kVptTocLat], lat);
  g_flight_plan_export.set(fp::vpt[fp::kVptTocLon], lon);
  add_change("FLTP", "vpt");
  g_change_export.set(ch::fltplan_change, 2);
  add_change("CHNG", "fltplan_change");
}

// The T/C `x` NM ahead of the aircraft along the route.
void place_toc(double x, float ac_lat, float ac_lon) {
  const FlightPlan& plan = g_plan;
  const std::int32_t c = g_read.change.get(ch::current_point);
  // Gauge's cleared leg (0) or a route clear request (7777): nothing to place on.
  if (c < 1 || c > plan.point_count || c > kLastPlanIndex) return;
  const auto b = static_cast<std::size_t>(c - 1);
  const auto cu = static_cast<std::size_t>(c);
  const double dc = calc_dist_course(ac_lat, ac_lon, plan.wpt_lat[cu], plan.wpt_lon[cu]);
  const double db = calc_dist_course(ac_lat, ac_lon, plan.wpt_lat[b], plan.wpt_lon[b]);
  if (x < dc) {
    float course = plan.leg_course[cu];
    const auto dist = rt::to_single(db + x);
    const float lat = calc_point_lat(plan.wpt_lat[b], course, dist);
    const float lon = calc_point_lon(plan.wpt_lat[b], plan.wpt_lon[b], course, lat, dist);
    send_toc(lat, lon);
  } else if (x > dc) {
    std::size_t i = cu;
    double e = dc;
    while (x > e) {
      if (static_cast<std::int32_t>(i) >= plan.point_count) return;  // beyond the last point
      e += static_cast<double>(plan.cum_distance[i + 1]) - plan.cum_distance[i];
      ++i;
    }
    // Back along the leg's own great circle from its end point (the leg's
    // course turned about would leave it on a long leg).
    float course = dist_course(plan.wpt_lat[i], plan.wpt_lon[i], plan.wpt_lat[i - 1], plan.wpt_lon[i - 1]).course;
    const auto dist = rt::to_single(e - x);
    const float lat = calc_point_lat(plan.wpt_lat[i], course, dist);
    const float lon = calc_point_lon(plan.wpt_lat[i], plan.wpt_lon[i], course, lat, dist);
    send_toc(lat, lon);
  } else {
    send_toc(plan.wpt_lat[cu], plan.wpt_lon[cu]);
  }
}

// The climb predicted from where the aircraft is reaches the cruise
// altitude `x` NM ahead: beyond the top of descent the FMC says so once, as
// for a route whose profile cannot reach it, and again only after the
// prediction has found it reachable.
void tell_cruise_unreachable(double x) {
  static bool told = false;
  const std::optional<double> tod = distance_to_top_of_descent();
  if (!tod || x <= *tod) {
    told = false;
    return;
  }
  if (std::exchange(told, true) || g_frame.scratchpad == kUnableCruiseAltitude) return;
  show_route_message(kUnableCruiseAltitude);
}

std::string dist_time_climb_body(std::int16_t target, std::string& text) {
  const auto& f = g_read.fs2k;
  const FlightPlan& plan = g_plan;
  if (toc_passed != 0) return kDashes;
  const float altitude = f.get(fs::sim_altitude);
  const float height = f.get(fs::sim_height_agl);
  if (height >= 100.0f && target == kCruiseTarget && std::fabs(altitude - static_cast<float>(g_fmc.clb_tgt_alt)) < 500.0f) {
    const bool withdrawn = g_flight_plan_export.get(fp::vpt[fp::kVptTocLat]) == -90.0f &&
                           g_flight_plan_export.get(fp::vpt[fp::kVptTocLon]) == 0.0f &&
                           g_read.flight_plan.get(fp::vpt[fp::kVptTocLat]) == -90.0f &&
                           g_read.flight_plan.get(fp::vpt[fp::kVptTocLon]) == 0.0f;
    if (!withdrawn) send_toc(-90.0f, 0.0f);
    toc_passed = kTrue;
    return kDashes;
  }
  if (height < 100.0f) return kDashes;

  const float ac_lat = f.get(fs::sim_latitude), ac_lon = f.get(fs::sim_longitude);
  if (target != kCruiseTarget) {
    // A point of the route: its ETA is the route's prediction for it, the
    // one RTE DATA, PROGRESS and DES show, and its distance the way to it
    // along the route from the aircraft.
    const std::int16_t active = plan_current_point();
    if (active < 0 || active > kLastPlanIndex || target < 0 || target > kLastPlanIndex)
      throw rt::RuntimeError(rt::err_subscript);
    const auto a = static_cast<std::size_t>(active);
    double total = calc_dist_course(ac_lat, ac_lon, plan.wpt_lat[a], plan.wpt_lon[a]);
    for (int i = active + 1; i <= target; ++i) total += plan.leg_distance[static_cast<std::size_t>(i)];
    // A target behind the active point is reached no later than it.
    const std::string eta = eta_clock_text(plan.wpt_eta[static_cast<std::size_t>(std::max(target, active))]);
    text = eta + " / " + rt::bounded_format(total, "#.0", 6, '.') + " NM";
    return text;
  }
  double d1 = 0, total = 0;

  const float fuel = f.get(fs::sim_fuel_quantity);
  const float heading = f.get(fs::sim_heading_true);
  const float wind_speed = plan.wpt_wind_speed[0], wind_dir = plan.wpt_wind_dir[0];
  const double limit = g_fmc.clb_tgt_alt;
  double a = altitude, x = 0;
  std::int64_t t = 0;
  float v = g_clb_page.clb_page_cas < 250 ? static_cast<float>(g_clb_page.clb_page_cas) : 250.0f;
  auto ground_speed = [&](double alt) {
    const float tas = calc_tas_from_ias(v, rt::clng(alt));
    return calc_cosine_side(wind_speed, wind_dir, tas, heading);
  };
  double gs = ground_speed(a);
  auto step = [&] {
    const std::int32_t r = vnav::calc_vertical_rate(fuel, rt::clng(a), 0, rt::cint(v));
    if (r <= 0) throw rt::RuntimeError(rt::err_overflow);  // a climb that never ends
    a += r / 60.0;
    const double gs2 = ground_speed(a);
    x += (gs + gs2) / 7200.0;
    gs = gs2;
    ++t;
  };
  while (a < limit && a <= 10000.0 && x <= d1) step();
  v = static_cast<float>(g_clb_page.clb_page_cas);
  gs = ground_speed(a);
  while (a < limit) step();
  total = x;
  tell_cruise_unreachable(x);

  const double minutes = static_cast<double>(t) / 60.0;
  const float hhmm = clock_time_rounded(f.get(fs::sim_hour), f.get(fs::sim_minute), minutes);
  text = rt::bounded_format(std::trunc(hhmm), "0000", 0, '.') + " Z / " + rt::bounded_format(total, "#.0", 6, '.') +
         " NM";
  place_toc(x, ac_lat, ac_lon);
  return text;
}

}  // namespace

std::string dist_time_climb(std::int16_t target_point) {
  std::string text;
  std::string result;
  if (rt::trap_report_except_overflow("dist_time_climb", [&] { result = dist_time_climb_body(target_point, text); }))
    return result;
  return text;
}

}  // namespace nc
