/*
 * Converts weights, coordinates and numbers to and from their shown form, and does the
 * great-circle and wind arithmetic for routes. Leg data runs from dist_course through
 * calc_dist_course, which also leaves the course in a shared global, to calc_leg, which stores
 * both. Projecting a point takes two steps, since calc_point_lon needs the latitude that
 * calc_point_lat returns.
 */
#include "navcomputer/navdata/geo_helpers.h"

#include <cmath>

#include "navcomputer/navdata/aviation_formulas.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/number_text.h"

namespace nc {

// Overwritten by each calc_dist_course call, so read it before the next one. dist_course and
// is_on_course leave it alone.
float last_true_course = 0.0f;

float lbs_to_kg(float weight) noexcept { return static_cast<float>(weight / 2.2046); }
float kg_to_lbs(float weight) noexcept { return static_cast<float>(weight * 2.2046); }

namespace {

// Zero takes the negative letter, and a value that is not finite is shown as zero. For 45.51,
// 27306 tenths split into 45 degrees and 306 tenths, giving 30.6 minutes.
std::string format_angle(float value, char positive, char negative, std::string_view degree_pattern, char sep) {
    float v = std::isfinite(value) ? value : 0.0f;
    char letter = positive;
    if (!(v > 0)) {
        letter = negative;
        v = -v;
    }
    // Rounded to the tenth of a minute shown before it is split, so that
    // minutes that round up carry into the degrees (E010\xB000.0, never
    // E009\xB060.0).
    const double tenths = std::nearbyint(static_cast<double>(v) * 600.0);
    const double d = std::trunc(tenths / 600.0);
    const double m = (tenths - d * 600.0) / 10.0;
    std::string s(1, letter);
    s += rt::format(d, degree_pattern, sep);
    s += '\xB0';
    s += rt::format(m, "00.0", sep);
    return s;
}

// Every "." becomes the monetary decimal separator.
std::string with_money_separator(std::string_view text, char money) {
    std::string s(text);
    for (char& c : s)
        if (c == '.') c = money;
    return s;
}

}  // namespace

std::string format_lat(float lat, char sep) { return format_angle(lat, 'N', 'S', "00", sep); }
std::string format_lon(float lon, char sep) { return format_angle(lon, 'E', 'W', "000", sep); }

float parse_single(std::string_view text, rt::Separators seps) {
    // The "." is swapped for the monetary separator but the parser is told the ordinary one; when
    // both are commas, "12.5" is read as "12,5".
    return rt::text_to_single(with_money_separator(text, seps.money_decimal), seps.decimal);
}

std::int32_t parse_long(std::string_view text, rt::Separators seps) {
    return rt::text_to_long(with_money_separator(text, seps.money_decimal), seps.decimal);
}

DistCourse dist_course(float lat1, float lon1, float lat2, float lon2) noexcept {
    // Longitudes are negated, so the formulas receive west as positive, while callers use east as
    // positive.
    const auto p1 = static_cast<float>(deg_to_rad(lat1));
    const auto l1 = static_cast<float>(deg_to_rad(-lon1));
    const auto p2 = static_cast<float>(deg_to_rad(lat2));
    const auto l2 = static_cast<float>(deg_to_rad(-lon2));
    const float distance = rad_to_nm(gc_distance(p1, l1, p2, l2));
    float course = rad_to_deg(gc_course(p1, l1, p2, l2));
    if (course < 0) course += 360.0f;
    // Needed even after the line above: a tiny negative course plus 360 can round to exactly 360
    // in a float, and this brings it back to 0.
    if (course >= 360.0f) course -= 360.0f;
    return {distance, course};
}

float calc_dist_course(float lat1, float lon1, float lat2, float lon2) noexcept {
    const DistCourse dc = dist_course(lat1, lon1, lat2, lon2);
    last_true_course = dc.course;
    return dc.distance;
}

bool is_on_course(float lat1, float lon1, float lat2, float lon2, float course) noexcept {
    const double d = static_cast<double>(dist_course(lat1, lon1, lat2, lon2).course) - course;
    // Folding handles courses on either side of north: 1 against 359 gives -358, which becomes 2
    // and passes.
    const double off = d - 360.0 * std::floor(d / 360.0);  // 0 to below 360
    return off <= 3.0 || off >= 357.0;
}

// Call once per leg in route order, because each call adds to the running total. With legs of 10
// and 20 and a zero start, (0, 1) stores leg 10 at 1 and a cumulative 0 at 0; (1, 2) then stores
// 20 at 2 and a cumulative 10 at 1.
void calc_leg(const LegFields& f, std::int16_t from, std::int16_t to) {
    const auto fits = [&](std::int16_t i) {
        const auto u = static_cast<std::size_t>(i);
        return i >= 0 && u < f.wpt_lat.size() && u < f.wpt_lon.size() && u < f.leg_distance.size() &&
               u < f.leg_course.size() && u < f.cum_distance.size();
    };
    // Both indexes are checked against all five arrays before anything is written.
    if (!fits(from) || !fits(to)) rt::raise_subscript();
    const auto a = static_cast<std::size_t>(from), b = static_cast<std::size_t>(to);
    f.leg_distance[b] = calc_dist_course(f.wpt_lat[a], f.wpt_lon[a], f.wpt_lat[b], f.wpt_lon[b]);
    f.leg_course[b] = last_true_course;
    f.total_distance = f.total_distance + f.leg_distance[a];
    f.cum_distance[a] = f.total_distance;
}

double calc_arcsin(double x) noexcept {
    if (!(std::fabs(x) < 1.0)) return 0.0;
    return std::atan(x / std::sqrt(1.0 - x * x));
}

double calc_arccos(double x) noexcept {
    // Also returns 0 for NaN and for exactly 1 or -1, where the division below would have a zero
    // root. Callers near those ends must allow for this.
    if (!(std::fabs(x) < 1.0)) return 0.0;
    return std::atan(-x / std::sqrt(1.0 - x * x)) + 2.0 * std::atan(1.0);
}

namespace {
constexpr double rad = nav_pi / 180.0;
}

// Solves the spherical triangle with the pole, taking 60 nautical miles as one degree of arc. A
// course of exactly 0 is changed in the caller's variable too.
float calc_point_lat(float lat1, float& course, float distance) noexcept {
    if (course == 0.0f) course = 1e-7f;
    const double c1 = (90.0 - lat1) * rad;
    const double d = distance / 60.0 * rad;
    const double x = std::cos(c1) * std::cos(d) + std::sin(c1) * std::sin(d) * std::cos(course * rad);
    return static_cast<float>(90.0 - calc_arccos(x) * 180.0 / nav_pi);
}

float calc_point_lon(float lat1, float lon1, float& course, float lat2, float distance) noexcept {
    if (course == 0.0f) course = 1e-7f;
    const double c1 = (90.0 - lat1) * rad;
    const double c2 = (90.0 - lat2) * rad;
    const double d = distance / 60.0 * rad;
    double x = (std::cos(d) - std::cos(c2) * std::cos(c1)) / (std::sin(c2) * std::sin(c1));
    // Pulls values at the ends just inside them. Without this, -1 would make calc_arccos return 0
    // instead of nearly 180 degrees.
    if (x > 0.999999999 && x < 1.000000001) x = 0.999999999;
    else if (x > -1.000000001 && x < -0.999999999) x = -0.999999999;
    double delta = calc_arccos(x) * 180.0 / nav_pi;
    const double s = std::sin(course * rad);
    // The arccosine gives only the size of the change; a negative sine means a westerly course.
    if (s < 0) delta = -delta;
    double lon2 = lon1 + delta;
    if (lon2 <= -180.0) lon2 += 360.0;
    if (lon2 > 180.0) lon2 -= 360.0;
    return static_cast<float>(lon2);
}

// The result also replaces the caller's first angle. At most one turn is corrected each way: 10
// minus 350 is -340, which becomes 20.
float calc_angle_diff(float& a, float b) noexcept {
    const float r = a - b;
    a = r;
    if (r >= 360.0f) a = r - 360.0f;
    if (a < 0.0f) a = a + 360.0f;
    return a;
}

double calc_cosine_side(float wind_speed, float wind_dir, float tas, float track) noexcept {
    const double a = wind_speed, b = tas;
    const double theta = (static_cast<double>(wind_dir) - track) * rad;
    const double sq = a * a + b * b - 2.0 * a * b * std::cos(theta);
    // Rounding can push the square slightly below zero when both vectors nearly match, and the
    // root would then be NaN.
    return std::sqrt(sq > 0 ? sq : 0.0);
}

}  // namespace nc
