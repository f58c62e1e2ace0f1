#include "simhost/radio/beam_hold.h"

#include <algorithm>
#include <cmath>

#include "platform/panel/variables.h"

namespace simhost::radio {

namespace pv = panel::var;

namespace {

constexpr double kGravity = 9.80665, kKnot = 0.514444;
constexpr double kFpmPerKnotRadian = kFeetPerNm / 60.0;  // feet a minute per knot along a path of one radian

}  // namespace

const NavReading* BeamHold::beam(bool need_localizer) const {
    if (radios_ == nullptr) return nullptr;
    const NavReading& r = radios_->nav(1);
    if (r.station == nullptr || r.signal < 1) return nullptr;
    const bool localizer = (r.flags & 0x80u) != 0;
    if (need_localizer && !localizer) return nullptr;
    return &r;
}

// A radian of intercept per three quarters of the radius the hold turns at
// (its 15 degrees of bank at the ground speed): the heading hold's lag damped
// and no more, so that a slow aircraft settles on the course within a mile or
// so rather than creeping onto it (a fixed gain made for the fastest speeds
// took half a minute an e-fold at 120 kt); never softer than that fixed gain.
double BeamHold::intercept_per_nm(double ground_speed_kt) {
    const double v = std::max(ground_speed_kt, 60.0) * kKnot;
    const double radius_nm = v * v / (kGravity * std::tan(kTurnBank * kDeg)) / 1852.0;
    return std::max(kInterceptPerNm, 1.0 / (kConvergeRadii * radius_nm) / kDeg);
}

void BeamHold::release() { lateral_captured_ = localizer_captured_ = false; }

bool BeamHold::at_turn_point(const NavReading& r, double off, double course, double track_true, double ground_speed_kt) {
    const double v = std::max(ground_speed_kt, 60.0) * kKnot;
    const double radius_nm = v * v / (kGravity * std::tan(kTurnBank * kDeg)) / 1852.0;
    const double turn = std::min(std::fabs(wrap180(track_true - course)), 90.0);
    const double lead = radius_nm * (1.0 - std::cos(turn * kDeg)) + 0.05;
    return std::fabs(off) <= lead || std::fabs(r.deviation) <= kLocalizerCapture;
}

std::optional<double> BeamHold::heading(double heading_true, double track_true, double ground_speed_kt) {
    const bool nav = vars_.number(pv::kNav1Hold) != 0.0, app = vars_.number(pv::kApproachHold) != 0.0,
               back = vars_.number(pv::kBackCourseHold) != 0.0;
    const NavReading* r = nav || app || back ? beam(app || back) : nullptr;
    if (r == nullptr) {
        release();
        return std::nullopt;
    }
    const double variation = vars_.number(pv::kMagneticVariation);
    // The course to fly and the distance off it, left positive.
    const double course = back ? wrap360(r->course_true + 180.0) : r->course_true;
    const double off = back ? -r->cross_track_nm : r->cross_track_nm;
    if (!lateral_captured_) {
        if (vars_.number(pv::kHeadingHold) != 0.0) {
            // Armed: the heading hold flies to the turn point.
            if (!at_turn_point(*r, off, course, track_true, ground_speed_kt)) return std::nullopt;
            vars_.set(pv::kHeadingHold, 0);
        }
        lateral_captured_ = true;  // alone: the intercept at once
    }
    if (in_capture_band(r->deviation)) localizer_captured_ = true;
    const double intercept = std::clamp(off * intercept_per_nm(ground_speed_kt), -kMaxIntercept, kMaxIntercept);
    const double drift = wrap180(track_true - heading_true);
    const double wanted_true = course + intercept - drift;
    return wrap360(wanted_true - variation);
}

std::optional<double> BeamHold::glide_vertical_speed(double ground_speed_kt) {
    const NavReading* r = vars_.number(pv::kApproachHold) != 0.0 ? beam(true) : nullptr;
    if (r == nullptr || !r->glide_valid) {
        glide_captured_ = false;
        return std::nullopt;
    }
    if (!glide_captured_) {
        // As an autopilot does: the glide slope only once the localiser is,
        // and with its needle still in the band.
        if (!localizer_captured_ || !in_capture_band(r->deviation) || !in_capture_band(r->glide)) return std::nullopt;
        glide_captured_ = true;
        vars_.set(pv::kAltitudeHold, 0);
    }
    const double path = -std::max(ground_speed_kt, 0.0) * std::tan(r->glide_angle * kDeg) * kFpmPerKnotRadian;
    return std::clamp(path - kGlideGain * r->glide_error_ft, -2500.0, 1000.0);
}

}  // namespace simhost::radio
