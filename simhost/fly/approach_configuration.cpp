// The approach crew's hands on the flaps, the gear and the power levers.
#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach_rules.h"
#include "simhost/fly/geo.h"

namespace fly {

using namespace approach_rules;

double ApproachCrew::gear_speed_kt() const {
    return std::min(figures_.vlo_kt - kGearMargin, figures_.vfe_for(15) - kFlapMargin) - kOnSpeedKt;
}

// The height to the "at" restriction ahead and the speed to lose cannot both
// go at idle before the restriction is reached, half a mile before its
// point, flown as the crew flies it without the drag: clean at the
// descent's speed, and inside 15 NM with flaps 15 at 160 kt.  Level at its
// altitude from there the crew still slows, till the glide slope's needle
// comes alive (the display's GS*, from where the speed is held to the
// approach speed): what that level flight slows is left to it.  Only the
// energy beyond (the height, and the speed down to what the level flight
// takes from there, as height) may ask for more than idle gives on the way
// to the level-off.  (More than that is taken with drag, not rate given
// back and the restriction passed high.)
bool ApproachCrew::drag_needed(const Sample& s, const ApproachReadings& r) const {
    const auto& c = r.last_floor;
    // (A step to it steeper than flaps 15 flies is planned from the floor
    // before it: slowing_fpm.)
    if (!c || !c->at || !at_under_path_ahead(r) || steep_step(*c) || s.alt_ft <= c->floor_ft + kLevelFt) return false;
    // The level-off's speed: what the level flight still slows, no faster
    // than the descent is flown at (a speed to gain counts as height lost).
    const double level_kt = std::min(level_off_most_kt(s, *c), std::max(s.ias_kt, kDescentKt));
    const double level_off_nm = c->nm + kAtLevelBeforeNm;
    const double to_go_nm = progress_nm_ - level_off_nm;
    if (to_go_nm <= 0) return s.ias_kt - level_kt > kOnSpeedKt;
    // The speed to lose as height, in true airspeed at the present height
    // (idle clean's rate holds the indicated speed: the true airspeed the
    // descent loses at that speed is in it).
    const double tas_now = s.tas_kt > 0 ? s.tas_kt : s.ias_kt * (1 + kTasPerFt * s.alt_ft);
    const double tas_level = level_kt * tas_now / std::max(s.ias_kt, 1.0);
    const double speed_ft = (tas_now * tas_now - tas_level * tas_level) * kFtPerSPerKt * kFtPerSPerKt / (2 * kGravityFtS2);
    // What idle loses a minute, at the descent's mean height: at one
    // indicated speed the drag is the same at any height, and the height it
    // costs a minute grows as the true airspeed does (so does the ground
    // speed, in the wind there: the wind of the moment, as falling toward
    // the ground as the height does).  Clean it falls as the speed does (at
    // the present speed, or the descent's where slower, no more than near
    // 210 kt).
    const double mean_ft = (s.alt_ft + c->floor_ft) / 2;
    const double tas_per_kt = 1 + kTasPerFt * mean_ft;
    const double wind_kt = wind_at_kt(s, mean_ft);
    const double descent_kt = above_threshold_ft(s) > kSlowBelowFt ? kDescentKt : kApproachDescentKt;
    const double clean_kt = std::min(std::max(s.ias_kt, descent_kt), kIdleCleanKt);
    const double idle_fpm = tas_per_kt * kIdleCleanFpm * std::pow(clean_kt / kIdleCleanKt, kIdleCleanPower);
    const double clean_gs = std::max(clean_kt * tas_per_kt + wind_kt, 60.0);
    const double need_ft = s.alt_ft - c->floor_ft + speed_ft;
    const double inside_nm = std::clamp(std::min(progress_nm_, kFlaps15Nm) - level_off_nm, 0.0, to_go_nm);
    const double flaps_min = inside_nm / std::max(kLastStepKt * tas_per_kt + wind_kt, 60.0) * 60.0;
    const double can_ft = idle_fpm * (to_go_nm - inside_nm) / clean_gs * 60.0 + tas_per_kt * kIdleFlaps15Fpm * flaps_min;
    if (need_ft > can_ft) return true;
    // The miles inside 15 NM are flown with flaps 15 at 160 kt only where
    // the speed comes down to it: where, at the rate those miles ask (the
    // miles before them flown at idle clean's rate, or the 1,000 ft/min
    // the crew steps down at least), idle clean holds a
    // speed over flaps 15's (less their margin), the flaps never go out and
    // the step is flown clean all the way, the speed building.  (2,700 ft
    // to an approach fix 10 NM on from a floor 15 NM out at 170 kt asked
    // 1,080 ft/min of the 42-500: the speed rose to 194 kt by the fix and
    // the glide slope was met 26 kt fast.)  So too before a join at the
    // restriction's point too tight for 160 kt (begun slowed to the
    // approach speed: join_needs_slowing), at the rate the whole way asks:
    // in a tailwind idle held 205 kt at the 1,200 ft/min asked 5 NM out,
    // and the join was flown at 173 kt.  There, where idle clean alone over
    // the whole way cannot lose the height and the speed, the drag is
    // taken.  Elsewhere the level flight after the restriction has the
    // flaps out and slows, as before.
    const double flaps15_kt = figures_.vfe_for(15) - kFlapMargin;
    if (s.ias_kt <= flaps15_kt) return false;
    const auto held_kt = [&](double fpm) {
        return kIdleCleanKt * std::pow(std::max(fpm, 0.0) / (tas_per_kt * kIdleCleanFpm), 1.0 / kIdleCleanPower);
    };
    const double clean_min = to_go_nm / clean_gs * 60.0;
    // What the miles inside ask: the height left there, and their ground
    // speed clean in the wind down there.
    const double inside_ft = s.alt_ft - c->floor_ft - std::max(idle_fpm, kLeastStepFpm) * (to_go_nm - inside_nm) / clean_gs * 60.0;
    const double inside_mean_ft = c->floor_ft + std::max(inside_ft, 0.0) / 2;
    const double inside_gs = std::max(clean_kt * (1 + kTasPerFt * inside_mean_ft) + wind_at_kt(s, inside_mean_ft), 60.0);
    const bool inside_clean = inside_nm > 0 && held_kt(inside_ft / (inside_nm / inside_gs * 60.0)) > flaps15_kt;
    const bool join_clean = r.fix_nm && std::fabs(*r.fix_nm - c->nm) <= kAtLevelBeforeNm && tight_join_start_nm(s, r) &&
                            held_kt((s.alt_ft - c->floor_ft) / clean_min) > flaps15_kt;
    if (!inside_clean && !join_clean) return false;
    return need_ft > idle_fpm * clean_min;
}

// The wind along the track (a tailwind over 0) at an altitude under the
// aircraft: the wind of the moment, falling toward the ground as the height
// above the field does.
double ApproachCrew::wind_at_kt(const Sample& s, double alt_ft) const {
    if (s.tas_kt <= 0) return 0;
    const double above_ft = above_threshold_ft(s);
    const double share = above_ft > 0 ? std::clamp((alt_ft - ils_.threshold_elevation_ft) / above_ft, 0.0, 1.0) : 1.0;
    return (s.gs_kt - s.tas_kt) * share;
}

// The most speed the level-off at the "at" restriction ahead may have: the
// approach speed where the glide slope's needle comes alive at the altitude
// it is met from (the restriction's, or the intercept altitude under it
// that the step after it goes down to), and what the flight from half a
// mile before its point to there slows (a knot a second, as idle clean does
// level; configured it slows faster), at the true airspeed of the slowing
// with the tailwind of the moment (a headwind not counted).
double ApproachCrew::level_off_most_kt(const Sample& s, const ConstraintAhead& c) const {
    const double approach_kt = (vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20) + kOnSpeedKt;
    const double angle = std::max(ils_.glide_angle, 1.0);
    const double above_ft = std::clamp(c.floor_ft - ils_.threshold_elevation_ft, 0.0, kInterceptAboveFt);
    const double behind_ft = kThresholdCrossingFt / std::tan(angle * geo::kRad);
    const double alive_nm = std::max((above_ft / std::tan((angle - kGlideShownDeg) * geo::kRad) - behind_ft) / kFeetPerNm, 0.0);
    const double level_nm = std::max(c.nm + kAtLevelBeforeNm - alive_nm, 0.0);
    const double tas_per_kt = 1 + kTasPerFt * c.floor_ft;
    const double tailwind_kt = std::max(wind_at_kt(s, c.floor_ft), 0.0);
    double most_kt = approach_kt;
    for (int i = 0; i < 3; ++i) {  // the slowing's mean ground speed hangs on the speed it begins at
        const double gs_kt = (most_kt + approach_kt) / 2 * tas_per_kt + tailwind_kt;
        most_kt = approach_kt + level_nm / gs_kt * 3600.0 * kSlowingKtPerS;
    }
    return most_kt;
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

}  // namespace fly
