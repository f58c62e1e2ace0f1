// The approach crew's hands on the flaps, the gear and the power levers.
#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach_rules.h"

namespace fly {

using namespace approach_rules;

double ApproachCrew::gear_speed_kt() const {
    return std::min(figures_.vlo_kt - kGearMargin, figures_.vfe_for(15) - kFlapMargin) - kOnSpeedKt;
}

// The height to the "at" restriction ahead and the speed to lose cannot both
// go at idle clean before the glide slope comes near at that altitude (1.2
// degrees under its angle, where the crew configures for landing): the
// energy to lose (the height, and the speed down to the gear's, as height)
// over the time to there, at the ground speed of the moment less half the
// speed still to lose, asks for more than idle clean gives.  (Idle clean
// holds its speed at about 1300 ft/min near 210 kt, less as it slows: a
// descent asked more than that, or a speed to lose on top of it, is taken
// with drag, not rate given back.)
bool ApproachCrew::drag_needed(const Sample& s, const ApproachReadings& r) const {
    const auto& c = r.last_floor;
    // (A step to it steeper than flaps 15 flies is planned from the floor
    // before it: slowing_fpm.)
    if (!c || !c->at || !at_under_path_ahead(r) || steep_step(*c) || s.alt_ft <= c->floor_ft + kLevelFt) return false;
    const double above_ft = std::max(c->floor_ft - ils_.threshold_elevation_ft - kThresholdCrossingFt, 0.0);
    const double near_deg = std::max(ils_.glide_angle - kConfigureUnderDeg, kNearLeastDeg);
    const double gate_nm = above_ft / std::tan(near_deg * geo::kRad) / kFeetPerNm;
    const double gear_kt = gear_speed_kt();
    const double lose_kt = std::max(s.ias_kt - gear_kt, 0.0);
    const double to_go_nm = progress_nm_ - gate_nm;
    if (to_go_nm <= 0) return lose_kt > kOnSpeedKt;
    const double minutes = to_go_nm / std::max(s.gs_kt - lose_kt / 2, 60.0) * 60.0;
    // True airspeeds: the present one, and the gear's speed at the restriction's altitude.
    const double tas_now = s.tas_kt > 0 ? s.tas_kt : s.ias_kt * (1 + kTasPerFt * s.alt_ft);
    const double tas_gate = gear_kt * (1 + kTasPerFt * c->floor_ft);
    const double speed_ft = std::max(tas_now * tas_now - tas_gate * tas_gate, 0.0) * kFtPerSPerKt * kFtPerSPerKt / (2 * kGravityFtS2);
    return (s.alt_ft - c->floor_ft + speed_ft) / minutes > kIdleCleanFpm;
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
