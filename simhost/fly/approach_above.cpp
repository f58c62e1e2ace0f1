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
// The descent's rate over the path's: at most this, and this close in while
// the localiser is not yet to be had; while the hold, armed, still has it
// to establish, the band's edge closing at least this fast.
constexpr double kOverPathFpm = 600, kLeastOverFpm = 200, kLeastClosingFpm = 150;
// Once APP is armed the autopilot flies the descent as it stands, up to
// this much steeper than the rate selected; and the height over the band
// the arming needs is opened, and this much more (so that the wheel's
// hundreds of feet a minute leave the edge closing), in about this long.
constexpr double kSteeperFlownFpm = 100, kOpenGapS = 5, kOpenGapMoreFt = 20;
// The band's edge met this long after the hold has the localiser
// established, beyond the arming's own margin (the picture is a reckoning).
constexpr double kEdgeAfterEstablishedS = 6;
constexpr double kNever = 1e9;
// The seconds an altitude capture takes at the end of a step.
constexpr double kLevelOffS = 10;

// The ground speed along the localiser's course once on it, in the wind of
// the moment (0: the wind not known).
double course_ground_speed_kt(const ArmingPicture& p) {
    if (p.tas_kt <= 0) return 0;
    return p.wind_along_kt + std::sqrt(std::max(p.tas_kt * p.tas_kt - p.wind_toward_kt * p.wind_toward_kt, 0.0));
}

}  // namespace

// Level above the glide slope's band, past the last restriction, on the
// route's final leg inside 20 NM with the glide slope received: whatever
// step the crew still had in mind (the glide slope heard only past an
// approach fix whose "at" altitude lies above a flatter path, held level
// at the fix's altitude once established, or the band passed over the
// level aircraft while the localiser was not yet established), a step to
// an intercept altitude under the path would dive through it before APP is
// armed.
//
// So too before the glide slope is heard (its coverage still ahead), the
// localiser alive, where the crew's own reckoning of the path has the
// aircraft above the band's upper edge already: level, it only climbs
// farther above the path, which is met too late from above once heard.
bool ApproachCrew::level_above_glide(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!r.final_leg || r.last_floor || r.floor_ahead_ft || !r.nav1_signal || r.vs_selected || threshold_nm(s) > kArmNm) return false;
    if (std::fabs(s.vs_fpm) >= kLevelFpm) return false;
    if (!r.glide_valid) return above_band_reckoned(s, r);
    return r.gs_needle > 0 && !BeamHold::in_capture_band(r.gs_needle);
}

// The glide slope not yet heard, the localiser received and its needle off
// its stop: the aircraft above the band's upper edge as the crew reckons
// the path (from the threshold's crossing height along the route).
bool ApproachCrew::above_band_reckoned(const Sample& s, const ApproachReadings& r) const {
    if (r.glide_valid || !r.localizer || std::fabs(r.loc_needle) > kArmLocNeedle) return false;
    return path_angle(s) > ils_.glide_angle + kBandOfGlideDeg;
}

// Level in the glide slope's band above the path, past the last
// restriction, the localiser to be had but not yet established, where the
// step down to `cleared` would level the aircraft with too little time for
// the hold, armed there, to be established before the band comes down to it
// (the floor that keeps the glide slope met near where the localiser came
// leaves no room under the band): the step would carry the aircraft
// through the band and leave it level in it, the localiser not established,
// and the band would pass over it there.  The altitude is held instead till
// the band has passed over, and the glide slope is met from above
// (level_above_glide), at its upper edge with the localiser established.
bool ApproachCrew::holds_above_band(const Sample& s, const ApproachReadings& r, int cleared) const {
    using simhost::radio::BeamHold;
    if (!r.final_leg || r.last_floor || r.floor_ahead_ft || !r.nav1_signal || !r.glide_valid || r.vs_selected) return false;
    if (r.gs_needle <= 0 || !BeamHold::in_capture_band(r.gs_needle) || threshold_nm(s) > kArmNm) return false;
    if (std::fabs(s.vs_fpm) >= kLevelFpm || s.alt_ft - cleared <= kLevelFt) return false;
    const double est = established_in_s(s, r);
    if (est <= 0 || est >= kNever) return false;
    // Levelled at `cleared` at the step's rate (and the capture's seconds),
    // then armed: the hold's seconds from there, and the band's coming down
    // to the level aircraft at that height.
    ArmingPicture low = arming_picture(s, r);
    low.above_ft = cleared - ils_.threshold_elevation_ft;
    const double step_s = (s.alt_ft - cleared) / std::max(step_fpm_, kLeastStepFpm) * 60.0 + kLevelOffS;
    return step_s + est + kEstablishedFirstS > band_times(low).glide_s;
}

// LNAV settled on the route's final course (on its line, the track within
// 10 degrees of the localiser's course, the wings about level) with the
// localiser's needle alive, wherever it sits off its stop: a localiser
// whose course is not quite the route's leaves the needle steady a dot or
// two out, and the hold, armed, closes on it from there.
bool ApproachCrew::lnav_settled_beside(const Sample& s, const ApproachReadings& r) const {
    if (!r.final_leg || !r.nav1_signal || !r.localizer || std::fabs(r.loc_needle) > kArmLocNeedle) return false;
    return lnav_on_its_line(s, r);
}

// LNAV on the route's line: within kSettledNm of it, the track within
// kSettledDeg of the localiser's course or of the route's own final course,
// and the wings about level (its roll-out onto the final course done).  A
// final course on the runway's extension beside a localiser 9.5 degrees off
// (Lydd 21's) is flown a few tenths of a degree further off it while LNAV
// closes the last hundredths of a mile: read against the localiser's
// course alone, LNAV was never settled there until 2 NM out.
bool ApproachCrew::lnav_on_its_line(const Sample& s, const ApproachReadings& r) const {
    const auto along = [&](double course) { return std::fabs(wrap180(track_true_ - course)) <= kSettledDeg; };
    return std::fabs(s.xtk_nm) <= kSettledNm && (along(ils_.course_true) || (r.final_course_true && along(*r.final_course_true))) &&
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

// Feet above the glide slope's band (its upper edge) where the aircraft
// is: read off the glide slope's needle where it is alive (close in, where
// a tenth of a mile is tens of feet, the beam's own origin counts, not the
// crew's reckoning of it), else reckoned from the distance to go.
double ApproachCrew::over_band_ft(const Sample& s, const ApproachReadings& r) const {
    const double edge = (ils_.glide_angle + kBandOfGlideDeg) * geo::kRad;
    if (r.glide_valid && std::fabs(r.gs_needle) < simhost::radio::kNeedleFull - 1) {
        const double elevation = (ils_.glide_angle + r.gs_needle / simhost::radio::kNeedleFull * simhost::radio::kGlideFullScale) * geo::kRad;
        if (elevation > 0) return above_threshold_ft(s) * (1.0 - std::tan(edge) / std::tan(elevation));
    }
    const double behind_ft = kThresholdCrossingFt / std::tan(std::max(ils_.glide_angle, 1.0) * geo::kRad);
    return above_threshold_ft(s) - (progress_nm_ * kFeetPerNm + behind_ft) * std::tan(edge);
}

// How fast the band's upper edge closes on the aircraft descending at
// `down_fpm`: the descent less the edge's own fall at the ground speed.
double ApproachCrew::edge_closing_fpm(const Sample& s, double down_fpm, double gs_kt) const {
    const double gs = std::max(gs_kt > 0 ? gs_kt : s.gs_kt, 60.0);
    return down_fpm - gs * kFeetPerNm / 60.0 * std::tan((ils_.glide_angle + kBandOfGlideDeg) * geo::kRad);
}

// The descent's rate: the path's own at the ground speed and a margin over
// it, 600 ft/min once the localiser is established; before, the band's
// edge closing so that it comes a few seconds after the hold, armed now,
// would have the localiser established, even should the autopilot, once APP
// takes the descent as it stands, fly it up to 100 ft/min steeper than
// selected (and the edge closing at least a little: the band widens ahead,
// so a descent at the path's rate alone never meets it); with too little
// height over the band for that, shallower than the edge falls, till there
// is; while the localiser is not yet to be had, 600 ft/min over the path's
// with room under (the path met from below past the level-off), 200 close
// in; up to the last step's rate.
double ApproachCrew::from_above_fpm(const Sample& s, const ApproachReadings& r) const {
    const double gs = std::max(s.gs_kt, 60.0);
    const double path_fpm = gs * kFeetPerNm / 60.0 * std::tan(ils_.glide_angle * geo::kRad);
    const double est = established_in_s(s, r);
    if (est >= kNever) return std::min(path_fpm + (close_above_ ? kLeastOverFpm : kOverPathFpm), kLastStepFpm);
    if (est == 0) return std::min(path_fpm + kOverPathFpm, kLastStepFpm);
    const double edge_fpm = -edge_closing_fpm(s, 0.0);
    const double wait_s = est + kEstablishedFirstS + kEdgeAfterEstablishedS;
    const double over_ft = over_band_ft(s, r);
    const double closing = over_ft * 60.0 / wait_s - kSteeperFlownFpm;
    if (closing >= kLeastClosingFpm) return std::min({edge_fpm + closing, path_fpm + kOverPathFpm, kLastStepFpm});
    // The height over the band that closing needs, opened in a few seconds.
    const double needed_ft = wait_s * (kLeastClosingFpm + kSteeperFlownFpm) / 60.0;
    return std::max(edge_fpm - (needed_ft + kOpenGapMoreFt - over_ft) * 60.0 / kOpenGapS, 0.0);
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

// ALT SEL as APP is armed in the descent: the path's height 2 NM ahead,
// not the join's 1200 ft floor (the descent, slowed to meet the band only
// once the localiser will be established, would level above it there),
// nor under what meets the glide slope in time once the localiser is had.
int ApproachCrew::armed_above_sel(const Sample& s, const ApproachReadings& r) const {
    return std::max(static_cast<int>(from_above_ft()), glide_floor_ft(s, r));
}

// APP armed in the descent from above, the glide slope not yet met (its
// needle above the band): ALT SEL goes on down with the path's height 2 NM
// ahead of where the aircraft is now (never under what meets the glide
// slope in time once the localiser is had).  The autopilot keeps the rate
// the descent was armed at, a little steeper than the path so that the band
// comes only once the localiser is established; set once at the arming, ALT
// SEL was met first wherever that rate closed on the path more slowly than
// it took the aircraft there, and the aircraft flew level above the band
// over the runway.
void ApproachCrew::lower_above_sel(const Sample& s, const ApproachReadings& r, CrewActions& a) {
    const bool above = r.glide_valid ? r.gs_needle > 0 && !simhost::radio::BeamHold::in_capture_band(r.gs_needle)
                                     : path_angle(s) > ils_.glide_angle + kBandOfGlideDeg;
    if (armed_sel_ <= 0 || !above) return;
    if (const int sel = armed_above_sel(s, r); sel < armed_sel_) a.alt_sel = armed_sel_ = sel;
}

// APP armed coming down from above: in the VS descent once the hold, armed
// now, has the localiser established before the band's upper edge comes
// down to the aircraft at the rate flown (the localiser established now,
// at once); or, the descent levelled under the path with the band not met
// armed, as from below: the localiser established before the band comes
// down to the level aircraft.  On the localiser (its needle in the band,
// or the track converging on it) or LNAV settled beside it; whether the
// descent began close in or with room under it.
bool ApproachCrew::armed_from_above(const Sample& s, const ApproachReadings& r) const {
    if (!from_above_ || threshold_nm(s) > kArmNm) return false;
    const double est = established_in_s(s, r);
    if (est >= kNever) return false;
    if (r.vs_selected && *r.vs_selected <= -kLevelFpm) {
        // The band surely comes, and before ALT SEL: the autopilot, once
        // APP is armed, flies the descent as it stands, and a rate the
        // band's edge falls away from (the shallow one that opened the gap
        // while the localiser was still to come; or one that closes on it
        // only in the turn, whose ground speed rises once on the course in
        // the wind) never meets the glide slope, nor one that levels at ALT
        // SEL above the band first.  Not so, the wheel has the rate steeper
        // first.
        const double over_ft = over_band_ft(s, r);
        if (est == 0 && over_ft <= 0) return true;
        const double down_fpm = -*r.vs_selected;
        const double closing_fpm = edge_closing_fpm(s, down_fpm, std::max(s.gs_kt, course_ground_speed_kt(arming_picture(s, r))));
        if (closing_fpm < kLeastClosingFpm / 3) return false;
        // ALT SEL goes on down with the path ahead (lower_above_sel) unless
        // held at the floor that meets the glide slope in time.
        const int sel = armed_above_sel(s, r);
        const double path_fpm = std::max(s.gs_kt, 60.0) * kFeetPerNm / 60.0 * std::tan(ils_.glide_angle * geo::kRad);
        const double sel_closing_fpm = down_fpm - (sel > glide_floor_ft(s, r) ? path_fpm : 0.0);
        const double to_sel_ft = s.alt_ft - sel - kLevelFt;
        if (sel_closing_fpm > 0 && over_ft / closing_fpm >= to_sel_ft / sel_closing_fpm) return false;
        if (est == 0) return true;
        // And no sooner than a few seconds after the localiser is
        // established, the descent flown a little steeper.
        return est + kEstablishedFirstS <= std::max(over_ft, 0.0) / (closing_fpm + kSteeperFlownFpm) * 60.0;
    }
    // Levelled under the path (ALT holding): the glide slope met from below.
    if (!r.glide_valid || r.vs_selected || std::fabs(s.vs_fpm) >= kLevelFpm || r.gs_needle >= 0) return false;
    return est == 0 || established_before_glide(arming_picture(s, r));
}

}  // namespace fly
