/*
 * Computes the angle, great-circle, sun-time and airspeed formulas. gc_course first asks
 * gc_distance whether its points differ, then sends two components through arc_tan2 and
 * mod_two_pi, while sun_rise_set leans on mod_real, arc_sin and arc_cos. Airspeeds turn on
 * pressure_ratio, which cas_from_mach and mach_from_cas apply in opposite directions, and
 * keep_speed_within uses both to bring a speed into a band. The functions share no mutable state.
 * Values narrowed to 32 bits feed later steps, so moving a cast can change the last digits.
 */
#include "navcomputer/navdata/aviation_formulas.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/numeric.h"

namespace nc {

double deg_to_rad(double degrees) noexcept { return degrees / 180.0 * nav_pi; }
double deg_to_rad(float degrees) noexcept {
    return static_cast<double>(degrees / 180.0f) * nav_pi;
}
float rad_to_deg(float radians) noexcept {
    return static_cast<float>(static_cast<double>(radians) / nav_pi * 180.0);
}
float rad_to_nm(float radians) noexcept {
    return static_cast<float>(static_cast<double>(radians) * 180.0 * 60.0 / nav_pi);
}

// Half-angle form: 1 gives 2 * atan(1 / 1) = pi / 2, with no division by zero at either end. The
// argument must lie in -1 to 1, since beyond that the root is NaN.
float arc_sin(float x) noexcept {
    const double v = x;
    return static_cast<float>(2.0 * std::atan(v / (1.0 + std::sqrt(1.0 - v * v))));
}

float arc_cos(float x) noexcept {
    const double v = x;
    // Splitting by sign keeps the divisor at 1 or more; for -1 this form would divide by zero,
    // while the mirrored one below gives pi.
    if (v >= 0) return static_cast<float>(2.0 * std::atan(std::sqrt((1.0 - v) / (1.0 + v))));
    return static_cast<float>(nav_pi - 2.0 * std::atan(std::sqrt((1.0 + v) / (1.0 - v))));
}

float arc_tan2(float y, float x) noexcept {
    const double dy = y, dx = x;
    if (std::fabs(x) <= std::fabs(y)) {
        if (y == 0.0f) return 0.0f;  // both 0: no direction
        const double sgn = y > 0 ? 1.0 : -1.0;
        // Dividing by the larger component keeps the quotient within -1 to 1. For y = -1, x = -1
        // this is -pi / 2 - pi / 4 = -3 pi / 4.
        return static_cast<float>(sgn * (nav_pi / 2.0) - std::atan(dx / dy));
    }
    if (x > 0) return static_cast<float>(std::atan(dy / dx));
    if (y >= 0) return static_cast<float>(std::atan(dy / dx) + nav_pi);
    return static_cast<float>(std::atan(dy / dx) - nav_pi);
}

double mod_real(double y, double x) noexcept { return y - x * std::floor(y / x); }

float mod_two_pi(float a) noexcept {
    // Reducing the complement moves the open end of the range to 0: for a = 0 the remainder is 0
    // and the result two pi, and -pi / 2 gives 3 pi / 2.
    return static_cast<float>(nav_two_pi - mod_real(nav_two_pi - static_cast<double>(a), nav_two_pi));
}

float gc_distance(float lat1, float lon1, float lat2, float lon2) noexcept {
    const double dlat = std::sin((static_cast<double>(lat1) - lat2) / 2.0);
    const double dlon = std::sin((static_cast<double>(lon1) - lon2) / 2.0);
    const auto s = static_cast<float>(
        std::sqrt(dlat * dlat + std::cos(static_cast<double>(lat1)) * std::cos(static_cast<double>(lat2)) * dlon * dlon));
    return 2.0f * arc_sin(s);
}

float gc_course(float lat1, float lon1, float lat2, float lon2) noexcept {
    if (gc_distance(lat1, lon1, lat2, lon2) < 1e-16f) return 0.0f;
    const double c1 = std::cos(static_cast<double>(lat1));
    if (std::fabs(c1) < 1e-16) return static_cast<float>((3.0 - std::sin(static_cast<double>(lat1))) * nav_pi / 2.0);
    // With west-positive longitudes this is positive when point 2 lies east: from 0 to -pi / 2
    // along the equator y is 1 and x about 0, a course of pi / 2.
    const double dlon = static_cast<double>(lon1) - lon2;
    const auto y = static_cast<float>(std::sin(dlon) * std::cos(static_cast<double>(lat2)));
    const auto x = static_cast<float>(c1 * std::sin(static_cast<double>(lat2)) -
                                      std::sin(static_cast<double>(lat1)) * std::cos(static_cast<double>(lat2)) *
                                          std::cos(dlon));
    return mod_two_pi(arc_tan2(y, x));
}

float sun_rise_set(std::int16_t day, float latitude, float longitude, std::int16_t zenith_index, bool rising) noexcept {
    double zenith = 0.0;
    switch (zenith_index) {
        case 0: zenith = static_cast<double>(static_cast<float>(90.0 + 50.0 / 60.0)); break;
        case 1: zenith = 96.0; break;
        case 2: zenith = 102.0; break;
        case 3: zenith = 108.0; break;
        default: break;
    }
    const double lng_hour = static_cast<double>(longitude) / 15.0;
    const double t = day + ((rising ? 6.0 : 18.0) - lng_hour) / 24.0;
    const double m = 0.9856 * t - 3.289;
    const double l = mod_real(m + 1.916 * std::sin(deg_to_rad(m)) + 0.020 * std::sin(deg_to_rad(2.0 * m)) + 282.634, 360.0);
    const double ra_rad = mod_real(std::atan(0.91764 * std::tan(deg_to_rad(l))), nav_two_pi);
    double ra = rad_to_deg(static_cast<float>(ra_rad));
    // The arctangent loses the quadrant, so ra is moved into that of l. For l = 100 it arrives as
    // about 280.9; adding 90 and taking off 270 gives about 100.9.
    ra += std::floor(l / 90.0) * 90.0 - std::floor(ra / 90.0) * 90.0;
    ra /= 15.0;
    const auto sin_dec = static_cast<float>(0.39782 * std::sin(deg_to_rad(l)));
    const double cos_dec = std::cos(static_cast<double>(arc_sin(sin_dec)));
    // Cosine of the hour angle; the tiny term keeps the divisor from reaching zero at a pole.
    // Beyond 1 or -1 no such angle exists, so both tests must come before arc_cos.
    const auto cos_h = static_cast<float>(
        (std::cos(deg_to_rad(zenith)) - sin_dec * std::sin(deg_to_rad(latitude))) /
        (cos_dec * (std::cos(deg_to_rad(latitude)) + 1e-20)));
    if (cos_h > 1.0f) return -1.0f;
    if (cos_h < -1.0f) return -2.0f;
    const double angle = rad_to_deg(arc_cos(cos_h));
    const double h = (rising ? 360.0 - angle : angle) / 15.0;
    const double local_mean = h + ra - 0.06571 * t - 6.622;
    // Back to UTC and into one day: local mean time 6 at 150 degrees east is 6 - 10 = -4, which
    // wraps to 20.
    return static_cast<float>(mod_real(local_mean - lng_hour, 24.0));
}

float calc_tas_from_ias(float ias, std::int32_t altitude) noexcept {
    const double h = altitude;
    return static_cast<float>(ias * (1.0 + 0.01072 * h / 1000.0 + 0.000256 * h * h / 1000000.0));
}

namespace {
constexpr double kSeaLevelSound = 661.4786;  // knots
}

double pressure_ratio(double altitude) noexcept {
    const double base = 1.0 - 6.875586e-06 * altitude;
    // A negative base with a fractional exponent would give NaN; the base reaches 0 near 145442
    // ft.
    return base > 0 ? std::pow(base, 5.2558797) : 0.0;
}

double cas_from_mach(double mach, double altitude) noexcept {
    const double delta = pressure_ratio(altitude);
    // The impact pressure at altitude is then converted as if at sea level; with a ratio of 1 the
    // two powers cancel, so Mach 0.5 gives about 330.7 kt.
    const double impact = delta * (std::pow(1.0 + mach * mach / 5.0, 3.5) - 1.0);
    const double inner = std::pow(impact + 1.0, 2.0 / 7.0) - 1.0;
    return kSeaLevelSound * std::sqrt(5.0 * (inner > 0 ? inner : 0.0));
}

double mach_from_cas(double cas, double altitude) noexcept {
    const double delta = pressure_ratio(altitude);
    if (delta <= 0) return 0.0;
    const double c = cas / kSeaLevelSound;
    const double impact = std::pow(1.0 + c * c / 5.0, 3.5) - 1.0;
    const double inner = std::pow(impact / delta + 1.0, 2.0 / 7.0) - 1.0;
    return std::sqrt(5.0 * (inner > 0 ? inner : 0.0));
}

float stored_mach_from_cas(double cas, double altitude) noexcept {
    return static_cast<float>(mach_from_cas(cas, altitude));
}

std::int16_t rounded_cas_from_mach(double mach, double altitude) {
    return rt::cint(cas_from_mach(mach, altitude));
}

namespace {

template <class T>
void keep_within(T& value, double low, double high) {
  // The upper limit goes first, so the lower one wins if the two cross.
  if (high > 0 && value > high) value = static_cast<T>(high);
  if (low > 0 && value < low) value = static_cast<T>(low);
}

}  // namespace

void keep_speed_within(std::int16_t& cas, float& mach, double altitude, const SpeedBand& band, bool computed) {
  if (cas <= 0 || !(mach > 0)) return;
  if (!computed) {
    keep_within(cas, band.min_cas, band.max_cas);
    keep_within(mach, band.min_mach, band.max_mach);
    return;
  }
  // Both kinds of limit become knots at this altitude and the tighter one counts; 1e9 stands for
  // no maximum.
  double low = band.min_cas > 0 ? band.min_cas : 0.0;
  if (band.min_mach > 0) low = std::max(low, cas_from_mach(band.min_mach, altitude));
  double high = band.max_cas > 0 ? band.max_cas : 1e9;
  if (band.max_mach > 0) high = std::min(high, cas_from_mach(band.max_mach, altitude));
  // Whole knots inside the band; the maximum wins where the band is empty.
  double knots = cas;
  // Rounding goes inward: a low of 236.2 gives 237 and a high of 279.8 gives 279. The 1e-9 keeps a
  // limit that is whole but for rounding noise from moving a full knot.
  if (knots < low) knots = std::ceil(low - 1e-9);
  if (knots > high) knots = std::floor(high + 1e-9);
  if (knots == cas) return;
  cas = static_cast<std::int16_t>(knots);
  mach = stored_mach_from_cas(knots, altitude);
  // The Mach recomputed from whole knots can still land a hair outside its own limits once
  // narrowed to a float.
  keep_within(mach, band.min_mach, band.max_mach);
}

bool pair_within(double cas, double mach, const SpeedBand& band) noexcept {
  const auto inside = [](double v, double low, double high) {
    return !(low > 0 && v < low) && !(high > 0 && v > high);
  };
  // The Mach as it is stored, against limits stored the same way.
  return inside(cas, band.min_cas, band.max_cas) &&
         inside(static_cast<float>(mach), band.min_mach, band.max_mach);
}

bool one_speed_within(double cas, double mach, bool knots_given, const SpeedBand& band) noexcept {
  const auto above = [](double v, double high) { return high > 0 && v > high; };
  const auto below = [](double v, double low) { return low > 0 && v < low; };
  const float m = static_cast<float>(mach);
  if (above(cas, band.max_cas) || above(m, band.max_mach)) return false;
  return knots_given ? !below(cas, band.min_cas) : !below(m, band.min_mach);
}

double speed_limit_line(double altitude) noexcept {
    // The ceiling steps up where the line takes over, 342.673 at 25000 ft against 340 just below,
    // then falls 12.657 for each 2000 ft.
    return altitude < 25000 ? 340.0 : 355.33 - 12.657 * ((altitude - 25000) / 2000 + 1);
}

float standard_temperature(double thousands_of_feet) noexcept {
    const double h = thousands_of_feet;
    return static_cast<float>((0.0021 * h * h - 2.0432 * h) + 15.144);
}

}  // namespace nc
