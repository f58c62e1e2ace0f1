// The approach crew's reading of the localiser and the glide slope: where
// it is established, where APP is armed, and the glide slope met from above.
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

// The wind of the moment (kt toward the east and the north): the track
// over the ground less the heading through the air.
std::pair<double, double> ApproachCrew::wind_now(const Sample& s) const {
    return {s.gs_kt * std::sin(track_true_ * geo::kRad) - s.tas_kt * std::sin(s.hdg_true * geo::kRad),
            s.gs_kt * std::cos(track_true_ * geo::kRad) - s.tas_kt * std::cos(s.hdg_true * geo::kRad)};
}

// What the crew reads for APP armed now (approach_arming.h): the distance
// off the localiser from its needle where alive (an offset localiser's
// course misses the threshold), else from the course through the threshold.
ArmingPicture ApproachCrew::arming_picture(const Sample& s, const ApproachReadings& r) const {
    const double bearing = geo::course_deg(ils_.threshold_lat, ils_.threshold_lon, s.lat, s.lon);
    const double angle = wrap180(bearing - ils_.course_true - 180.0) * geo::kRad;
    // Positive: left of the course inbound; beside the beam itself where
    // its antenna is known (an offset localiser's beam misses the threshold).
    double cross = ils_.antenna_lat ? beside_beam_nm(ils_, s.lat, s.lon) : threshold_nm(s) * std::sin(angle);
    if (r.localizer && std::fabs(r.loc_needle) <= kArmLocNeedle)
        cross = r.loc_needle / simhost::radio::kNeedleFull * std::tan(ils_.localiser_half_deg * geo::kRad) *
                (threshold_nm(s) * std::cos(angle) + ils_.antenna_past_threshold_nm);
    const double heading = wrap180(track_true_ - ils_.course_true);
    ArmingPicture p;
    p.off_nm = std::fabs(cross);
    p.closing_deg = cross > 0 ? heading : -heading;
    p.ground_speed_kt = s.gs_kt;
    p.bank_deg = cross > 0 ? s.bank_deg : -s.bank_deg;
    p.out_nm = threshold_nm(s) * std::cos(angle) + kThresholdCrossingFt / std::tan(std::max(ils_.glide_angle, 1.0) * geo::kRad) / kFeetPerNm;
    p.above_ft = above_threshold_ft(s);
    p.glide_angle = ils_.glide_angle;
    p.localiser_half_deg = ils_.localiser_half_deg;
    p.antenna_nm = ils_.antenna_past_threshold_nm;
    // The wind: the track over the ground less the heading through the air.
    if (s.tas_kt > 0) {
        const auto [east, north] = wind_now(s);
        const double course = ils_.course_true * geo::kRad;
        const double right = east * std::cos(course) - north * std::sin(course);  // toward the course's right
        p.tas_kt = s.tas_kt;
        p.wind_along_kt = east * std::sin(course) + north * std::cos(course);
        p.wind_toward_kt = cross > 0 ? right : -right;
    }
    return p;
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
//     past where it will have it (intercept_for), the glide slope's band
//     not on the aircraft already;
// and not above an "at" restriction ahead under the path but the one the
// aircraft is level at (armed above it, the glide slope would take the
// aircraft over it high).
bool ApproachCrew::established(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!(r.final_leg || r.joining) || !r.nav1_signal || !r.localizer) return false;
    if (threshold_nm(s) > kArmNm) return false;
    const bool at_kept = !at_under_path_ahead(r) || std::fabs(s.alt_ft - r.last_floor->floor_ft) <= kLevelFt;
    // In a step down through the glide slope's band (a fix's altitude on
    // a flatter path left as LNAV still turned onto the final course),
    // established there with the aircraft under the path already: APP now,
    // the glide slope taken at once, before the step carries the aircraft
    // under the band.  (A step from above the path is levelled under it
    // and the glide slope met from below.)
    // Closing on the altitude it levels at (ALT*, within a hundred feet of
    // it) well under the glide slope's band, the glide slope's needle off
    // its stop: as level (the band only comes down to it once level), so
    // that the display's GS* is not left to the last seconds before the
    // capture.
    const double level_at_ft = at_under_path_ahead(r) ? r.last_floor->floor_ft : intercept_ft_;
    const bool closing_under = !r.vs_selected && level_at_ft > 0 && std::fabs(s.alt_ft - level_at_ft) <= kLevelFt &&
                               r.glide_valid && r.gs_needle < -BeamHold::kCaptureBand && r.gs_needle > -kGlideShownNeedle;
    if (!closing_under && (r.vs_selected || (!level_ && std::fabs(s.vs_fpm) >= kLevelFpm)))
        return s.vs_fpm < 0 && r.gs_needle < 0 && std::fabs(r.loc_needle) <= kArmLocNeedle &&
               established_in_glide_band(s, r, arming_picture(s, r)) && at_kept;
    if (at_join_turn(s, r)) return at_kept;
    if (!r.glide_valid) return off_centre_before_glide(s, r);
    // Under the glide path as the crew reckons it too, or in the glide
    // slope's band: met from below, or from slightly above.
    const bool glide_band = BeamHold::in_capture_band(r.gs_needle);
    if (!glide_band && (r.gs_needle >= 0 || path_angle(s) >= ils_.glide_angle)) return false;
    // Level above the path in the band, its upper edge about to pass over
    // the aircraft: armed now, the needle is out of the band before the
    // hold takes the glide slope, which then lies under a level aircraft
    // for good.  The band is let pass, and met from above.
    if (glide_band && r.gs_needle > 0 && glide_passed_s(arming_picture(s, r)) < kGlideTakenS) return false;
    // Beside it on the needle's stop (or the fix farther beside than its
    // travel) as well, not with the glide slope's band on the aircraft
    // already, nor coming down to it sooner than the hold could have the
    // localiser at all: armed there, the display would call GS from the
    // glide slope's needle while the hold, the localiser not yet
    // established, holds the altitude.  With the needle alive there, the
    // hold closes on the beam at the small intercept its law asks so near
    // it, not its greatest: the hold's picture flown ahead is the
    // reckoning, not the least time.
    const bool on_stop = std::fabs(r.loc_needle) > kArmLocNeedle;
    const bool beside = !glide_band && r.final_leg && lnav_on_its_line(s, r) && (on_stop || offset_localiser_nm(s, r) > 0) &&
                        (on_stop ? band_after_least_localiser(arming_picture(s, r))
                                 : established_before_glide(arming_picture(s, r)));
    // LNAV settled on the route's final course with the needle alive and
    // steady out of the capture band (the route's course not quite the
    // localiser's): the hold, armed now, closes on it from there, where it
    // has it established before the glide slope's band comes down to the
    // aircraft (the autopilot takes the glide slope as soon as it has the
    // localiser in the band, not yet established: in the band already, the
    // crew does not arm here).
    const bool settled_beside = !glide_band && !BeamHold::in_capture_band(r.loc_needle) && lnav_settled_beside(s, r) &&
                                established_before_glide(arming_picture(s, r));
    if (!on_localiser(s, r) && !beside && !settled_beside) return false;
    return !at_under_path_ahead(r) || std::fabs(s.alt_ft - r.last_floor->floor_ft) <= kLevelFt;
}

// The glide slope's band comes down to the level aircraft no sooner than
// the approach hold, armed now, could have the localiser established at
// the very least (the way off it closed at its greatest intercept, at the
// ground speed along that track in the wind), and a margin: where it comes
// sooner, the display calls GS while the hold still holds the altitude,
// whatever the hold's turn.
bool ApproachCrew::band_after_least_localiser(const ArmingPicture& p) {
    using simhost::radio::BeamHold;
    const double closing_kt =
        std::max(ground_speed_on(p, BeamHold::kMaxIntercept), 60.0) * std::sin(BeamHold::kMaxIntercept * geo::kRad);
    return p.off_nm / closing_kt * 3600.0 + kEstablishedFirstS <= band_times(p).glide_s;
}

// The route's final course misses the localiser's beam at the approach fix
// (its course taken from the runway's, not the localiser's), by more than
// half a dot there, so that LNAV's roll-out on its own line would leave the
// localiser not established, but by no more than the route's turn may be
// left by: the hold, turning onto the beam where its own turn must begin,
// then flies the join within that of the route.  A fix farther beside the
// beam (a localiser some degrees off its runway, the route's leg into the
// fix crossing the beam well before it) is joined as the route has it, and
// the hold closes on the beam from the final course.
bool ApproachCrew::route_misses_beam(const ApproachReadings& r) const {
    if (!r.fix_beam_nm || !r.fix_nm) return false;
    const double half_dot = kEstablishedDots * kNeedlePerDot / simhost::radio::kNeedleFull *
                            std::tan(ils_.localiser_half_deg * geo::kRad) * (*r.fix_nm + ils_.antenna_past_threshold_nm);
    const double beside = std::fabs(*r.fix_beam_nm);
    return beside > half_dot && beside <= kJoinFixBesideMostNm;
}

// On the route's leg into the final course (or turning onto it), the
// localiser received and the track converging on its beam by 15 to 100
// degrees (a join), level under the glide path: APP is armed where the
// approach hold's turn onto the beam, at its capture's bank and the ground
// speed and wind of the moment, must begin, so that it rolls out on the
// beam itself where the route meets it, or, where the fix lies short of
// the beam, before LNAV's own turn at the fix begins (lnav_turn_due).
// LNAV would roll out on the route's own final course, which may lie a
// little beside the beam (its course taken from the runway's, not the
// localiser's), and the hold then closes on the beam from there,
// established a mile or two on, after the glide slope's band has passed
// over.  The beam is drawn from the localiser's
// antenna (an offset localiser's misses the threshold).  Only where the
// hold, so armed, has the localiser established before the glide slope's
// band comes down to the aircraft (armed with that needle in the band and
// the localiser not yet established, the display would call GS while the
// hold still holds the altitude).
bool ApproachCrew::at_join_turn(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!r.joining || !r.nav1_signal || !r.localizer || !route_misses_beam(r) || !at_join_lead(s, r)) return false;
    // The glide slope not yet heard: under the path as the crew reckons
    // it, and the band reckoned to come after the hold has the localiser
    // established (heard only as its coverage is entered, it may lie on
    // the aircraft at once).
    if (!r.glide_valid) return path_angle(s) < ils_.glide_angle && established_before_glide(arming_picture(s, r));
    if (r.gs_needle >= 0 || BeamHold::in_capture_band(r.gs_needle)) return false;
    return established_before_glide(arming_picture(s, r));
}

// On the join leg at at_join_turn's moments (the hold's turn onto the beam
// due, or LNAV's own turn at the fix due first), the wings level, level
// under the glide path, where APP alone is not armed there (the glide
// slope's band would come down to the aircraft before the hold, closing on
// the beam from there, had the localiser established: the display would
// call GS while the hold still held the altitude): the localiser first.
// The crew holds the join leg's heading (HDG), takes the localiser as the
// navigation source and arms it under the heading (NAV), so that the hold
// captures where its own turn onto the beam must begin and rolls out on
// it; the altitude is held, and APP is armed once established (the glide
// slope then taken in its band, or met from above once it has passed).
bool ApproachCrew::localiser_first_due(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    if (!r.joining || !r.fix_ahead || !r.nav1_signal || !r.localizer) return false;
    if (threshold_nm(s) > kArmNm || r.vs_selected || (!level_ && std::fabs(s.vs_fpm) >= kLevelFpm)) return false;
    if (std::fabs(s.bank_deg) > kSettledBankDeg) return false;  // LNAV's turn begun: no longer the join leg's heading
    if (at_under_path_ahead(r) && std::fabs(s.alt_ft - r.last_floor->floor_ft) > kLevelFt) return false;
    if (!at_join_lead(s, r)) return false;
    const bool in_glide_band = r.glide_valid && BeamHold::in_capture_band(r.gs_needle);
    if (!(r.glide_valid ? (r.gs_needle < 0 || in_glide_band) : path_angle(s) < ils_.glide_angle)) return false;
    // Where the route's final course meets the beam itself, LNAV's own
    // turn rolls out on it, and APP is armed once established; but where
    // the glide slope's band comes down to the aircraft before the hold,
    // armed now, would have the localiser's needle in its band at all (the
    // fix's altitude on the glide path: the band on the aircraft before
    // the localiser's needle is alive), APP waits for the localiser to be
    // established, and its needle lies in the band untaken while LNAV
    // turns: the localiser first there too.  (A fix farther beside the
    // beam than route_misses_beam allows is joined as the route has it.)
    if (route_misses_beam(r)) return true;
    if (!r.fix_beam_nm || std::fabs(*r.fix_beam_nm) > kJoinFixBesideMostNm) return false;
    const BandTimes t = band_times(arming_picture(s, r));
    return t.glide_s <= t.localiser_s;
}

// With the localiser taken first (NAV armed under HDG on the join), APP
// waits till the hold has it established: its needle within half a dot,
// the track within 15 degrees of the course, the wings within 10 of level
// and the turn onto the course done.  The hold flies its own capture from
// its own lead point, at the bank its roll-out needs; APP armed before it
// is done would fly that capture no differently, but the display would
// call GS from the glide slope's needle as soon as it came into its band,
// while the hold, not yet established, held the altitude.  The crew's
// picture of that capture is flown ahead from where the aircraft is, as if
// the hold's turn began now at the capture's gain, and on the join leg and
// in the turn it is out by tens of seconds either way.  Once established,
// APP is armed by the rules above (the glide slope taken in its band at
// once, met from below, or from above once the band has passed over).
bool ApproachCrew::localiser_first_waits(const Sample& s, const ApproachReadings& r) const {
    if (localiser_first_ == LocaliserFirst::No) return false;
    if (!r.nav1_signal || !r.localizer || std::fabs(r.loc_needle) > kArmLocNeedle) return true;
    return !settled_on_localiser(s, r, arming_picture(s, r));
}

// LNAV settled on the route's final course (on its line, the track within
// 10 degrees of the localiser's course, the wings level) inside 20 NM with
// the localiser's needle on its stop (its beam farther beside the route's
// line than the needle's travel: a localiser some degrees off its runway,
// the approach fix farther beside it than a join onto the beam itself could
// take), or alive out of the capture band with the aircraft level, where
// APP is not armed now (in a step down, or the glide slope's band too near
// for the hold, armed here, to have the localiser established first: from
// a needle alive, the hold closes at the small intercept its law asks so
// near the beam): the crew turns onto it, the track 30 degrees toward the beam, and
// arms the localiser under that heading (NAV).  Waiting on the route's line
// for the step to end, the hold closed on the beam only from there, and
// the display called GS from the glide slope's needle while the hold, the
// localiser not yet established, still held the altitude.  APP is armed
// once established (localiser_first_waits), the glide slope met as the
// rules above have it.
bool ApproachCrew::intercept_beside_due(const Sample& s, const ApproachReadings& r) const {
    if (!settled_beside_since_ || s.t - *settled_beside_since_ < kBesideSettledS || threshold_nm(s) > kArmNm) return false;
    // With the needle alive the step down is ended first (and a descent
    // to the glide slope from above flown as it is): APP is armed from the
    // route's line once level where the hold has the localiser established
    // before the glide slope's band comes down to the aircraft.
    return std::fabs(r.loc_needle) > kArmLocNeedle || (!from_above_ && !r.vs_selected && std::fabs(s.vs_fpm) < kLevelFpm);
}

// Where LNAV has been settled on the route's final course with the
// localiser's needle out of the capture band since (for intercept_beside_due): the
// turn onto the beam is begun only once LNAV's roll-out onto the course
// is done and flown straight a few seconds.
void ApproachCrew::note_settled_beside(const Sample& s, const ApproachReadings& r) {
    using simhost::radio::BeamHold;
    const bool on_final = r.final_leg && !r.fix_ahead && r.nav1_signal && r.localizer && lnav_on_its_line(s, r);
    const bool beside = on_final && !BeamHold::in_capture_band(r.loc_needle);
    if (!beside) settled_beside_since_.reset();
    else if (!settled_beside_since_) settled_beside_since_ = s.t;
    const bool off_centre =
        on_final && BeamHold::in_capture_band(r.loc_needle) && std::fabs(r.loc_needle) > kEstablishedDots * kNeedlePerDot;
    if (!off_centre) settled_off_centre_since_.reset();
    else if (!settled_off_centre_since_) settled_off_centre_since_ = s.t;
}

// LNAV settled on the route's final course a few seconds with the
// localiser's needle in the capture band but more than half a dot out (a
// localiser a few tenths of a degree off its runway's course, the needle
// drifting out along the route's line), where APP is not armed now: the
// localiser is not established there, so no rule arms APP (the glide
// slope would be captured with the needle out of half a dot), and LNAV
// never brings it closer.  The crew holds the present heading and arms the
// localiser under it (NAV): the hold has it at once, in its band, and
// centres it; APP is armed once established, the glide slope met as the
// rules above have it (in its band at once, from below, or from above).
bool ApproachCrew::centre_first_due(const Sample& s) const {
    return settled_off_centre_since_ && s.t - *settled_off_centre_since_ >= kBesideSettledS && threshold_nm(s) <= kArmNm;
}

// The heading bug for that: the track 30 degrees toward the beam (left of
// the course inbound, the needle's side, the turn is to the right), the
// drift of the moment kept.
int ApproachCrew::intercept_heading_mag(const Sample& s, const ApproachReadings& r) const {
    const double side = r.loc_needle >= 0 ? 1.0 : -1.0;
    const double turn = wrap180(ils_.course_true + side * kHoldInterceptDeg - track_true_);
    return simhost::heading_bug_of(s.hdg_mag + turn);
}

// Closing on the beam at a join's angle where the hold's turn onto it must
// begin (its lead at the capture's bank, in the ground speed and wind of
// the moment), or LNAV's own turn at the fix is due first.
bool ApproachCrew::at_join_lead(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    const double off = beside_beam_nm(ils_, s.lat, s.lon);  // left positive, as the hold reads it
    const double heading = wrap180(track_true_ - ils_.course_true);
    const double closing = off >= 0 ? heading : -heading;
    if (closing < kJoinFromDeg || closing > kJoinToDeg) return false;
    return std::fabs(off) <= BeamHold::capture_lead_nm(off, ils_.course_true, s.hdg_true, track_true_, s.gs_kt, s.tas_kt) ||
           lnav_turn_due(s, r);
}

// On the leg into the approach fix, LNAV's own turn onto the route's final
// course about to begin (its anticipation at its bank and the greater of
// the ground speed and the airspeed, the bank's rolling in, and the crew's
// few seconds): where the fix lies short of the beam, that turn would roll
// out on the route's line beside the beam, the hold then closing on it
// from there far too slowly; armed now, the hold takes the aircraft onto
// the beam from the join leg itself.
bool ApproachCrew::lnav_turn_due(const Sample& s, const ApproachReadings& r) const {
    // Once the fix is passed (LNAV turning onto the final course already),
    // the route's distance is no longer the way to the fix.
    if (!r.fix_ahead || !r.route_nm || !r.fix_nm || !r.join_deg) return false;
    const double to_fix = *r.route_nm - *r.fix_nm;
    if (to_fix <= 0) return false;
    // LNAV plans the turn at the greatest of the ground speed, the airspeed
    // and the ground speed on the course it turns onto (the wind behind on
    // the final course widens the turn and brings its start forward).
    const double v = std::max({s.gs_kt, s.tas_kt, ground_speed_on(arming_picture(s, r), 0)});
    const double anticipation = lnav_radius_nm(v) * std::tan(std::fabs(*r.join_deg) / 2 * geo::kRad);
    return to_fix <= anticipation + v * (kLnavRollInS + kArmBeforeLnavTurnS) / 3600.0;
}

// The glide slope not yet heard, LNAV settled on the route's final course
// past the approach fix (on its line, the track within 10 degrees of the localiser's course or the route's, the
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
    if (!lnav_on_its_line(s, r) || path_angle(s) >= ils_.glide_angle) return false;
    // The glide slope is heard only inside its coverage, where its band may
    // lie already: armed, the display would call GS from the needle while
    // the hold, the localiser not yet established, holds the altitude.
    if (!established_before_glide(arming_picture(s, r))) return false;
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
    // Or established as the hold, armed now, would fly it: from now or a
    // few seconds on, and so through the glide slope's band (a turn onto
    // the course still to be flown rolls the wings past 10 degrees again).
    if (settled || established_before_glide(p)) return true;
    // The glide slope's needle in its band already, the localiser
    // established as it is now (its needle within half a dot, the track
    // within 15 degrees, the wings within 10 degrees of level) and still
    // so a second on, as the hold, armed now, takes the glide slope: the
    // wings rolled toward the bank its turn onto the course asks (a join's
    // turn still being rolled out of banks further): the glide slope is
    // taken at once, established, or its band passes the aircraft by while
    // the hold's small correction still waits.
    return established_in_glide_band(s, r, p);
}

// The glide slope's needle in its band, the localiser established as it
// is now (its needle within half a dot, the track within 15 degrees, the
// wings within 10 degrees of level) and still so a second on: armed now,
// the hold takes the glide slope at once.
bool ApproachCrew::established_in_glide_band(const Sample& s, const ApproachReadings& r, const ArmingPicture& p) const {
    using simhost::radio::BeamHold;
    const double track_off = std::fabs(wrap180(track_true_ - ils_.course_true));
    return r.glide_valid && BeamHold::in_capture_band(r.gs_needle) && std::fabs(r.loc_needle) <= kEstablishedDots * kNeedlePerDot &&
           track_off <= kEstablishedTrackDeg && std::fabs(hold_bank_next_deg(s, r, p)) <= kEstablishedBankDeg;
}

// The bank a second after APP is armed now, the hold flying: the wings
// rolled from where they are toward the bank the hold's turn onto the
// course asks (right positive).
double ApproachCrew::hold_bank_next_deg(const Sample& s, const ApproachReadings& r, const ArmingPicture& p) const {
    using simhost::radio::BeamHold;
    const double wanted = std::min(p.off_nm * BeamHold::intercept_per_nm(std::max(s.gs_kt, 60.0)), BeamHold::kMaxIntercept);
    // Left of the course inbound (the needle's side) the turn toward it is to the right.
    const double side = r.loc_needle >= 0 ? 1.0 : -1.0;
    const double asked = std::clamp(side * (wanted - p.closing_deg) * kHoldBankPerDeg, -kHoldBankMostDeg, kHoldBankMostDeg);
    return s.bank_deg + std::clamp(asked - s.bank_deg, -kRollDegPerS, kRollDegPerS);
}

// Level under the glide path on the route's leg into the final course or a
// later one, inside 20 NM, the approach hold armed now would have the
// localiser some seconds before the glide slope's band has passed over the
// aircraft (approach_arming.h; LNAV's own turn onto the final course,
// banked more, has it sooner) and be established before that band comes
// down to the aircraft (APP is armed only so): the glide slope can be met
// from this altitude (captured with the localiser where its needle is in
// the band by then), and
// the crew steps no lower (a step planned past a join at the approach fix
// is for a localiser had too late for that).  Not beside an offset
// localiser, whose line the crew's picture (through the threshold) misses.
bool ApproachCrew::localiser_before_glide(const Sample& s, const ApproachReadings& r) const {
    if (!r.glide_valid) return false;
    if (simhost::radio::BeamHold::in_capture_band(r.gs_needle)) return localiser_in_band_in_time(s, r);
    if (r.gs_needle >= 0) return false;
    // The localiser had in time is not enough: APP is armed only once
    // established (on_localiser), so the hold, armed now, must be
    // established before the glide slope's band comes; else the crew steps
    // on down to where it meets the glide slope later.
    return localiser_in_time(s, r) && established_before_glide(arming_picture(s, r));
}

// Level in the glide slope's band already (a fix's altitude on or just
// above a flatter path, the glide slope heard only as its coverage is
// entered), the localiser's needle alive and the track converging on it:
// the hold, armed now, has the localiser established a few seconds before
// the band has passed over the aircraft.  The glide slope is then met from
// this altitude, from slightly above as well as from below: a step down
// would take the aircraft through the band before APP is armed.
bool ApproachCrew::localiser_in_band_in_time(const Sample& s, const ApproachReadings& r) const {
    if (!(r.final_leg || r.joining) || !r.nav1_signal || !r.localizer || std::fabs(r.loc_needle) > kArmLocNeedle) return false;
    if (threshold_nm(s) > kArmNm || r.vs_selected || std::fabs(s.vs_fpm) >= kLevelFpm || offset_localiser_nm(s, r) > 0) return false;
    const ArmingPicture p = arming_picture(s, r);
    if (std::fabs(wrap180(track_true_ - ils_.course_true)) > kOnCourseDeg ||
        (!simhost::radio::BeamHold::in_capture_band(r.loc_needle) && p.closing_deg <= 0))
        return false;
    return band_times(p).established_s + kEstablishedFirstS <= glide_passed_s(p);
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
// Nor is the localiser's settling: within kArmFastKt of the approach speed,
// where the slowing still to do would end less than kSpeedWaitLeftS before
// the glide slope's band comes down to the level aircraft (an "at"
// altitude reached fast close before that band), APP is armed now and the
// last knots come off after.
bool ApproachCrew::waits_for_speed(const Sample& s, const ApproachReadings& r) const {
    using simhost::radio::BeamHold;
    const double approach_kt = vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20;
    if (std::fabs(r.gs_needle) >= kGlideShownNeedle || s.ias_kt <= approach_kt + kOnSpeedKt) return false;
    if (BeamHold::in_capture_band(r.gs_needle) || std::fabs(r.gs_needle) <= kArmAnywayNeedle) return false;
    return s.ias_kt > approach_kt + kArmFastKt || !speed_wait_too_long(s, r, approach_kt);
}

bool ApproachCrew::speed_wait_too_long(const Sample& s, const ApproachReadings& r, double approach_kt) const {
    const double slowing_s = std::max(s.ias_kt - approach_kt - kOnSpeedKt, 0.0) / kSlowingKtPerS;
    return slowing_s + kSpeedWaitLeftS > band_times(arming_picture(s, r)).glide_s;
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
    return off > std::tan(ils_.localiser_half_deg * geo::kRad) * (at_nm + ils_.antenna_past_threshold_nm) ? off : 0.0;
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

}  // namespace fly
