#include "simhost/fly/approach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
constexpr double kApproachDescentKt = 180;  // and below
constexpr double kSlowBelowFt = 7000;
constexpr double kInterceptAboveFt = 2500;  // the altitude the glide slope is met from, above the threshold
constexpr double kDescentFpmLow = 1000, kDescentFpmHigh = 1800;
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
                // VNAV off, the descent in VS to the intercept altitude.
                a.vnav_off = s.vnav;
                a.push_vs = true;
                phase_ = Phase::Tuned;
            }
            break;
        case Phase::Tuned: {
            const double intercept_ft = ils_.threshold_elevation_ft + kInterceptAboveFt;
            if (!level_ && s.alt_ft <= intercept_ft + 50) {
                a.push_alt = true;  // the altitude of the moment held
                level_ = true;
            } else if (!level_) {
                // The pitch wheel, a click at a time: 1000 to 1800 ft/min down.
                if (s.vs_fpm > -kDescentFpmLow) a.vs_clicks = -1;
                else if (s.vs_fpm < -kDescentFpmHigh) a.vs_clicks = 1;
            }
            // The crew has the power levers from here: the descent's speed.
            target_kt_ = s.alt_ft > kSlowBelowFt ? kDescentKt : kApproachDescentKt;
            a.power = power_for(s, power);
            // On the route's last leg: the localiser received, the runway
            // ahead within 30 degrees of its course, the track within 60.
            const bool received = r.nav1_signal && r.localizer;
            const double off_course = std::fabs(wrap180(geo::course_deg(s.lat, s.lon, ils_.threshold_lat, ils_.threshold_lon) -
                                                        ils_.course_true));
            const double track_off = std::fabs(wrap180(s.hdg_true - ils_.course_true));
            if (r.final_leg && received && distance <= kArmNm && off_course < 30 && track_off < kInterceptDeg) {
                // Below the glide path: the altitude held first (ALT), so
                // that the glide slope arms under it and is met from below;
                // above it, APP at once, and the descent meets it from above.
                const bool below = !r.glide_valid || r.gs_needle < 0;
                if (below && !level_) a.push_alt = level_ = true;
                app_pending_ = a.push_alt;
                a.push_app = !app_pending_;
                phase_ = Phase::Armed;
            }
            break;
        }
        case Phase::Armed:
        case Phase::Configured: {
            if (app_pending_) a.push_app = true, app_pending_ = false;
            const bool glide_alive = r.glide_valid && std::fabs(r.gs_needle) < kGlideAliveNeedle;
            const std::string vertical = trimmed(r.fma_vertical);
            const bool glide_captured = vertical == "GS" || vertical == "GS*";
            if (target_kt_ > kCleanKt) target_kt_ = kCleanKt;
            if (flaps_deg_ < 15 && (glide_alive || glide_captured)) {
                target_kt_ = std::min(target_kt_ > 0 ? target_kt_ : kFlaps15Kt, kFlaps15Kt);
                if (s.ias_kt <= figures_.vfe15_kt - kFlapMargin) a.flaps_deg = flaps_deg_ = 15;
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
