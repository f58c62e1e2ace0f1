// The N1 models the thrust step flies: takeoff, assumed temperature and its
// reduction from the shared curves, and the climb N1 table.
#include <cmath>

#include "gaugepack/guidance/thrust.h"
#include "sharedblocks/n1_curves.h"

namespace gp {

namespace {

constexpr double kTemperatureLimit = 999.0;

const n1curves::RatingCurves* curves_of(float rating) {
  if (!(rating == 20.0f || rating == 22.0f || rating == 24.0f)) return nullptr;
  return n1curves::find_rating(static_cast<int>(rating));
}

bool usable_temperature(double t) { return t > -kTemperatureLimit && t < kTemperatureLimit; }

// Linear between the curves of evenly spaced nodes; the end curves beyond.
template <std::size_t N>
double interpolate(const std::array<n1curves::Curve, N>& curves, double spacing, double t, double v) {
  const double first = curves.front().node;
  if (t < first) return curves.front().at(v);
  if (t >= curves.back().node) return curves.back().at(v);
  auto i = static_cast<std::size_t>((t - first) / spacing);
  if (i > N - 2) i = N - 2;
  const double lo = curves[i].at(v);
  const double hi = curves[i + 1].at(v);
  return lo + (hi - lo) * (t - curves[i].node) / spacing;
}

struct ClimbBand {
  double floor_ft;
  double min_x;
  double a, b, c;
};

// Lower bound included; the first band takes everything below 0 ft, the last
// everything from 35000 ft.
constexpr ClimbBand kClimbBands[] = {
    {-99999, -1e9, 95.052, -0.4993, -0.0781}, {0, -1e9, 94.319, 0.2901, -0.1305},
    {5000, -1e9, 93.369, 1.1141, -0.1804},    {10000, 2, 93.095, 1.6311, -0.2098},
    {15000, 2, 91.018, 2.6123, -0.2617},      {20000, 3, 87.192, 3.9326, -0.3315},
    {25000, 4, 81.443, 5.5881, -0.4143},      {30000, 5, 72.914, 7.6893, -0.5107},
    {35000, 5, 72.4, 7.8083, -0.5155},
};

}  // namespace

float takeoff_n1(float temperature, float altitude, float rating) {
  const auto* r = curves_of(rating);
  if (r == nullptr || !usable_temperature(temperature)) return 0.0f;
  const double x = (static_cast<double>(altitude) + 1000.0) * 0.001 + 1.0;
  return static_cast<float>(interpolate(r->takeoff, 10.0, temperature, x));
}

float takeoff_n1_reduction(float sel_minus_oat, float oat, float rating) {
  const auto* r = curves_of(rating);
  if (r == nullptr || !usable_temperature(oat)) return 0.0f;
  const double z = static_cast<double>(sel_minus_oat) * 0.1;
  return static_cast<float>(interpolate(r->reduction, 20.0, oat, z));
}

float assumed_temperature_n1(float oat, float sel, float altitude, float rating) {
  const auto* r = curves_of(rating);
  if (r == nullptr || !usable_temperature(sel) || !usable_temperature(oat)) return 0.0f;
  const double y = (static_cast<double>(altitude) + 2000.0) * 0.001;
  const double flat = interpolate(r->assumed, 10.0, sel, y);
  return static_cast<float>(flat - takeoff_n1_reduction(sel - oat, oat, rating));
}

float climb_n1(float temperature, float altitude, float clbtype) {
  if (!std::isfinite(temperature) || !std::isfinite(altitude)) return NAN;
  const double alt = altitude;
  std::size_t band = 0;
  for (std::size_t i = 1; i < std::size(kClimbBands); ++i)
    if (alt >= kClimbBands[i].floor_ft) band = i;
  const ClimbBand& k = kClimbBands[band];
  double x = 11.0 - (static_cast<double>(temperature) + 50.0) * 0.1;
  if (x < k.min_x) x = k.min_x;
  double n1 = k.a + k.b * x + k.c * x * x;
  if (clbtype == 1.0f) {
    if (alt <= 10000.0)
      n1 -= 3.0;
    else if (alt < 15000.0)
      n1 -= 3.0 - (alt - 10000.0) * 3.0 * 0.0002;
  } else if (clbtype == 2.0f) {
    if (alt <= 5000.0)
      n1 -= 6.0;
    else if (alt < 15000.0)
      n1 -= 6.0 - (alt - 5000.0) * 6.0 * 0.0001;
  }
  return static_cast<float>(n1);
}

float descent_n1(float altitude) {
  if (!std::isfinite(altitude)) return NAN;
  return altitude < 10000.0f ? 36.0f : altitude < 20000.0f ? 40.0f : 50.0f;
}

}  // namespace gp
