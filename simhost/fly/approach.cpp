#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "simhost/angles.h"
#include "simhost/fly/geo.h"

namespace fly {

namespace {

using simhost::wrap180;
using simhost::wrap360;

constexpr double kTuneNm = 45;           // the crew takes the descent and tunes the ILS inside this distance
constexpr double kArmNm = 20;            // and arms APP no farther out
constexpr double kInterceptDeg = 60;     // the track at most this far off the course
constexpr double kDescentKt = 210;       // the descent's speed inside 30 NM
constexpr double kApproachDescentKt = 170;  // and below
constexpr double kSlowBelowFt = 7000;
constexpr double kInterceptAboveFt = 2500;  // the altitude the glide slope is met from, above the threshold
constexpr double kLowestInterceptFt = 1500; // and never lower
constexpr double kDescentFpm = 1400;     // the descent's vertical speed
// The step down from the last constraint to the intercept altitude: its
// vertical speed, and the level flight wanted under the glide path before
// meeting it.
constexpr double kLastStepFpm = 2000;
constexpr double kLastStepKt = 160;        // with flaps 15
constexpr double kLevelBeforeGlideNm = 1.0;
constexpr double kBelowPathNeedle = 0.4 * kNeedlePerDot;  // the step down ends this far under the glide path
constexpr double kCaptureFt = 250;       // the autopilot captures ALT SEL this close (ALT)
constexpr double kWheelClearFt = 1000;   // and flies the capture from about this far: the wheel left alone
constexpr double kFeetPerNm = 6076.12;
constexpr double kCleanKt = 170;         // the clean speed on the intercept
constexpr double kFlaps15Kt = 150;       // with flaps 15
constexpr double kGlideAliveNeedle = 2 * kNeedlePerDot;
constexpr double kFlapMargin = 5;        // a flap setting goes out this far below its limit
// The crew's hands on the power levers: a lever fraction per knot off the
// target, and a second's worth of it per knot held off.
constexpr double kPowerGain = 0.02, kPowerIntegral = 0.002;

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

ApproachFigures approach_figures(const std::string& model) {
    ApproachFigures f;
    if (model.rfind("42", 0) == 0) {
        // The ATR 42: flaps 15 up to 180 kt, 35 up to 150 kt, gear 160 kt.
        f.vfe15_kt = 180, f.vfe_landing_kt = 150, f.vle_kt = 160;
        f.landing_flaps_deg = 35;
    }
    return f;
}

unsigned nav_bcd(double mhz) {
    const int hundredths = static_cast<int>(std::lround(mhz * 100)) % 10000;  // 10950 -> 0950
    unsigned bcd = 0;
    for (int shift = 0, v = hundredths; shift < 16; shift += 4, v /= 10) bcd |= static_cast<unsigned>(v % 10) << shift;
    return bcd;
}

double ApproachCrew::threshold_nm(const Sample& s) const {
    return geo::distance_nm(s.lat, s.lon, ils_.threshold_lat, ils_.threshold_lon);
}

double ApproachCrew::power_for(const Sample& s, double power) {
    if (!have_power_) {
        // Taking the levers where they stand.
        integral_ = power;
        have_power_ = true;
    }
    const double error = target_kt_ - s.ias_kt;
    integral_ = std::clamp(integral_ + error * kPowerIntegral, 0.0, 1.0);
    return std::clamp(integral_ + error * kPowerGain, 0.0, 1.0);
}

// The intercept altitude from here: 2500 ft above the threshold, or the
// highest hundred feet below that where a descent at the planned rate
// levels off far enough before the glide path comes down to it; never
// lower than 1500 ft above the threshold.  (With the last constraint above
// the glide path the step down crosses it, and is levelled off under it.)
double ApproachCrew::intercept_for(const Sample& s) const {
    const double nominal = ils_.threshold_elevation_ft + kInterceptAboveFt;
    const double lowest = std::ceil((ils_.threshold_elevation_ft + kLowestInterceptFt) / 100.0) * 100.0;
    const double glide_per_nm = kFeetPerNm * std::tan(ils_.glide_angle * geo::kRad);
    const double descent_per_nm = kLastStepFpm * 60.0 / std::max(s.gs_kt, 60.0);
    if (descent_per_nm <= glide_per_nm) return nominal;
    // Level at h (above the threshold) at d - (now - h) / descent, the glide
    // path there at h / glide: the first lies kLevelBeforeGlideNm before.
    const double now = above_threshold_ft(s), d = threshold_nm(s);
    const double h = (d - kLevelBeforeGlideNm - now / descent_per_nm) / (1.0 / glide_per_nm - 1.0 / descent_per_nm);
    return std::clamp(std::floor((ils_.threshold_elevation_ft + h) / 100.0) * 100.0, lowest, nominal);
}

// ALT SEL: the highest constraint still ahead while it lies above the
// intercept altitude, else the intercept altitude, chosen once.
int ApproachCrew::cleared_ft(const Sample& s, const ApproachReadings& r) {
    const double nominal = ils_.threshold_elevation_ft + kInterceptAboveFt;
    const double floor = r.floor_ahead_ft ? std::ceil(*r.floor_ahead_ft / 100.0) * 100.0 : 0.0;
    if (!last_step_ && floor > nominal) return static_cast<int>(floor);
    if (!last_step_) {
        last_step_ = true;
        intercept_ft_ = intercept_for(s);
    }
    return static_cast<int>(std::max(intercept_ft_, floor));
}

CrewActions ApproachCrew::step(const Sample& s, const ApproachReadings& r, bool descending, double power) {
    CrewActions a;
    if (r.vref_kt > 0) vref_kt_ = r.vref_kt;
    const double distance = threshold_nm(s);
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
            const int cleared = cleared_ft(s, r);
            a.alt_sel = cleared;
            const double above = s.alt_ft - cleared;
            const bool was_level = level_;
            if (last_step_ && r.glide_valid && r.gs_needle > 0) crossed_path_ = true;  // above it: to be crossed
            if (!level_ && last_step_ && !r.vs_selected && std::fabs(s.alt_ft - intercept_ft_) <= kCaptureFt) {
                level_ = true;  // ALT SEL captured at the intercept altitude: ALT holds it
            } else if (!level_ && crossed_path_ && r.vs_selected && r.glide_valid && r.gs_needle <= -kBelowPathNeedle) {
                a.push_alt = level_ = true;  // under the glide path already: level off here (ALT)
            } else if (!level_ && above > kCaptureFt + 50 && !r.vs_selected) {
                a.push_vs = true;  // held above the altitude now cleared: VS, and the wheel next second
            } else if (!level_ && r.vs_selected && (above > kWheelClearFt || *r.vs_selected >= 0)) {
                // The pitch wheel to the rate wanted, short of the capture.
                const double rate = last_step_ ? kLastStepFpm : kDescentFpm;
                a.vs_clicks = static_cast<int>(std::lround((-rate - *r.vs_selected) / 100.0));
            }
            // The crew has the power levers from here: the descent's speed.
            target_kt_ = last_step_ ? kLastStepKt : s.alt_ft > kSlowBelowFt ? kDescentKt : kApproachDescentKt;
            if (last_step_ && flaps_deg_ < 15 && s.ias_kt <= figures_.vfe15_kt - kFlapMargin) a.flaps_deg = flaps_deg_ = 15;
            a.power = power_for(s, power);
            // On the route's last leg: the localiser received, the runway
            // ahead within 30 degrees of its course, the track within 60.
            const bool received = r.nav1_signal && r.localizer;
            const double off_course = std::fabs(wrap180(geo::course_deg(s.lat, s.lon, ils_.threshold_lat, ils_.threshold_lon) -
                                                        ils_.course_true));
            const double track_off = std::fabs(wrap180(s.hdg_true - ils_.course_true));
            if (r.final_leg && received && distance <= kArmNm && off_course < 30 && track_off < kInterceptDeg) {
                // Level under the glide path at the intercept altitude,
                // ALT holding it: APP arms the glide slope under the
                // altitude hold, and it is met from below.
                if (was_level) {
                    a.push_app = true;
                    phase_ = Phase::Armed;
                }
            }
            break;
        }
        case Phase::Armed:
        case Phase::Configured: {
            const bool glide_alive = r.glide_valid && std::fabs(r.gs_needle) < kGlideAliveNeedle;
            const std::string vertical = trimmed(r.fma_vertical);
            const bool glide_captured = vertical == "GS" || vertical == "GS*";
            if (target_kt_ > kCleanKt) target_kt_ = kCleanKt;
            if (glide_alive || glide_captured) {
                target_kt_ = std::min(target_kt_ > 0 ? target_kt_ : kFlaps15Kt, kFlaps15Kt);
                if (flaps_deg_ < 15 && s.ias_kt <= figures_.vfe15_kt - kFlapMargin) a.flaps_deg = flaps_deg_ = 15;
            }
            if (glide_captured && flaps_deg_ >= 15) {
                phase_ = Phase::Configured;
                target_kt_ = vref_kt_ > 0 ? vref_kt_ + 5 : kFlaps15Kt - 20;
                if (!gear_down_ && s.ias_kt <= figures_.vle_kt - kFlapMargin) a.gear_down = gear_down_ = true;
                if (gear_down_ && flaps_deg_ < figures_.landing_flaps_deg &&
                    s.ias_kt <= figures_.vfe_landing_kt - kFlapMargin)
                    a.flaps_deg = flaps_deg_ = figures_.landing_flaps_deg;
            }
            a.power = power_for(s, power);
            if (above_threshold_ft(s) <= kDecisionHeightFt) phase_ = Phase::Minimums;
            break;
        }
        case Phase::Minimums: break;
    }
    return a;
}

std::optional<double> floor_ahead(const Route& route, const Sample& s, int last) {
    std::optional<double> out;
    for (int k = std::max(s.active - 1, 1); k <= last && k < static_cast<int>(route.points.size()); ++k) {
        const RoutePoint& p = route.points[k];
        if (k < s.active && geo::abeam_or_behind(s.lat, s.lon, s.hdg_true, p.lat, p.lon)) continue;
        double floor = 0;
        switch (p.restriction) {
            case 1: case 3: floor = p.alt1; break;
            case 4: floor = std::min(p.alt1, p.alt2); break;
            default: continue;
        }
        out = std::max(out.value_or(floor), floor);
    }
    return out;
}

std::optional<int> shown_alt_sel(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
        int feet = 0, used = 0;
        if (std::sscanf(t.c_str(), "%d FT%n", &feet, &used) == 1 && used == static_cast<int>(t.size())) return feet;
    }
    return std::nullopt;
}

std::optional<int> shown_vs(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
        int fpm = 0, used = 0;
        if (std::sscanf(t.c_str(), "VS %d FPM%n", &fpm, &used) == 1 && used == static_cast<int>(t.size())) return fpm;
    }
    return std::nullopt;
}

std::vector<int> alt_sel_turns(int from, int to) {
    constexpr int kLowest = 100, kHighest = 30000, kMostTurns = 100;
    std::vector<int> turns;
    for (int at = from; std::abs(to - at) >= 100 && static_cast<int>(turns.size()) < kMostTurns;) {
        const int gap = to - at;
        const int step = (std::abs(gap) >= 1000 || (at == kLowest && gap >= 900)) ? 1000 : 100;
        const int turn = gap > 0 ? step : -step;
        const int next = turn > 0 ? (at == kLowest && step == 1000 ? 1000 : std::min(at + step, kHighest))
                                  : std::max(at - step, kLowest);
        if (next == at) break;
        turns.push_back(turn);
        at = next;
    }
    return turns;
}

ApproachSummary summarize_approach(const std::vector<Sample>& samples) {
    ApproachSummary out;
    bool loc_seen = false, gs_seen = false;
    for (const Sample& s : samples) {
        // From the arming of APP on; before it the heights above the
        // destination's threshold mean nothing (the climb from the origin).
        if (s.approach_phase < static_cast<int>(ApproachCrew::Phase::Armed)) continue;
        const std::string lateral = trimmed(s.fma_lateral), vertical = trimmed(s.fma_vertical);
        if (!loc_seen && lateral == "LOC") loc_seen = true, out.loc_captured_nm = s.threshold_nm;
        if (!gs_seen && vertical == "GS") gs_seen = true, out.gs_captured_nm = s.threshold_nm;
        if (s.above_threshold_ft <= kDecisionHeightFt) out.reached_minimums = true;
        if (s.above_threshold_ft > kStabilisedFt || s.above_threshold_ft < kDecisionHeightFt - 50) continue;
        out.stabilised_window = true;
        out.loc_max_dots = std::max(out.loc_max_dots, std::fabs(s.loc_dots));
        out.gs_max_dots = std::max(out.gs_max_dots, std::fabs(s.gs_dots));
        if (s.target_kt > 0) {
            out.target_kt = s.target_kt;
            out.speed_low_kt = std::max(out.speed_low_kt, s.target_kt - s.ias_kt);
            out.speed_high_kt = std::max(out.speed_high_kt, s.ias_kt - s.target_kt);
        }
        if (lateral != "LOC" || vertical != "GS") ++out.modes_not_captured_s;
    }
    char b[200];
    if (!out.reached_minimums) out.failures.push_back("the decision height not reached");
    if (!out.stabilised_window) out.failures.push_back("no second flown between 1000 ft and the decision height");
    if (out.loc_max_dots > 0.5) {
        std::snprintf(b, sizeof b, "localiser %.2f dot off (0.5 allowed)", out.loc_max_dots);
        out.failures.push_back(b);
    }
    if (out.gs_max_dots > 1.0) {
        std::snprintf(b, sizeof b, "glide slope %.2f dot off (1 allowed)", out.gs_max_dots);
        out.failures.push_back(b);
    }
    if (out.speed_low_kt > 5 || out.speed_high_kt > 10) {
        std::snprintf(b, sizeof b, "speed %.0f kt below / %.0f kt above %.0f kt (5 / 10 allowed)", out.speed_low_kt,
                      out.speed_high_kt, out.target_kt);
        out.failures.push_back(b);
    }
    if (out.modes_not_captured_s > 0) {
        std::snprintf(b, sizeof b, "LOC and GS not both captured for %d s below 1000 ft", out.modes_not_captured_s);
        out.failures.push_back(b);
    }
    return out;
}

std::string approach_line(const Approach& a, const ApproachSummary& s) {
    char b[300];
    const auto nm = [](const std::optional<double>& d) { return d ? *d : -1.0; };
    std::snprintf(b, sizeof b,
                  "%s %s %s: LOC max %.2f dot, GS max %.2f dot, speed -%.0f/+%.0f kt of %.0f kt below 1000 ft, "
                  "LOC captured %.1f NM out, GS %.1f NM out",
                  a.kind.c_str(), a.airport.c_str(), a.runway.c_str(), s.loc_max_dots, s.gs_max_dots, s.speed_low_kt,
                  s.speed_high_kt, s.target_kt, nm(s.loc_captured_nm), nm(s.gs_captured_nm));
    return b;
}

}  // namespace fly
