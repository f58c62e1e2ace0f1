#pragma once
// Position and great-circle helpers, radio frequency and squawk texts in the
// simulator's BCD words, rounding, and the registration text.  No state.
// Angles in degrees at the interfaces, distances in nautical miles.

#include <cstdint>
#include <span>

namespace gp {

inline constexpr double kDegToRad = 0.01745329267623711;
inline constexpr double kRadToDeg = 57.295779;
inline constexpr double kEarthRadiusNm = 3437.7467747131377;
inline constexpr double kLatitudeUnit = 8.998425275459816e-06;   // variable 71 to degrees
inline constexpr double kLongitudeUnit = 1.278976924368144e-12;  // variable 72 to degrees

double aircraft_latitude();
double aircraft_longitude();
double to_radians(double degrees);
double central_angle(double point_lon, double sin_acft_lat, double sin_point_lat, double cos_acft_lat,
                     double cos_point_lat, double acft_lon);
double nav_distance_to_point(double latitude, double longitude);
// atan2 course + 90 (wrapped into -180..180) less the magnetic variation.
double nav_bearing_to_point(double latitude, double longitude);

std::uint32_t int_to_bcd(std::uint32_t n);
void format_nav_frequency(std::uint32_t bcd, std::span<char> text);  // "110.80"
bool is_ils_frequency(std::uint32_t bcd);
std::uint32_t adf_frequency_to_bcd(double khz);
void format_adf_frequency(std::uint32_t main_word, std::uint32_t extended_word, std::span<char> text);  // "0385.5"
double adf_frequency_value(std::uint32_t main_word, std::uint32_t extended_word);
void format_adf_kilohertz(double khz, std::span<char> text);
void format_squawk(std::uint32_t bcd, std::span<char> text);  // "7700"

std::int32_t round_to_int(double x);

// Runs a calculator expression with a text result into *text; leaves *text
// as it was when the expression does not compile.
void calculator_string(const char** text, const char* expression);
void atc_id_string(const char** text);

}  // namespace gp
