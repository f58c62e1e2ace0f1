#include "navcomputer/navdata/aviation_formulas.h"

#include <cmath>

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

float arc_sin(float x) noexcept {
    const double v = x;
    return static_cast<float>(2.0 * std::atan(v / (1.0 + std::sqrt(1.0 - v * v))));
}

float arc_cos(float x) noexcept {
    const double v = x;
    if (v >= 0) return static_cast<float>(2.0 * std::atan(std::sqrt((1.0 - v) / (1.0 + v))));
    return static_cast<float>(nav_pi - 2.0 * std::atan(std::sqrt((1.0 + v) / (1.0 - v))));
}

float arc_tan2(float y, float x) noexcept {
    const double dy = y, dx = x;
    if (std::fabs(x) <= std::fabs(y)) {
        if (y == 0.0f) return 0.0f;  // both 0: no direction
        const double sgn = y > 0 ? 1.0 : -1.0;
        return static_cast<float>(sgn * (nav_pi / 2.0) - std::atan(dx / dy));
    }
    if (x > 0) return static_cast<float>(std::atan(dy / dx));
    if (y >= 0) return static_cast<float>(std::atan(dy / dx) + nav_pi);
    return static_cast<float>(std::atan(dy / dx) - nav_pi);
}

double mod_real(double y, double x) noexcept { return y - x * std::floor(y / x); }

float mod_two_pi(float a) noexcept {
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
    const double dlon = static_cast<double>(lon1) - lon2;
    const auto y = static_cast<float>(std::sin(dlon) * std::cos(static_cast<double>(lat2)));
    const auto x = static_cast<float>(c1 * std::sin(static_cast<double>(lat2)) -
                                      std::sin(static_cast<double>(lat1)) * std::cos(static_cast<double>(lat2)) *
                                          std::cos(dlon));
    return mod_two_pi(arc_tan2(y, x));
}

}  // namespace nc
