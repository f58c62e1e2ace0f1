// Holding speed by altitude and gross weight, and fuel flow by altitude and
// N1 between the sea-level, 15000 ft and 30000 ft lines.

#include <array>
#include <cmath>

#include "navcomputer/pages/perf/model/perf_model.h"
#include "navcomputer/pages/perf/model/poly.h"

namespace nc::perf {

namespace {

// Holding-speed curves in x = |tonnes - 66| / 2 + 1; the top band first, so
// every band below excludes its upper end.
constexpr std::array<Row, 9> kHoldRows{{
    {{35000, 99999}, {{251, -4.3934, 0.8006, -0.0962, 0.0033}}},
    {{30000, 35000}, {{256.78, -3.9358, 0.5918, -0.0801, 0.0029}}},
    {{25000, 30000}, {{268.34, -5.8682, 0.8076, -0.1013, 0.0037}}},
    {{20000, 25000}, {{271.09, -6.3753, 0.7637, -0.0963, 0.0037}}},
    {{15000, 20000}, {{268.12, -5.3558, 0.4948, -0.0734, 0.0031}}},
    {{10000, 15000}, {{266.03, -5.2524, 0.4384, -0.0684, 0.0031}}},
    {{5000, 10000}, {{263.87, -5.3741, 0.3948, -0.057, 0.0026}}},
    {{1600, 5000}, {{260.62, -4.8159, 0.322, -0.0495, 0.0023}}},
    {{0, 1600}, {{260.91, -6.2283, 0.7025, -0.0801, 0.0031}}},
}};

constexpr double kLbPerKg = 2.204622622;

// Fuel-flow lines in x = N1 / 10 - 2 at 0, 15000 and 30000 ft.
constexpr Poly kFlow0{{357.14, 353.11, 48.068, 34.369, -3.447}};
constexpr Poly kFlow15{{1322.3, -799.82, 118.7, 51.168, -5.4451}};
constexpr Poly kFlow30{{737.5, 72.538, -199.91, 72.159, -5.3977}};
constexpr Interval kLowerLine{-99999, 15000};
constexpr Interval kUpperLine{15001, 99999};

}  // namespace

float calc_hold_speed(std::int32_t altitude, float gross_weight) {
  const float w = f32(static_cast<double>(gross_weight) / kLbPerKg);
  const float x = f32(std::fabs(static_cast<double>(w) - 66.0) / 2.0 + 1.0);
  const Row* row = first_row(kHoldRows, altitude);
  return row ? f32(row->poly.at(x)) : 0.0f;
}

float calc_fuel_flow(std::int32_t altitude, float n1) {
  const float x = f32(static_cast<double>(n1) / 10.0 - 2.0);
  const double h = altitude;
  if (kLowerLine.holds(h)) {
    const double f0 = kFlow0.at(x), f15 = kFlow15.at(x);
    return f32(f0 + (f15 - f0) * (h / 15000.0));
  }
  if (kUpperLine.holds(h)) {
    const double f15 = kFlow15.at(x), f30 = kFlow30.at(x);
    return f32(f15 + (f30 - f15) * ((h - 15000.0) / 15000.0));
  }
  return 0.0f;
}

}  // namespace nc::perf
