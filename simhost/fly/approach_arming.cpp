#include "simhost/fly/approach_arming.h"

#include <algorithm>
#include <cmath>

#include "simhost/radio/beam_hold.h"

namespace fly {

namespace {

using Hold = simhost::radio::BeamHold;

namespace radio = simhost::radio;
constexpr double kGravityMs2 = 9.80665, kMsPerKnot = 0.514444;
constexpr double kStepS = 0.5, kHorizonS = 120, kNever = 1e9;
// The band's width in degrees off the beam, out of the needle's full scale.
constexpr double kBandOfFullScale = Hold::kCaptureBand / radio::kNeedleFull;
constexpr double kNeedleUnitsPerDot = 45;  // the PFD's scales

}  // namespace

double ground_speed_on(const ArmingPicture& p, double closing_deg) {
    if (p.tas_kt <= 0) return p.ground_speed_kt;
    // The wind's part along the track, and the airspeed's once the drift
    // takes out the wind's part across it.
    const double c = closing_deg * radio::kDeg;
    const double along = p.wind_along_kt * std::cos(c) + p.wind_toward_kt * std::sin(c);
    const double across = p.wind_along_kt * std::sin(c) - p.wind_toward_kt * std::cos(c);
    return along + std::sqrt(std::max(p.tas_kt * p.tas_kt - across * across, 0.0));
}

BandTimes band_times(const ArmingPicture& p) {
    BandTimes out{kNever, kNever, kNever};
    // The turn's rate in the air mass (at the ground speed where the
    // airspeed is unknown).
    const double air = std::max(p.tas_kt > 0 ? p.tas_kt : p.ground_speed_kt, 60.0);
    const double turn_deg_s = kGravityMs2 * std::tan(Hold::kTurnBank * radio::kDeg) / (air * kMsPerKnot) / radio::kDeg;
    // Level, the glide slope's band comes down to the aircraft where the
    // elevation seen from the path's ground point is the path's angle less
    // the band.
    const double edge = (p.glide_angle - kBandOfFullScale * radio::kGlideFullScale) * radio::kDeg;
    const double meets_nm = p.above_ft / std::tan(edge) / radio::kFeetPerNm;
    double off = p.off_nm, closing = p.closing_deg, along = p.out_nm;
    for (double t = 0; t <= kHorizonS && (out.localiser_s == kNever || out.glide_s == kNever || out.established_s == kNever);
         t += kStepS) {
        const double v = std::max(ground_speed_on(p, closing), 60.0);
        const double per_nm = Hold::intercept_per_nm(v);
        const double full = std::tan(p.localiser_half_deg * radio::kDeg) * (along + p.antenna_nm);
        const double band = std::tan(kBandOfFullScale * p.localiser_half_deg * radio::kDeg) * (along + p.antenna_nm);
        if (out.localiser_s == kNever && std::fabs(off) <= band) out.localiser_s = t;
        if (out.glide_s == kNever && along <= meets_nm) out.glide_s = t;
        const double wanted = std::clamp(off * per_nm, -Hold::kMaxIntercept, Hold::kMaxIntercept);
        if (out.established_s == kNever && std::fabs(off) <= full * kEstablishedDots * kNeedleUnitsPerDot / radio::kNeedleFull &&
            std::fabs(closing) <= kEstablishedTrackDeg && std::fabs(wanted - closing) <= kEstablishedTurnDeg)
            out.established_s = t;
        closing += std::clamp(wanted - closing, -turn_deg_s * kStepS, turn_deg_s * kStepS);
        const double nm = v * kStepS / 3600.0;
        off -= nm * std::sin(closing * radio::kDeg);
        along -= nm * std::cos(closing * radio::kDeg);
    }
    return out;
}

double glide_passed_s(const ArmingPicture& p) {
    // The band's far edge: the path's angle and the band above it, the
    // aircraft out of the band above the path from there.
    const double far = p.glide_angle + kBandOfFullScale * radio::kGlideFullScale;
    const double meets_nm = p.above_ft / std::tan(far * radio::kDeg) / radio::kFeetPerNm;
    const double v = std::max(p.ground_speed_kt, 60.0);
    return std::max(p.out_nm - meets_nm, 0.0) / v * 3600.0;
}

}  // namespace fly
