#include "navcomputer/route/perf_formulas.h"

#include <array>
#include <cmath>

#include "navcomputer/route/predictions.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"  // the records' layout only
#include "navcomputer/cdu/phase_speeds.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/numeric.h"

namespace nc {

namespace {

// Highest cruise altitude by weight: alt(w) = c + s (w - w0), w in pounds.
struct WeightLine {
  double w0, slope, c;
};
constexpr std::array<WeightLine, 8> kWeightLines{{
    {77000, -1600.0 / 77000, 5600},
    {77000, -3600.0 / 77000, 11600},
    {77000, -5250.0 / 77000, 17250},
    {77000, -7400.0 / 77000, 22700},
    {77000, -9000.0 / 77000, 29000},
    {77000, -11800.0 / 77000, 35500},
    {99200, -8800.0 / 54800, 35000},
    {99200, -10500.0 / 54800, 40000},
}};

// Turbulence N1 = a w^2 + b w + c by cruise-altitude band (bounds inclusive).
struct TurbulenceBand {
  std::int32_t low, high;
  double a, b, c;
};
constexpr std::array<TurbulenceBand, 7> kTurbulenceBands{{
    {0, 9999, 0.0952, 0.1429, 65.929},
    {10000, 14999, 0.0833, 0.25, 69.5},
    {15000, 19999, 0.0774, 0.3393, 72.625},
    {20000, 24999, 0.0476, 0.7143, 75.321},
    {25000, 29999, 0.0893, 0.6131, 77.339},
    {30000, 34999, 0.0893, 1.5179, 76.5},
    {35000, 99999, 0.2143, 1.2143, 77.6},
}};

// Penalty P(x) = c4 x^4 - c3 x^3 + c2 x^2 - c1 x + c0: set A while not in
// cruise (crz_state other than 1), set B in cruise.
struct PenaltySet {
  double c4, c3, c2, c1, c0;
};
constexpr PenaltySet kPenaltyA{0.0095, 0.2159, 2.036, 5.3696, 4.4643};
constexpr PenaltySet kPenaltyB{0.0147, 0.3564, 3.0573, 8.0955, 6.4196};

constexpr double kPoundsPerKg = 2.204622622;
constexpr std::int32_t kCeiling = 37000;
constexpr double kMachStep = 0.001;

// The optimum-altitude lines for Mach 0.74 and 0.78 by weight band index.
double optimum_at_074(double w) { return 41943 - 1896.4 * w; }
double optimum_at_078(double w) { return 41457 - 1964.3 * w; }

double econ_cruise_mach(double cost_index) { return 0.0328 * std::log(cost_index / 20 + 1) + 0.7078; }

// Rounds half to even into 32 bits; error 6 when it does not fit.
std::int32_t round_long(double x) { return rt::clng(x); }

}  // namespace

std::int32_t calc_max_crz_altitude(float distance, float weight) {
  const double a = 37000.0 / 220.0 * distance;
  const WeightLine* found = nullptr;
  for (auto it = kWeightLines.rbegin(); it != kWeightLines.rend(); ++it) {
    const double x = (it->slope * it->w0 + a - it->c) / it->slope;
    if (x > 77000 && x < 154000) found = &*it;
  }
  std::int32_t r = found ? round_long(found->c + (found->slope * weight - found->slope * found->w0)) : round_long(a);
  if (r > kCeiling) r = kCeiling;
  const std::int32_t q = r / 1000;
  return r - 1000 * q < 500 ? 1000 * q : 1000 * q + 500;
}

EconSpeeds econ_speeds() {
  EconSpeeds e;
  const double h = g_flags.crz_alt_entered != 0 ? g_fmc.crz_alt : 26000.0;
  double m_hi = econ_cruise_mach(200), m_lo = econ_cruise_mach(0);
  const double v_max = speed_limit_line(h);
  // Lowered in steps of 0.001 until the speed leaves a 10 kt margin below
  // the ceiling; never down to a Mach of 0 (far above the ceilings the
  // ceiling itself drops towards 0).
  while (rt::round_half_even(cas_from_mach(m_hi, h)) + 10 >= v_max && m_hi - kMachStep > 0 && m_lo - kMachStep > 0) {
    m_hi -= kMachStep;
    m_lo -= kMachStep;
  }
  e.cruise_mach = static_cast<float>(m_lo + (m_hi - m_lo) * g_fmc.cost_index / 200.0);
  e.cruise_cas = rt::cint(cas_from_mach(e.cruise_mach, h));
  const double k = g_fmc.cost_index / 20.0 + 1;
  e.descent_cas = rt::fix_int16(rt::ln(k) * 40.918 + 233.17);
  e.descent_mach = static_cast<float>(rt::ln(k) * 0.0373 + 0.7009);
  // Within PERF LIMITS, as every target the gauge is sent.
  keep_speed_within(e.cruise_cas, e.cruise_mach, h, speed_band(SpeedPhase::cruise), true);
  keep_within_limits(SpeedPhase::descent, e.descent_cas, e.descent_mach);
  return e;
}

void take_econ_page_speeds(const EconSpeeds& e, CruisePageRecord& cruise, DescentPageRecord& descent) {
  cruise.crz_page_cas = e.cruise_cas;
  cruise.crz_page_mach = e.cruise_mach;
  descent.des_page_cas = e.descent_cas;
  descent.des_page_mach = e.descent_mach;
}

void calc_econ_speeds() {
  if (g_flags.cost_index_entered == 0) return;
  if (const auto& climb = route_services().calc_climb_speed) climb(true);
  const EconSpeeds e = econ_speeds();
  // ECON replaces ECON only: an LRC or selected speed in force stays as
  // the crew chose it.
  if (g_fmc.crz_mode == 0) {
    g_fmc.tgt_crz_mach = e.cruise_mach;
    g_fmc.tgt_crz_spd = e.cruise_cas;
    g_performance_export.set(blocks::performance::crzspd, g_fmc.tgt_crz_spd);
    g_performance_export.set(blocks::performance::crzmach, g_fmc.tgt_crz_mach);
    g_change_export.set(blocks::change::perf_change, 2);
    add_change("PERF", "crzspd");
    add_change("PERF", "crzmach");
    add_change("CHNG", "perf_change");
  }
  if (g_fmc.des_speed_mode == 0) {
    g_fmc.tgt_des_spd = e.descent_cas;
    g_performance_export.set(blocks::performance::desspd, g_fmc.tgt_des_spd);
    g_change_export.set(blocks::change::perf_change, 2);
    g_fmc.tgt_des_mach = e.descent_mach;
    g_performance_export.set(blocks::performance::desmach, g_fmc.tgt_des_mach);
    add_change("PERF", "desspd");
    add_change("PERF", "desmach");
    add_change("CHNG", "perf_change");
  }
}

float calc_turb_n1(std::int32_t altitude, float gross_weight) {
  const auto w = static_cast<float>((gross_weight / kPoundsPerKg - 35) / 5 + 1);
  for (const TurbulenceBand& b : kTurbulenceBands)
    if (altitude >= b.low && altitude <= b.high) return n1_figure(static_cast<float>(b.a * w * w + b.b * w + b.c));
  return 0;
}

std::int32_t calc_optimum_altitude(float& gross_weight) {
  const auto t = static_cast<float>(gross_weight * 1000.0 / kPoundsPerKg / 1000.0);
  const auto w = static_cast<float>((t - 40.0) / 5 + 1);
  gross_weight = w;
  const float m = g_fmc.tgt_crz_mach;
  const double a = optimum_at_074(w), b = optimum_at_078(w);
  double opt;
  if (m > 0.739f && m < 0.741f)
    opt = a;
  else if (m > 0.779f && m < 0.781f)
    opt = b;
  else
    opt = a + (b - a) * (m - 0.74) / 0.04;
  g_flags.opt_alt_computed = kTrue;
  const double result = 100.0 * std::trunc(opt / 100.0);
  return result > kCeiling ? kCeiling : rt::fix_int32(result);
}

void calc_opt_alt_penalty() {
  const double x = (static_cast<double>(g_fmc.opt_alt) - g_fmc.crz_alt + 2000) / 2000 + 1;
  const PenaltySet& c = g_fmc.crz_state == 1 ? kPenaltyB : kPenaltyA;
  g_fmc.opt_alt_penalty = static_cast<float>(c.c4 * std::pow(x, 4) - c.c3 * std::pow(x, 3) + c.c2 * x * x - c.c1 * x + c.c0);
}

void install_perf_formulas() {
  // Wrapped, not replaced: the ECON speeds follow every other start value.
  auto before = hooks().init_part_globals;
  hooks().init_part_globals = [before] {
    if (before) before();
    calc_econ_speeds();
  };
}

}  // namespace nc
