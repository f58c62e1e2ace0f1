// Climb N1 by rating word, go-around N1 by takeoff rating and the
// maximum-continuous N1: tables of curves, each with the interval that
// selects it, walked in order (the first interval that holds the value wins).

#include <array>

#include "navcomputer/pages/perf/model/perf_model.h"
#include "navcomputer/pages/perf/model/poly.h"

namespace nc::perf {

namespace {

// Climb N1: a t^2 + b t + c over altitude bands, t raised to the band's floor.
struct ClimbRow {
  Interval range;  // feet
  double floor;    // lowest t of the band; -1e300 = none
  double a, b, c;
};
// No float t is below this value, so the comparison in calc_climb_n1 never raises t for such a
// band.
constexpr double kNoFloor = -1e300;
// Neighbouring bands share an end, and the lower band comes first and takes it: 10000 ft uses the
// 5000 to 10000 row, without the floor of 2 that starts just above.
constexpr std::array<ClimbRow, 9> kClimbRows{{
    {{-99999, 0}, kNoFloor, -0.0781, -0.4993, 95.052},
    {{0, 5000}, kNoFloor, -0.1305, 0.2901, 94.319},
    {{5000, 10000}, kNoFloor, -0.1804, 1.1141, 93.369},
    {{10000, 15000}, 2, -0.2098, 1.6311, 93.095},
    {{15000, 20000}, 2, -0.2617, 2.6123, 91.018},
    {{20000, 25000}, 3, -0.3315, 3.9326, 87.192},
    {{25000, 30000}, 4, -0.4143, 5.5881, 81.443},
    {{30000, 35000}, 5, -0.5107, 7.6893, 72.914},
    {{35000, 99999}, 5, -0.5155, 7.8083, 72.4},
}};

// Go-around curves in x = altitude / 1000 + 2; coefficients from c0 up.
constexpr std::array<Row, 11> kGoAround24{{
    {{50, 999}, {{93.483, 2.4156, -1.2382, 0.256, -0.0187}}},
    {{40, 50}, {{92.743, 5.5309, -2.9315, 0.7537, -0.1016, 0.0069, -0.0002}}},
    {{30, 40}, {{94.45, 2.786, -0.7756, 0.0894, -0.0036}}},
    {{20, 30}, {{93.625, 1.5521, -0.2549, 0.0323, -0.0016}}},
    {{10, 20}, {{92.59, 0.8277, -0.0159}}},
    {{0, 10}, {{90.962, 0.8137, -0.0163}}},
    {{-10, 0}, {{89.207, 0.8118, -0.0167}}},
    {{-20, -10}, {{87.545, 0.786, -0.0155}}},
    {{-30, -20}, {{85.732, 0.7936, -0.017}}},
    {{-40, -30}, {{83.97, 0.7677, -0.0159}}},
    {{-999, -40}, {{82.125, 0.7675, -0.017}}},
}};
// Listed from hot to cold, so a shared temperature takes the warmer row: exactly 50 uses the first
// row, the one calc_go_around_n1 caps. Reordering the rows would move both the boundaries and the
// cap.
constexpr std::array<Row, 11> kGoAround22{{
    {{50, 999}, {{91.2, 4.35, -2.4167, 0.6458, -0.0833, 0.0042}}},
    {{40, 50}, {{92.65, 2.8411, -1.2067, 0.2413, -0.0242, 0.0012, kGoAround22At40C6}}},
    {{30, 40}, {{90.623, 7.5, -3.8833, 0.9764, -0.1275, 0.0083, -0.0002}}},
    {{20, 30}, {{92.525, 1.2272, -0.208, 0.0284, -0.0016}}},
    {{10, 20}, {{91.39, 0.6347, -0.0083}}},
    {{0, 10}, {{89.823, 0.6195, -0.0083}}},
    {{-10, 0}, {{88.065, 0.629, -0.0095}}},
    {{-20, -10}, {{86.318, 0.6408, -0.011}}},
    {{-30, -20}, {{84.622, 0.6222, -0.0102}}},
    {{-40, -30}, {{82.828, 0.6243, -0.0117}}},
    {{-999, -40}, {{81.048, 0.5973, -0.0102}}},
}};
constexpr double kGoAroundCap = 94.2;  // codes 22 and 20 from 50 degrees C

// Maximum-continuous curves in s = altitude / 5000 - 1.
constexpr std::array<Row, 10> kContinuous{{
    {{-999, -50}, {{83.971, 4.9455, -2.5375, 0.4871, -0.0299}}},
    {{-50, -40}, {{85.943, 4.8185, -2.4667, 0.4717, -0.0288}}},
    {{-40, -30}, {{84.914, 4.6325, -2.8667, 0.6682, -0.047}}},
    {{-30, -20}, {{79.929, 8.6829, -3.6042, 0.7028, -0.0458}}},
    {{-20, -10}, {{82.7, 6.6615, -2.525, 0.4944, -0.0333}}},
    {{-10, 0}, {{86.814, 2.3418, -0.1458, -0.0023, -0.0004}}},
    {{0, 10}, {{87.4, 3.8228, -0.7875, 0.0664, -0.0019}}},
    {{10, 20}, {{90, 3, -1.15, 0.15}}},
    {{20, 30}, {{90.933, 0.5, -0.0333}}},
    {{30, 999}, {{90, 0.4}}},
}};

// The reduction in percent N1 is constant at low altitude, then fades linearly to 0 at 15000 ft.
// Word 1 at 12500 ft gives 3 - 2500 * 3 / 5000 = 1.5; word 2 at 10000 ft gives 6 - 5000 * 6 /
// 10000 = 3.
double climb_derate(double altitude, std::int16_t word) {
  if (word == 1) {
    if (altitude <= 10000.0) return 3.0;
    if (altitude <= 15000.0) return 3.0 - (altitude - 10000.0) * 3.0 / 5000.0;
    return 0.0;
  }
  if (word == 2) {
    if (altitude <= 5000.0) return 6.0;
    if (altitude <= 15000.0) return 6.0 - (altitude - 5000.0) * 6.0 / 10000.0;
    return 0.0;
  }
  return 0.0;
}

}  // namespace

float calc_climb_n1(float temperature, float altitude, std::int16_t climb_rating) {
  // Needed here because climb_derate returns 0 for an unknown word, which would otherwise pass as
  // the full climb rating.
  if (climb_rating < 0 || climb_rating > 2) return 0.0f;
  // A colder day gives a larger t. At 15 degrees t is 11 - 65 / 10 = 4.5; at 10000 ft the curve
  // then gives about 94.73, and word 1 takes off 3, leaving about 91.73.
  const float t = f32(11.0 - (static_cast<double>(temperature) + 50.0) / 10.0);
  const double h = altitude;
  double base = 0.0;
  for (const ClimbRow& row : kClimbRows) {
    if (!row.range.holds(h)) continue;
    // Above the temperature that matches the floor, N1 stops changing. At 22000 ft and 40 degrees
    // t is 2 and is raised to 3, the value for 30 degrees.
    const double tt = t < row.floor ? row.floor : static_cast<double>(t);
    base = row.a * tt * tt + row.b * tt + row.c;
    break;
  }
  return f32(base - climb_derate(h, climb_rating));
}

float calc_go_around_n1(float temperature, float altitude, std::int16_t rating) {
  const float x = f32(static_cast<double>(altitude) / 1000.0 + 2.0);
  const std::array<Row, 11>* rows = rating == 24 ? &kGoAround24 : (rating == 22 || rating == 20) ? &kGoAround22 : nullptr;
  if (!rows) return 0.0f;
  const Row* row = first_row(*rows, temperature);
  if (!row) return 0.0f;
  double n1 = row->poly.at(x);
  // The row is recognised by its address as the first of the table, so the cap applies from 50
  // degrees up. At sea level x is 2 and the curve gives about 94.201, which is cut to 94.2.
  if (rating != 24 && row == &(*rows)[0] && n1 > kGoAroundCap) n1 = kGoAroundCap;
  return f32(n1);
}

float calc_continuous_n1(float temperature, float altitude) {
  // Sea level gives -1 and 5000 ft gives 0, where only the constant term counts. At 10000 ft and
  // 15 degrees s is 1, and the row from 10 to 20 gives 90 + 3 - 1.15 + 0.15 = 92.
  const float s = f32(static_cast<double>(altitude) / 5000.0 - 1.0);
  // This table runs from cold to hot, unlike the go-around ones, so a shared temperature takes the
  // colder row: exactly 10 uses the row from 0 to 10.
  const Row* row = first_row(kContinuous, temperature);
  return row ? f32(row->poly.at(s)) : 0.0f;
}

}  // namespace nc::perf
