// The approach crew's hands on the flaps, the gear and the power levers.
#include "simhost/fly/approach.h"

#include <algorithm>

#include "simhost/fly/approach_rules.h"

namespace fly {

using namespace approach_rules;

double ApproachCrew::gear_speed_kt() const {
    return std::min(figures_.vlo_kt - kGearMargin, figures_.vfe_for(15) - kFlapMargin) - kOnSpeedKt;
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
