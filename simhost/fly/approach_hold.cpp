// The approach crew in a hold close before the approach (approach.h): the
// slowing and the drag the descent after it needs, taken in the hold.
#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach_rules.h"
#include "simhost/fly/geo.h"

namespace fly {

using namespace approach_rules;

namespace {

// Level again at the hold's altitude after the last change of configuration.
constexpr double kHoldSettledFt = 30, kHoldSettledFpm = 150;

}  // namespace

// The hold's last lap (its exit asked), its fix `fix_nm` along the route to
// the threshold and inside the distance the crew takes the approach from:
// the descent from the fix to the "at" restriction ahead is reckoned as it
// will begin there, at the hold's level and the speed of the moment.  A step
// from the hold's level to the restriction steeper than flaps 15 flies (the
// hold above the floor of its fix, at the path's altitude there): configured
// for landing in the hold and slowed to the approach speed, so that the step
// is flown at once at idle as the steep step from a floor is (the speed let
// build to the landing flaps' limit less 20 kt while it needs more than
// 1300 ft/min).  Else, where the descent needs the drag (drag_needed), or the
// descent to the floor before a step too steep for flaps 15 would be flown at
// the rate the crew slows first (slowing_fpm): slowed to the gear's speed in
// the hold, flaps 15 and the gear down.  Either is flown level (LNAV keeps
// the hold, ALT its level), and the descent after the exit is taken at
// once at the rate the restriction needs, not slowed at 500 ft/min first:
// leaving a hold at ABUMO at 6,300 ft and 210 kt, 6 NM before
// Frankfurt 25L's "at 2500", the 42-500 slowed there and passed the fix
// 2,742 ft high.  Elsewhere nothing: the hold's speed stays the gauge's.
CrewActions ApproachCrew::hold_step(const Sample& s, const ApproachReadings& r, double fix_nm, double power) {
    CrewActions a;
    if (r.vref_kt > 0 || r.book_vref_kt > 0) vref_kt_ = vref_flown_kt(r.vref_kt, r.book_vref_kt);
    if (phase_ != Phase::Enroute || fix_nm > kTuneNm) return a;
    progress_nm_ = fix_nm;
    fix_nm_ = r.fix_nm;
    join_deg_ = r.join_deg;
    if (!hold_slowing_) {
        const auto& c = r.last_floor;
        const bool steep = c && c->at && at_under_path_ahead(r) && s.alt_ft > c->floor_ft + kLevelFt &&
                           (s.alt_ft - c->floor_ft) / (std::max(fix_nm - c->nm - kAtLevelBeforeNm, 0.01) * kFeetPerNm) >
                               std::tan(kSteepStepDeg * geo::kRad);
        if (steep) high_ = steep_ = true;
        hold_slowing_ = steep || drag_needed(s, r) || slowing_fpm(s, r) >= kConfigureEarlyFpm;
    }
    if (!hold_slowing_) return a;
    // The hold's level held by the autopilot's ALT while the flaps go out,
    // VNAV off (its own level let the 42-500 balloon 150 to 190 ft over it
    // as the landing flaps went out), and each setting out only once level
    // again at it.
    if (!hold_level_ft_) {
        hold_level_ft_ = s.alt_ft;
        a.vnav_off = s.vnav;
        a.push_alt = true;
    }
    double feed_forward = 0;
    const bool settled = std::fabs(s.alt_ft - *hold_level_ft_) <= kHoldSettledFt && std::fabs(s.vs_fpm) < kHoldSettledFpm;
    if (steep_) {
        target_kt_ = vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20;
        if (settled) configure_for_landing(s, a, feed_forward);
    } else {
        early_ = true;
        target_kt_ = gear_speed_kt();
        if (settled) extend_flaps(15, s, a, feed_forward);
        if (settled && flaps_deg_ >= 15) lower_gear(s, a, feed_forward);
    }
    a.power = power_for(s, power, feed_forward);
    return a;
}

}  // namespace fly
