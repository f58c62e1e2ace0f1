#include "simhost/sim_autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/panel/variables.h"
#include "simhost/angles.h"

namespace simhost {

namespace pv = panel::var;

namespace {

constexpr double kVsFpmPerUnit = 0.7689468503937007;  // variable 65 x this = feet per minute
constexpr double kFlapUnits = 16383.0;
constexpr std::uint32_t kFlightDirectorPitch = 793;  // as variable 78: nose down positive
constexpr std::uint32_t kFlightDirectorBank = 794;   // as variable 80: left wing down positive
constexpr double kPilotSpeedGain = 0.3;              // degrees of pitch per knot too fast
constexpr double kPilotSpeedIntegral = 0.05;         // degrees a second per knot
constexpr double kVsIntegral = 0.0005;               // degrees a second per foot a minute
constexpr double kFoot = FlightModel::kFoot;

double step_toward(double value, double target, double step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

double SimAutopilot::vertical_speed_command(const FlightModel& model) {
    const double target = vars_.number(pv::kAutopilotAltitude);
    const double rate = vars_.number(pv::kAutopilotVerticalSpeed);
    if (target != last_target_ || rate != last_rate_) captured_ = false;
    last_target_ = target;
    last_rate_ = rate;
    const double error = target - model.altitude_ft();
    const double capture = error * kCaptureGain;
    if (!captured_ && std::fabs(error) < kCapturedWithin) captured_ = true;
    if (captured_) return std::clamp(error * kHoldGain, -kHoldRate, kHoldRate);
    if (rate == 0.0) return std::fabs(error * kHoldGain) < kHoldRate ? error * kHoldGain : 0.0;
    if ((rate > 0) == (error > 0)) return std::copysign(std::min(std::fabs(rate), std::fabs(capture)), error);
    return rate;  // set away from the altitude: flown as set
}

double SimAutopilot::heading_bank(const FlightModel& model) {
    const bool nav = vars_.number(pv::kNav1Hold) != 0.0 || vars_.number(pv::kApproachHold) != 0.0 ||
                     vars_.number(pv::kBackCourseHold) != 0.0;
    double wanted = 0, limit = 0;
    if (const auto beam = beams_.heading(model.heading_true(), model.track_true(), model.ground_speed_kt(),
                                         model.tas_ms() / FlightModel::kKnot, model.bank_deg())) {
        wanted = *beam;
        // A turn onto the beam closing too fast for the hold's own bank at
        // the heading hold's (it may take over LNAV's turn mid-way).
        limit = std::clamp(beams_.turn_bank(), kNavBankLimit, kBankLimit);
    } else if (vars_.number(pv::kHeadingHold) != 0.0) {
        wanted = vars_.number(pv::kAutopilotHeading);
        limit = kBankLimit;
    } else if (nav) {
        wanted = vars_.number(pv::kNav1Course);
        limit = kNavBankLimit;
    } else {
        return 0.0;  // wings level
    }
    // Close to the ground the autopilot banks less.
    if (model.height_ft() < kLowBankHeight) limit = std::min(limit, kLowBankLimit);
    return std::clamp(wrap180(wanted - model.heading_magnetic()) * kHeadingGain, -limit, limit);
}

double SimAutopilot::pilot_pitch(const FlightModel& model, double dt) {
    const AircraftFigures& f = model.figures();
    if (model.on_ground()) {
        const double power = (vars_.number(pv::kThrottle1) + vars_.number(pv::kThrottle2)) / 2.0;
        // Once the rotation has begun it is kept, even when the airspeed
        // dips under the rotation speed as the nose comes up; cutting the
        // power stops it.
        if (power < 0.5) rotating_ = false;
        else if (model.ias_kt() >= f.rotate_kt) rotating_ = true;
        pilot_pitch_ = rotating_ ? kRotationPitch : 0.0;
        pilot_speed_ = f.climb_out_kt;
        return pilot_pitch_;
    }
    // Gear up once climbing away, flaps up at height.
    if (model.height_ft() > kGearUpHeight && model.vertical_speed_fpm() > 300.0 && vars_.number(pv::kGearHandle) != 0.0)
        vars_.set(pv::kGearHandle, 0);
    if (model.height_ft() > kFlapsUpHeight && vars_.number(pv::kFlapsHandle) != 0.0) {
        vars_.set(pv::kFlapsHandle, 0);
        vars_.set(pv::kFlapsPosition, 0);
    }
    const double too_fast = model.ias_kt() - pilot_speed_;
    pilot_pitch_ = std::clamp(pilot_pitch_ + too_fast * kPilotSpeedIntegral * dt, -5.0, 15.0);
    return std::clamp(pilot_pitch_ + too_fast * kPilotSpeedGain, -5.0, 15.0);
}

FlightControls SimAutopilot::fly(const FlightModel& model, double dt) {
    FlightControls c;
    const double flaps = std::clamp(vars_.number(pv::kFlapsPosition) / kFlapUnits, 0.0, 1.0);
    const bool engaged = vars_.number(pv::kAutopilotMaster) != 0.0 && !model.on_ground();
    if (!engaged) {
        if (was_engaged_ || (was_on_ground_ && !model.on_ground() && pilot_speed_ == 0.0)) {
            // The pilot takes over: the speed of the moment, the attitude of the moment.
            pilot_speed_ = model.ias_kt();
            pilot_pitch_ = model.pitch_deg();
        }
        c.pitch_deg = pilot_pitch(model, dt);
        c.bank_deg = 0.0;
        vs_integral_ = 0;
        captured_ = false;
        vars_.set(pv::kElevatorTrim, trim_for_pitch(model.pitch_deg()));
    } else if (const auto glide = beams_.glide_vertical_speed(model.ground_speed_kt());
               glide || vars_.number(pv::kAltitudeHold) != 0.0) {
        // The glide slope once captured, else the altitude hold.
        c.bank_deg = heading_bank(model);
        const double vs = glide ? *glide : vertical_speed_command(model);
        const double v = std::max(model.tas_ms(), 30.0);
        const double path = std::asin(std::clamp(vs * kFoot / 60.0 / v, -0.5, 0.5)) * 180.0 / 3.14159265358979323846;
        vs_integral_ = std::clamp(vs_integral_ + (vs - model.vertical_speed_fpm()) * kVsIntegral * dt, -3.0, 3.0);
        c.pitch_deg = model.pitch_for_path(path, model.bank_deg(), flaps) + vs_integral_;
        vars_.set(pv::kElevatorTrim, trim_for_pitch(c.pitch_deg));
    } else {
        // Attitude hold: the trim sets the attitude.
        c.pitch_deg = pitch_from_trim(vars_.number(pv::kElevatorTrim));
        c.bank_deg = heading_bank(model);
        vs_integral_ = 0;
        captured_ = false;
    }
    was_engaged_ = engaged;
    was_on_ground_ = model.on_ground();
    c.flaps = flaps;
    const bool director = engaged || vars_.number(pv::kFlightDirector) != 0.0;
    vars_.set(kFlightDirectorPitch, director ? -c.pitch_deg : 0.0);
    vars_.set(kFlightDirectorBank, director ? -c.bank_deg : 0.0);
    return c;
}

void SimAutopilot::kinematic_step(double dt) {
    if (vars_.number(pv::kAutopilotMaster) == 0.0) return;
    // Heading hold turns to the bug the short way.
    if (vars_.number(pv::kHeadingHold) != 0.0) {
        const double hdg = vars_.number(pv::kHeadingMagnetic);
        const double diff = wrap180(vars_.number(pv::kAutopilotHeading) - hdg);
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
        const double next = step_toward(alt, selected, rate / 60.0 * dt);
        const double fpm = (next - alt) / dt * 60.0;
        vars_.set(pv::kAltitude, next);
        vars_.set(pv::kVerticalSpeed, fpm / kVsFpmPerUnit);
    }
}

}  // namespace simhost
