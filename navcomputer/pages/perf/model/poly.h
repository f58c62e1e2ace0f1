// A fitted polynomial and a closed interval of its argument, as the model's
// data tables list them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace nc::perf {

// Coefficients from the constant term up: c[0] + c[1] v + ... + c[6] v^6,
// each term a true power of v (v is the value the fit stored).
struct Poly {
  std::array<double, 7> c{};

  double at(double v) const {
    double r = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i)
      if (c[i] != 0.0) r += c[i] * std::pow(v, static_cast<double>(i));
    return r;
  }
};

struct Interval {
  double lo, hi;
  constexpr bool holds(double v) const { return v >= lo && v <= hi; }
};

// A curve with the interval that selects it.
struct Row {
  Interval range;
  Poly poly;
};

// The first row whose interval holds v (rows in table order), or null.
template <std::size_t N>
const Row* first_row(const std::array<Row, N>& rows, double v) {
  for (const Row& r : rows)
    if (r.range.holds(v)) return &r;
  return nullptr;
}

inline float f32(double v) { return static_cast<float>(v); }

}  // namespace nc::perf
