#include <gtest/gtest.h>

#include "simhost/fly/approach.h"
#include "simhost/fly/geo.h"

namespace {

using fly::ApproachCrew;
using Phase = fly::ApproachCrew::Phase;

TEST(Approach, FrequencyWordsAndFigures) {
    EXPECT_EQ(fly::nav_bcd(109.50), 0x0950u);
    EXPECT_EQ(fly::nav_bcd(110.55), 0x1055u);
    EXPECT_EQ(fly::nav_bcd(108.10), 0x0810u);
    EXPECT_EQ(fly::approach_figures("72-500").landing_flaps_deg, 30);
    EXPECT_EQ(fly::approach_figures("42-500").landing_flaps_deg, 35);
    EXPECT_LT(fly::approach_figures("42-500").vle_kt, fly::approach_figures("72-500").vle_kt);
}

// A runway on the equator whose course is 090: the aircraft on its
// extended centre line `nm` out, at `alt` feet.
struct Fixture {
    fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, 3};
    ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
    fly::Sample at(double nm, double alt, double ias, double vs = -1000) {
        fly::Sample s;
        s.lat = 0, s.lon = -nm / 60.0, s.alt_ft = alt, s.ias_kt = ias, s.vs_fpm = vs, s.hdg_true = 90;
        return s;
    }
    fly::ApproachReadings heard(bool final_leg, double gs_needle = -60, const char* vertical = "") {
        fly::ApproachReadings r;
        r.nav1_signal = r.localizer = r.glide_valid = true;
        r.gs_needle = gs_needle;
        r.magnetic_variation = 3;
        r.fma_vertical = vertical;
        r.vref_kt = 113;
        r.final_leg = final_leg;
        return r;
    }
};

TEST(Approach, CrewTunesDescendsArmsAndConfigures) {
    Fixture f;
    // Out of reach, or not yet descending: nothing.
    EXPECT_FALSE(f.crew.step(f.at(50, 9000, 220), f.heard(false), true, 0.5).nav1_bcd);
    EXPECT_FALSE(f.crew.step(f.at(40, 9000, 220), f.heard(false), false, 0.5).nav1_bcd);
    // Inside 45 NM in the descent: the ILS tuned, its magnetic course set,
    // VNAV off, VS.
    auto a = f.crew.step(f.at(40, 9000, 220), f.heard(false), true, 0.5);
    EXPECT_EQ(a.nav1_bcd, 0x1030u);
    EXPECT_EQ(a.nav1_course, 87);
    EXPECT_TRUE(a.push_vs && a.show_pfd);
    EXPECT_EQ(f.crew.phase(), Phase::Tuned);
    EXPECT_TRUE(f.crew.flying());
    // Too shallow a descent: the wheel a click down; the power for 210 kt.
    a = f.crew.step(f.at(35, 9000, 230, -400), f.heard(false), true, 0.5);
    EXPECT_EQ(a.vs_clicks, -1);
    EXPECT_EQ(f.crew.target_kt(), 210);
    ASSERT_TRUE(a.power);
    EXPECT_LT(*a.power, 0.5);  // too fast: less power
    // The intercept altitude, 2500 ft above the threshold: ALT.
    a = f.crew.step(f.at(25, 3020, 180, -1000), f.heard(false), true, *a.power);
    EXPECT_TRUE(a.push_alt);
    EXPECT_EQ(f.crew.target_kt(), 180);
    // Not yet on the last leg: no APP.
    EXPECT_FALSE(f.crew.step(f.at(15, 3000, 180, 0), f.heard(false), true, 0.4).push_app);
    // On it, below the path and level: APP.
    a = f.crew.step(f.at(14, 3000, 180, 0), f.heard(true), true, 0.4);
    EXPECT_TRUE(a.push_app);
    EXPECT_EQ(f.crew.phase(), Phase::Armed);
    // The glide slope alive but too fast for flaps 15 (185 kt less 5): 150 kt wanted, no flaps.
    a = f.crew.step(f.at(12, 3000, 182, 0), f.heard(true, -80), true, 0.3);
    EXPECT_FALSE(a.flaps_deg);
    EXPECT_EQ(f.crew.target_kt(), 150);
    a = f.crew.step(f.at(11.5, 3000, 178, 0), f.heard(true, -80), true, 0.2);
    EXPECT_EQ(a.flaps_deg, 15.0);
    // Captured: gear down; the landing flaps below their 150 kt; Vref + 5.
    a = f.crew.step(f.at(9, 3000, 160, -600), f.heard(true, 0, " GS "), true, 0.2);
    EXPECT_TRUE(a.gear_down);
    EXPECT_FALSE(a.flaps_deg);
    EXPECT_EQ(f.crew.target_kt(), 118);
    a = f.crew.step(f.at(8.5, 2900, 144, -600), f.heard(true, 0, " GS "), true, 0.2);
    EXPECT_EQ(a.flaps_deg, 30.0);
    EXPECT_EQ(f.crew.phase(), Phase::Configured);
    // The decision height.
    f.crew.step(f.at(0.6, 690, 118, -600), f.heard(true, 0, " GS "), true, 0.3);
    EXPECT_EQ(f.crew.phase(), Phase::Minimums);
}

TEST(Approach, AboveThePathArmsInTheDescent) {
    Fixture f;
    f.crew.step(f.at(40, 9000, 220), f.heard(false), true, 0.5);
    const auto a = f.crew.step(f.at(14, 6000, 180, -1200), f.heard(true, 80), true, 0.3);
    EXPECT_TRUE(a.push_app);
    EXPECT_FALSE(a.push_alt);
}

// One stabilised second between 1000 ft and the decision height, captured,
// on the beams and on speed; each case spoils it one way.
TEST(Approach, VerdictFromThousandFeetToTheDecisionHeight) {
    const auto good = [] {
        fly::Sample s;
        s.approach_phase = static_cast<int>(Phase::Configured);
        s.above_threshold_ft = 600, s.threshold_nm = 1.8;
        s.loc_dots = 0.1, s.gs_dots = -0.3, s.ias_kt = 120, s.target_kt = 118;
        s.fma_lateral = "LOC ", s.fma_vertical = " GS ";
        return s;
    };
    const auto minimums = [] {
        fly::Sample s;
        s.approach_phase = static_cast<int>(Phase::Minimums);
        s.above_threshold_ft = 190;
        s.ias_kt = 118, s.target_kt = 118, s.fma_lateral = "LOC ", s.fma_vertical = " GS ";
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
        {"slow", [](fly::Sample& s) { s.ias_kt = 112; }, "speed 6 kt below / 0 kt above 118 kt (5 / 10 allowed)"},
        {"fast", [](fly::Sample& s) { s.ias_kt = 129; }, "speed 0 kt below / 11 kt above 118 kt (5 / 10 allowed)"},
        {"capturing", [](fly::Sample& s) { s.fma_vertical = " GS*"; }, "LOC and GS not both captured for 1 s below 1000 ft"},
    };
    for (const Case& c : cases) {
        fly::Sample s = good();
        c.spoil(s);
        // The climb from the origin, below 1000 ft over the destination's
        // threshold but before the approach was armed, counts for nothing.
        fly::Sample climb = good();
        climb.approach_phase = static_cast<int>(Phase::Enroute);
        climb.loc_dots = 2.8, climb.fma_lateral = "LNAV";
        const auto v = fly::summarize_approach({climb, s, minimums()});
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
}

}  // namespace
