// The approach crew's vertical plan: the glide path as it reckons it, the
// altitudes it clears (ALT SEL) and the rates of its steps.
#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach_arming.h"
#include "simhost/fly/approach_rules.h"
#include "simhost/fly/geo.h"
#include "simhost/radio/beam_hold.h"

namespace fly {

using namespace approach_rules;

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

// The glide slope's needle comes off its stop (the display calls GS* as
// soon as APP is armed) where the aircraft, level at `level_ft`, sees the
// path's origin kGlideShownDeg under the glide angle: within the time the
// slowing to the approach speed takes from the speed of the moment (a knot
// a second, level) and the configuring's lead, at the ground speed of the
// moment.
// Only on the leg to the approach fix or after it (APP, and with it the
// display's call, comes no sooner); above the path at that altitude, or
// with nothing to lose, never; a glide slope not yet heard no sooner than
// inside its least coverage.
bool ApproachCrew::glide_alive_soon(const Sample& s, const ApproachReadings& r, double level_ft) const {
    const double approach_kt = vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20;
    const double lose_kt = s.ias_kt - approach_kt - kOnSpeedKt;
    const double h = level_ft - ils_.threshold_elevation_ft;
    const double angle = std::max(ils_.glide_angle, 1.0);
    if (!(r.joining || r.final_leg) || lose_kt <= 0 || h <= 0 || angle <= kGlideShownDeg) return false;
    const double behind_ft = kThresholdCrossingFt / std::tan(angle * geo::kRad);
    if (h >= kThresholdCrossingFt + glide_path_ft(progress_nm_)) return false;
    double alive_nm = (h / std::tan((angle - kGlideShownDeg) * geo::kRad) - behind_ft) / kFeetPerNm;
    if (!r.glide_valid) alive_nm = std::min(alive_nm, kGlideRangeNm);
    // The slowing counted only level: a step still to fly down to that
    // altitude (at its rate, or the descent's where none is flown yet) slows
    // little at idle.
    const double down_ft = std::max(s.alt_ft - level_ft, 0.0);
    const double down_s = down_ft > kLevelFt ? down_ft / std::max(-s.vs_fpm, kDescentFpm) * 60.0 : 0.0;
    const double to_go_s = std::max(progress_nm_ - alive_nm, 0.0) / std::max(s.gs_kt, 60.0) * 3600.0;
    return to_go_s - down_s <= lose_kt / kSlowingKtPerS + kAliveLeadS;
}

double ApproachCrew::threshold_nm(const Sample& s) const {
    return geo::distance_nm(s.lat, s.lon, ils_.threshold_lat, ils_.threshold_lon);
}

double ApproachCrew::join_lowest_ft() const {
    return std::ceil((ils_.threshold_elevation_ft + kLowestJoinFt) / 100.0) * 100.0;
}

// The intercept altitude from here: 2500 ft above the threshold (under the
// glide path at the approach fix, where the final course is joined: a fix
// close in brings it down; once the localiser comes, glide_floor_ft keeps
// the crew from going lower than meets the glide path within
// kMeetGlideWithinNm of there), or the highest hundred feet below that where a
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
        const double radius_nm = lnav_radius_nm(kApproachDescentKt);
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

// Where the localiser's needle came into its capture band for good: the
// crew has the localiser from there.
void ApproachCrew::note_localiser(const Sample& s, const ApproachReadings& r) {
    if (!r.nav1_signal || !r.localizer || !simhost::radio::BeamHold::in_capture_band(r.loc_needle)) localiser_had_nm_.reset();
    else if (!localiser_had_nm_) localiser_had_nm_ = threshold_nm(s);
}

// Where the localiser's needle will come into its capture band, the
// aircraft closing on the course with the needle alive and the band due
// within kForeseeBandS (the arming picture flown ahead; its progress along
// the course reckoned at the closing angle of the moment, which the turn
// onto the course only lessens: never later than it will be had).
std::optional<double> ApproachCrew::localiser_foreseen_nm(const Sample& s, const ApproachReadings& r) const {
    if (!r.nav1_signal || !r.localizer) return std::nullopt;
    ArmingPicture p = arming_picture(s, r);
    // On the heading onto a localiser beside the final course the track
    // comes round to the intercept's 30 degrees toward it, and the localiser
    // is had a mile or two sooner than from the route's line: the step down
    // under way stops where the glide slope is still met soon after it.
    if (intercepting_beside_) p.closing_deg = std::max(p.closing_deg, kHoldInterceptDeg);
    if (p.closing_deg <= 0) return std::nullopt;
    const double in_s = band_times(p).localiser_s;
    if (in_s > kForeseeBandS) return std::nullopt;
    const double along_nm = std::max(p.ground_speed_kt, 0.0) * in_s / 3600.0 * std::cos(std::min(p.closing_deg, 90.0) * geo::kRad);
    return std::max(threshold_nm(s) - along_nm, 0.0);
}

// The lowest the crew selects once it has the localiser, or foresees it
// in its band within kForeseeBandS (a step begun on the join: the localiser
// comes during it, and the floor reckoned only then finds the aircraft
// already sinking through it), till the glide slope is captured, whatever
// step it has in mind (its plan, made before the localiser came; a descent
// onto the path from above): the height that meets the glide slope within
// kMeetGlideWithinNm of where the localiser came, 2500 ft above the
// threshold at most.  Never above an "at" restriction ahead nor above the
// aircraft: it ends a descent, never asks for a climb.  0 before the
// localiser is had or foreseen: the plan (intercept_for) stands, made for
// where the localiser will be had.
int ApproachCrew::glide_floor_ft(const Sample& s, const ApproachReadings& r) const {
    const std::optional<double> had = localiser_had_nm_ ? localiser_had_nm_ : localiser_foreseen_nm(s, r);
    if (!had) return 0;
    const double above = std::min(kInterceptAboveFt,
                                  kThresholdCrossingFt + glide_path_ft(std::max(*had - kMeetGlideWithinNm, 0.0)));
    double floor = std::ceil((ils_.threshold_elevation_ft + above) / 100.0) * 100.0;
    if (r.last_floor && r.last_floor->at) floor = std::min(floor, r.last_floor->floor_ft);
    return static_cast<int>(std::min(floor, std::round(s.alt_ft / 100.0) * 100.0));
}

// ALT SEL: the highest constraint still ahead while it lies above the
// intercept altitude, else the intercept altitude, chosen once.
int ApproachCrew::cleared_ft(const Sample& s, const ApproachReadings& r) {
    if (established_ft_) return static_cast<int>(*established_ft_);
    const double nominal = ils_.threshold_elevation_ft + kInterceptAboveFt;
    double floor = r.floor_ahead_ft ? std::ceil(*r.floor_ahead_ft / 100.0) * 100.0 : 0.0;
    // The highest floor ahead only falls as the route is flown: one read
    // ahead again once a lower was cleared (the point just sequenced seen
    // ahead once more as a reversal turn swings the nose past it) is not
    // climbed back to.  ALT SEL raised over an aircraft descending in VS
    // is never captured, and the descent would go on under every floor.
    if (floor > 0 && floor_cleared_ft_ > 0) floor = std::min(floor, floor_cleared_ft_);
    if (floor > 0) floor_cleared_ft_ = floor;
    if (!last_step_ && floor > nominal) return static_cast<int>(held_ft_ = floor);
    // Above the glide path: the last step only once configured and on speed.
    const bool ready = gear_down_ && flaps_deg_ >= figures_.landing_flaps_deg && s.ias_kt <= target_kt_ + kOnSpeedKt;
    if (!last_step_ && (high_ || slow_first_) && !ready && held_ft_ > 0) return static_cast<int>(held_ft_);
    // An "at" restriction under the glide path still below: the step to it
    // levels off at its altitude, and every second waited asks a steeper
    // one (level at ABUMO's floor 14 NM out, waiting for the glide slope
    // heard 10 NM out, the 42-500 passed Frankfurt 25L's "at 2500" 8 NM out
    // nearly 1,000 ft high): the waits for the glide slope below hold no
    // such step.
    const bool at_step_due = at_under_path_ahead(r) && crossing_fpm(s, r) > 0;
    // Held above the glide path (an arrival ending above it, an "at"
    // altitude built on a steeper path than the ILS's), the glide slope not
    // yet heard: no step through a path not yet received, with nothing to
    // level off under it by.
    if (!last_step_ && high_ && held_ft_ > 0 && !at_step_due && !r.glide_valid && path_angle(s) > ils_.glide_angle &&
        std::fabs(s.alt_ft - held_ft_) <= kLevelFt)
        return static_cast<int>(held_ft_);
    // Level at the altitude held, the glide slope still unheard close ahead
    // and the localiser due in time: no step before the glide slope is heard.
    if (!last_step_ && held_ft_ > 0 && !at_step_due && std::fabs(s.alt_ft - held_ft_) <= kLevelFt && step_waits_for_glide(s, r))
        return static_cast<int>(held_ft_);
    if (!last_step_) {
        last_step_ = true;
        intercept_ft_ = intercept_for(s, r);
    }
    // An "at" restriction ahead under the glide path: its altitude (or a
    // higher floor before it), though the glide slope is met lower.
    return static_cast<int>(at_under_path_ahead(r) ? floor : std::max(intercept_ft_, floor));
}

// The last step's rate, given back under what the "at" restriction ahead
// needs while the speed ran over the flaps' margin, returns to that need
// once the speed falls kReturnUnderMarginKt under the margin: the speed is
// flown near the margin (the most the flaps take) rather than the
// restriction passed high.  With no such need it returns only
// kSlowingOverKt under the margin.
bool ApproachCrew::rate_returns_to_need(const Sample& s, double least_fpm, double flap_margin_kt) const {
    if (step_fpm_ >= least_fpm) return false;
    if (s.ias_kt <= flap_margin_kt - kSlowingOverKt) return true;
    return least_fpm > kLeastStepFpm && s.ias_kt <= flap_margin_kt - kReturnUnderMarginKt && s.ias_kt < hands_.last_ias();
}

bool ApproachCrew::steep_step(const ConstraintAhead& c) const {
    if (!c.at || !c.before_ft || !c.before_nm || *c.before_ft <= c.floor_ft) return false;
    const double run_nm = *c.before_nm - c.nm - kAtLevelBeforeNm;
    return run_nm <= 0 || (*c.before_ft - c.floor_ft) / (run_nm * kFeetPerNm) > std::tan(kSteepStepDeg * geo::kRad);
}

// The glide path crosses the threshold kThresholdCrossingFt up: an "at"
// altitude between the path's slope from the threshold and the path itself
// lies under the glide path, and is flown level to the glide slope.
bool ApproachCrew::at_under_path_ahead(const ApproachReadings& r) const {
    const auto& c = r.last_floor;
    return c && c->at && c->floor_ft - ils_.threshold_elevation_ft < kThresholdCrossingFt + glide_path_ft(c->nm);
}

}  // namespace fly
