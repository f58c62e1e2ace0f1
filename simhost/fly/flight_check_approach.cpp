#include "simhost/fly/flight_check_approach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "simhost/fly/approach.h"
#include "simhost/fly/geo.h"
#include "simhost/radio/beam_hold.h"

namespace fly {

namespace {

// Seconds the PFD may lag the autopilot's glide-slope capture (it draws
// what it read a frame before).
constexpr int kDisagreeS = 2;
// The glide slope's needle on its stop (127 units, out of its coverage or
// far off the path), in dots.
constexpr double kGlideStopDots = 2.8;
constexpr double kFeetPerNm = 6076.12, kDegree = 3.14159265358979323846 / 180.0;
constexpr double kPathOverThresholdFt = 50;  // the glide path's height over the threshold

std::string trimmed_mode(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool shown_localiser(const std::string& lateral) { return lateral == "LOC" || lateral == "LOC*"; }

}  // namespace

ApproachSummary summarize_approach(const std::vector<Sample>& samples, double glide_angle, std::optional<double> fix_at_ft,
                                   std::optional<double> course_true) {
    ApproachSummary out;
    const Sample* before = nullptr;  // the sample a second or more before, for the track
    bool loc_seen = false, gs_seen = false;
    std::optional<double> loc_t, gs_t;
    double in_band_t = -1;  // when the localiser's needle came into the band for good (-1: not)
    double in_band_nm = -1;  // where the localiser's needle came into the band for good (-1: not)
    // The approach speed: what the crew flies at the decision height.
    for (auto it = samples.rbegin(); it != samples.rend() && out.target_kt <= 0; ++it)
        if (it->approach_phase >= static_cast<int>(ApproachCrew::Phase::Armed)) out.target_kt = it->target_kt;
    std::optional<double> above_from_nm;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        // The sample about a second before (the log is a sample a second).
        before = i > 0 ? &samples[i - 1] : nullptr;
        // Where the localiser's needle came into the capture band for good
        // before the glide slope's capture, the crew flying the approach and
        // the glide slope's needle off its stop (APP is armed inside its
        // coverage).
        if (!gs_seen && s.approach_phase >= static_cast<int>(ApproachCrew::Phase::Tuned)) {
            if (!simhost::radio::BeamHold::in_capture_band(s.loc_dots * kNeedlePerDot) || std::fabs(s.gs_dots) >= kGlideStopDots)
                in_band_t = -1;
            else if (in_band_t < 0) in_band_t = s.t;
            // Where the localiser's needle came into the band for good, the
            // glide slope's needle wherever it lay.
            if (!simhost::radio::BeamHold::in_capture_band(s.loc_dots * kNeedlePerDot)) in_band_nm = -1;
            else if (in_band_nm < 0) in_band_nm = s.threshold_nm;
            // The lowest the aircraft flew before the glide slope's capture.
            if (!s.ap_glide)
                out.lowest_before_glide_ft = std::min(out.lowest_before_glide_ft.value_or(s.above_threshold_ft), s.above_threshold_ft);
        }
        // Where the aircraft came above the glide path while the crew flew
        // the approach, the localiser not yet captured.
        if (!loc_seen && s.approach_phase >= static_cast<int>(ApproachCrew::Phase::Tuned)) {
            if (s.gs_dots <= 0) above_from_nm.reset();
            else if (!above_from_nm) above_from_nm = s.threshold_nm;
        }
        // The captures are the autopilot's own, in their order; the display
        // must say the same. The localiser is the autopilot's wherever the
        // crew armed it: under APP, or alone (NAV) first on a close-in join.
        const std::string lateral = trimmed_mode(s.fma_lateral), vertical = trimmed_mode(s.fma_vertical);
        if (s.approach_phase >= static_cast<int>(ApproachCrew::Phase::Tuned)) {
            if (!loc_seen && s.ap_localizer) {
                loc_seen = true, out.loc_captured_nm = s.threshold_nm, loc_t = s.t;
                out.glide_at_loc_dots = s.gs_dots;
                if (s.gs_dots > 0) out.above_glide_from_nm = above_from_nm;
            }
            if (!out.reached_minimums && ((lateral == "LOC" && !s.ap_localizer) || (s.ap_localizer && !shown_localiser(lateral))))
                ++out.localiser_disagrees_s;
        }
        // From the arming of APP on; before it the heights above the
        // destination's threshold mean nothing (the climb from the origin).
        if (s.approach_phase < static_cast<int>(ApproachCrew::Phase::Armed)) continue;
        if (!gs_seen && s.ap_glide) {
            gs_seen = true, out.gs_captured_nm = s.threshold_nm, gs_t = s.t;
            if (in_band_t >= 0) out.loc_in_band_s = s.t - in_band_t;
            // The earlier of the two: the farther out.
            const double had = std::max(out.loc_captured_nm.value_or(0.0), in_band_nm);
            if (had > 0) out.localiser_had_nm = had;
            out.glide_first = !loc_seen;
            out.loc_at_glide_dots = s.loc_dots;
            out.bank_at_glide_deg = s.bank_deg;
            // The track over the ground from the sample before (the heading
            // where the aircraft has not moved).
            if (course_true) {
                const double track = track_over_ground(before, s);
                out.track_at_glide_deg = std::fabs(std::remainder(track - *course_true, 360.0));
            }
        }
        if (s.above_threshold_ft <= kDecisionHeightFt) out.reached_minimums = true;
        const bool shown_glide = vertical == "GS" || vertical == "GS*";
        if (!out.reached_minimums && ((vertical == "GS" && !s.ap_glide) || (s.ap_glide && !shown_glide)))
            ++out.display_disagrees_s;
        // The speed from the glide slope's capture (GS* or GS) down.
        if (!out.reached_minimums && (out.glide_captured || vertical == "GS" || vertical == "GS*") && out.target_kt > 0) {
            out.speed_min_kt = out.glide_captured ? std::min(out.speed_min_kt, s.ias_kt) : s.ias_kt;
            out.speed_max_kt = out.glide_captured ? std::max(out.speed_max_kt, s.ias_kt) : s.ias_kt;
            out.glide_captured = true;
        }
        if (s.above_threshold_ft > kStabilisedFt || s.above_threshold_ft < kBeamsJudgedToFt) continue;
        out.stabilised_window = true;
        out.loc_max_dots = std::max(out.loc_max_dots, std::fabs(s.loc_dots));
        out.gs_max_dots = std::max(out.gs_max_dots, std::fabs(s.gs_dots));
        if (lateral != "LOC" || vertical != "GS" || !s.ap_localizer || !s.ap_glide) ++out.modes_not_captured_s;
    }
    if (loc_t && gs_t) out.captures_apart_s = std::fabs(*gs_t - *loc_t);
    if (out.localiser_had_nm) {
        const double per_nm = kFeetPerNm * std::tan(std::max(glide_angle, 1.0) * kDegree);
        out.glide_needs_ft = std::min({kInterceptAboveFt, kPathOverThresholdFt + per_nm * (*out.localiser_had_nm - kMeetGlideWithinNm),
                                       fix_at_ft.value_or(kInterceptAboveFt)});
    }
    if (out.glide_captured) {
        out.speed_low_kt = std::max(0.0, out.target_kt - out.speed_min_kt);
        out.speed_high_kt = std::max(0.0, out.speed_max_kt - out.target_kt);
    }
    char b[300];
    if (!out.reached_minimums) out.failures.push_back("the decision height not reached");
    if (!out.stabilised_window) out.failures.push_back("no second flown between 1000 ft and the decision height");
    if (!out.glide_captured || !out.gs_captured_nm) {
        out.failures.push_back("the glide slope not captured");
        if (out.loc_captured_nm && !out.gs_captured_nm && out.glide_at_loc_dots > 0) {
            std::string where;
            if (out.above_glide_from_nm) {
                std::snprintf(b, sizeof b, ", which came down to its altitude %.1f NM out", *out.above_glide_from_nm);
                where = b;
            }
            std::snprintf(b, sizeof b,
                          "the localiser captured %.1f NM out with the aircraft %.2f dot above the glide slope%s: a join "
                          "too close in to meet the glide slope from below",
                          *out.loc_captured_nm, out.glide_at_loc_dots, where.c_str());
            out.failures.push_back(b);
        }
    }
    if (out.gs_captured_nm && out.glide_first) out.failures.push_back("the glide slope captured before the localiser");
    // The localiser captured too late to settle before the glide slope,
    // where its needle had lain in the capture band long enough: APP armed
    // late.
    if (out.gs_captured_nm && !out.glide_first && out.captures_apart_s && out.loc_in_band_s &&
        *out.captures_apart_s < kLocaliserSettleS && *out.loc_in_band_s >= kJoinLeftTimeS) {
        std::snprintf(b, sizeof b,
                      "the glide slope captured %.0f s after the localiser (%.0f s to settle), %.0f s after the "
                      "localiser's needle came into the capture band with the glide slope's off its stop: APP armed late",
                      *out.captures_apart_s, kLocaliserSettleS, *out.loc_in_band_s);
        out.failures.push_back(b);
    }
    if (out.gs_captured_nm &&
        (std::fabs(out.loc_at_glide_dots) > kGlideCaptureLocDots || out.track_at_glide_deg.value_or(0) > kGlideCaptureTrackDeg ||
         std::fabs(out.bank_at_glide_deg) > kGlideCaptureBankDeg)) {
        char track[48] = "";
        if (out.track_at_glide_deg) std::snprintf(track, sizeof track, ", the track %.0f deg off its course", *out.track_at_glide_deg);
        std::snprintf(b, sizeof b,
                      "the glide slope captured before the localiser was established: the localiser %.2f dot off%s, "
                      "banked %.0f deg (%.1f dot, %.0f deg, %.0f deg allowed)",
                      std::fabs(out.loc_at_glide_dots), track, std::fabs(out.bank_at_glide_deg), kGlideCaptureLocDots,
                      kGlideCaptureTrackDeg, kGlideCaptureBankDeg);
        out.failures.push_back(b);
    }
    if (out.display_disagrees_s > kDisagreeS) {
        std::snprintf(b, sizeof b, "the PFD and the autopilot disagree on the glide slope's capture for %d s",
                      out.display_disagrees_s);
        out.failures.push_back(b);
    }
    if (out.localiser_disagrees_s > kDisagreeS) {
        std::snprintf(b, sizeof b, "the PFD and the autopilot disagree on the localiser's capture for %d s",
                      out.localiser_disagrees_s);
        out.failures.push_back(b);
    }
    if (out.glide_needs_ft && out.lowest_before_glide_ft && *out.lowest_before_glide_ft < *out.glide_needs_ft - kUnderInterceptFt) {
        std::snprintf(b, sizeof b,
                      "down to %.0f ft above the threshold before the glide slope's capture, %.0f ft under the %.0f ft "
                      "that meeting it within %.1f NM of the localiser (had %.1f NM out) needs: a dive under the glide slope",
                      *out.lowest_before_glide_ft, *out.glide_needs_ft - *out.lowest_before_glide_ft, *out.glide_needs_ft,
                      kMeetGlideWithinNm, *out.localiser_had_nm);
        out.failures.push_back(b);
    }
    if (out.loc_max_dots > 0.5) {
        std::snprintf(b, sizeof b, "localiser %.2f dot off (0.5 allowed)", out.loc_max_dots);
        out.failures.push_back(b);
    }
    if (out.gs_max_dots > 1.0) {
        std::snprintf(b, sizeof b, "glide slope %.2f dot off (1 allowed)", out.gs_max_dots);
        out.failures.push_back(b);
    }
    if (out.speed_low_kt > 5 || out.speed_high_kt > 10) {
        std::snprintf(b, sizeof b, "speed %.0f kt below / %.0f kt above %.0f kt from the glide-slope capture (5 / 10 allowed)",
                      out.speed_low_kt, out.speed_high_kt, out.target_kt);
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
    std::snprintf(b, sizeof b,
                  "%s %s %s: LOC max %.2f dot, GS max %.2f dot, speed %.0f-%.0f kt (-%.0f/+%.0f) of %.0f kt from the GS "
                  "capture, ",
                  a.kind.c_str(), a.airport.c_str(), a.runway.c_str(), s.loc_max_dots, s.gs_max_dots, s.speed_min_kt,
                  s.speed_max_kt, s.speed_low_kt, s.speed_high_kt, s.target_kt);
    std::string l = b;
    // The captures in the order the autopilot made them and the seconds
    // between: "LOC captured 9.8 NM out, then GS 8.5 NM out 35 s later with
    // LOC 0.02 dot".
    std::string loc = "LOC", gs = "GS";
    if (s.loc_captured_nm) {
        std::snprintf(b, sizeof b, " %.1f NM out", *s.loc_captured_nm);
        loc += b;
    }
    if (s.gs_captured_nm) {
        std::snprintf(b, sizeof b, " %.1f NM out", *s.gs_captured_nm);
        gs += b;
    }
    std::string later;
    if (s.captures_apart_s) {
        std::snprintf(b, sizeof b, " %.0f s later", *s.captures_apart_s);
        later = b;
    }
    if (s.gs_captured_nm) {
        std::snprintf(b, sizeof b, " with LOC %.2f dot", std::fabs(s.loc_at_glide_dots));
        (s.glide_first ? gs : later) += b;
    }
    const auto first = [](const std::string& what) { return what.substr(0, what.find(' ')) + " captured" + what.substr(what.find(' ')); };
    if (!s.loc_captured_nm && !s.gs_captured_nm) return l + "LOC and GS not captured";
    if (!s.gs_captured_nm) return l + first(loc) + ", GS not captured";
    if (!s.loc_captured_nm) return l + first(gs) + ", LOC not captured";
    return s.glide_first ? l + first(gs) + ", then " + loc + later : l + first(loc) + ", then " + gs + later;
}

}  // namespace fly
