// The approach crew meeting the glide slope from above (approach.h): level
// above the glide slope's band past the last restriction, it comes down in
// VS toward the path's height a little ahead, steeper than the path, and
// arms APP on the way once the approach hold, armed, has the localiser
// established before the band's upper edge comes down to the aircraft;
// the autopilot then takes the glide slope as its needle comes into the band.
//
// The autopilot panel arms the glide slope only with APP, and a vertical
// mode chosen after APP takes it off: the descent is begun first and APP
// armed in it (the simulator's autopilot holds the attitude of the descent
// till the glide slope is captured).
#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>

#include "simhost/angles.h"
#include "simhost/fly/approach_arming.h"
#include "simhost/fly/approach_rules.h"
#include "simhost/fly/geo.h"
#include "simhost/radio/beam_hold.h"

namespace fly {

using namespace approach_rules;
using simhost::wrap180;

namespace {

// ALT SEL for the descent: the path's height this far ahead (under the
// path: the descent levelled there should the band be met unarmed).
constexpr double kAheadNm = 2;
// The descent's rate over the path's: at most this, and at least this while
// the hold still has the localiser to establish (so that the band's edge
// comes no sooner than that), or the localiser is not yet to be had.
constexpr double kOverPathFpm = 600, kLeastOverFpm = 200;
// The band's edge met this long after the hold has the localiser
// established, beyond the arming's own margin (the picture is a reckoning).
constexpr double kEdgeAfterEstablishedS = 3;
constexpr double kNever = 1e9;

}  // namespace

// Level above the glide slope's band, past the last restriction, on the
// route's final leg inside 20 NM with the glide slope received: whatever
// step the crew still had in mind (the glide slope heard only past an
// approach fix whose "at" altitude lies above a flatter path, held level
// at the fix's altitude once established, or the band passed over the
// level aircraft while the localiser was not yet established), a step to
// an intercept altitude under the path would dive through it before APP is
// armed.
bool ApproachCrew::level_above_glide(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!r.final_leg || r.last_floor || r.floor_ahead_ft || !r.nav1_signal || !r.glide_valid || r.vs_selected) return false;
    if (r.gs_needle <= 0 || BeamHold::in_capture_band(r.gs_needle) || threshold_nm(s) > kArmNm) return false;
    return std::fabs(s.vs_fpm) < kLevelFpm;
}

// LNAV settled on the route's final course (on its line, the track within
// 10 degrees of the localiser's course, the wings about level) with the
// localiser's needle alive, wherever it sits off its stop: a localiser
// whose course is not quite the route's leaves the needle steady a dot or
// two out, and the hold, armed, closes on it from there.
bool ApproachCrew::lnav_settled_beside(const Sample& s, const ApproachReadings& r) const {
    if (!r.final_leg || !r.nav1_signal || !r.localizer || std::fabs(r.loc_needle) > kArmLocNeedle) return false;
    return std::fabs(s.xtk_nm) <= kSettledNm && std::fabs(wrap180(track_true_ - ils_.course_true)) <= kSettledDeg &&
           std::fabs(s.bank_deg) <= kSettledBankDeg;
}

// Seconds till the approach hold, armed now, has the localiser established
// (0: established already; kNever: not to be had from here: the needle on
// its stop, the track far off the course or leading away from it with
// LNAV not settled on the final course).
double ApproachCrew::established_in_s(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!r.nav1_signal || !r.localizer || std::fabs(r.loc_needle) > kArmLocNeedle) return kNever;
    const ArmingPicture p = arming_picture(s, r);
    if (std::fabs(wrap180(track_true_ - ils_.course_true)) > kOnCourseDeg) return kNever;
    if (!BeamHold::in_capture_band(r.loc_needle) && p.closing_deg <= 0 && !lnav_settled_beside(s, r)) return kNever;
    if (settled_on_localiser(s, r, p)) return 0;
    return band_times(p).established_s;
}

// Feet above the glide slope's band (its upper edge) where the aircraft is.
double ApproachCrew::over_band_ft(const Sample& s) const {
    const double behind_ft = kThresholdCrossingFt / std::tan(std::max(ils_.glide_angle, 1.0) * geo::kRad);
    const double edge = (ils_.glide_angle + kBandOfGlideDeg) * geo::kRad;
    return above_threshold_ft(s) - (progress_nm_ * kFeetPerNm + behind_ft) * std::tan(edge);
}

// The descent's rate: the path's own at the ground speed and a margin over
// it, 600 ft/min once the localiser is established; before, no more than
// has the band's edge come down to the aircraft a few seconds after the
// hold, armed now, would have it established (at least 200 ft/min over the
// path's, as while the localiser is not yet to be had); up to the last
// step's rate.
double ApproachCrew::from_above_fpm(const Sample& s, const ApproachReadings& r) const {
    const double gs = std::max(s.gs_kt, 60.0);
    const double path_fpm = gs * kFeetPerNm / 60.0 * std::tan(ils_.glide_angle * geo::kRad);
    if (!close_above_) return std::min(path_fpm + kOverPathFpm, kLastStepFpm);
    const double est = established_in_s(s, r);
    double over = kOverPathFpm;
    if (est >= kNever) {
        over = kLeastOverFpm;
    } else if (est > 0) {
        // The edge closes at the margin less the band's widening ahead.
        const double widening_fpm = gs * kFeetPerNm / 60.0 * (std::tan((ils_.glide_angle + kBandOfGlideDeg) * geo::kRad) -
                                                              std::tan(ils_.glide_angle * geo::kRad));
        const double wait_s = est + kEstablishedFirstS + kEdgeAfterEstablishedS;
        over = std::clamp(std::max(over_band_ft(s), 0.0) / wait_s * 60.0 + widening_fpm, kLeastOverFpm, kOverPathFpm);
    }
    return std::min(path_fpm + over, kLastStepFpm);
}

// ALT SEL for the descent: the path's height 2 NM ahead, never under
// 1200 ft above the threshold (the lowest a join close in meets it from);
// close in, where that leaves the descent no room (ALT SEL within the
// autopilot's capture of the aircraft, VS is refused), the path's height 2
// NM ahead of where the descent begins, chosen once (glide_floor_ft keeps
// it from under what meets the glide slope in time once the localiser is
// had).
double ApproachCrew::from_above_ft() const {
    const double path = ils_.threshold_elevation_ft + kThresholdCrossingFt + glide_path_ft(std::max(progress_nm_ - kAheadNm, 0.0));
    return std::floor(path / 100.0) * 100.0;
}

int ApproachCrew::from_above_sel(const Sample& s, const ApproachReadings& r) {
    if (!above_judged_) {
        above_judged_ = true;
        const double cleared = std::max({from_above_ft(), join_lowest_ft(), static_cast<double>(glide_floor_ft(s, r))});
        close_above_ = s.alt_ft - cleared < kCaptureFt;
        close_above_ft_ = from_above_ft();
    }
    return static_cast<int>(close_above_ ? close_above_ft_ : std::max(from_above_ft(), join_lowest_ft()));
}

// APP armed coming down from above: in the VS descent once the hold, armed
// now, has the localiser established before the band's upper edge comes
// down to the aircraft at the rate flown (the localiser established now,
// at once); or, the descent levelled under the path with the band not met
// armed, as from below: the localiser established before the band comes
// down to the level aircraft.  On the localiser (its needle in the band,
// or the track converging on it) or LNAV settled beside it.
bool ApproachCrew::armed_from_above(const Sample& s, const ApproachReadings& r) const {
    if (!from_above_) return false;
    if (!close_above_) return armed_on_localiser_from_above(s, r);
    if (!r.glide_valid || threshold_nm(s) > kArmNm) return false;
    const double est = established_in_s(s, r);
    if (est >= kNever) return false;
    if (r.vs_selected && *r.vs_selected <= -kLevelFpm) {
        if (est == 0) return true;
        const double edge = (ils_.glide_angle + kBandOfGlideDeg) * geo::kRad;
        const double closing_fpm = std::max(-*r.vs_selected - std::max(s.gs_kt, 60.0) * kFeetPerNm / 60.0 * std::tan(edge), 1.0);
        return est + kEstablishedFirstS <= std::max(over_band_ft(s), 0.0) / closing_fpm * 60.0;
    }
    // Levelled under the path (ALT holding): the glide slope met from below.
    if (r.vs_selected || std::fabs(s.vs_fpm) >= kLevelFpm || r.gs_needle >= 0) return false;
    return est == 0 || established_before_glide(arming_picture(s, r));
}

// The descent with room: APP armed in it once on the localiser (its needle
// in the band, or the track converging on it), established before the
// descent brings the glide slope's band to the aircraft.
bool ApproachCrew::armed_on_localiser_from_above(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!r.vs_selected || *r.vs_selected > -kLevelFpm || !r.nav1_signal || !r.localizer || !r.glide_valid) return false;
    if (std::fabs(r.loc_needle) > kArmLocNeedle) return false;
    const double track_off = std::fabs(wrap180(track_true_ - ils_.course_true));
    ArmingPicture p = arming_picture(s, r);
    if (track_off > kOnCourseDeg || (!BeamHold::in_capture_band(r.loc_needle) && p.closing_deg <= 0)) return false;
    if (settled_on_localiser(s, r, p)) return true;
    // The band's upper edge met at the margin of descent over the path's.
    const double edge = (ils_.glide_angle + kBandOfGlideDeg) * geo::kRad;
    const double over_ft = p.above_ft - p.out_nm * kFeetPerNm * std::tan(edge);
    const double closing_fpm = std::max(-*r.vs_selected - std::max(s.gs_kt, 60.0) * kFeetPerNm / 60.0 * std::tan(edge), 1.0);
    const double established_s = band_times(p).established_s;
    return established_s > 0 && established_s + kEstablishedFirstS <= std::max(over_ft, 0.0) / closing_fpm * 60.0;
}

}  // namespace fly
