#pragma once
// The approach crew's closed-loop tests: a point mass on the figures of the
// simulator's ATR 42-500 and 72-500 (drag polar, flaps' and gear's drag,
// power through the propellers), at a landing weight.
#include <algorithm>
#include <cmath>

namespace fly::test {

struct Airframe {
    double area_m2, cd0, k, power_w, weight_lb;
    double full_flaps_deg;
};
inline Airframe airframe(const char* model) {
    if (model[0] == '4') return {54.5, 0.0215, 0.036, 2400 * 745.7, 33000, 35};
    return {61.0, 0.0245, 0.0335, 2750 * 745.7, 44000, 45};
}

// Knots a second the airspeed changes at `vs_fpm` with the levers at `power`.
inline double accel_kt_s(const Airframe& f, double ias_kt, double alt_ft, double vs_fpm, double power, double flaps_deg, bool gear) {
    const double rho = 1.225 * std::pow(1 - 6.8756e-6 * alt_ft, 4.256);
    const double tas = ias_kt * 0.514444 * std::sqrt(1.225 / rho);
    const double q = 0.5 * rho * tas * tas, mass = f.weight_lb * 0.4536, weight = mass * 9.80665;
    const double cl = weight / (q * f.area_m2);
    const double drag = q * f.area_m2 * (f.cd0 + 0.060 * flaps_deg / f.full_flaps_deg + (gear ? 0.020 : 0.0) + f.k * cl * cl);
    const double thrust = 2 * (0.08 + 0.92 * power) * f.power_w * 0.85 / std::hypot(tas, 0.85 / 0.0165);
    const double gamma = std::asin(std::clamp(vs_fpm * 0.00508 / tas, -0.5, 0.5));
    return ((thrust - drag) / mass - 9.80665 * std::sin(gamma)) / 0.514444 * std::sqrt(rho / 1.225);
}

}  // namespace fly::test
