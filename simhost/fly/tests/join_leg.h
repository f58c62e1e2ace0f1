// The join leg as the crew's join tables fly it: straight at 160 kt through
// the air, LNAV's own turn at the fix beginning r tan(J / 2) before it (r at
// 25 degrees of bank and the greater of the ground speed and the airspeed),
// and the heading and ground speed that make good its track in a wind.
#pragma once

#include <algorithm>
#include <cmath>

namespace join_leg {

inline constexpr double kRad = 3.14159265358979323846 / 180.0;
inline constexpr double kTasKt = 160, kGravityNmH2 = 68625.0;

// Where LNAV's fly-by at the fix begins before it: its radius at the
// greatest of the airspeed, the ground speed on the join leg and the ground
// speed on the final course it turns onto (`final_gs_kt`; the wind behind
// on the final widens the turn).
inline double lnav_turn_begins_nm(double join_deg, double gs_kt, double final_gs_kt = 0) {
    const double v = std::max({gs_kt, kTasKt, final_gs_kt});
    return v * v / (kGravityNmH2 * std::tan(25 * kRad)) * std::tan(join_deg / 2 * kRad);
}

inline void in_wind(double wind_from_deg, double wind_kt, double track_deg, double& heading_deg, double& gs_kt) {
    const double to = (wind_from_deg + 180) * kRad, t = track_deg * kRad;
    const double we = wind_kt * std::sin(to), wn = wind_kt * std::cos(to);
    const double along = we * std::sin(t) + wn * std::cos(t), right = we * std::cos(t) - wn * std::sin(t);
    const double x = std::sqrt(kTasKt * kTasKt - right * right), y = -right;
    gs_kt = x + along;
    heading_deg = std::atan2(x * std::sin(t) + y * std::cos(t), x * std::cos(t) - y * std::sin(t)) / kRad;
}

}  // namespace join_leg
