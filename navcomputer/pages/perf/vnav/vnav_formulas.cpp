#include "navcomputer/pages/perf/vnav/vnav_formulas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "navcomputer/navdata/geo_helpers.h"
#include "platform/runtime/numeric.h"
#include "sharedblocks/descent_path.h"

namespace nc::vnav {

namespace {

// c4 x^4 + c3 x^3 + c2 x^2 + c1 x + c0, x = altitude / 2000.
struct Quartic {
  double c4, c3, c2, c1, c0;
  double at(double x) const { return (((c4 * x + c3) * x + c2) * x + c1) * x + c0; }
};
// Fast speed (290 kt) and slow speed (230 kt), each with full and empty tanks.
constexpr Quartic kFastFull{-0.0239, -0.6467, 38.251, -674.75, 6010.4};
constexpr Quartic kFastEmpty{0.0176, -1.3295, 36.798, -741.16, 8445.1};
constexpr Quartic kSlowFull{-0.4604, 18.194, -236.1, 853.72, 3263.6};
constexpr Quartic kSlowEmpty{-0.253, 9.649, -107.59, -67.026, 7453.9};

std::int16_t saturate16(std::int64_t v) noexcept {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

std::int16_t round_speed(float v) noexcept {
  const double r = rt::round_half_even(v);
  if (!(r == r)) return 0;
  return saturate16(static_cast<std::int64_t>(std::clamp(r, -1e9, 1e9)));
}

template <bool kBelow10000>
void climb(const Context& c, ClimbState& s, float end, int i) {
  while (s.A < s.L && s.X <= end && (!kBelow10000 || s.A <= kSpeedLimitAltitude)) {
    const std::int32_t rate = calc_vertical_rate(c.in.fuel_quantity, round_altitude(s.A), 0, round_speed(s.V));
    s.A = static_cast<float>(s.A + rate / 60.0);
    const float tas = c.tas(s.V, round_altitude(s.A));
    const float g = ground_speed(c, tas, i + 1, i);
    s.X = static_cast<float>(s.X + (static_cast<double>(s.S) + g) / 7200.0);
    s.S = g;
    ++c.stats.climb_steps;
  }
}

}  // namespace

std::int32_t round_altitude(double x) noexcept {
  const double r = rt::round_half_even(x);
  if (!(r == r)) return 0;
  return static_cast<std::int32_t>(std::clamp(r, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

std::int32_t calc_vertical_rate(float fuel_percent, std::int32_t altitude, std::int16_t, std::int16_t ias) {
  const double x = altitude / 2000.0;
  const double f = fuel_percent / 100.0;
  const double fast = kFastEmpty.at(x) + f * (kFastFull.at(x) - kFastEmpty.at(x));
  const double slow = kSlowEmpty.at(x) + f * (kSlowFull.at(x) - kSlowEmpty.at(x));
  // (V - 230) x 100 is a 16-bit product; a speed beyond its range saturates.
  const std::int16_t blend = saturate16((static_cast<std::int32_t>(ias) - 230) * 100);
  const double s = blend / 60.0;
  const std::int32_t rate = round_altitude(slow + (s / 100.0) * (fast - slow));
  return std::max(rate, kMinClimbRate);
}

float calc_descent_allowance(const Inputs& in, double target_ft) {
  return static_cast<float>(descent_path::end_before_reference_nm(in.tgt_des_spd, in.crz_alt, target_ft));
}

float find_next_climb_constraint(const RouteView& r, int i, float tod_at) {
  for (int k = std::max(i + 2, 0); k <= r.point_count; ++k) {
    const auto u = static_cast<std::size_t>(k);
    const char kind = r.kind(k);
    if (!r.climb_restriction(k, tod_at) || kind == 'A' || kind == 'N') continue;
    if (kind == 'B' || kind == 'T') return static_cast<float>(r.wpt_alt1[u]);
    if (kind == 'M') {
      const std::int64_t diff = static_cast<std::int64_t>(r.wpt_alt1[u]) - r.wpt_alt2[u];
      return static_cast<float>(r.wpt_alt2[u] + static_cast<double>(diff) / 2.0);
    }
    return 0.0f;
  }
  return 0.0f;
}

float find_next_descent_constraint(const RouteView& r, int i) {
  for (int k = std::max(i, 0); k <= r.point_count - 1; ++k) {
    const auto u = static_cast<std::size_t>(k);
    const char kind = r.kind(k);
    if (kind == 'T' || kind == 'A') return static_cast<float>(r.wpt_alt1[u]);
    // A window's floor is its lower altitude.
    if (kind == 'M') return static_cast<float>(std::min(r.wpt_alt1[u], r.wpt_alt2[u]));
  }
  return static_cast<float>(r.dest_elevation);
}

float ground_speed(const Context& c, float tas, int leg, int wind_point) {
  const RouteView& r = c.route;
  // The angle helper stores its result into its first argument: work on a
  // copy so that the route's course stays as it is.
  float course = r.leg_course[static_cast<std::size_t>(leg)];
  const float track = calc_angle_diff(course, c.in.magvar);
  const auto w = static_cast<std::size_t>(wind_point);
  return static_cast<float>(calc_cosine_side(r.wpt_wind_speed[w], r.wpt_wind_dir[w], tas, track));
}

void calc_climb_step_below_10000(const Context& c, ClimbState& s, float end, int i) { climb<true>(c, s, end, i); }
void calc_climb_step(const Context& c, ClimbState& s, float end, int i) { climb<false>(c, s, end, i); }

}  // namespace nc::vnav
