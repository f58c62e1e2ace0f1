#pragma once
// Geographic and number helpers of the route model and the pages. Degrees,
// latitudes north positive and longitudes east positive at every interface
// (the inversion for the radian primitives happens inside calc_dist_course);
// distances in nautical miles.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/locale.h"

namespace nc {

// Weight conversion with the factor 2.2046.
float lbs_to_kg(float weight) noexcept;
float kg_to_lbs(float weight) noexcept;

// "N50°02.1" / "E008°34.3": hemisphere letter (S or W for 0 and below),
// whole degrees in 2 (3) digits, the degree sign as the single ANSI byte
// 0xB0, minutes with one decimal and the decimal separator `sep`.
std::string format_lat(float lat, char sep = rt::decimal_separator());
std::string format_lon(float lon, char sep = rt::decimal_separator());

// Typed numbers in any locale: every "." becomes the monetary decimal
// separator, then the text converts by the locale's rules (its decimal
// separator). Not a number: rt::RuntimeError 13; beyond the range of the
// result: rt::RuntimeError 6. parse_long rounds halves to even.
float parse_single(std::string_view text, rt::Separators seps = rt::separators());
std::int32_t parse_long(std::string_view text, rt::Separators seps = rt::separators());

// The strongest wind a wind entry takes, knots: stronger than any jet
// stream, so a larger figure is a typing slip.
inline constexpr int kMaxWindSpeed = 250;

// The true course of the latest calc_dist_course, degrees 0 to below 360.
extern float last_true_course;

struct DistCourse {
    float distance;  // nautical miles
    float course;    // initial true course, 0 to below 360
};
// Great-circle distance and initial true course through the radian
// primitives; does not touch last_true_course.
DistCourse dist_course(float lat1, float lon1, float lat2, float lon2) noexcept;
// The same, leaving the course in last_true_course.
float calc_dist_course(float lat1, float lon1, float lat2, float lon2) noexcept;
// The true course from point 1 to point 2 lies within 3 degrees of `course`
// (either side, through north: 359 and 2 are 3 apart).
bool is_on_course(float lat1, float lon1, float lat2, float lon2, float course) noexcept;

// The route's per-point leg fields that calc_leg reads and writes (views of
// the FlightPlan's arrays, indexed by point).
struct LegFields {
    std::span<const float> wpt_lat, wpt_lon;
    std::span<float> leg_distance, leg_course, cum_distance;
    float& total_distance;
};

// One step of the route recompute: the leg from `from` to `to` (distance and
// true course into `to`), then the cumulative distance of `from` completed
// with the distance of the leg that ends at `from`. An index outside the
// arrays raises run-time error 9.
void calc_leg(const LegFields& f, std::int16_t from, std::int16_t to);

// atan-based inverse sine and cosine; 0 for |x| >= 1 (or NaN).
double calc_arcsin(double x) noexcept;
double calc_arccos(double x) noexcept;

// The point reached from lat1/lon1 on `course` over `distance`. A course of
// exactly 0 is replaced by 1e-7 and written back to the caller.
float calc_point_lat(float lat1, float& course, float distance) noexcept;
float calc_point_lon(float lat1, float lon1, float& course, float lat2, float distance) noexcept;

// (a - b) folded once each way into 0 to below 360, also stored into a.
float calc_angle_diff(float& a, float b) noexcept;

// Ground speed by the law of cosines from the wind speed, the direction the
// wind blows from, the true airspeed and the track it is flown on: the angle
// between wind and track enters the cosine, so a head wind gives |tas - ws|
// and a tail wind tas + ws.
double calc_cosine_side(float wind_speed, float wind_dir, float tas, float track) noexcept;

}  // namespace nc
