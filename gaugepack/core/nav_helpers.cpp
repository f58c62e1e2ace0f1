#include "gaugepack/core/nav_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "gaugepack/core/env_codec.h"
#include "gaugepack/core/sim_link.h"

namespace gp {

namespace {

constexpr int kVarLatitude = 71;
constexpr int kVarLongitude = 72;
constexpr int kVarMagVar = 82;

template <typename... Args>
void put(std::span<char> text, const char* format, Args... args) {
  if (text.empty()) return;
  std::snprintf(text.data(), text.size(), format, args...);
}

unsigned digit(std::uint32_t word, int nibble) { return (word >> (4 * nibble)) & 0xFu; }

}  // namespace

double aircraft_latitude() { return sim_var(kVarLatitude) * kLatitudeUnit; }

double aircraft_longitude() {
  const double lon = sim_var(kVarLongitude) * kLongitudeUnit;
  return lon > 180.0 ? lon - 360.0 : lon;
}

double to_radians(double degrees) { return degrees * kDegToRad; }

double central_angle(double point_lon, double sin_acft_lat, double sin_point_lat, double cos_acft_lat,
                     double cos_point_lat, double acft_lon) {
  double x = std::cos(point_lon - acft_lon) * cos_acft_lat * cos_point_lat + sin_acft_lat * sin_point_lat;
  // Rounding can carry x just past either end of the arc cosine's domain.
  x = std::clamp(x, -1.0, 1.0);
  return std::acos(x);
}

double nav_distance_to_point(double latitude, double longitude) {
  const double alat = to_radians(aircraft_latitude());
  const double alon = to_radians(aircraft_longitude());
  const double plat = to_radians(latitude);
  const double plon = to_radians(longitude);
  return kEarthRadiusNm *
         central_angle(plon, std::sin(alat), std::sin(plat), std::cos(alat), std::cos(plat), alon);
}

double nav_bearing_to_point(double latitude, double longitude) {
  const double plat = to_radians(latitude);
  const double plon = to_radians(longitude);
  const double alat = to_radians(aircraft_latitude());
  const double alon = to_radians(aircraft_longitude());
  const double magvar = sim_var(kVarMagVar);
  if (std::cos(plat) < 1e-6) {
    // At a pole every course leads straight north or south: 0 or 180, which
    // is 90 or -90 in the same measure as the formula's result.
    return (latitude > 0.0 ? 90.0 : -90.0) - magvar;
  }
  const double dl = alon - plon;
  const double x = std::cos(alat) * std::sin(plat) - std::sin(alat) * std::cos(plat) * std::cos(dl);
  const double c = std::sin(dl) * std::cos(plat);
  return std::atan2(x, c) * kRadToDeg - magvar;
}

std::uint32_t int_to_bcd(std::uint32_t n) {
  std::uint32_t bcd = 0;
  for (int i = 0; i < 8; ++i) {
    bcd |= (n % 10) << (4 * i);
    n /= 10;
  }
  return bcd;
}

void format_nav_frequency(std::uint32_t bcd, std::span<char> text) {
  put(text, "1%01u%01u.%01u%01u", digit(bcd, 3), digit(bcd, 2), digit(bcd, 1), digit(bcd, 0));
}

bool is_ils_frequency(std::uint32_t bcd) {
  const unsigned mhz = 100 + 10 * digit(bcd, 3) + digit(bcd, 2);
  return (digit(bcd, 1) & 1u) != 0 && mhz < 112;
}

std::uint32_t adf_frequency_to_bcd(double khz) {
  double tenths = std::trunc(khz * 10.0);
  if (!(tenths >= 0.0)) tenths = 0.0;
  tenths = std::min(tenths, 99999.0);  // eight BCD digits hold the tenths times 1000
  return int_to_bcd(static_cast<std::uint32_t>(tenths) * 1000u);
}

void format_adf_frequency(std::uint32_t main_word, std::uint32_t extended_word, std::span<char> text) {
  put(text, "%u%u%u%u.%u", digit(extended_word, 2), digit(main_word, 2), digit(main_word, 1), digit(main_word, 0),
      digit(extended_word, 0));
}

double adf_frequency_value(std::uint32_t main_word, std::uint32_t extended_word) {
  char text[20];
  format_adf_frequency(main_word, extended_word, text);
  return leading_double(text);
}

void format_adf_kilohertz(double khz, std::span<char> text) {
  double whole = std::trunc(khz);
  if (!(whole >= 0.0)) whole = 0.0;
  whole = std::min(whole, double(std::numeric_limits<std::uint32_t>::max()));
  const auto n = static_cast<std::uint32_t>(whole);
  double frac = std::trunc((khz - n) * 10.0);
  if (!(frac >= 0.0)) frac = 0.0;
  const auto tenths = static_cast<unsigned>(std::min(frac, 9.0));
  put(text, "%u%u%u%u.%u", n / 1000, (n % 1000) / 100, (n % 100) / 10, n % 10, tenths);
}

void format_squawk(std::uint32_t bcd, std::span<char> text) {
  put(text, "%01u%01u%01u%01u", digit(bcd, 3), digit(bcd, 2), digit(bcd, 1), digit(bcd, 0));
}

std::int32_t round_to_int(double x) {
  constexpr double kLo = std::numeric_limits<std::int32_t>::min();
  constexpr double kHi = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(x)) return 0;
  if (x <= kLo) return std::numeric_limits<std::int32_t>::min();
  if (x >= kHi) return std::numeric_limits<std::int32_t>::max();
  const double n = std::trunc(x);
  const double d = x - n;
  if (d <= -0.5) return static_cast<std::int32_t>(n - 1);
  if (std::fabs(d) >= 0.5) return static_cast<std::int32_t>(n + 1);
  return static_cast<std::int32_t>(n);
}

void calculator_string(const char** text, const char* expression) {
  const void* compiled = nullptr;
  std::uint32_t size = 0;
  if (!sim().calculator_precompile(expression, &compiled, &size) || compiled == nullptr) return;
  std::vector<unsigned char> copy(size);
  if (size != 0) std::memcpy(copy.data(), compiled, size);
  sim().calculator_execute(copy.data(), text);
}

void atc_id_string(const char** text) { calculator_string(text, "(A:ATC ID, string)"); }

}  // namespace gp
