#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach.h"
#include "simhost/fly/flight_check_approach.h"

namespace {

using Phase = fly::ApproachCrew::Phase;

// One stabilised second between 1000 ft and the decision height, captured,
// on the beams and on speed; each case spoils it one way.
TEST(ApproachVerdict, VerdictFromThousandFeetToTheDecisionHeight) {
    const auto good = [] {
        fly::Sample s;
        s.approach_phase = static_cast<int>(Phase::Configured);
        s.above_threshold_ft = 600, s.threshold_nm = 1.8;
        s.loc_dots = 0.1, s.gs_dots = -0.3, s.ias_kt = 120, s.target_kt = 118;
        s.fma_lateral = "LOC ", s.fma_vertical = " GS ";
        s.ap_localizer = s.ap_glide = true;
        return s;
    };
    const auto minimums = [] {
        fly::Sample s;
        s.approach_phase = static_cast<int>(Phase::Minimums);
        s.above_threshold_ft = 190;
        s.ias_kt = 118, s.target_kt = 118, s.fma_lateral = "LOC ", s.fma_vertical = " GS ";
        s.ap_localizer = s.ap_glide = true;
        return s;
    };
    struct Case {
        const char* what;
        void (*spoil)(fly::Sample&);
        const char* failure;
    } cases[] = {
        {"good", [](fly::Sample&) {}, nullptr},
        {"localiser", [](fly::Sample& s) { s.loc_dots = -0.6; }, "localiser 0.60 dot off (0.5 allowed)"},
        {"glide slope", [](fly::Sample& s) { s.gs_dots = 1.2; }, "glide slope 1.20 dot off (1 allowed)"},
        {"slow", [](fly::Sample& s) { s.ias_kt = 112; },
         "speed 6 kt below / 0 kt above 118 kt from the glide-slope capture (5 / 10 allowed)"},
        {"fast", [](fly::Sample& s) { s.ias_kt = 129; },
         "speed 0 kt below / 11 kt above 118 kt from the glide-slope capture (5 / 10 allowed)"},
        {"capturing", [](fly::Sample& s) { s.fma_vertical = " GS*"; }, "LOC and GS not both captured for 1 s below 1000 ft"},
        {"autopilot level", [](fly::Sample& s) { s.ap_glide = false; }, "LOC and GS not both captured for 1 s below 1000 ft"},
        {"autopilot off the localiser", [](fly::Sample& s) { s.ap_localizer = false; },
         "LOC and GS not both captured for 1 s below 1000 ft"},
    };
    for (const Case& c : cases) {
        fly::Sample s = good();
        c.spoil(s);
        // The climb from the origin, below 1000 ft over the destination's
        // threshold but before the approach was armed, counts for nothing.
        fly::Sample climb = good();
        climb.approach_phase = static_cast<int>(Phase::Enroute);
        climb.loc_dots = 2.8, climb.fma_lateral = "LNAV";
        // Both captured before, on speed.
        fly::Sample captured = good();
        captured.ias_kt = 118;
        const auto v = fly::summarize_approach({climb, captured, s, minimums()});
        EXPECT_TRUE(v.reached_minimums) << c.what;
        if (c.failure == nullptr) {
            EXPECT_TRUE(v.failures.empty()) << c.what << ": " << (v.failures.empty() ? "" : v.failures.front());
        } else {
            ASSERT_EQ(v.failures.size(), 1u) << c.what;
            EXPECT_EQ(v.failures.front(), c.failure);
        }
    }
    // Never at the decision height.
    const auto v = fly::summarize_approach({good()});
    EXPECT_EQ(v.failures, std::vector<std::string>{"the decision height not reached"});
    // The speed counts from the glide slope's capture: level under it
    // before, slowing down, nothing; captured above 1000 ft, all of it.
    fly::Sample level = good(), captured = good();
    level.above_threshold_ft = captured.above_threshold_ft = 1800;
    level.fma_vertical = "ALT ", level.ias_kt = 150, level.ap_glide = false;
    captured.fma_vertical = " GS*", captured.ias_kt = 110;
    const auto dip = fly::summarize_approach({level, captured, good(), minimums()});
    EXPECT_EQ(dip.failures,
              std::vector<std::string>{"speed 8 kt below / 2 kt above 118 kt from the glide-slope capture (5 / 10 allowed)"});
    EXPECT_EQ(dip.speed_min_kt, 110);
    EXPECT_EQ(dip.speed_max_kt, 120);
    EXPECT_TRUE(fly::summarize_approach({level, good(), minimums()}).failures.empty());
}

// The captures' distances are the autopilot's own; the PFD showing GS
// while the autopilot holds its altitude (or the reverse) for more than a
// frame's lag fails the approach.
TEST(ApproachVerdict, VerdictReportsTheAutopilotsCapturesAndTheirAgreementWithThePfd) {
    const auto at = [](double nm, double ft, const char* lateral, const char* vertical, bool loc, bool glide) {
        fly::Sample s;
        s.approach_phase = static_cast<int>(ft <= 200 ? Phase::Minimums : Phase::Configured);
        s.threshold_nm = nm, s.above_threshold_ft = ft, s.ias_kt = 118, s.target_kt = 118;
        s.fma_lateral = lateral, s.fma_vertical = vertical, s.ap_localizer = loc, s.ap_glide = glide;
        return s;
    };
    // Shown before flown: the PFD's GS at 8.5 NM, the autopilot's at 6.0.
    std::vector<fly::Sample> late{at(9.5, 2600, "LOC*", "ALT ", false, false), at(9.0, 2600, "LOC ", "ALT ", true, false)};
    for (double nm = 8.5; nm > 6.05; nm -= 0.5) late.push_back(at(nm, 2600, "LOC ", " GS ", true, false));
    for (double nm = 6.0; nm > 0.5; nm -= 0.5) late.push_back(at(nm, 50 + nm * 318, "LOC ", " GS ", true, true));
    late.push_back(at(0.4, 190, "LOC ", " GS ", true, true));
    auto v = fly::summarize_approach(late);
    ASSERT_TRUE(v.loc_captured_nm && v.gs_captured_nm);
    EXPECT_DOUBLE_EQ(*v.loc_captured_nm, 9.0);
    EXPECT_DOUBLE_EQ(*v.gs_captured_nm, 6.0);
    EXPECT_EQ(v.display_disagrees_s, 5);
    EXPECT_NE(std::find(v.failures.begin(), v.failures.end(),
                        "the PFD and the autopilot disagree on the glide slope's capture for 5 s"),
              v.failures.end());
    // Flown level over the runway, the PFD calling GS: never captured.
    std::vector<fly::Sample> level{at(9.0, 2600, "LOC ", "ALT ", true, false)};
    for (double nm = 8.5; nm > 0.1; nm -= 0.5) level.push_back(at(nm, 2600, "LOC ", " GS ", true, false));
    v = fly::summarize_approach(level);
    EXPECT_FALSE(v.gs_captured_nm);
    EXPECT_NE(std::find(v.failures.begin(), v.failures.end(), "the glide slope not captured"), v.failures.end());
    // A frame's lag is no disagreement.
    late.erase(late.begin() + 3, late.begin() + 6);
    EXPECT_TRUE(fly::summarize_approach(late).failures.empty()) << fly::summarize_approach(late).failures.front();
}

// A localiser taken alone first (NAV on a close-in join, the crew then
// arming APP once established) is the autopilot's capture where it was
// made, not where APP came; and the PFD must agree with the autopilot on
// it from the tuning on. Each case: tuned from 12 NM, the localiser's
// capture at `loc_nm` (the crew's phase then), APP armed at 7 NM, the glide
// slope captured at 6 NM and flown down.
TEST(ApproachVerdict, ALocaliserTakenBeforeAPPIsReportedWhereTheAutopilotTookIt) {
    struct Case {
        double loc_nm;
        Phase phase_at_loc;
        int shown_early_s;  // seconds the PFD shows LOC before the autopilot has it
        double want_loc_nm;
        int want_disagree_s;
    } cases[] = {
        {9.0, Phase::Tuned, 0, 9.0, 0},      // under NAV on the join: reported at 9 NM
        {10.5, Phase::Tuned, 0, 10.5, 0},
        {6.5, Phase::Armed, 0, 6.5, 0},      // under APP, as before
        {9.0, Phase::Tuned, 4, 9.0, 4},      // shown before flown while tuned: counted
        {9.0, Phase::Tuned, 1, 9.0, 1},
    };
    for (const Case& c : cases) {
        std::vector<fly::Sample> v;
        const auto at = [&](double nm, double ft, Phase phase, const char* lateral, const char* vertical, bool loc, bool glide) {
            fly::Sample s;
            s.t = static_cast<double>(v.size());
            s.approach_phase = static_cast<int>(phase);
            s.threshold_nm = nm, s.above_threshold_ft = ft, s.ias_kt = 118, s.target_kt = 118;
            s.fma_lateral = lateral, s.fma_vertical = vertical, s.ap_localizer = loc, s.ap_glide = glide;
            v.push_back(s);
        };
        int early = c.shown_early_s;
        for (double nm = 12.0; nm > c.loc_nm + 0.05; nm -= 0.25) {
            const bool shown = nm <= c.loc_nm + 0.25 * early + 0.05;
            at(nm, 2600, Phase::Tuned, shown ? "LOC " : "LNAV", "ALT ", false, false);
        }
        for (double nm = c.loc_nm; nm > 6.05; nm -= 0.25)
            at(nm, 2600, nm > 7.0 ? c.phase_at_loc : Phase::Armed, "LOC ", "ALT ", true, false);
        for (double nm = 6.0; nm > 0.45; nm -= 0.25) at(nm, 50 + nm * 318, Phase::Configured, "LOC ", " GS ", true, true);
        at(0.4, 190, Phase::Minimums, "LOC ", " GS ", true, true);
        const auto r = fly::summarize_approach(v);
        SCOPED_TRACE(testing::Message() << "LOC at " << c.loc_nm << " NM, shown " << c.shown_early_s << " s early");
        ASSERT_TRUE(r.loc_captured_nm && r.gs_captured_nm);
        EXPECT_NEAR(*r.loc_captured_nm, c.want_loc_nm, 1e-9);
        EXPECT_NEAR(*r.gs_captured_nm, 6.0, 1e-9);
        EXPECT_FALSE(r.glide_first);
        EXPECT_EQ(r.localiser_disagrees_s, c.want_disagree_s);
        EXPECT_NE(fly::approach_line(fly::Approach{"ILS", "TEST", "09"}, r).find("LOC captured " + std::to_string(static_cast<int>(c.want_loc_nm))),
                  std::string::npos);
    }
}

// The captures in their order: the localiser first, the glide slope only
// once the localiser is established (its needle within half a dot, the
// track within 15 degrees of the course, the wings within 10 degrees of
// level).  Each case flies in from 10 NM, level at 2600 ft until the glide
// slope's capture, then down it; the localiser `loc_dots` off at the glide
// slope's capture, the heading (the aircraft's track: the samples stand
// still) `track_off` degrees off the course 090 and the bank `bank`
// degrees there, centred and level after.
TEST(ApproachVerdict, TheGlideSlopeIsCapturedAfterTheLocaliserOnceItIsEstablished) {
    const auto approach = [](double loc_nm, double gs_nm, double loc_dots, double track_off, double bank) {
        std::vector<fly::Sample> out;
        for (double nm = 10; nm > 0.3; nm -= 0.1) {
            fly::Sample s;
            s.t = (10 - nm) * 30;  // 120 kt
            const bool loc = nm <= loc_nm + 1e-9, glide = nm <= gs_nm + 1e-9;
            s.threshold_nm = nm, s.above_threshold_ft = glide ? std::min(2600.0, 50 + nm * 318) : 2600;
            s.approach_phase = static_cast<int>(s.above_threshold_ft <= 200 ? Phase::Minimums : Phase::Configured);
            s.ias_kt = s.target_kt = 118;
            s.ap_localizer = loc, s.ap_glide = glide;
            s.fma_lateral = loc ? "LOC " : "LOC*", s.fma_vertical = glide ? " GS " : "ALT ";
            const bool capture = glide && out.empty() == false && !out.back().ap_glide;
            s.loc_dots = capture ? loc_dots : loc ? 0.0 : 2.5;
            s.hdg_true = 90 + (capture ? track_off : 0), s.bank_deg = capture ? bank : 0;
            out.push_back(s);
        }
        return out;
    };
    const std::string unestablished = "the glide slope captured before the localiser was established: the localiser ";
    struct Case {
        double loc_nm, gs_nm, loc_dots, track_off, bank;
        const char* captures;
        std::vector<std::string> failures;
    } cases[] = {
        {9.0, 6.0, 0.1, 2, 1, "LOC captured 9.0 NM out, then GS 6.0 NM out 90 s later with LOC 0.10 dot", {}},
        {6.0, 6.0, -0.5, -15, -10, "LOC captured 6.0 NM out, then GS 6.0 NM out 0 s later with LOC 0.50 dot", {}},
        {6.0, 6.0, -1.0, 0, 0, "LOC captured 6.0 NM out, then GS 6.0 NM out 0 s later with LOC 1.00 dot",
         {unestablished + "1.00 dot off, the track 0 deg off its course, banked 0 deg (0.5 dot, 15 deg, 10 deg allowed)"}},
        {9.0, 6.0, 0.64, 12, 4, "LOC captured 9.0 NM out, then GS 6.0 NM out 90 s later with LOC 0.64 dot",
         {unestablished + "0.64 dot off, the track 12 deg off its course, banked 4 deg (0.5 dot, 15 deg, 10 deg allowed)"}},
        // Mid-join: the needle in, the track and the wings not yet.
        {6.0, 6.0, 0.3, 26, 3, "LOC captured 6.0 NM out, then GS 6.0 NM out 0 s later with LOC 0.30 dot",
         {unestablished + "0.30 dot off, the track 26 deg off its course, banked 3 deg (0.5 dot, 15 deg, 10 deg allowed)"}},
        {6.0, 6.0, 0.3, -17, -2, "LOC captured 6.0 NM out, then GS 6.0 NM out 0 s later with LOC 0.30 dot",
         {unestablished + "0.30 dot off, the track 17 deg off its course, banked 2 deg (0.5 dot, 15 deg, 10 deg allowed)"}},
        {6.5, 6.0, 0.2, 8, 20, "LOC captured 6.5 NM out, then GS 6.0 NM out 15 s later with LOC 0.20 dot",
         {unestablished + "0.20 dot off, the track 8 deg off its course, banked 20 deg (0.5 dot, 15 deg, 10 deg allowed)"}},
        {6.5, 6.0, 0.2, 8, -11, "LOC captured 6.5 NM out, then GS 6.0 NM out 15 s later with LOC 0.20 dot",
         {unestablished + "0.20 dot off, the track 8 deg off its course, banked 11 deg (0.5 dot, 15 deg, 10 deg allowed)"}},
        {3.7, 5.2, 2.3, 0, 0, "GS captured 5.2 NM out with LOC 2.30 dot, then LOC 3.7 NM out 45 s later",
         {"the glide slope captured before the localiser",
          unestablished + "2.30 dot off, the track 0 deg off its course, banked 0 deg (0.5 dot, 15 deg, 10 deg allowed)"}},
        {9.0, 0, 0, 0, 0, "LOC captured 9.0 NM out, GS not captured", {}},
    };
    for (const Case& c : cases) {
        const auto v = fly::summarize_approach(approach(c.loc_nm, c.gs_nm, c.loc_dots, c.track_off, c.bank), 3.0, std::nullopt, 90.0);
        const std::string line = fly::approach_line(fly::Approach{"ILS", "TEST", "09"}, v);
        EXPECT_EQ(line.substr(line.find("capture, ") + 9), c.captures) << line;
        if (c.gs_nm > 0) {
            EXPECT_EQ(v.failures, c.failures) << c.captures;
        } else {
            EXPECT_NE(std::find(v.failures.begin(), v.failures.end(), "the glide slope not captured"), v.failures.end());
        }
    }
    // Without the localiser's course the track is not judged, the needle and the bank are.
    const auto v = fly::summarize_approach(approach(6.0, 6.0, 0.3, 26, 3));
    EXPECT_TRUE(v.failures.empty()) << v.failures.front();
    EXPECT_FALSE(v.track_at_glide_deg);
}

// The localiser settled before the glide slope where the join left time
// for it.  Level under the glide path, the localiser's needle in the
// capture band from `band_s` (leaving it again at `out_s`, where given), the
// autopilot's captures at `loc_s` and `gs_s`: captured together, or the
// glide slope within 10 s, after the needle had lain 20 s or more in the
// band (the glide slope's needle off its stop: inside its coverage, where
// APP is armed), APP was armed late; a late join (the needle in the band
// only seconds before the glide slope came) leaves no time, and is not
// blamed.
TEST(ApproachVerdict, TheLocaliserSettlesBeforeTheGlideSlopeWhereTheJoinLeftTime) {
    const auto approach = [](double band_s, double out_s, double back_s, double loc_s, double gs_s, double glide_s = 0) {
        std::vector<fly::Sample> out;
        for (double t = 0; t <= 300; t += 1) {
            fly::Sample s;
            s.t = t, s.threshold_nm = 10 - t / 30, s.approach_phase = static_cast<int>(t < 40 ? Phase::Tuned : Phase::Armed);
            s.above_threshold_ft = std::min(2600.0, 50 + s.threshold_nm * 318);
            const bool in_band = t >= band_s && !(t >= out_s && t < back_s);
            s.loc_dots = t >= loc_s ? 0.05 : in_band ? -0.4 : 2.8;
            s.gs_dots = t >= glide_s ? -1.0 : -2.82;  // on its stop till then (out of its coverage)
            s.ias_kt = s.target_kt = 118;
            s.ap_localizer = t >= loc_s, s.ap_glide = t >= gs_s;
            s.fma_lateral = s.ap_localizer ? "LOC " : "LNAV", s.fma_vertical = s.ap_glide ? " GS " : "ALT ";
            out.push_back(s);
        }
        return out;
    };
    constexpr double kNever = 1e9;
    struct Case {
        const char* what;
        double band_s, out_s, back_s, loc_s, gs_s;
        const char* failure;
        double glide_s = 0;
    } cases[] = {
        {"in the band 60 s, both captured together", 20, kNever, kNever, 80, 80,
         "the glide slope captured 0 s after the localiser (10 s to settle), 60 s after the localiser's needle came "
         "into the capture band with the glide slope's off its stop: APP armed late"},
        {"in the band 60 s, the glide slope 8 s after the localiser", 20, kNever, kNever, 72, 80,
         "the glide slope captured 8 s after the localiser (10 s to settle), 60 s after the localiser's needle came "
         "into the capture band with the glide slope's off its stop: APP armed late"},
        {"in the band 60 s, the localiser captured 10 s before", 20, kNever, kNever, 70, 80, nullptr},
        {"a late join: in the band 12 s, both together", 68, kNever, kNever, 80, 80, nullptr},
        {"crossed the band early, back in it 15 s before", 10, 14, 65, 80, 80, nullptr},
        {"in the band 60 s, the glide slope received only 12 s before", 20, kNever, kNever, 76, 80, nullptr, 68},
        {"in the band 60 s, the glide slope received 30 s before", 20, kNever, kNever, 76, 80,
         "the glide slope captured 4 s after the localiser (10 s to settle), 30 s after the localiser's needle came "
         "into the capture band with the glide slope's off its stop: APP armed late",
         50},
        {"crossed the band early, back in it 40 s before", 10, 14, 40, 80, 80,
         "the glide slope captured 0 s after the localiser (10 s to settle), 40 s after the localiser's needle came "
         "into the capture band with the glide slope's off its stop: APP armed late"},
    };
    const std::string late = "APP armed late";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto v = fly::summarize_approach(approach(c.band_s, c.out_s, c.back_s, c.loc_s, c.gs_s, c.glide_s));
        ASSERT_TRUE(v.captures_apart_s);
        EXPECT_DOUBLE_EQ(*v.captures_apart_s, c.gs_s - c.loc_s);
        const auto named = std::find_if(v.failures.begin(), v.failures.end(),
                                        [&](const std::string& f) { return f.find(late) != std::string::npos; });
        if (c.failure) {
            ASSERT_NE(named, v.failures.end());
            EXPECT_EQ(*named, c.failure);
        } else {
            EXPECT_EQ(named, v.failures.end()) << *named;
        }
    }
}

// A join too close in: level at the approach fix's altitude (1374 ft over
// the threshold, which the glide path comes down to 4.2 NM out), APP armed
// 3.6 NM out, the localiser captured `loc_nm` out.  Captured only once the
// path lies under the aircraft, the glide slope is never met from below,
// and the verdict says why; captured first, the glide slope follows; still
// under the path at the capture, a glide slope not captured is not blamed
// on the join.
TEST(ApproachVerdict, ALocaliserCapturedAboveTheGlideSlopeIsAJoinTooCloseIn) {
    const auto join = [](double loc_nm, double level_ft, bool glide) {
        std::vector<fly::Sample> out;
        bool on_glide = false;
        for (double nm = 8; nm > 0.3; nm -= 0.1) {
            fly::Sample s;
            const double path_ft = 50 + nm * 318;
            const bool loc = nm <= loc_nm + 1e-9;
            on_glide = on_glide || (glide && loc && path_ft <= level_ft);
            s.threshold_nm = nm, s.above_threshold_ft = on_glide ? path_ft : level_ft;
            s.gs_dots = std::clamp((s.above_threshold_ft - path_ft) / (nm * 30), -2.8, 2.8);
            s.approach_phase = static_cast<int>(nm > 3.6 ? Phase::Tuned : s.above_threshold_ft <= 200 ? Phase::Minimums
                                                                                                      : Phase::Armed);
            s.ias_kt = s.target_kt = 118;
            s.ap_localizer = loc, s.ap_glide = on_glide;
            s.fma_lateral = loc ? "LOC " : "LNAV", s.fma_vertical = on_glide ? " GS " : "ALT ";
            out.push_back(s);
        }
        return out;
    };
    const std::string too_close = "a join too close in to meet the glide slope from below";
    struct Case {
        double loc_nm, level_ft;
        bool glide;
        const char* failure;  // the one naming the join, or none
    } cases[] = {
        {3.0, 1374, false,
         "the localiser captured 3.0 NM out with the aircraft 2.80 dot above the glide slope, which came down to its "
         "altitude 4.1 NM out: a join too close in to meet the glide slope from below"},
        {3.4, 1600, false,
         "the localiser captured 3.4 NM out with the aircraft 2.80 dot above the glide slope, which came down to its "
         "altitude 4.8 NM out: a join too close in to meet the glide slope from below"},
        {3.5, 1000, false, nullptr},
        {4.8, 1374, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "LOC " << c.loc_nm << " NM out, level at " << c.level_ft << " ft");
        const auto v = fly::summarize_approach(join(c.loc_nm, c.level_ft, c.glide));
        const auto named = std::find_if(v.failures.begin(), v.failures.end(),
                                        [&](const std::string& f) { return f.find(too_close) != std::string::npos; });
        if (c.failure) {
            ASSERT_NE(named, v.failures.end());
            EXPECT_EQ(*named, c.failure);
        } else {
            EXPECT_EQ(named, v.failures.end());
        }
        EXPECT_EQ(v.gs_captured_nm.has_value(), c.glide);
    }
}

// What the PFD shows against the autopilot's modes, every second from the
// arming of APP, and the glide slope met from below without a dive under
// it.  Each case flies in from 12 NM at 120 kt (30 s a mile): level at
// `level_ft` above the threshold until `step_nm`, then at `step_ft` (a dive
// where given), APP armed at `arm_nm` (the display's GS* and GS from the
// glide slope's needle alone from there), the localiser's needle in the
// capture band from `band_nm` and the autopilot's localiser from `loc_nm`,
// its glide slope where the needle comes into the band with the localiser
// had, down the path after.
TEST(ApproachVerdict, ThePfdShowsTheAutopilotsCapturesAndTheGlideSlopeIsMetWithoutADive) {
    struct Case {
        const char* what;
        double level_ft, step_nm, step_ft, arm_nm, band_nm, loc_nm;
        std::vector<std::string> failures;
    } cases[] = {
        {"a standard intercept: 2500 ft, established 12 NM out", 2500, 0, 2500, 11.8, 11.9, 11.8, {}},
        {"a join close in met from 1300 ft", 1300, 0, 1300, 4.4, 4.4, 4.4, {}},
        {"APP armed 34 degrees off the course: GS before the autopilot has the localiser", 1300, 0, 1300, 5.6, 3.8,
         3.8, {"the PFD and the autopilot disagree on the glide slope's capture for 4 s"}},
        {"the localiser shown before the autopilot has it", 2500, 0, 2500, 11.8, 11.9, 10.8, {"the PFD and the autopilot disagree on the localiser's capture for 10 s"}},
        {"the late join's dive: 2200 to 1500 ft between 7.5 and 6 NM", 1970, 7.5, 1270, 6.0, 7.3, 7.1,
         {"down to 1270 ft above the threshold before the glide slope's capture, 308 ft under the 1578 ft that meeting it "
          "within 2.5 NM of the localiser (had 7.3 NM out) needs: a dive under the glide slope"}},
        {"the step after a 90-degree join at a fix 8 NM out, met within 2.5 NM", 2200, 7.8, 1300, 5.9, 6.0, 5.9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<fly::Sample> samples;
        bool glide = false;
        for (int i = 0; i <= 118; ++i) {
            const double nm = 12 - i * 0.1;
            fly::Sample s;
            s.t = i * 3.0;
            s.threshold_nm = nm;
            // The autopilot takes the localiser only once APP is armed.
            const bool armed = nm <= c.arm_nm + 1e-9, loc = armed && nm <= c.loc_nm + 1e-9;
            const double path_ft = 50 + nm * 318.4;
            const double level = nm <= c.step_nm + 1e-9 ? c.step_ft : c.level_ft;
            // The glide slope's needle: 0.7 degrees full scale, 127 units.
            const auto needle_at = [&](double ft) {
                const double off_deg = std::atan2(ft - path_ft, nm * 6076.12) * 57.29578;
                return std::clamp(-off_deg / 0.7 * 127, -127.0, 127.0);
            };
            glide = glide || (armed && loc && std::fabs(needle_at(level)) <= 40);
            s.above_threshold_ft = glide ? path_ft : level;
            const double needle = needle_at(s.above_threshold_ft);
            s.approach_phase = static_cast<int>(s.above_threshold_ft <= 200 ? Phase::Minimums : armed ? Phase::Armed : Phase::Tuned);
            s.ias_kt = s.target_kt = 118;
            s.loc_dots = nm <= c.band_nm + 1e-9 ? 0.2 : 2.5;
            s.gs_dots = -needle / fly::kNeedlePerDot;
            s.ap_localizer = loc, s.ap_glide = glide;
            s.fma_lateral = !armed ? "LNAV" : std::fabs(s.loc_dots) * fly::kNeedlePerDot <= 40 ? "LOC " : "LOC*";
            s.fma_vertical = !armed || std::fabs(needle) >= 119 ? "ALT " : std::fabs(needle) > 40 ? " GS*" : " GS ";
            samples.push_back(s);
        }
        const auto v = fly::summarize_approach(samples);
        EXPECT_EQ(v.failures, c.failures) << fly::approach_line(fly::Approach{"ILS", "TEST", "09"}, v);
    }
}

}  // namespace
