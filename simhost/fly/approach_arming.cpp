#include "simhost/fly/approach_arming.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/recent_results.h"
#include "simhost/radio/beam_hold.h"

namespace fly {

namespace {

using Hold = simhost::radio::BeamHold;

namespace radio = simhost::radio;
constexpr double kGravityMs2 = 9.80665, kMsPerKnot = 0.514444;
constexpr double kHorizonS = 120, kNever = 1e9;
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

namespace {

// The hold's turn as the simulator flies it: the heading wanted (the
// intercept's track made good in the wind), the bank 2.5 degrees a degree
// of heading to go up to the hold's limit (the bank a turn onto the course
// needs to roll out on it, 15 to 25 degrees, 15 once established or under
// 1000 ft), the wings rolling toward it at 5 degrees a second, the heading
// turning at g tan(bank) over the airspeed.  In the picture's frame: the
// course ahead, the aircraft left of it (`off` positive), angles positive
// to the right.
constexpr double kHeadingGain = 2.5, kRollDegS = 5, kRollLagS = 0.5, kLowBankFt = 1000;
constexpr double kPictureStepS = 0.25, kLastsS = 3;

struct Air {
    double tas, wind_toward, wind_along;
    // The heading through the air that makes good a track.
    double heading_for(double track_deg) const {
        const double c = track_deg * radio::kDeg;
        const double across = wind_toward * std::cos(c) - wind_along * std::sin(c);
        const double ahead = std::sqrt(std::max(tas * tas - across * across, 0.0));
        return std::atan2(ahead * std::sin(c) - across * std::cos(c), ahead * std::cos(c) + across * std::sin(c)) / radio::kDeg;
    }
};

}  // namespace

namespace {

BandTimes band_times_flown(const ArmingPicture& p) {
    BandTimes out{kNever, kNever, kNever};
    // The air: where the airspeed is unknown, the ground speed in still air.
    const Air air = p.tas_kt > 0 ? Air{std::max(p.tas_kt, 60.0), p.wind_toward_kt, p.wind_along_kt}
                                 : Air{std::max(p.ground_speed_kt, 60.0), 0.0, 0.0};
    const double tas_ms = air.tas * kMsPerKnot;
    // Level, the glide slope's band comes down to the aircraft where the
    // elevation seen from the path's ground point is the path's angle less
    // the band.
    const double edge = (p.glide_angle - kBandOfFullScale * radio::kGlideFullScale) * radio::kDeg;
    const double meets_nm = p.above_ft / std::tan(edge) / radio::kFeetPerNm;
    double off = p.off_nm, along = p.out_nm, bank = p.bank_deg;
    double heading = air.heading_for(p.closing_deg), turn_bank = Hold::kTurnBank;
    bool settled = false;
    // The localiser's full scale and its capture band, as angles seen from the antenna.
    const double full_tan = std::tan(p.localiser_half_deg * radio::kDeg);
    const double band_tan = std::tan(kBandOfFullScale * p.localiser_half_deg * radio::kDeg);
    // Flown on till both bands are reached and the localiser has been
    // established a while past the glide slope's band: established counts
    // from where it lasts (a turn onto the course still to be flown rolls
    // the wings past 10 degrees again).
    const auto done = [&](double t) {
        return out.localiser_s != kNever && out.glide_s != kNever && out.established_s != kNever &&
               t >= std::max(out.glide_s, out.established_s) + kLastsS;
    };
    for (double t = 0; t <= kHorizonS && !done(t); t += kPictureStepS) {
        const double h = heading * radio::kDeg;
        const double toward = air.tas * std::sin(h) + air.wind_toward, ahead = air.tas * std::cos(h) + air.wind_along;
        const double v = std::max(std::hypot(toward, ahead), 1.0), track = std::atan2(toward, ahead) / radio::kDeg;
        const double full = full_tan * (along + p.antenna_nm);
        const double band = band_tan * (along + p.antenna_nm);
        if (out.localiser_s == kNever && std::fabs(off) <= band) out.localiser_s = t;
        if (out.glide_s == kNever && along <= meets_nm) out.glide_s = t;
        if (std::fabs(off) <= full * kEstablishedDots * kNeedleUnitsPerDot / radio::kNeedleFull &&
            std::fabs(track) <= kEstablishedTrackDeg && std::fabs(bank) <= Hold::kEstablishedBankDeg) {
            settled = true;
            if (out.established_s == kNever) out.established_s = t;
        } else {
            out.established_s = kNever;
        }
        // The hold's bank: closing faster than a turn at 15 degrees could
        // roll out from, the bank its roll-out needs (kept once taken).
        if (settled) {
            turn_bank = Hold::kTurnBank;
        } else if ((off >= 0 ? track : -track) > 0) {
            turn_bank = std::max(turn_bank, Hold::roll_out_bank(off, 0.0, heading, track, v, air.tas));
        }
        const double limit = p.above_ft < kLowBankFt ? Hold::kTurnBank : std::clamp(turn_bank, Hold::kTurnBank, Hold::kWideTurnBank);
        const double wanted = std::clamp(off * Hold::intercept_per_nm(v), -Hold::kMaxIntercept, Hold::kMaxIntercept);
        const double asked = std::clamp(std::remainder(air.heading_for(wanted) - heading, 360.0) * kHeadingGain, -limit, limit);
        bank += std::clamp((asked - bank) * std::min(1.0, kPictureStepS / kRollLagS), -kRollDegS * kPictureStepS,
                           kRollDegS * kPictureStepS);
        heading += kGravityMs2 * std::tan(bank * radio::kDeg) / tas_ms * kPictureStepS / radio::kDeg;
        const double nm = kPictureStepS / 3600.0;
        off -= toward * nm;
        along -= ahead * nm;
    }
    return out;
}

// The crew reads the same picture several times a second (each rule that
// asks whether the hold would have the localiser in time builds it from
// the same sample): the last few pictures flown ahead are kept, with what
// they gave.
using PicturesKept = rt::RecentResults<12, BandTimes, 4>;
// Every figure of the picture is in the key: one added there must be too.
static_assert(sizeof(ArmingPicture) == 12 * sizeof(double));
thread_local PicturesKept pictures;

}  // namespace

BandTimes band_times(const ArmingPicture& p) {
    const PicturesKept::Key key = PicturesKept::key(p.off_nm, p.closing_deg, p.ground_speed_kt, p.out_nm, p.above_ft, p.glide_angle,
                                                    p.localiser_half_deg, p.antenna_nm, p.tas_kt, p.wind_along_kt,
                                                    p.wind_toward_kt, p.bank_deg);
    if (const BandTimes* t = pictures.find(key)) return *t;
    return pictures.keep(key, band_times_flown(p));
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
