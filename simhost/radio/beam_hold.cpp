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

void BeamHold::release() {
    lateral_captured_ = localizer_captured_ = established_now_ = settled_ = false;
    turn_bank_ = kTurnBank;
}

// The way toward the course a turn onto it at a bank closes before it
// rolls out on it, `off` being the side it is flown from: flown through
// the air at the turn's rate (g tan bank over the airspeed), from the
// heading of the moment to the one that holds the course in the wind, the
// air's arc closes 1 - cos of the angle in the air's radii, the wind
// across the course carries the aircraft on while the turn lasts, and the
// bank's rolling in costs the closure rate's way for a moment.  A fast,
// steep closure with the wind behind it needs miles; a shallow, slow one a
// few hundred yards.
double BeamHold::roll_out_nm(double bank_deg, double off, double course, double heading_true, double track_true,
                             double ground_speed_kt, double tas_kt) {
    const double gs = std::max(ground_speed_kt, 0.0), tas = std::max(tas_kt > 0 ? tas_kt : gs, 60.0);
    const double side = off >= 0 ? 1.0 : -1.0;
    // The wind across the course, toward it; the closure through the air,
    // and the heading's angle that holds the course.
    const double track = (track_true - course) * kDeg, heading = wrap180(heading_true - course) * kDeg;
    const double wind_toward = side * (gs * std::sin(track) - tas * std::sin(heading));
    const double from = std::min(side * heading, 90.0 * kDeg);
    const double to = -std::asin(std::clamp(wind_toward / tas, -1.0, 1.0));
    if (from <= to) return 0.0;  // not closing through the air: no turn toward the course to lead
    const double rate = kGravity * std::tan(bank_deg * kDeg) / (tas * kKnot);  // radians a second
    const double seconds = (from - to) / rate;
    const double air_nm = tas * kKnot / rate / 1852.0 * (std::cos(to) - std::cos(from));
    const double closure_kt = tas * std::sin(from) + wind_toward;
    return std::max(air_nm + wind_toward * seconds / 3600.0 + closure_kt * kRollInS / 3600.0, 0.0);
}

// The heading that makes good a track in the wind of the moment (the
// ground's velocity less the air's): the drift of that track, not of the
// one flown now, which mid-way through a turn in a strong wind differs by
// tens of degrees.  Without the airspeed, the present drift.
double BeamHold::heading_for_track(double track_wanted, double heading_true, double track_true, double ground_speed_kt,
                                   double tas_kt) {
    if (tas_kt <= 0) return track_wanted - wrap180(track_true - heading_true);
    const double t = track_true * kDeg, h = heading_true * kDeg, w = track_wanted * kDeg;
    const double east = ground_speed_kt * std::sin(t) - tas_kt * std::sin(h);
    const double north = ground_speed_kt * std::cos(t) - tas_kt * std::cos(h);
    const double right = east * std::cos(w) - north * std::sin(w);  // the wind across the wanted track, to its right
    return track_wanted - std::asin(std::clamp(right / tas_kt, -1.0, 1.0)) / kDeg;
}

// The turn onto the course begins where, turned at the lead's bank, it
// rolls out on the course (or where the needle comes inside a third).
bool BeamHold::at_turn_point(const NavReading& r, double off, double course, double heading_true, double track_true,
                             double ground_speed_kt, double tas_kt) {
    return std::fabs(off) <= capture_lead_nm(off, course, heading_true, track_true, ground_speed_kt, tas_kt) || std::fabs(r.deviation) <= kLocalizerCapture;
}

std::optional<double> BeamHold::heading(double heading_true, double track_true, double ground_speed_kt, double tas_kt,
                                        double bank_deg) {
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
            if (!at_turn_point(*r, off, course, heading_true, track_true, ground_speed_kt, tas_kt)) return std::nullopt;
            vars_.set(pv::kHeadingHold, 0);
        }
        lateral_captured_ = true;  // alone: the intercept at once
    }
    // The capture as the display calls it: LOC within the band, and kept
    // through LOC* out to the display's reach; past it the display calls
    // the localiser armed again (a needle on its stop beside or past the
    // runway), and so does the hold, the beam still flown.
    if (in_capture_band(r->deviation)) localizer_captured_ = true;
    else if (!in_display_reach(r->deviation)) localizer_captured_ = false;
    established_now_ = localizer_captured_ && std::fabs(r->deviation) <= kEstablishedNeedle &&
                       std::fabs(wrap180(track_true - course)) <= kEstablishedTrackDeg &&
                       std::fabs(bank_deg) <= kEstablishedBankDeg;
    settled_ = settled_ || established_now_;
    // Closing faster than a turn at the established bank could roll out
    // from (taken over close in, mid-way through another turn): the turn
    // onto the course at the bank its roll-out needs, up to the wider one;
    // begun, that bank flies the turn through to established, the centre
    // passed on the way as well.
    const double closure = off >= 0 ? wrap180(track_true - course) : -wrap180(track_true - course);
    if (settled_) {
        turn_bank_ = kTurnBank;
    } else if (closure > 0) {
        turn_bank_ = std::max(turn_bank_, roll_out_bank(off, course, heading_true, track_true, ground_speed_kt, tas_kt));
    }
    const double intercept = std::clamp(off * intercept_per_nm(ground_speed_kt), -kMaxIntercept, kMaxIntercept);
    return wrap360(heading_for_track(course + intercept, heading_true, track_true, ground_speed_kt, tas_kt) - variation);
}

double BeamHold::roll_out_bank(double off, double course, double heading_true, double track_true, double ground_speed_kt,
                               double tas_kt) {
    const auto roll_out = [&](double bank) {
        return roll_out_nm(bank, off, course, heading_true, track_true, ground_speed_kt, tas_kt);
    };
    double low = kTurnBank, high = kWideTurnBank;
    if (roll_out(low) <= std::fabs(off)) return kTurnBank;
    for (int i = 0; i < 12; ++i) {
        const double mid = (low + high) / 2;
        (roll_out(mid) > std::fabs(off) ? low : high) = mid;
    }
    return high;
}

std::optional<double> BeamHold::glide_vertical_speed(double ground_speed_kt) {
    const NavReading* r = vars_.number(pv::kApproachHold) != 0.0 ? beam(true) : nullptr;
    if (r == nullptr || !r->glide_valid) {
        glide_captured_ = false;
        return std::nullopt;
    }
    if (!glide_captured_) {
        // The glide slope only once the localiser is established: a capture
        // taken mid-turn, the needle still swinging through the centre,
        // would fly the descent off the course.
        if (!established_now_ || !in_capture_band(r->glide)) return std::nullopt;
        glide_captured_ = true;
        vars_.set(pv::kAltitudeHold, 0);
    }
    const double path = -std::max(ground_speed_kt, 0.0) * std::tan(r->glide_angle * kDeg) * kFpmPerKnotRadian;
    return std::clamp(path - kGlideGain * r->glide_error_ft, -2500.0, 1000.0);
}

}  // namespace simhost::radio
