// The cruise speeds and the cruise time and distance figures.

#include "navcomputer/pages/perf/cruise_figures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/cdu/phase_speeds.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/vnav/vnav_formulas.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace nc {
namespace {

namespace fs = blocks::fs2k;
namespace fp = blocks::flight_plan;

// LRC Mach = a x^2 + b x + c by altitude band (from `floor` up to the next).
struct LrcBand {
  std::int32_t floor;
  double a, b, c;
};
constexpr std::array<LrcBand, 6> kLrcBands{{
    {0, -0.0003, -0.0042, 0.7322},
    {23000, -0.0004, -0.0019, 0.7430},
    {25000, -0.0005, 0.0015, 0.7404},
    {27000, -0.0007, 0.0053, 0.7320},
    {29000, -0.0005, 0.0057, 0.7296},
    {31000, -0.0003, 0.0038, 0.7324},
}};
constexpr double kKgPerLb = 2.204622622;

// ECON Mach at cost index ci: 0.0328 ln(ci / 20 + 1) + 0.7078.
double econ_mach(double ci) { return 0.0328 * std::log(ci / 20.0 + 1.0) + 0.7078; }

double ground_speed(double tas) {
  return calc_cosine_side(g_read.fs2k.get(fs::sim_wind_speed), g_read.fs2k.get(fs::sim_wind_direction),
                          static_cast<float>(tas), g_read.fs2k.get(fs::sim_heading_true));
}

}  // namespace

float lrc_table_mach(float weight, std::int32_t altitude) noexcept {
  if (altitude < 0 || altitude > 99999) return 0.0f;
  const double w = weight / kKgPerLb;
  const double x = std::fabs(w - 66.0) / 2.0 + 1.0;
  if (altitude >= 35000) return 0.74f;
  if (altitude >= 33000) return x > 14.0 ? 0.73f : 0.74f;
  const LrcBand* band = &kLrcBands[0];
  for (const auto& b : kLrcBands)
    if (altitude >= b.floor) band = &b;
  return static_cast<float>(band->a * x * x + band->b * x + band->c);
}

void lower_under_speed_limit(float& mach, std::int16_t& cas, std::int32_t altitude) {
  const double limit = speed_limit_line(altitude);
  cas = rounded_cas_from_mach(mach, altitude);
  // Above about 77,570 ft the line is 10 kt or less: stop at the floor.
  while (cas + 10.0 >= limit && mach > kLowestLoweredMach) {
    mach = std::max(mach - 0.001f, kLowestLoweredMach);
    cas = rounded_cas_from_mach(mach, altitude);
  }
}

void calc_lrc_speed(float weight, std::int32_t altitude) {
  CruisePageRecord& p = g_crz_page;
  p.crz_page_mach = lrc_table_mach(weight, altitude);
  lower_under_speed_limit(p.crz_page_mach, p.crz_page_cas, altitude);
  // Without a gross weight the table falls far below any cruise speed.
  keep_cruise_within_limits(p.crz_page_cas, p.crz_page_mach, altitude, true);
}

void calc_econ_cruise_speed() {
  CruisePageRecord& p = g_crz_page;
  // ECON is always the cost index in force (80 until one is entered) at the
  // cruise level the page flies, PERF INIT's when none was entered here: a
  // page titled ECON never keeps an LRC or selected figure.
  const std::int32_t level = cruise_level();
  float m_high = static_cast<float>(econ_mach(200.0));
  float m_low = static_cast<float>(econ_mach(0.0));
  const double limit = speed_limit_line(level);
  while (rounded_cas_from_mach(m_high, level) + 10.0 >= limit && m_high > kLowestLoweredMach) {
    m_high = std::max(m_high - 0.001f, kLowestLoweredMach);
    m_low = std::max(m_low - 0.001f, 0.0f);
  }
  p.crz_page_mach = static_cast<float>(m_low + (m_high - m_low) * g_fmc.cost_index / 200.0);
  p.crz_page_cas = rounded_cas_from_mach(p.crz_page_mach, level);
  keep_cruise_within_limits(p.crz_page_cas, p.crz_page_mach, level, true);
}

Run run_to_distance(double gs_first, double gs, double distance) noexcept {
  Run r;
  if (!(gs_first > 100.0) || !(distance >= 0.0)) return r;
  // First step at the mean of the two speeds, then GS for each second.
  r.distance = (gs + gs_first) / 7200.0;
  r.seconds = 1;
  if (!(gs > 100.0) || !(r.distance <= distance) || !std::isfinite(distance)) return r;
  const double step = gs / 3600.0;
  auto n = static_cast<std::int64_t>(std::floor((distance - r.distance) / step)) + 1;
  while (n > 1 && r.distance + static_cast<double>(n - 1) * step > distance) --n;
  while (r.distance + static_cast<double>(n) * step <= distance) ++n;
  r.distance += static_cast<double>(n) * step;
  r.seconds += n;
  return r;
}

void distance_time_crz_body() {
  const auto& r = g_read.fs2k;
  const double alt = r.get(fs::sim_altitude);
  if (!(std::fabs(alt - g_fmc.crz_alt) < 100.0)) return;
  const double d = calc_dist_course(r.get(fs::sim_latitude), r.get(fs::sim_longitude),
                                    g_read.flight_plan.get(fp::vpt[fp::kVptTodLat]),
                                    g_read.flight_plan.get(fp::vpt[fp::kVptTodLon]));
  const std::int32_t hour = r.get(fs::sim_hour);
  const std::int32_t minute = r.get(fs::sim_minute);
  CruisePageRecord& p = g_crz_page;
  if (p.step_entered == 0) {
    // No T/D sent to the gauge yet (its marker, or an empty record): no figure.
    const float tod_lat = g_read.flight_plan.get(fp::vpt[fp::kVptTodLat]);
    const float tod_lon = g_read.flight_plan.get(fp::vpt[fp::kVptTodLon]);
    if (!(std::fabs(tod_lat) < 90.0f) || (tod_lat == 0.0f && tod_lon == 0.0f)) {
      g_fmc.td_dist = 0;
      return;
    }
    const double gs0 = ground_speed(r.get(fs::sim_tas));
    const double gs = ground_speed(calc_tas_from_ias(r.get(fs::sim_airspeed), rt::clng(alt)));
    const Run run = run_to_distance(gs0, gs, d);
    g_fmc.td_dist = static_cast<float>(run.distance);
    g_fmc.td_eta = clock_time_after(hour, minute, static_cast<double>(run.seconds));
  } else if (p.step_entered == kTrue && alt < p.step_alt) {
    double a = alt;
    const std::int16_t v = g_fmc.tgt_clb_spd;
    const float fuel = r.get(fs::sim_fuel_quantity);
    double gs_prev = ground_speed(calc_tas_from_ias(v, rt::clng(a)));
    double x = 0;
    std::int64_t t = 0;
    while (a < p.step_alt && x <= d) {
      a += vnav::calc_vertical_rate(fuel, rt::clng(a), 0, v) / 60.0;
      const double gs = ground_speed(calc_tas_from_ias(v, rt::clng(a)));
      x += (gs + gs_prev) / 7200.0;
      gs_prev = gs;
      ++t;
    }
    p.step_point_dist = static_cast<float>(x);
    p.step_point_eta = clock_time_after(hour, minute, static_cast<double>(t));
  } else if (p.step_entered == kTrue && alt > p.step_alt) {
    constexpr double kPi = 3.14159265358979323846;
    const double dist = (alt - p.step_alt) / std::tan(3.0 * kPi / 180.0) / 5280.0;
    p.step_point_dist = static_cast<float>(dist);
    const double sim_gs = r.get(fs::sim_ground_speed);
    const double gs = sim_gs > 0 ? sim_gs : 300.0;
    p.step_point_eta = clock_time_rounded(hour, minute, dist / gs * 60.0);
  }
}

void distance_time_crz() {
  rt::trap_overflow_report("distance_time_crz", [] { distance_time_crz_body(); });
}

void register_cruise_figures() { register_update("distance_time_crz", [] { distance_time_crz(); }); }

}  // namespace nc
