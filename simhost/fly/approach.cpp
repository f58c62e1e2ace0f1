// The approach crew's second: what its hands do in each phase of the
// approach (approach.h).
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
using simhost::wrap360;

namespace {

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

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
    if (last_ && s.t > last_->t && s.t - last_->t <= kTrackWithinS)
        track_true_ = geo::track_deg(last_->lat, last_->lon, s.lat, s.lon, s.hdg_true);
    last_ = Fix{s.t, s.lat, s.lon};
    note_localiser(s, r);
    note_settled_beside(s, r);
    const double course_mag = wrap360(ils_.course_true - r.magnetic_variation);
    switch (phase_) {
        case Phase::Enroute:
            if (descending && distance <= kTuneNm) {
                a.nav1_bcd = nav_bcd(ils_.frequency_mhz);
                a.nav1_course = static_cast<int>(std::lround(course_mag)) % 360;
                a.show_pfd = true;
                // VNAV off, the descent in VS under ALT SEL.
                a.alt_sel = std::max(cleared_ft(s, r), glide_floor_ft(s, r));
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
            // Too much height and speed for the "at" restriction ahead to
            // be made and the speed lost at idle clean: the drag taken
            // (slowed to the gear's speed, flaps 15 and the gear down), not
            // rate given back and the restriction passed high.
            if (!high_ && !steep_ && !gear_down_ && drag_needed(s, r)) early_ = true;
            // A sharp turn close in, too wide at the speed flown there for
            // the leg after it: slowed and configured for landing before it.
            if (!turn_slow_ && turn_needs_slowing(s, r)) turn_slow_ = true;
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
            const double step_most = std::max(high_ || slow_first_ || turn_slow_ ? kLandingStepFpm : kLastStepFpm, crossing);
            if (!last_step_) step_fpm_ = step_most;
            // Under the glide path at its point: levelled there, not 2 dots under the path.
            const bool at_ahead = at_under_path_ahead(r);
            // Established on the localiser level under the glide path, the
            // crew goes no lower: the glide slope is met from here, whatever
            // step it still had in mind (APP armed as soon as the speed allows).
            // (Beside an offset localiser the hold has it only some way on: the
            // intercept altitude planned for that stands.)
            // Held for a localiser foreseen in time, the picture flown again
            // each second: once it no longer has the localiser established
            // before the glide slope's band (the needle alive now, the wind
            // felt), the hold is let go and the step planned past the join
            // follows.
            const bool had = established(s, r) && on_localiser(s, r);
            const bool foreseen = !had && localiser_before_glide(s, r);
            if (established_ft_ && held_for_glide_ && !had && !foreseen) {
                // Let go: ALT no longer holds it for the glide slope, and the
                // step follows, unless the glide slope's needle is in its band
                // already: a step from there only takes the aircraft under the
                // path it is on (or through it from just above), the band passes
                // over it level lower down, and the glide slope is met late from
                // above; level in the band it is met as it stands.
                established_ft_.reset();
                if (!(r.glide_valid && simhost::radio::BeamHold::in_capture_band(r.gs_needle))) level_ = false;
            }
            if (!established_ft_ && (had || foreseen)) {
                established_ft_ = std::round(s.alt_ft / 100.0) * 100.0;
                held_for_glide_ = !had;
            }
            // Level above the glide slope's band past the last restriction
            // (an "at" altitude built on a steeper path than the ILS's, or
            // the band passed over the aircraft before the localiser came):
            // down toward it steeper than the path, to meet it from above.
            if (!from_above_ && level_above_glide(s, r)) {
                from_above_ = true, level_ = false;
                established_ft_.reset();
            }
            int cleared = std::max(from_above_ ? from_above_sel(s, r) : cleared_ft(s, r), glide_floor_ft(s, r));
            // In the glide slope's band above the path with no room under it
            // for the localiser: held level till the band has passed over.
            if (!from_above_ && holds_above_band(s, r, cleared)) cleared = static_cast<int>(std::round(s.alt_ft / 100.0) * 100.0);
            a.alt_sel = cleared;
            const double above = s.alt_ft - cleared;
            // An "at" restriction held above the intercept altitude (the
            // localiser captured late, past a join at the approach fix): not
            // where the glide slope is met from, but a step before it.
            const bool above_intercept = at_ahead && last_step_ && cleared > intercept_ft_ + kLevelFt;
            if (last_step_ && r.glide_valid && r.gs_needle > 0) crossed_path_ = true;  // above it: to be crossed
            if (from_above_) {
                // (levelled at the altitude of a descent begun close in: held there)
                if (!r.vs_selected && (!close_above_ || above >= kCaptureFt))
                    a.push_vs = true;  // and the wheel next second
                else if (r.vs_selected) a.vs_clicks = static_cast<int>(std::lround((-from_above_fpm(s, r) - *r.vs_selected) / 100.0));
            } else if (!level_ && last_step_ && !above_intercept && !r.vs_selected && std::fabs(s.alt_ft - cleared) <= kCaptureFt &&
                       (std::fabs(s.alt_ft - cleared) <= kLevelFt || std::fabs(s.vs_fpm) >= kLevelFpm)) {
                // ALT SEL captured at the altitude cleared (ALT* still
                // closing on it, or there): ALT holds it.  Level a little
                // above it (the fix's altitude held, the step still to
                // come), the step is flown below.
                level_ = true;
            } else if (!level_ && crossed_path_ && !at_ahead && r.vs_selected && r.glide_valid &&
                       r.gs_needle <= -kBelowPathNeedle) {
                a.push_alt = level_ = true;  // under the glide path already: level off here (ALT)
            } else if (!level_ && above > (last_step_ ? kLevelFt : kCaptureFt + 50) && !r.vs_selected) {
                a.push_vs = true;  // held above the altitude now cleared: VS, and the wheel next second
            } else if (!level_ && r.vs_selected && (above > kWheelClearFt || *r.vs_selected > -kLevelFpm)) {
                // The pitch wheel to the rate wanted, short of the capture
                // (and whenever VS holds next to no descent: pushed with the
                // aircraft nearly level it takes that rate, and would never
                // reach the altitude);
                // on the last step eased while the speed runs over at idle.
                // Never given back under what the "at" restriction ahead
                // needs, unless the speed nears the limit of the flaps out
                // (given back under it there, the rate returns to it a
                // hundred feet a minute a second once the speed is 10 kt
                // under that margin, or under its target).
                const double flap_margin_kt = flaps_deg_ > 0 ? figures_.vfe_for(flaps_deg_) - kFlapMargin : 1e9;
                const double least = s.ias_kt > flap_margin_kt ? kLeastStepFpm : std::max(kLeastStepFpm, crossing);
                if (last_step_) {
                    const bool over = s.ias_kt > target_kt_ + kEaseOverKt && s.ias_kt > hands_.last_ias() && power <= kIdle;
                    const bool back = s.ias_kt < target_kt_ || rate_returns_to_need(s, least, flap_margin_kt);
                    if (over && step_fpm_ > least)
                        step_fpm_ = std::max(step_fpm_ - kEaseFpm, least);
                    else if (!over && back)
                        step_fpm_ = std::min(step_fpm_ + kEaseFpm, step_most);
                }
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
                    rate = std::max(rate - given_back_fpm_, std::min(rate, least));
                }
                if (early_) {
                    const double flap_limit_kt = figures_.vfe_for(flaps_deg_) - kFlapMargin;
                    if (flaps_deg_ > 0 && s.ias_kt > flap_limit_kt && s.ias_kt > hands_.last_ias() && power <= kIdle)
                        early_fpm_ = std::max(early_fpm_ - kEaseFpm, kLeastStepFpm);
                    else if (s.ias_kt <= flap_limit_kt - kSlowingOverKt)
                        early_fpm_ = std::min(early_fpm_ + kEaseFpm, kLastStepFpm);
                    rate = std::min(rate, gear_down_ ? early_fpm_ : kSlowingDescentFpm);
                }
                a.vs_clicks = static_cast<int>(std::lround((-rate - *r.vs_selected) / 100.0));
            }
            // Under the glide path, the glide slope's needle coming alive
            // at the altitude cleared within the time the slowing takes (the
            // step down to it counted as no slowing), the glide slope met
            // from an "at" restriction above the intercept altitude (the last
            // step not begun: no glide slope's nearness configures there):
            // configured for landing and slowed now, before APP is armed
            // (armed, the display calls GS* there, and the speed is flown
            // from that call).
            // (An "at" restriction under the path ahead, lower: the step
            // to it is planned, and its altitude is where the needle comes alive.)
            const double met_ft = at_ahead ? std::min<double>(cleared, r.last_floor->floor_ft) : cleared;
            if (!alive_slow_ && !last_step_ && !from_above_ && glide_alive_soon(s, r, met_ft)) alive_slow_ = true;
            // The crew has the power levers from here: the descent's speed;
            // inside 15 NM flaps 15 and 160 kt, and the gear down for a
            // last step begun there.
            double feed_forward = 0;
            // Once out, the landing flaps stay, and so does their speed.
            const bool landing = high_ || slow_first_ || turn_slow_ || alive_slow_ || flaps_deg_ >= figures_.landing_flaps_deg ||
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
            // glide slope is met from below after it.  On the join leg where
            // APP alone would not be armed, the localiser first
            // (localiser_first_due): HDG on the present heading with VOR/LOC
            // as the source, NAV the second after, APP once established.
            if (localiser_first_ == LocaliserFirst::Heading) {
                a.push_nav = true;
                localiser_first_ = LocaliserFirst::Armed;
            } else if (!localiser_first_waits(s, r) && ((established(s, r) && !waits_for_speed(s, r)) || armed_from_above(s, r))) {
                a.push_app = true;
                a.push_vs = a.push_alt = false, a.vs_clicks = 0, a.alt_sel.reset();
                // Armed in the descent from above: ALT SEL under where the band is met.
                if (from_above_ && r.vs_selected) a.alt_sel = armed_sel_ = armed_above_sel(s, r);
                phase_ = Phase::Armed;
            } else if (localiser_first_ == LocaliserFirst::No && localiser_first_due(s, r)) {
                a.heading_mag = simhost::heading_bug_of(s.hdg_mag);
                a.push_vs = a.push_alt = false, a.vs_clicks = 0, a.alt_sel.reset();
                localiser_first_ = LocaliserFirst::Heading;
            } else if (localiser_first_ == LocaliserFirst::No && intercept_beside_due(s, r)) {
                // Beside the localiser on the final course, APP not to be
                // armed now: a heading onto it, and the localiser armed under it.
                a.heading_mag = intercept_heading_mag(s, r);
                localiser_first_ = LocaliserFirst::Heading;
                intercepting_beside_ = true;
            } else if (localiser_first_ == LocaliserFirst::No && centre_first_due(s)) {
                // Off centre in the localiser's band on the final course:
                // the present heading, and the localiser armed under it.
                a.heading_mag = simhost::heading_bug_of(s.hdg_mag);
                localiser_first_ = LocaliserFirst::Heading;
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
            lower_above_sel(s, r, a);
            if (above_threshold_ft(s) <= kDecisionHeightFt) phase_ = Phase::Minimums;
            break;
        }
        case Phase::Minimums: break;
    }
    return a;
}

}  // namespace fly
