#include "simhost/aircraft_model.h"

#include <algorithm>
#include <cmath>

#include "platform/panel/variables.h"

namespace simhost {

namespace pv = panel::var;

namespace {

constexpr double kFpmPerUnit = 0.7689468503937007;  // variable 65 x this = feet per minute

double approach(double value, double target, double step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

void AircraftModel::engine(int n, double dt) {
    const std::uint32_t n1_var = n == 1 ? pv::kEngine1N1 : pv::kEngine2N1;
    const std::uint32_t n1b_var = n == 1 ? 625 : 644;
    const std::uint32_t starter = n == 1 ? pv::kStarter1 : pv::kStarter2;
    const std::uint32_t mixture = n == 1 ? pv::kMixture1 : pv::kMixture2;
    const std::uint32_t throttle = n == 1 ? pv::kThrottle1 : pv::kThrottle2;
    const std::uint32_t propeller = n == 1 ? pv::kPropeller1 : pv::kPropeller2;
    const std::uint32_t torque = n == 1 ? pv::kEngine1Torque : pv::kEngine2Torque;
    const std::uint32_t prop_speed = n == 1 ? pv::kPropeller1Speed : pv::kPropeller2Speed;

    double n1 = vars_.number(n1_var);
    const bool fuel = vars_.number(mixture) > 0.0;
    const bool cranking = vars_.number(starter) != 0.0;
    const bool running = fuel && n1 >= kLightOffN1;
    double target = 0.0;
    if (running)
        target = kIdleN1 + (kMaxN1 - kIdleN1) * std::clamp(vars_.number(throttle), 0.0, 1.0);
    else if (cranking)
        target = kStarterN1;
    n1 = approach(n1, target, kSpoolPerSecond * dt);
    if (cranking && n1 >= kStarterCutOut) vars_.set(starter, 0);
    vars_.set(n1_var, n1);
    vars_.set(n1b_var, n1);

    // Torque follows the power lever over idle; the propeller turns with a
    // running engine, faster with the condition lever up, and stops feathered.
    const double power = running ? std::clamp(vars_.number(throttle), 0.0, 1.0) : 0.0;
    vars_.set(torque, approach(vars_.number(torque), running ? 0.05 + 0.95 * power : 0.0, 0.5 * dt));
    const double lever = vars_.number(propeller);
    const double np_target = running && lever > -0.2 ? 0.7 + 0.3 * std::clamp(lever, 0.0, 1.0) : 0.0;
    vars_.set(prop_speed, approach(vars_.number(prop_speed), np_target, 0.3 * dt));
}

void AircraftModel::autopilot(double dt) {
    if (vars_.number(pv::kAutopilotMaster) == 0.0) return;
    // Heading hold turns to the bug the short way.
    if (vars_.number(pv::kHeadingHold) != 0.0) {
        const double hdg = vars_.number(pv::kHeadingMagnetic);
        double diff = std::fmod(vars_.number(pv::kAutopilotHeading) - hdg + 540.0, 360.0) - 180.0;
        const double turn = std::clamp(diff, -kTurnRate * dt, kTurnRate * dt);
        const double magvar = vars_.number(pv::kMagneticVariation);
        const double next = std::fmod(hdg + turn + 360.0, 360.0);
        vars_.set(pv::kHeadingMagnetic, next);
        vars_.set(pv::kHeadingTrue, std::fmod(next + magvar + 360.0, 360.0));
    }
    // Altitude hold flies to the selected altitude at the selected rate.
    if (vars_.number(pv::kAltitudeHold) != 0.0 && vars_.number(pv::kOnGround) == 0.0) {
        const double alt = vars_.number(pv::kAltitude);
        const double selected = vars_.number(pv::kAutopilotAltitude);
        double rate = std::fabs(vars_.number(pv::kAutopilotVerticalSpeed));
        if (rate == 0.0) rate = kDefaultClimb;
        const double next = approach(alt, selected, rate / 60.0 * dt);
        const double fpm = dt > 0 ? (next - alt) / dt * 60.0 : 0.0;
        vars_.set(pv::kAltitude, next);
        vars_.set(pv::kVerticalSpeed, fpm / kFpmPerUnit);
    }
}

void AircraftModel::step(double dt) {
    if (dt <= 0) return;
    engine(1, dt);
    engine(2, dt);
    autopilot(dt);
}

}  // namespace simhost
