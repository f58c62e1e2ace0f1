#include "simhost/fly/approach.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "simhost/angles.h"
#include "simhost/fly/approach_arming.h"
#include "simhost/fly/geo.h"
#include "simhost/radio/beam_hold.h"

namespace fly {

namespace {

using simhost::wrap180;
using simhost::wrap360;

constexpr double kTuneNm = 45;           // the crew takes the descent and tunes the ILS inside this distance
constexpr double kArmNm = 20;            // and arms APP no farther out
// Beside an offset localiser (the route's final course not the localiser's):
// its needle on its stop (past where the display calls LOC*), within a mile
// of the localiser, the track within 30 degrees of the course.
constexpr double kArmLocNeedle = 120;
// The localiser's full scale either side seen from a mile past the threshold.
constexpr double kFullScaleDeg = 1.5, kAntennaPastThresholdNm = 1;
constexpr double kOnCourseDeg = 30, kOnCourseNm = 1;
// LNAV settled on the route's final course: on its line, the track near the
// localiser's course, the wings about level (not still turning onto it).
constexpr double kSettledNm = 0.05, kSettledDeg = 10, kSettledBankDeg = 5;
// The wings nearly level, established on the localiser.
constexpr double kEstablishedBankDeg = 10;
// The glide slope's capture band, degrees either side of the path.
constexpr double kBandOfGlideDeg =
    simhost::radio::BeamHold::kCaptureBand / simhost::radio::kNeedleFull * simhost::radio::kGlideFullScale;
// The display calls GS* (GS armed) with the glide slope's needle under this.
constexpr double kGlideShownNeedle = 119;
constexpr double kArmAnywayNeedle = 1.1 * kNeedlePerDot;
// The localiser had at least this long before the glide slope's band has
// passed over the level aircraft, for the crew to stay at its altitude.
constexpr double kLocaliserBeforeGlidePassesS = 10;
// The step down waits for a glide slope not yet heard whose band passes
// over the level aircraft within this time.
constexpr double kGlideUnheardWaitS = 120, kGlideHeardBeforePassesS = 20;
// The track is read from the position a second or two before, once this far from it.
constexpr double kTrackFromNm = 0.005, kTrackWithinS = 2;
// The glide slope's coverage, out from the threshold (APP is armed inside
// it), and the intercept the approach hold closes on the localiser at from
// a mile off.
constexpr double kGlideRangeNm = 10;
constexpr double kHoldInterceptDeg = 30;
// LNAV's turn onto the final course: its bank, and the figures of its radius.
constexpr double kLnavBankDeg = 25, kLnavMsPerKnot = 0.514444, kLnavGravityMs2 = 9.80665, kLnavMetresPerNm = 1852;
constexpr double kDescentKt = 210;       // the descent's speed
constexpr double kApproachDescentKt = 170;  // and below this height above the threshold
constexpr double kSlowBelowFt = 7000;
constexpr double kInterceptAboveFt = 2500;  // the altitude the glide slope is met from, above the threshold
constexpr double kLowestInterceptFt = 1500; // and never lower
// Where the approach fix lies so close in that the glide path comes down
// to that altitude before the turn onto the final course is flown, lower
// (never below this): the localiser before the glide slope.
constexpr double kLowestJoinFt = 1200;
// After a join at the approach fix the localiser is flown this far past
// the fix for each degree of the turn onto the final course (the turn, and
// the approach hold's intercept where it ends off the course: about 3 NM
// after a 90-degree join).
constexpr double kJoinNmPerDeg = 3.0 / 90.0;
// An arrival ending above the glide path: the crew configures from this
// far before its last constraint's point.
// or farther where the speed to lose and the ground speed ask for more:
// level and clean at idle the aircraft slows about a knot a second, and a
// mile is added for the level-off.
constexpr double kSlowBeforeNm = 5;
constexpr double kSlowingKtPerS = 1.0, kSlowingMarginNm = 1.0;
// Where the descent to that floor, clean, would need this rate or more to
// be level there in time (the speed building at idle all the way down, and
// the slowing after it the longer), the crew slows first: to the gear's
// speed, at no more than this rate, and lowers the gear with flaps 15,
// which at that speed holds about 2000 ft/min at idle without the speed
// building; the slowing at the floor is then short.
constexpr double kConfigureEarlyFpm = 1800, kSlowingDescentFpm = 500;
constexpr double kSlowingOverKt = 10;  // the rate given back returns this far under the flaps' margin
constexpr double kDescentFpm = 1400;     // the descent's vertical speed
// Inside this distance to the threshold (below 7000 ft above it) flaps 15 and 160
// kt.  The step down from the last constraint to the intercept altitude is
// steep: flown at 2000 ft/min with the gear down as well, or, where the
// crew was above the glide path inside that distance, in landing
// configuration at the approach speed at 1300 ft/min.  The wheel gives back
// a hundred feet a minute each second the speed still rises 5 kt over the
// target with the levers at idle (never below 1000 ft/min), and returns the
// rate as it comes back under.
constexpr double kFlaps15Nm = 15;
constexpr double kLastStepKt = 160;
constexpr double kLastStepFpm = 2000, kLandingStepFpm = 1300;
constexpr double kEaseFpm = 100, kEaseOverKt = 5, kLeastStepFpm = 1000;
// The level flight wanted under the glide path before meeting it.
constexpr double kLevelBeforeGlideNm = 1.0;
// An "at" restriction ahead is reached this far before its point.
constexpr double kAtLevelBeforeNm = 0.5;
// A step down to an "at" restriction from the constraint before it steeper
// than this is more than flaps 15 at 160 kt flies at idle: the crew slows
// and configures for landing before the step, as before an arrival ending
// above the glide path, and flies the step at the landing flaps' speed
// (their limit less the margin), as steep as the aircraft descends at idle.
constexpr double kSteepStepDeg = 4.5;
constexpr double kUnderFixFt = 300;      // the intercept altitude at least this far under the glide path at the approach fix
constexpr double kBelowPathNeedle = 2.0 * kNeedlePerDot;  // the step down ends this far under the glide path
constexpr double kCaptureFt = 250;       // the autopilot captures ALT SEL this close (ALT)
// Level: this close to the altitude cleared, this slow, and this far under
// the glide path.
constexpr double kLevelFt = 100, kLevelFpm = 300;
constexpr double kWheelClearFt = 1000;   // and flies the capture from about this far: the wheel left alone
constexpr double kFeetPerNm = 6076.12;
constexpr double kCleanKt = 170;         // the clean speed on the intercept
constexpr double kFlaps15Kt = 150;       // with flaps 15, APP armed
constexpr double kGlideAliveNeedle = 2 * kNeedlePerDot;
// The glide slope near: the aircraft seen from the glide path's origin this
// far under the path's angle (the needle comes off its stop about 0.7
// degrees under it, and the display calls the capture soon after), or its
// needle alive.  The crew configures for landing from there, so the
// approach speed is flown by the time the glide slope is captured.
constexpr double kConfigureUnderDeg = 1.2;
// On a steeper glide path that margin shrinks to a few seconds of flight:
// there the crew configures as far before the path comes down to its
// height as the margin gives on a 3-degree path (about 5 NM from 2500 ft).
const double kConfigureLeadNmPerFt =
    (1.0 / std::tan((3.0 - kConfigureUnderDeg) * geo::kRad) - 1.0 / std::tan(3.0 * geo::kRad)) / 6076.12;
constexpr double kThresholdCrossingFt = 50;  // the glide path's height over the threshold
// A flap setting goes out this far below its limit speed or slower, the
// gear this far below its extension limit (VLO: down, it may fly faster).
constexpr double kFlapMargin = 15, kGearMargin = 5;
// What the crew puts on as the gear and each flap setting go out at the
// target speed (power_hands.h flies the levers).
constexpr double kGearPower = 0.08, kFlapPower = 0.06;
// At the target: within this many knots above it.
constexpr double kOnSpeedKt = 5;
// The levers at flight idle.
constexpr double kIdle = 0.01;

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

ApproachFigures approach_figures(const std::string& model) {
    ApproachFigures f;  // the ATR 72: flaps 15 up to 185 kt, 30 up to 150 kt; gear out below 170, down up to 185
    if (model.rfind("42-3", 0) == 0) {
        // The ATR 42-300: flaps 15 up to 170 kt, 30 up to 150, 45 up to 130 (the
        // placards its overspeed warning sounds at); gear 160 kt.
        f.vfe = {{15, 170}, {30, 150}, {45, 130}};
        f.vlo_kt = f.vle_kt = 160;
        f.landing_flaps_deg = 30;
    } else if (model.rfind("42", 0) == 0) {
        // The ATR 42-500: flaps 15 up to 180 kt, 25 up to 160, 35 up to 150; gear 160 kt.
        f.vfe = {{15, 180}, {25, 160}, {35, 150}};
        f.vlo_kt = f.vle_kt = 160;
        f.landing_flaps_deg = 35;
    }
    return f;
}

double book_vref_kt(double stall_kt) {
    constexpr double kVrefOverStall = 1.23;
    return stall_kt > 0 ? std::ceil(stall_kt * kVrefOverStall) : 0.0;
}

double vref_flown_kt(double gauges_kt, double book_kt) { return std::max(gauges_kt, book_kt); }

ApproachFigures for_glide_path(ApproachFigures f, double glide_angle) {
    constexpr double kSteepGlideDeg = 4.5;  // a steep approach: the fullest flaps the aircraft has
    if (glide_angle >= kSteepGlideDeg && !f.vfe.empty())
        f.landing_flaps_deg = std::max(f.landing_flaps_deg, f.vfe.back().flaps_deg);
    return f;
}

unsigned nav_bcd(double mhz) {
    const int hundredths = static_cast<int>(std::lround(mhz * 100)) % 10000;  // 10950 -> 0950
    unsigned bcd = 0;
    for (int shift = 0, v = hundredths; shift < 16; shift += 4, v /= 10) bcd |= static_cast<unsigned>(v % 10) << shift;
    return bcd;
}

double ApproachCrew::gear_speed_kt() const {
    return std::min(figures_.vlo_kt - kGearMargin, figures_.vfe_for(15) - kFlapMargin) - kOnSpeedKt;
}

double ApproachCrew::glide_path_ft(double distance_nm) const {
    return distance_nm * kFeetPerNm * std::tan(ils_.glide_angle * geo::kRad);
}

double ApproachCrew::path_angle(const Sample& s) const {
    const double behind_ft = kThresholdCrossingFt / std::tan(std::max(ils_.glide_angle, 1.0) * geo::kRad);
    return std::atan2(above_threshold_ft(s), progress_nm_ * kFeetPerNm + behind_ft) / geo::kRad;
}

bool ApproachCrew::glide_near(const Sample& s, const ApproachReadings& r) const {
    if (r.glide_valid && std::fabs(r.gs_needle) < kGlideAliveNeedle) return true;
    if (path_angle(s) >= ils_.glide_angle - kConfigureUnderDeg) return true;
    // A steep glide path comes down to the aircraft's height soon after its
    // angle is within the margin: as far before that as on a 3-degree one.
    const double h = std::max(above_threshold_ft(s) - kThresholdCrossingFt, 0.0);
    const double meets_nm = h / std::tan(std::max(ils_.glide_angle, 1.0) * geo::kRad) / kFeetPerNm;
    return progress_nm_ <= meets_nm + h * kConfigureLeadNmPerFt;
}

double ApproachCrew::threshold_nm(const Sample& s) const {
    return geo::distance_nm(s.lat, s.lon, ils_.threshold_lat, ils_.threshold_lon);
}

// What the crew reads for APP armed now (approach_arming.h): the distance
// off the localiser from its needle where alive (an offset localiser's
// course misses the threshold), else from the course through the threshold.
ArmingPicture ApproachCrew::arming_picture(const Sample& s, const ApproachReadings& r) const {
    const double bearing = geo::course_deg(ils_.threshold_lat, ils_.threshold_lon, s.lat, s.lon);
    const double angle = wrap180(bearing - ils_.course_true - 180.0) * geo::kRad;
    double cross = threshold_nm(s) * std::sin(angle);  // positive: left of the course inbound
    if (r.localizer && std::fabs(r.loc_needle) <= kArmLocNeedle)
        cross = r.loc_needle / simhost::radio::kNeedleFull * std::tan(kFullScaleDeg * geo::kRad) *
                (threshold_nm(s) * std::cos(angle) + kAntennaPastThresholdNm);
    const double heading = wrap180(track_true_ - ils_.course_true);
    ArmingPicture p;
    p.off_nm = std::fabs(cross);
    p.closing_deg = cross > 0 ? heading : -heading;
    p.ground_speed_kt = s.gs_kt;
    p.out_nm = threshold_nm(s) * std::cos(angle) + kThresholdCrossingFt / std::tan(std::max(ils_.glide_angle, 1.0) * geo::kRad) / kFeetPerNm;
    p.above_ft = above_threshold_ft(s);
    p.glide_angle = ils_.glide_angle;
    p.localiser_half_deg = kFullScaleDeg;
    p.antenna_nm = kAntennaPastThresholdNm;
    // The wind: the track over the ground less the heading through the air.
    if (s.tas_kt > 0) {
        const double east = s.gs_kt * std::sin(track_true_ * geo::kRad) - s.tas_kt * std::sin(s.hdg_true * geo::kRad);
        const double north = s.gs_kt * std::cos(track_true_ * geo::kRad) - s.tas_kt * std::cos(s.hdg_true * geo::kRad);
        const double course = ils_.course_true * geo::kRad;
        const double right = east * std::cos(course) - north * std::sin(course);  // toward the course's right
        p.tas_kt = s.tas_kt;
        p.wind_along_kt = east * std::sin(course) + north * std::cos(course);
        p.wind_toward_kt = cross > 0 ? right : -right;
    }
    return p;
}

double ApproachCrew::join_lowest_ft() const {
    return std::ceil((ils_.threshold_elevation_ft + kLowestJoinFt) / 100.0) * 100.0;
}

// Established, APP is armed (the one rule): on the route's leg into the
// final course or a later one, inside 20 NM, level under the altitude hold
// (not in VS; ALT holding, or next to no vertical speed) and under the glide
// path, and either
//   - on the localiser: its needle in the band where the approach hold has
//     it at once (the display calling LOC), the track within 30 degrees of
//     the course; the glide slope then captured where its needle comes into
//     that band, as the display calls it, however soon; or
//   - beside an offset localiser (the needle on its stop, or the approach
//     fix farther beside it than the needle's travel): LNAV settled on the
//     route's final course (on its line, the track within 10 degrees of the
//     localiser's course, the wings about level) with the needle out of the band, where waiting
//     brings it no closer: the hold closes on the localiser from there, the glide path met
//     past where it will have it (intercept_for);
// and not above an "at" restriction ahead under the path but the one the
// aircraft is level at (armed above it, the glide slope would take the
// aircraft over it high).
bool ApproachCrew::established(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!(r.final_leg || r.joining) || !r.nav1_signal || !r.localizer) return false;
    if (threshold_nm(s) > kArmNm || r.vs_selected || (!level_ && std::fabs(s.vs_fpm) >= kLevelFpm)) return false;
    if (!r.glide_valid) return off_centre_before_glide(s, r);
    // Under the glide path as the crew reckons it too, or in the glide
    // slope's band: met from below, or from slightly above.
    const bool glide_band = BeamHold::in_capture_band(r.gs_needle);
    if (!glide_band && (r.gs_needle >= 0 || path_angle(s) >= ils_.glide_angle)) return false;
    const double track_off = std::fabs(wrap180(track_true_ - ils_.course_true));
    const bool beside = r.final_leg && std::fabs(s.xtk_nm) <= kSettledNm && track_off <= kSettledDeg &&
                        std::fabs(s.bank_deg) <= kSettledBankDeg &&
                        (std::fabs(r.loc_needle) > kArmLocNeedle || offset_localiser_nm(s, r) > 0);
    if (!on_localiser(s, r) && !beside) return false;
    return !at_under_path_ahead(r) || std::fabs(s.alt_ft - r.last_floor->floor_ft) <= kLevelFt;
}

// The glide slope not yet heard, LNAV settled on the route's final course
// past the approach fix (on its line, the track within 10 degrees of the localiser's course, the
// wings level) with the localiser's needle alive but more than half a dot
// out, steady (a localiser off its runway's course): APP is armed before
// the glide slope comes, so that the hold has the localiser established by
// then; under the path as the crew reckons it, not above an "at"
// restriction ahead under it.  Centred, the crew waits for the glide slope.
bool ApproachCrew::off_centre_before_glide(const Sample& s, const ApproachReadings& r) const {
    const double needle = std::fabs(r.loc_needle);
    // On the final course itself: past the approach fix (not on the leg to it).
    if (!r.final_leg || !fix_nm_ || progress_nm_ > *fix_nm_ || needle > kArmLocNeedle || needle <= kEstablishedDots * kNeedlePerDot)
        return false;
    if (std::fabs(s.xtk_nm) > kSettledNm || std::fabs(wrap180(track_true_ - ils_.course_true)) > kSettledDeg ||
        std::fabs(s.bank_deg) > kSettledBankDeg || path_angle(s) >= ils_.glide_angle)
        return false;
    return !at_under_path_ahead(r) || std::fabs(s.alt_ft - r.last_floor->floor_ft) <= kLevelFt;
}

// On the localiser, for APP: its needle alive (off its stop, wherever it
// sits: an offset localiser's steady beside the route's final course as
// well), the track within 30 degrees of its course and converging on it (or
// the needle in the capture band), and the localiser established (its
// needle within half a dot, the track within 15 degrees, the wings within
// 10 degrees of level) before the glide slope is captured: now, or, flown
// ahead by the approach hold, a few seconds before the glide slope's band
// comes down to the aircraft.
bool ApproachCrew::on_localiser(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (std::fabs(r.loc_needle) > kArmLocNeedle) return false;
    const double track_off = std::fabs(wrap180(track_true_ - ils_.course_true));
    const ArmingPicture p = arming_picture(s, r);
    if (track_off > kOnCourseDeg || (!BeamHold::in_capture_band(r.loc_needle) && p.closing_deg <= 0)) return false;
    const bool settled = settled_on_localiser(s, r, p);
    // Established at once as the picture has it, but not yet by the bank:
    // the turn onto the course is still being flown.
    return settled || (established_before_glide(p) && band_times(p).established_s > 0);
}

// Level under the glide path on the route's leg into the final course or a
// later one, inside 20 NM, the approach hold armed now would have the
// localiser some seconds before the glide slope's band has passed over the
// aircraft (approach_arming.h; LNAV's own turn onto the final course,
// banked more, has it sooner): the glide slope can be met from this
// altitude (captured with the localiser where its needle is in the band by
// then), and
// the crew steps no lower (a step planned past a join at the approach fix
// is for a localiser had too late for that).  Not beside an offset
// localiser, whose line the crew's picture (through the threshold) misses.
bool ApproachCrew::localiser_before_glide(const Sample& s, const ApproachReadings& r) const {
    if (!r.glide_valid || r.gs_needle >= 0) return false;
    return localiser_in_time(s, r);
}

// The same picture while the glide slope is not yet heard (its coverage
// still ahead): the crew's own reckoning of the path, the localiser's
// station received.
bool ApproachCrew::localiser_in_time(const Sample& s, const ApproachReadings& r) const {
    if (!(r.final_leg || r.joining) || !r.nav1_signal || !r.localizer) return false;
    if (threshold_nm(s) > kArmNm || r.vs_selected || std::fabs(s.vs_fpm) >= kLevelFpm) return false;
    if (path_angle(s) >= ils_.glide_angle || offset_localiser_nm(s, r) > 0) return false;
    const ArmingPicture p = arming_picture(s, r);
    return band_times(p).localiser_s + kLocaliserBeforeGlidePassesS <= glide_passed_s(p);
}

// Level under the glide path where the glide slope is not yet heard but
// its band passes over the aircraft within two minutes, the localiser due
// in time to meet it from here, and the glide slope's coverage (10 NM)
// entered 20 s or more before that band has passed: the step down to the
// intercept altitude waits for the glide slope (then established, or
// localiser_before_glide, keeps the crew at this altitude; else the step
// follows).  Where the band passes about as the glide slope comes to be
// heard, the step is flown at once, as planned.
bool ApproachCrew::step_waits_for_glide(const Sample& s, const ApproachReadings& r) const {
    if (r.glide_valid || !localiser_in_time(s, r)) return false;
    const double passed_s = glide_passed_s(arming_picture(s, r));
    const double heard_s = std::max(threshold_nm(s) - kGlideRangeNm, 0.0) / std::max(s.gs_kt, 60.0) * 3600.0;
    return passed_s <= kGlideUnheardWaitS && heard_s + kGlideHeardBeforePassesS <= passed_s;
}

// Established, APP waits for the approach speed (the crew configuring for
// landing meanwhile) where the display would call GS* as soon as it is
// armed (the glide slope's needle off its stop and inside the display's
// reach), unless its needle is within 1.1 dots, a few seconds before the
// autopilot takes it inside 0.9: the capture is not let pass for the speed.
bool ApproachCrew::waits_for_speed(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    const double approach_kt = vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20;
    if (std::fabs(r.gs_needle) >= kGlideShownNeedle || s.ias_kt <= approach_kt + kOnSpeedKt) return false;
    return !BeamHold::in_capture_band(r.gs_needle) && std::fabs(r.gs_needle) > kArmAnywayNeedle;
}

// On the route's final course (within a mile of the localiser, the heading
// within 30 degrees of its course) with the localiser's needle on its stop:
// the route's final course is not the localiser's.
bool ApproachCrew::beside_offset_localiser(const Sample& s, const ApproachReadings& r) const {
    return std::fabs(r.loc_needle) > kArmLocNeedle && std::fabs(wrap180(track_true_ - ils_.course_true)) <= kOnCourseDeg &&
           localiser_off_nm(s) <= kOnCourseNm;
}

double ApproachCrew::localiser_off_nm(const Sample& s) const { return beside_localiser_nm(ils_, s.lat, s.lon); }

// How far beside the localiser the route's final course leaves the
// aircraft where APP is armed, farther than the needle's travel there (0:
// the localiser captured where the final course is joined): the approach
// fix's offset, or the aircraft's own on that course.
double ApproachCrew::offset_localiser_nm(const Sample& s, const ApproachReadings& r) const {
    const double off = r.fix_beside_nm ? *r.fix_beside_nm : beside_offset_localiser(s, r) ? localiser_off_nm(s) : 0.0;
    const double at_nm = std::min(progress_nm_, kGlideRangeNm);
    return off > std::tan(kFullScaleDeg * geo::kRad) * (at_nm + kAntennaPastThresholdNm) ? off : 0.0;
}

// Established on the localiser now: its needle within half a dot, the
// track within 15 degrees of its course, the wings within 10 degrees of
// level, and the approach hold, armed now, turning no more than a few
// degrees from the track flown (its bank, 2.5 degrees a degree, under 10).
bool ApproachCrew::settled_on_localiser(const Sample& s, const ApproachReadings& r, const ArmingPicture& p) const {
    using simhost::radio::BeamHold;
    const double track_off = std::fabs(wrap180(track_true_ - ils_.course_true));
    const double wanted = std::min(p.off_nm * BeamHold::intercept_per_nm(std::max(s.gs_kt, 60.0)), BeamHold::kMaxIntercept);
    return std::fabs(r.loc_needle) <= kEstablishedDots * kNeedlePerDot && track_off <= kEstablishedTrackDeg &&
           std::fabs(s.bank_deg) <= kEstablishedBankDeg && std::fabs(wanted - p.closing_deg) <= kEstablishedTurnDeg;
}

// Level above the glide slope's band, past the last restriction, on the
// route's final leg inside 20 NM with the glide slope received: whatever
// step the crew still had in mind (the glide slope heard only past an
// approach fix whose "at" altitude lies above a flatter path, or held
// level at the fix's altitude once established), a step to an intercept
// altitude under the path would dive through it before APP is armed.
bool ApproachCrew::level_above_glide(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!r.final_leg || r.last_floor || r.floor_ahead_ft || !r.nav1_signal || !r.glide_valid || r.vs_selected) return false;
    if (r.gs_needle <= 0 || BeamHold::in_capture_band(r.gs_needle) || threshold_nm(s) > kArmNm) return false;
    return std::fabs(s.vs_fpm) < kLevelFpm;
}

// Coming down to the glide slope from above: the path's own rate at the
// ground speed and a margin (up to the last step's rate), toward the path's
// height a little ahead (never under 1200 ft above the threshold, the
// lowest a join close in meets it from): the band met from above, the
// descent levelled under the path should it be missed.
double ApproachCrew::from_above_fpm(const Sample& s) const {
    constexpr double kOverPathFpm = 600;
    const double path_fpm = std::max(s.gs_kt, 60.0) * kFeetPerNm / 60.0 * std::tan(ils_.glide_angle * geo::kRad);
    return std::min(path_fpm + kOverPathFpm, kLastStepFpm);
}

int ApproachCrew::from_above_ft(const Sample& s) const {
    constexpr double kAheadNm = 2;
    const double path = ils_.threshold_elevation_ft + kThresholdCrossingFt + glide_path_ft(std::max(progress_nm_ - kAheadNm, 0.0));
    return static_cast<int>(std::max(std::floor(path / 100.0) * 100.0, join_lowest_ft()));
}

// Descending onto the glide slope from above in VS: APP armed once on the
// localiser (on_localiser), established before the descent brings the
// glide slope's band to the aircraft.
bool ApproachCrew::armed_from_above(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!from_above_ || !r.vs_selected || *r.vs_selected > -kLevelFpm || !r.nav1_signal || !r.localizer || !r.glide_valid) return false;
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

// Flaps 15, gear down, then the landing flaps, each below its limit speed,
// and the approach speed; power on for each as it goes out at that speed.
// True once configured.
bool ApproachCrew::configure_for_landing(const Sample& s, CrewActions& a, double& feed_forward) {
    target_kt_ = vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20;
    extend_flaps(15, s, a, feed_forward);
    if (flaps_deg_ >= 15) lower_gear(s, a, feed_forward);
    if (gear_down_) extend_flaps(figures_.landing_flaps_deg, s, a, feed_forward);
    return gear_down_ && flaps_deg_ >= figures_.landing_flaps_deg;
}

// The levers for the target speed, which is never nearer the limit of the
// flaps out than the margin they went out with.
double ApproachCrew::power_for(const Sample& s, double power, double feed_forward) {
    if (flaps_deg_ > 0) target_kt_ = std::min(target_kt_, figures_.vfe_for(flaps_deg_) - kFlapMargin);
    return hands_.step(s, target_kt_, power, feed_forward);
}

// A flap setting out once the speed is far enough below its limit, the
// gear below its extension limit; power with either at the target speed.
void ApproachCrew::extend_flaps(double deg, const Sample& s, CrewActions& a, double& feed_forward) {
    if (flaps_deg_ >= deg || s.ias_kt > figures_.vfe_for(deg) - kFlapMargin) return;
    a.flaps_deg = flaps_deg_ = deg;
    if (s.ias_kt <= target_kt_ + kOnSpeedKt) feed_forward += kFlapPower;
}

void ApproachCrew::lower_gear(const Sample& s, CrewActions& a, double& feed_forward) {
    if (gear_down_ || s.ias_kt > figures_.vlo_kt - kGearMargin) return;
    a.gear_down = gear_down_ = true;
    if (s.ias_kt <= target_kt_ + kOnSpeedKt) feed_forward += kGearPower;
}

// The intercept altitude from here: 2500 ft above the threshold (under the
// glide path at the approach fix, where the final course is joined: a fix
// close in brings it down), or the highest hundred feet below that where a
// descent at the planned rate levels off far enough before the glide path
// comes down to it; never lower than 1500 ft above the threshold.  (With
// the last constraint above the glide path the step down crosses it, and
// is levelled off under it.)
double ApproachCrew::intercept_for(const Sample& s, const ApproachReadings& r) const {
    double lowest = std::ceil((ils_.threshold_elevation_ft + kLowestInterceptFt) / 100.0) * 100.0;
    double nominal = ils_.threshold_elevation_ft + kInterceptAboveFt;
    if (const double off = offset_localiser_nm(s, r); off > 0) {
        // APP is armed only inside the glide slope's coverage, and the
        // approach hold then has the localiser to reach from the route's
        // final course: the glide path met past where it will have it.
        // LNAV joins the final course where its turn at the fix ends, the
        // turn's lead before the fix at its radius (25 degrees of bank at
        // the approach's 170 kt): the hold is armed from there.
        const double radius_nm = std::pow(kApproachDescentKt * kLnavMsPerKnot, 2) / (kLnavGravityMs2 * std::tan(kLnavBankDeg * geo::kRad)) /
                                 kLnavMetresPerNm;
        const double lead_nm = join_deg_ ? radius_nm * std::tan(std::min(*join_deg_, 120.0) / 2 * geo::kRad) : 0.0;
        const double joined_nm = fix_nm_ ? *fix_nm_ - lead_nm : progress_nm_;
        const double captured_nm = std::min({progress_nm_, joined_nm, kGlideRangeNm}) -
                                   off / std::sin(kHoldInterceptDeg * geo::kRad) - kLevelBeforeGlideNm;
        const double under = ils_.threshold_elevation_ft + kThresholdCrossingFt + glide_path_ft(std::max(captured_nm - kLevelBeforeGlideNm, 0.0));
        nominal = std::max(lowest, std::min(nominal, std::floor(under / 100.0) * 100.0));
    }
    if (fix_nm_) {
        // The glide path met past where the localiser is flown after the join.
        const double turn_nm = join_deg_ ? std::min(*join_deg_, 120.0) * kJoinNmPerDeg : 0.0;
        const double under_fix = ils_.threshold_elevation_ft + kThresholdCrossingFt +
                                 glide_path_ft(std::max(*fix_nm_ - turn_nm, 0.0)) - kUnderFixFt;
        const double join_lowest = join_lowest_ft();
        nominal = std::max(join_lowest, std::min(nominal, std::floor(under_fix / 100.0) * 100.0));
        lowest = std::min(lowest, nominal);
    }
    const double glide_per_nm = kFeetPerNm * std::tan(ils_.glide_angle * geo::kRad);
    const double descent_per_nm = step_fpm_ * 60.0 / std::max(s.gs_kt, 60.0);
    if (descent_per_nm <= glide_per_nm) return nominal;
    // Level at h (above the threshold) at d - (now - h) / descent, the glide
    // path there at h / glide: the first lies kLevelBeforeGlideNm before.
    const double now = above_threshold_ft(s), d = progress_nm_;
    const double h = (d - kLevelBeforeGlideNm - now / descent_per_nm) / (1.0 / glide_per_nm - 1.0 / descent_per_nm);
    return std::clamp(std::floor((ils_.threshold_elevation_ft + h) / 100.0) * 100.0, lowest, nominal);
}

// The rate a step needs to reach the "at" restriction ahead half a mile
// before its point (0: none ahead, or already down to it).
double ApproachCrew::crossing_fpm(const Sample& s, const ApproachReadings& r) const {
    const auto& c = r.last_floor;
    if (!c || !c->at || s.alt_ft <= c->floor_ft) return 0;
    const double to_go_nm = progress_nm_ - c->nm - kAtLevelBeforeNm;
    if (to_go_nm <= 0) return kLastStepFpm;
    return (s.alt_ft - c->floor_ft) / (to_go_nm / std::max(s.gs_kt, 60.0) * 60.0);
}

// How far before a floor the crew begins to slow for landing there: 5 NM,
// or the distance the slowing from this speed to the approach speed covers
// at the ground speed of the moment (falling as the speed does), and a mile.
double ApproachCrew::slowing_nm(const Sample& s) const {
    const double approach_kt = vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20;
    const double lose_kt = std::max(s.ias_kt - approach_kt, 0.0);
    const double mean_gs = std::max(s.gs_kt - lose_kt / 2, 60.0);
    return std::max(kSlowBeforeNm, lose_kt / kSlowingKtPerS * mean_gs / 3600.0 + kSlowingMarginNm);
}

// The rate a step needs to be level at the floor the crew slows and
// configures at (the arrival's last constraint above the glide path inside
// 15 NM, or the floor before a step to an "at" restriction too steep for
// flaps 15) as far before its point as the slowing needs (0: none ahead,
// or already down to it).  A tailwind in the descent asks for more than the
// descent's usual rate.
double ApproachCrew::slowing_fpm(const Sample& s, const ApproachReadings& r) const {
    const auto& c = r.last_floor;
    if (!c || last_step_) return 0;
    double floor_ft = 0, floor_nm = 0;
    if (c->nm <= kFlaps15Nm && c->floor_ft - ils_.threshold_elevation_ft > glide_path_ft(c->nm)) {
        floor_ft = c->floor_ft, floor_nm = c->nm;
    } else if (at_under_path_ahead(r) && steep_step(*c)) {
        floor_ft = *c->before_ft, floor_nm = *c->before_nm;
    } else {
        return 0;
    }
    if (s.alt_ft <= floor_ft + kLevelFt) return 0;
    const double to_go_nm = progress_nm_ - floor_nm - slowing_nm(s);
    if (to_go_nm <= 0) return kLastStepFpm;
    return (s.alt_ft - floor_ft) / (to_go_nm / std::max(s.gs_kt, 60.0) * 60.0);
}

// ALT SEL: the highest constraint still ahead while it lies above the
// intercept altitude, else the intercept altitude, chosen once.
int ApproachCrew::cleared_ft(const Sample& s, const ApproachReadings& r) {
    if (established_ft_) return static_cast<int>(*established_ft_);
    const double nominal = ils_.threshold_elevation_ft + kInterceptAboveFt;
    const double floor = r.floor_ahead_ft ? std::ceil(*r.floor_ahead_ft / 100.0) * 100.0 : 0.0;
    if (!last_step_ && floor > nominal) return static_cast<int>(held_ft_ = floor);
    // Above the glide path: the last step only once configured and on speed.
    const bool ready = gear_down_ && flaps_deg_ >= figures_.landing_flaps_deg && s.ias_kt <= target_kt_ + kOnSpeedKt;
    if (!last_step_ && (high_ || slow_first_) && !ready && held_ft_ > 0) return static_cast<int>(held_ft_);
    // Held above the glide path (an arrival ending above it, an "at"
    // altitude built on a steeper path than the ILS's), the glide slope not
    // yet heard: no step through a path not yet received, with nothing to
    // level off under it by.
    if (!last_step_ && high_ && held_ft_ > 0 && !r.glide_valid && path_angle(s) > ils_.glide_angle &&
        std::fabs(s.alt_ft - held_ft_) <= kLevelFt)
        return static_cast<int>(held_ft_);
    // Level at the altitude held, the glide slope still unheard close ahead
    // and the localiser due in time: no step before the glide slope is heard.
    if (!last_step_ && held_ft_ > 0 && std::fabs(s.alt_ft - held_ft_) <= kLevelFt && step_waits_for_glide(s, r))
        return static_cast<int>(held_ft_);
    if (!last_step_) {
        last_step_ = true;
        intercept_ft_ = intercept_for(s, r);
    }
    // An "at" restriction ahead under the glide path: its altitude (or a
    // higher floor before it), though the glide slope is met lower.
    return static_cast<int>(at_under_path_ahead(r) ? floor : std::max(intercept_ft_, floor));
}

bool ApproachCrew::steep_step(const ConstraintAhead& c) const {
    if (!c.at || !c.before_ft || !c.before_nm || *c.before_ft <= c.floor_ft) return false;
    const double run_nm = *c.before_nm - c.nm - kAtLevelBeforeNm;
    return run_nm <= 0 || (*c.before_ft - c.floor_ft) / (run_nm * kFeetPerNm) > std::tan(kSteepStepDeg * geo::kRad);
}

bool ApproachCrew::at_under_path_ahead(const ApproachReadings& r) const {
    const auto& c = r.last_floor;
    return c && c->at && c->floor_ft - ils_.threshold_elevation_ft < glide_path_ft(c->nm);
}

CrewActions ApproachCrew::step(const Sample& s, const ApproachReadings& r, bool descending, double power) {
    CrewActions a;
    if (r.vref_kt > 0 || r.book_vref_kt > 0) vref_kt_ = vref_flown_kt(r.vref_kt, r.book_vref_kt);
    // How far the approach has come: along the route to the threshold.
    const double distance = progress_nm_ = r.route_nm.value_or(threshold_nm(s));
    fix_nm_ = r.fix_nm;
    join_deg_ = r.join_deg;
    // The track over the ground since the last second (the heading until
    // the aircraft has moved): in a crosswind the heading is the drift off it.
    track_true_ = s.hdg_true;
    if (last_ && s.t > last_->t && s.t - last_->t <= kTrackWithinS &&
        geo::distance_nm(last_->lat, last_->lon, s.lat, s.lon) > kTrackFromNm)
        track_true_ = geo::course_deg(last_->lat, last_->lon, s.lat, s.lon);
    last_ = Fix{s.t, s.lat, s.lon};
    const double course_mag = wrap360(ils_.course_true - r.magnetic_variation);
    switch (phase_) {
        case Phase::Enroute:
            if (descending && distance <= kTuneNm) {
                a.nav1_bcd = nav_bcd(ils_.frequency_mhz);
                a.nav1_course = static_cast<int>(std::lround(course_mag)) % 360;
                a.show_pfd = true;
                // VNAV off, the descent in VS under ALT SEL.
                a.alt_sel = cleared_ft(s, r);
                a.vnav_off = s.vnav;
                a.push_vs = true;
                phase_ = Phase::Tuned;
            }
            break;
        case Phase::Tuned: {
            // Inside 15 NM (below 7000 ft) and above the glide path, they
            // will have to come down steeper than it: landing configuration
            // and the approach speed before the last step.
            const bool inside = distance <= kFlaps15Nm && above_threshold_ft(s) < kSlowBelowFt;
            if (inside && !last_step_ && above_threshold_ft(s) > glide_path_ft(distance)) high_ = true;
            // The arrival ends above the glide path: configured before its
            // last constraint, and level there until on speed.
            if (const auto& c = r.last_floor; c && !last_step_ && c->nm <= kFlaps15Nm && distance <= c->nm + slowing_nm(s) &&
                                               c->floor_ft - ils_.threshold_elevation_ft > glide_path_ft(c->nm))
                high_ = true;
            // A step to an "at" restriction too steep for flaps 15: configured
            // for landing before it begins.
            if (const auto& c = r.last_floor; c && !last_step_ && at_under_path_ahead(r) && steep_step(*c) &&
                                               distance <= *c->before_nm + slowing_nm(s))
                high_ = steep_ = true;
            // Too much height and speed for the floor ahead to be level
            // there in time clean: slowed to the gear's speed and
            // configured for the descent to it.
            if (!last_step_ && !high_ && slowing_fpm(s, r) >= kConfigureEarlyFpm) early_ = true;
            // Level under the glide path at a constraint's altitude, passed,
            // with the glide slope near: slowed and configured there, before
            // the last step (a step flown at 160 kt keeps the speed up till
            // the glide slope is met).
            // An "at" restriction under the path held level before its
            // point is where the glide slope is met from (or a step after
            // it): slowed and configured there too (outside 15 NM as well,
            // level at it with the glide slope near), so that APP, armed as
            // soon as the localiser is established, meets it on speed.
            const bool floor_held = r.floor_ahead_ft && *r.floor_ahead_ft > ils_.threshold_elevation_ft + kInterceptAboveFt;
            const bool at_level = at_under_path_ahead(r) && std::fabs(s.alt_ft - r.last_floor->floor_ft) <= kLevelFt &&
                                  std::fabs(s.vs_fpm) < kLevelFpm;
            slow_first_ = (inside || at_level) && !last_step_ && (!floor_held || at_level) && held_ft_ > 0 &&
                          above_threshold_ft(s) < glide_path_ft(distance) && glide_near(s, r);
            // A step toward an "at" restriction is as steep as crossing it
            // at its altitude needs.
            const double crossing = std::min(crossing_fpm(s, r), kLastStepFpm);
            const double step_most = std::max(high_ || slow_first_ ? kLandingStepFpm : kLastStepFpm, crossing);
            if (!last_step_) step_fpm_ = step_most;
            // Under the glide path at its point: levelled there, not 2 dots under the path.
            const bool at_ahead = at_under_path_ahead(r);
            // Established on the localiser level under the glide path, the
            // crew goes no lower: the glide slope is met from here, whatever
            // step it still had in mind (APP armed as soon as the speed allows).
            // (Beside an offset localiser the hold has it only some way on: the
            // intercept altitude planned for that stands.)
            const bool had = established(s, r) && on_localiser(s, r);
            if (!established_ft_ && (had || localiser_before_glide(s, r)))
                established_ft_ = std::round(s.alt_ft / 100.0) * 100.0;
            // Level above the glide slope's band past the last restriction
            // (an "at" altitude built on a steeper path than the ILS's, or
            // the band passed over the aircraft before the localiser came):
            // down toward it steeper than the path, to meet it from above.
            if (!from_above_ && level_above_glide(s, r)) {
                from_above_ = true, level_ = false;
                established_ft_.reset();
            }
            const int cleared = from_above_ ? from_above_ft(s) : cleared_ft(s, r);
            a.alt_sel = cleared;
            const double above = s.alt_ft - cleared;
            // An "at" restriction held above the intercept altitude (the
            // localiser captured late, past a join at the approach fix): not
            // where the glide slope is met from, but a step before it.
            const bool above_intercept = at_ahead && last_step_ && cleared > intercept_ft_ + kLevelFt;
            if (last_step_ && r.glide_valid && r.gs_needle > 0) crossed_path_ = true;  // above it: to be crossed
            if (from_above_) {
                if (!r.vs_selected) a.push_vs = true;  // and the wheel next second
                else a.vs_clicks = static_cast<int>(std::lround((-from_above_fpm(s) - *r.vs_selected) / 100.0));
            } else if (!level_ && last_step_ && !above_intercept && !r.vs_selected && std::fabs(s.alt_ft - cleared) <= kCaptureFt) {
                level_ = true;  // ALT SEL captured at the altitude cleared: ALT holds it
            } else if (!level_ && crossed_path_ && !at_ahead && r.vs_selected && r.glide_valid &&
                       r.gs_needle <= -kBelowPathNeedle) {
                a.push_alt = level_ = true;  // under the glide path already: level off here (ALT)
            } else if (!level_ && above > kCaptureFt + 50 && !r.vs_selected) {
                a.push_vs = true;  // held above the altitude now cleared: VS, and the wheel next second
            } else if (!level_ && r.vs_selected && (above > kWheelClearFt || *r.vs_selected > -kLevelFpm)) {
                // The pitch wheel to the rate wanted, short of the capture
                // (and whenever VS holds next to no descent: pushed with the
                // aircraft nearly level it takes that rate, and would never
                // reach the altitude);
                // on the last step eased while the speed runs over at idle.
                if (last_step_ && s.ias_kt > target_kt_ + kEaseOverKt && s.ias_kt > hands_.last_ias() && power <= kIdle)
                    step_fpm_ = std::max(step_fpm_ - kEaseFpm, kLeastStepFpm);
                else if (last_step_ && s.ias_kt < target_kt_)
                    step_fpm_ = std::min(step_fpm_ + kEaseFpm, step_most);
                double rate =
                    last_step_ ? step_fpm_ : std::max({kDescentFpm, crossing, std::min(slowing_fpm(s, r), kLastStepFpm)});
                // Slowing to the gear's speed before the descent to the floor:
                // down and slow at once only once the gear is down; and with
                // the flaps out, the wheel gives back a hundred feet a minute
                // each second the speed still rises at idle within the flap
                // margin of their limit (the rate back as it falls away).
                if (!last_step_ && !early_) {  // any other step gives back rate the same way (back as the speed falls under)
                    const bool over = s.ias_kt > target_kt_ + kEaseOverKt && s.ias_kt > hands_.last_ias() && power <= kIdle;
                    given_back_fpm_ = std::max(given_back_fpm_ + (over ? kEaseFpm : s.ias_kt < target_kt_ ? -kEaseFpm : 0.0), 0.0);
                    rate = std::max(rate - given_back_fpm_, std::min(rate, kLeastStepFpm));
                }
                if (!last_step_ && early_) {
                    const double flap_limit_kt = figures_.vfe_for(flaps_deg_) - kFlapMargin;
                    if (flaps_deg_ > 0 && s.ias_kt > flap_limit_kt && s.ias_kt > hands_.last_ias() && power <= kIdle)
                        early_fpm_ = std::max(early_fpm_ - kEaseFpm, kLeastStepFpm);
                    else if (s.ias_kt <= flap_limit_kt - kSlowingOverKt)
                        early_fpm_ = std::min(early_fpm_ + kEaseFpm, kLastStepFpm);
                    rate = std::min(rate, gear_down_ ? early_fpm_ : kSlowingDescentFpm);
                }
                a.vs_clicks = static_cast<int>(std::lround((-rate - *r.vs_selected) / 100.0));
            }
            // The crew has the power levers from here: the descent's speed;
            // inside 15 NM flaps 15 and 160 kt, and the gear down for a
            // last step begun there.
            double feed_forward = 0;
            // Once out, the landing flaps stay, and so does their speed.
            const bool landing = high_ || slow_first_ || flaps_deg_ >= figures_.landing_flaps_deg ||
                                 (inside && last_step_ && glide_near(s, r)) ||
                                 (established(s, r) && waits_for_speed(s, r));
            if (landing) {
                configure_for_landing(s, a, feed_forward);
                // The steep step begun at the approach speed, and flown up
                // to the landing flaps' speed while it needs more than the
                // landing step's rate (the height the speed gains is height
                // lost where idle alone is not steep enough), back to the
                // approach speed as it needs less (so that the speed is
                // down by the glide slope's capture), and at once once
                // through the glide path, where the glide slope is met from
                // below.  Level before it the approach speed is held: gained
                // there, the speed is no height lost.
                const bool stepping = r.vs_selected && *r.vs_selected < 0;
                if (steep_ && stepping && crossing > kLandingStepFpm && flaps_deg_ >= figures_.landing_flaps_deg &&
                    above_threshold_ft(s) > glide_path_ft(distance))
                    target_kt_ = std::max(target_kt_, figures_.vfe_for(figures_.landing_flaps_deg) - kFlapMargin - kOnSpeedKt);
            } else if (early_) {
                // The descent to the floor flown at the gear's speed, flaps 15 and the gear down.
                target_kt_ = gear_speed_kt();
                extend_flaps(15, s, a, feed_forward);
                if (flaps_deg_ >= 15) lower_gear(s, a, feed_forward);
            } else if (inside) {
                target_kt_ = kLastStepKt;
                extend_flaps(15, s, a, feed_forward);
                if (last_step_ && flaps_deg_ >= 15) lower_gear(s, a, feed_forward);
            } else {
                target_kt_ = above_threshold_ft(s) > kSlowBelowFt ? kDescentKt : kApproachDescentKt;
            }
            a.power = power_for(s, power, feed_forward);
            // One rule for arming: APP once established on the localiser
            // (established), where the approach hold has it at once and the
            // glide slope is met from below after it.
            if ((established(s, r) && !waits_for_speed(s, r)) || armed_from_above(s, r)) {
                a.push_app = true;
                a.push_vs = a.push_alt = false, a.vs_clicks = 0, a.alt_sel.reset();
                phase_ = Phase::Armed;
            }
            break;
        }
        case Phase::Armed:
        case Phase::Configured: {
            const std::string vertical = trimmed(r.fma_vertical);
            const bool glide_captured = vertical == "GS" || vertical == "GS*";
            double feed_forward = 0;
            if (glide_near(s, r) || glide_captured || high_) {
                // The glide slope near: configured for landing before it is met.
                if (configure_for_landing(s, a, feed_forward)) phase_ = Phase::Configured;
            } else {
                // On the localiser: flaps 15 and 150 kt (from 170 kt clean).
                extend_flaps(15, s, a, feed_forward);
                target_kt_ = std::min(target_kt_, flaps_deg_ >= 15 ? kFlaps15Kt : kCleanKt);
            }
            a.power = power_for(s, power, feed_forward);
            if (above_threshold_ft(s) <= kDecisionHeightFt) phase_ = Phase::Minimums;
            break;
        }
        case Phase::Minimums: break;
    }
    return a;
}

double beside_localiser_nm(const IlsRunway& ils, double lat, double lon) {
    const double nm = geo::distance_nm(ils.threshold_lat, ils.threshold_lon, lat, lon);
    const double bearing = geo::course_deg(ils.threshold_lat, ils.threshold_lon, lat, lon);
    return std::fabs(nm * std::sin(wrap180(bearing - ils.course_true - 180.0) * geo::kRad));
}

}  // namespace fly
