#pragma once
// The radian primitives of the great-circle family. Angles in radians;
// inside gc_distance and gc_course longitudes are west positive (callers
// negate east-positive longitudes). Arguments and results are 32-bit floats
// unless noted; intermediate values are 64-bit.

#include <cstdint>

namespace nc {

inline constexpr double nav_pi = 3.14159265358979;      // as stored, not full pi
inline constexpr double nav_two_pi = 6.28318530717958;

// a / 180 * pi; for a 32-bit argument the quotient a / 180 is a float first.
double deg_to_rad(double degrees) noexcept;
double deg_to_rad(float degrees) noexcept;
float rad_to_deg(float radians) noexcept;
// Nautical miles of arc: a * 180 * 60 / pi.
float rad_to_nm(float radians) noexcept;

float arc_sin(float x) noexcept;
float arc_cos(float x) noexcept;
// Quadrant-aware arctangent in (-pi, pi]; ties |x| = |y| take the first
// branch. Both arguments 0 give 0.
float arc_tan2(float y, float x) noexcept;
// y - x * floor(y / x): the sign of x (mod_real(-1, 360) = 359).
double mod_real(double y, double x) noexcept;
// Into (0, two pi]: whole turns, 0 included, give two pi.
float mod_two_pi(float a) noexcept;

// Central angle by the haversine formula.
float gc_distance(float lat1, float lon1, float lat2, float lon2) noexcept;
// Initial true course from point 1 to point 2 in (0, two pi]; 0 for two
// points closer than 1e-16 rad. A start where |cos lat1| < 1e-16 gives
// (3 - sin lat1) * pi / 2; a latitude of exactly +-90 degrees rounded to a
// 32-bit float has |cos| of about 4.4e-8, so such starts take the general
// formula: due south along the start meridian from the north pole (pi), due
// north from the south pole (two pi), and off the meridian the course the
// formula gives for the longitude difference.
float gc_course(float lat1, float lon1, float lat2, float lon2) noexcept;

// The hour (UTC, 0 to below 24) of sunrise (rising) or sunset on a day of
// the year at a latitude and east-positive longitude in degrees, by the
// almanac algorithm; zenith_index 0 official (90 deg 50'), 1 civil (96),
// 2 nautical (102), 3 astronomical (108), any other 0 degrees. -1 when the
// sun does not rise that day, -2 when it does not set.
float sun_rise_set(std::int16_t day, float latitude, float longitude, std::int16_t zenith_index, bool rising) noexcept;

// True airspeed from the indicated one by the quadratic altitude fit
// IAS x (1 + 0.01072 h / 1000 + 0.000256 h^2 / 10^6), h in feet.
float calc_tas_from_ias(float ias, std::int32_t altitude) noexcept;

// Standard atmosphere: the pressure ratio delta at a pressure altitude in
// feet, (1 - 6.875586e-06 h)^5.2558797 (0 at and above the altitude where
// the base reaches 0), and the calibrated airspeed in knots of a Mach number
// at that altitude and back.
double pressure_ratio(double altitude) noexcept;
double cas_from_mach(double mach, double altitude) noexcept;
double mach_from_cas(double cas, double altitude) noexcept;

// The same as the pages keep them: the Mach of a calibrated airspeed stored
// as a 32-bit float, the calibrated airspeed of a Mach rounded to whole
// knots (halves to even) as a signed 16-bit.
float stored_mach_from_cas(double cas, double altitude) noexcept;
std::int16_t rounded_cas_from_mach(double mach, double altitude);

// The speed limits of one flight phase (a limit of 0 or less is none), and
// a cruise speed brought into them at its altitude.  A computed speed is
// one speed: the knots nearest the band are kept and the Mach follows
// from them, so the two never disagree; a pilot's pair is two targets and
// each is bounded alone.  Nothing is changed for a speed never computed
// (0 or less).
struct SpeedBand {
  double min_cas = 0, max_cas = 0, min_mach = 0, max_mach = 0;
};
void keep_speed_within(std::int16_t& cas, float& mach, double altitude, const SpeedBand& band, bool computed);
// True when both parts of a pair lie within the band (inclusive).
bool pair_within(double cas, double mach, const SpeedBand& band) noexcept;
// A speed given by one part (the knots, or the Mach), with the other part
// it gives at its level: true when the part given lies within its own
// limits and the speed is not above the band's maximum at the level.  A
// limit pair stands at any level for the lower of its two speeds there
// (its knots below the crossover altitude, its Mach above): the maximum
// holds both parts, while a part given at or above its own minimum is at or
// above the minimum at the level, so the other part is not held to its
// minimum (210 kt at FL110 with a minimum of 180 kt / M.40 is M.399).
bool one_speed_within(double cas, double mach, bool knots_given, const SpeedBand& band) noexcept;

// The cruise speed ceiling in knots at an altitude in feet: 340 below
// 25000 ft, above it 355.33 - 12.657 ((h - 25000) / 2000 + 1).
double speed_limit_line(double altitude) noexcept;

// Standard-atmosphere temperature in degrees C at h thousand feet:
// 0.0021 h^2 - 2.0432 h + 15.144, as a 32-bit float.
float standard_temperature(double thousands_of_feet) noexcept;

}  // namespace nc
