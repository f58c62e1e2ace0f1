// Takeoff N1 by outside temperature, the flat-rated N1 of an assumed
// temperature and its reduction, over the curves both programs share.

#include <array>

#include "navcomputer/pages/perf/model/perf_model.h"
#include "navcomputer/pages/perf/model/poly.h"
#include "sharedblocks/n1_curves.h"

namespace nc::perf {

namespace {

double curve_at(const n1curves::Curve& k, float v) {
  Poly p;
  // Poly holds seven coefficients, so a shared curve must not have more. Terms that are not copied
  // stay 0 and are skipped by Poly::at.
  for (std::size_t i = 0; i < k.c.size(); ++i) p.c[i] = k.c[i];
  return p.at(v);
}

// The takeoff curves are listed from -50 to 50 degrees C in steps of 10.
const n1curves::Curve& takeoff_curve(const n1curves::RatingCurves& r, int node) {
  // The node must be a multiple of 10 from -50 to 50, giving index 0 to 10; nothing here checks
  // it, so callers choose nodes within their temperature branches.
  return r.takeoff[static_cast<std::size_t>((node + 50) / 10)];
}
// Nodes run from 20 to 70 in steps of 10, giving index 0 to 5.
const n1curves::Curve& assumed_curve(const n1curves::RatingCurves& r, int node) {
  return r.assumed[static_cast<std::size_t>((node - 20) / 10)];
}
// Nodes run from -40 to 40 in steps of 20, giving index 0 to 4.
const n1curves::Curve& reduction_curve(const n1curves::RatingCurves& r, int node) {
  return r.reduction[static_cast<std::size_t>((node + 40) / 20)];
}

}  // namespace

float calc_takeoff_n1(float temperature, float altitude, std::int16_t rating) {
  // This equals altitude / 1000 + 2, the same argument calc_assumed_temp_n1 uses: 3000 ft gives 5.
  const float x = f32((static_cast<double>(altitude) + 1000.0) / 1000.0 + 1.0);
  const n1curves::RatingCurves* r = n1curves::find_rating(rating);
  if (!r) return 0.0f;
  const double t = temperature;
  double n1 = 0.0;
  if (t >= 50.0 && t <= 999.0) {
    n1 = curve_at(takeoff_curve(*r, 50), x);
  } else if (t >= -50.0 && t <= 50.0) {
    // Each interval [Tk, Tk + 10] takes its lower end first: 40 is in [40, 50].
    int tk = 40;
    while (!(t >= tk && t <= tk + 10)) tk -= 10;
    const double pk = curve_at(takeoff_curve(*r, tk), x);
    const double pk10 = curve_at(takeoff_curve(*r, tk + 10), x);
    // The difference is zero or negative, and the division by -10 below turns it into a positive
    // fraction. At 34 degrees tk is 30 and d is -4, so N1 lies 0.4 of the way from the 30 curve to
    // the 40 curve.
    const float d = f32(tk - t);
    n1 = pk + d * (pk10 - pk) / -10.0;
  } else if (t >= -999.0 && t <= -50.0) {
    n1 = curve_at(takeoff_curve(*r, -50), x);
  } else {
    return 0.0f;
  }
  return f32(n1);
}

float calc_assumed_temp_n1_delta(float temp_difference, float oat, std::int16_t rating) {
  const float y = f32(static_cast<double>(temp_difference) / 10.0);
  const n1curves::RatingCurves* r = n1curves::find_rating(rating);
  if (!r) return 0.0f;
  const double a = oat;
  // Each curve value is rounded to float before blending; dropping the rounding would shift the
  // last digits of the result.
  auto at = [&](int node) { return static_cast<double>(f32(curve_at(reduction_curve(*r, node), y))); };
  auto blend = [&](int p_node, int q_node, double fraction) {
    const double p = at(p_node), q = at(q_node);
    return p + (q - p) * static_cast<double>(f32(fraction));
  };
  double v = 0.0;
  if (a >= -999.0 && a <= -40.0) {
    v = at(-40);
  } else if (a >= -40.0 && a <= -20.0) {
    // Below zero the blend starts at the warmer node, so the fraction grows as it gets colder: -30
    // gives (-30 + 20) / -20 = 0.5.
    v = blend(-20, -40, (a + 20.0) / -20.0);
  } else if (a >= -20.0 && a <= 0.0) {
    v = blend(0, -20, a / -20.0);
  } else if (a >= 0.0 && a <= 20.0) {
    v = blend(0, 20, a / 20.0);
  } else if (a >= 20.0 && a <= 40.0) {
    v = blend(20, 40, (a - 20.0) / 20.0);
  } else if (a >= 40.0 && a <= 999.0) {
    v = at(40);
  } else {
    return 0.0f;
  }
  return f32(v);
}

float calc_assumed_temp_n1(float oat, float sel_temp, float altitude, std::int16_t rating) {
  const float x = f32((static_cast<double>(altitude) + 2000.0) / 1000.0);
  const n1curves::RatingCurves* r = n1curves::find_rating(rating);
  const double s = sel_temp;
  double flat = 0.0;
  if (r) {
    if (s >= -999.0 && s < 20.0) {
      flat = curve_at(assumed_curve(*r, 20), x);
    } else if (s >= 20.0 && s < 70.0) {
      // The branch keeps s from 20 to below 70, so the walk down stops between 20 and 60 and t +
      // 10 always has a curve. For s = 45, t becomes 40 and f is 0.5.
      int t = 60;
      while (s < t) t -= 10;
      const double f = (s - t) / 10.0;
      const double p = f32(curve_at(assumed_curve(*r, t), x));
      const double q = f32(curve_at(assumed_curve(*r, t + 10), x));
      flat = f32((q - p) * f + p);
    } else if (s >= 70.0 && s <= 999.0) {
      flat = curve_at(assumed_curve(*r, 70), x);
    }
  }
  // The reduction is taken in every case, also with no flat-rated N1.
  const double reduction = calc_assumed_temp_n1_delta(f32(s - static_cast<double>(oat)), oat, rating);
  // With an unknown rating both terms are 0, so the result is 0. With a known one, 45 assumed and
  // 15 outside read the reduction curves at y = 3, blended 0.75 of the way from node 0 to node 20.
  return f32(flat - reduction);
}

}  // namespace nc::perf
