#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "simhost/fly/approach.h"
#include "simhost/fly/geo.h"
#include "simhost/fly/track_png.h"
#include "simhost/fly/tests/approach_fixture.h"

namespace {

using fly::ApproachCrew;
using fly::test::Fixture;
using fly::test::with;
using Phase = fly::ApproachCrew::Phase;

TEST(Approach, FrequencyWordsAndFigures) {
    EXPECT_EQ(fly::nav_bcd(109.50), 0x0950u);
    EXPECT_EQ(fly::nav_bcd(110.55), 0x1055u);
    EXPECT_EQ(fly::nav_bcd(108.10), 0x0810u);
    const auto atr72 = fly::approach_figures("72-500"), atr42 = fly::approach_figures("42-500");
    EXPECT_EQ(atr72.landing_flaps_deg, 30);
    EXPECT_EQ(atr42.landing_flaps_deg, 35);
    EXPECT_LT(atr42.vlo_kt, atr72.vlo_kt);
    // A flap position takes the limit of its setting, one between settings
    // that of the next; flaps up none.
    EXPECT_EQ(atr72.vfe_for(15), 185);
    EXPECT_EQ(atr72.vfe_for(14.99), 185);
    EXPECT_EQ(atr72.vfe_for(30), 150);
    EXPECT_EQ(atr42.vfe_for(25), 160);
    EXPECT_EQ(atr42.vfe_for(20), 160);
    EXPECT_EQ(atr72.vfe_for(0), 0);
}

TEST(Approach, CrewTunesDescendsUnderAltSelArmsAndConfigures) {
    Fixture f;
    // Out of reach, or not yet descending: nothing.
    EXPECT_FALSE(f.crew.step(f.at(50, 9000, 220), f.heard(false), true, 0.5).nav1_bcd);
    EXPECT_FALSE(f.crew.step(f.at(40, 9000, 220), f.heard(false), false, 0.5).nav1_bcd);
    // Inside 45 NM in the descent: the ILS tuned, its magnetic course set,
    // ALT SEL to the constraint ahead (above the intercept altitude), VS.
    auto a = f.crew.step(f.at(40, 9000, 220), with(f.heard(false), 6000, std::nullopt), true, 0.5);
    EXPECT_EQ(a.nav1_bcd, 0x1030u);
    EXPECT_EQ(a.nav1_course, 87);
    EXPECT_EQ(a.alt_sel, 6000);
    EXPECT_TRUE(a.push_vs && a.show_pfd);
    EXPECT_EQ(f.crew.phase(), Phase::Tuned);
    EXPECT_TRUE(f.crew.flying());
    // In VS: the wheel to 1400 ft/min down; the power for 210 kt.
    a = f.crew.step(f.at(35, 9000, 230, -1100), with(f.heard(false), 6000, -1100), true, 0.5);
    EXPECT_EQ(a.vs_clicks, -3);
    EXPECT_FALSE(a.push_vs);
    EXPECT_EQ(f.crew.target_kt(), 210);
    ASSERT_TRUE(a.power);
    EXPECT_LT(*a.power, 0.5);  // too fast: less power
    // Close to ALT SEL the wheel is left alone; captured (ALT), held there
    // while the constraint lies ahead.
    EXPECT_EQ(f.crew.step(f.at(30, 6600, 200), with(f.heard(false), 6000, -1400), true, 0.4).vs_clicks, 0);
    a = f.crew.step(f.at(20, 6000, 180, 0), with(f.heard(false), 6000, std::nullopt), true, 0.4);
    EXPECT_EQ(a.alt_sel, 6000);
    EXPECT_FALSE(a.push_vs);
    EXPECT_EQ(f.crew.target_kt(), 170);
    // Inside 15 NM, level above the glide path (4460 ft above the threshold
    // 14 NM out): landing configuration before the step down, each below
    // its limit speed with 15 kt to spare (the gear 5), and the approach
    // speed, Vref + 5.
    a = f.crew.step(f.at(14, 6000, 171, 0), with(f.heard(false), 6000, std::nullopt), true, 0.4);
    EXPECT_FALSE(a.flaps_deg || a.gear_down);
    EXPECT_EQ(f.crew.target_kt(), 118);
    a = f.crew.step(f.at(13.9, 6000, 166, 0), with(f.heard(false), 6000, std::nullopt), true, 0.1);
    EXPECT_EQ(a.flaps_deg, 15.0);
    EXPECT_FALSE(a.gear_down);
    a = f.crew.step(f.at(13.8, 6000, 140, 0), with(f.heard(false), 6000, std::nullopt), true, 0.1);
    EXPECT_TRUE(a.gear_down);
    EXPECT_FALSE(a.flaps_deg);
    a = f.crew.step(f.at(13.7, 6000, 135, 0), with(f.heard(false), 6000, std::nullopt), true, 0.1);
    EXPECT_EQ(a.flaps_deg, 30.0);
    EXPECT_EQ(f.crew.phase(), Phase::Tuned);
    // Passed: the step down, VS pushed.  The intercept altitude planned is
    // lower than 2500 ft above the threshold from this close (a mile level
    // under the glide path at 1300 ft/min, 100 kt over the ground), but the
    // localiser has been had since 40 NM out (its needle centred): the
    // crew selects no lower than the 2500 ft above the threshold that
    // meets the glide slope within 2.5 NM of it.
    auto close = f.at(11.5, 6000, 120, 0);
    close.gs_kt = 100;
    a = f.crew.step(close, with(f.heard(true, 60), 1800, std::nullopt), true, 0.3);
    EXPECT_EQ(f.crew.intercept_ft(), 2300);
    EXPECT_EQ(a.alt_sel, 3000);
    EXPECT_TRUE(a.push_vs);
    EXPECT_EQ(f.crew.target_kt(), 118);
    a = f.crew.step(f.at(11.4, 5950, 120, -100), with(f.heard(true, 60), 1800, 0), true, 0.3);
    EXPECT_EQ(a.vs_clicks, -13);
    // Speeding up 5 kt over at idle: the wheel gives back 100 ft/min.
    a = f.crew.step(f.at(10, 5000, 126, -1300), with(f.heard(true, 60), 1800, -1300), true, 0);
    EXPECT_EQ(a.vs_clicks, 1);
    // Above the glide path no APP; through it and not yet 2 dots under
    // none either; 2 dots under: ALT, then APP, configured already (the
    // localiser has time to be captured before the glide slope).
    a = f.crew.step(f.at(8, 3300, 120, -1200), with(f.heard(true, 20), 1800, -1200), true, 0.1);
    EXPECT_FALSE(a.push_alt || a.push_app);
    a = f.crew.step(f.at(7.6, 2900, 120, -1200), with(f.heard(true, -60), 1800, -1200), true, 0.1);
    EXPECT_FALSE(a.push_alt || a.push_app);
    a = f.crew.step(f.at(7.5, 2700, 120, -1200), with(f.heard(true, -95), 1800, -1200), true, 0.1);
    EXPECT_TRUE(a.push_alt);
    EXPECT_FALSE(a.push_app);
    a = f.crew.step(f.at(7.3, 2650, 119, -300), with(f.heard(true, -95), 1800, std::nullopt), true, 0.3);
    EXPECT_TRUE(a.push_app);
    EXPECT_EQ(f.crew.phase(), Phase::Armed);
    a = f.crew.step(f.at(7.1, 2650, 118, 0), f.heard(true, -25), true, 0.5);
    EXPECT_FALSE(a.flaps_deg || a.gear_down);
    EXPECT_EQ(f.crew.phase(), Phase::Configured);
    // The decision height.
    f.crew.step(f.at(0.6, 690, 118, -600), f.heard(true, 0, " GS "), true, 0.3);
    EXPECT_EQ(f.crew.phase(), Phase::Minimums);
}

// Level below the glide path: APP armed once the glide slope is received,
// flaps 15 and 150 kt on the localiser, and with the glide slope near (1.2
// degrees under the path, before its needle leaves the stop) the gear, the
// landing flaps and the approach speed before it is met.
TEST(Approach, WithNoConstraintTheGlideSlopeIsMetLevelFromBelowConfigured) {
    Fixture f;
    f.crew.step(f.at(40, 9000, 220), f.heard(false), true, 0.5);
    EXPECT_EQ(f.crew.intercept_ft(), 3000);  // 2500 ft above the threshold
    // Captured by ALT SEL (no VS any more): level, APP the next second once
    // the glide slope is received.
    auto no_glide = f.heard(true, 0);
    no_glide.glide_valid = false;
    auto a = f.crew.step(f.at(16.2, 3000, 180, 0), no_glide, true, 0.3);
    EXPECT_FALSE(a.push_app);
    a = f.crew.step(f.at(16.1, 3000, 180, 0), no_glide, true, 0.3);
    EXPECT_FALSE(a.push_app);
    a = f.crew.step(f.at(16, 3000, 180, 0), f.heard(true, -127), true, 0.3);
    EXPECT_TRUE(a.push_app);
    EXPECT_FALSE(a.push_alt || a.push_vs || a.gear_down || a.flaps_deg);
    a = f.crew.step(f.at(15.5, 3000, 172, 0), f.heard(true, -100), true, 0.3);
    EXPECT_FALSE(a.flaps_deg);  // not yet 15 kt below VFE 185
    EXPECT_EQ(f.crew.target_kt(), 170);
    a = f.crew.step(f.at(15.3, 3000, 168, 0), f.heard(true, -100), true, 0.3);
    EXPECT_EQ(a.flaps_deg, 15.0);
    EXPECT_EQ(f.crew.target_kt(), 150);
    // 2500 ft above the threshold: 1.2 degrees under the path 12.9 NM out.
    a = f.crew.step(f.at(13.1, 3000, 150, 0), f.heard(true, -127), true, 0.3);
    EXPECT_FALSE(a.gear_down);
    EXPECT_EQ(f.crew.target_kt(), 150);
    a = f.crew.step(f.at(12.8, 3000, 150, 0), f.heard(true, -127), true, 0.3);
    EXPECT_TRUE(a.gear_down);
    EXPECT_EQ(f.crew.target_kt(), 118);
    a = f.crew.step(f.at(12.6, 3000, 136, 0), f.heard(true, -127), true, 0.3);
    EXPECT_FALSE(a.flaps_deg);
    a = f.crew.step(f.at(12.4, 3000, 134, 0), f.heard(true, -127), true, 0.3);
    EXPECT_EQ(a.flaps_deg, 30.0);
    EXPECT_EQ(f.crew.phase(), Phase::Configured);
}

// The approach speed is Vref + 5 kt, the Vref APPROACH REF gave unless it
// lies under the book's for the weight (1.23 times the stall speed in
// landing configuration): the FMC's fits, made for heavier aircraft, give
// an ATR 76-95 kt, at its stall; with none from APPROACH REF the book's.
TEST(Approach, TheApproachSpeedIsTheBooksVrefOrAboveIt) {
    EXPECT_EQ(fly::book_vref_kt(90), 111);
    EXPECT_EQ(fly::book_vref_kt(84.5), 104);
    EXPECT_EQ(fly::book_vref_kt(0), 0);
    struct Case {
        double gauges, book, target;
    } cases[] = {{113, 0, 118}, {113, 104, 118}, {113, 113, 118}, {76, 104, 109}, {95, 112, 117}, {0, 104, 109}, {0, 0, 130}};
    for (const Case& c : cases) {
        Fixture f;
        auto r = f.heard(false);
        r.vref_kt = c.gauges, r.book_vref_kt = c.book;
        f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
        r = f.heard(true, -127), r.vref_kt = c.gauges, r.book_vref_kt = c.book;
        f.crew.step(f.at(16, 3000, 170, 0), r, true, 0.3);
        f.crew.step(f.at(15.8, 3000, 170, 0), r, true, 0.3);
        ASSERT_EQ(f.crew.phase(), Phase::Armed);
        r.gs_needle = -127;
        f.crew.step(f.at(12.8, 3000, 150, 0), r, true, 0.3);
        EXPECT_EQ(f.crew.target_kt(), c.target) << c.gauges << " from APPROACH REF, book " << c.book;
    }
}

// Level 2500 ft above the threshold under the glide path, APP armed: the
// crew configures for landing 1.2 degrees under a 3-degree path (12.9 NM
// out), and on a steep one as far before the path comes down to that
// height (a 5.5-degree path meets it 4.2 NM out: configured from 9.3 NM, not
// 5.4 where its angle margin lies).
TEST(Approach, ConfiguresAsEarlyOnASteepGlidePath) {
    struct Case {
        double angle, nm;
        bool configuring;
    } cases[] = {{3.0, 13.1, false}, {3.0, 12.8, true}, {3.5, 12.3, false}, {3.5, 11.4, true},
                 {5.5, 9.6, false}, {5.5, 9.0, true}, {5.5, 6.0, true}};
    for (const Case& c : cases) {
        const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, c.angle};
        ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
        Fixture f;
        crew.step(f.at(40, 9000, 220), f.heard(false), true, 0.5);
        crew.step(f.at(16.2, 3000, 170, 0), f.heard(true, -127), true, 0.3);
        crew.step(f.at(16, 3000, 170, 0), f.heard(true, -127), true, 0.3);
        ASSERT_EQ(crew.phase(), Phase::Armed) << c.angle;
        crew.step(f.at(c.nm, 3000, 150, 0), f.heard(true, -127), true, 0.3);
        EXPECT_EQ(crew.target_kt() == 118, c.configuring) << c.angle << " degrees " << c.nm << " NM";
    }
}

// A last step begun configured for landing ends close under the glide
// path, where the display calls the capture (GS*) as soon as APP is armed:
// the crew arms it once slowed to the approach speed, or with the needle
// just outside the autopilot's capture (1.1 dots) whatever the speed.
TEST(Approach, ArmsCloseUnderTheGlidePathOnlyOnSpeed) {
    struct Case {
        double ias, needle;
        bool armed;
    } cases[] = {{135, -105, false}, {124, -105, false}, {123, -105, true}, {118, -105, true}, {135, -67, false},
                 {135, -48, true}};
    for (const Case& c : cases) {
        Fixture f;
        f.crew.step(f.at(40, 9000, 220), with(f.heard(false), 4600, std::nullopt), true, 0.5);
        // Level at 4600 ft over the last constraint inside 15 NM (above the glide path), configured
        // for landing there, then the last step down to 3000 ft.
        for (const double ias : {165.0, 160.0, 134.0, 121.0})
            f.crew.step(f.at(12.2, 4600, ias, 0), with(f.heard(false), 4600, std::nullopt), true, 0.3);
        f.crew.step(f.at(12, 4600, 120, 0), with(f.heard(true, -127), std::nullopt, std::nullopt), true, 0.3);
        ASSERT_EQ(f.crew.intercept_ft(), 3000);
        EXPECT_EQ(f.crew.target_kt(), 118);
        // Level there (ALT): armed on the first second level, or not at all.
        bool armed = false;
        for (const double nm : {10.2, 10.0})
            armed = f.crew.step(f.at(nm, 3000, c.ias, 0), with(f.heard(true, c.needle), std::nullopt, std::nullopt), true, 0.1)
                        .push_app || armed;
        EXPECT_EQ(armed, c.armed) << c.ias << " kt, needle " << c.needle;
        EXPECT_EQ(f.crew.phase() >= Phase::Armed, c.armed) << c.ias << " kt, needle " << c.needle;
    }
}

// The hands on the levers: the speed where its trend takes it, the levers
// with the vertical speed, power with the drag of gear and flaps.
TEST(Approach, PowerLeadsTheSpeed) {
    // On the localiser with flaps 15 for 150 kt, a few seconds at
    // `ias_before` and `vs_before`, then one at `ias` and `vs`.
    const auto power = [](double ias_before, double ias, double vs_before, double vs, double needle = -100) {
        Fixture f;
        f.armed();
        f.crew.step(f.at(15.5, 3000, 168, vs_before), f.heard(true, -100), true, 0.3);  // flaps 15, 150 kt
        f.crew.step(f.at(15.2, 3000, ias_before, vs_before), f.heard(true, -100), true, 0.3);
        f.crew.step(f.at(15, 3000, ias_before, vs_before), f.heard(true, -100), true, 0.3);
        return f.crew.step(f.at(14.9, 3000, ias, vs), f.heard(true, needle), true, 0.3).power.value_or(-1);
    };
    // Coming down to 150 kt at 2 kt a second: power on before reaching it.
    EXPECT_GT(power(160, 158, 0, 0), power(158, 158, 0, 0) + 0.2);
    // The nose going down 600 ft/min: less power; coming up from it: more.
    EXPECT_LT(power(150, 150, 0, -600), power(150, 150, 0, 0) - 0.2);
    EXPECT_GT(power(150, 150, -600, 0), power(150, 150, -600, -600) + 0.2);
    // The glide slope alive on the approach speed: gear and landing flaps
    // out, and power with them.
    EXPECT_GT(power(118, 118, 0, 0, -80), power(150, 150, 0, 0) + 0.1);
}

TEST(Approach, WhatTheCrewReads) {
    fly::Route route;
    const auto point = [](const char* id, double lon, int restriction, double alt1, double alt2) {
        fly::RoutePoint p;
        p.ident = id, p.lat = 0, p.lon = lon, p.restriction = restriction, p.alt1 = alt1, p.alt2 = alt2;
        return p;
    };
    route.points = {point("ORIG", 0, 3, 300, 0),  point("WIND", 0.5, 4, 13000, 10000), point("FLOOR", 1.0, 1, 6000, 0),
                    point("BELOW", 1.2, 2, 5000, 0), point("FIX", 1.5, 3, 2800, 0),       point("RW09", 1.6, 3, 500, 0)};
    fly::Sample s;
    s.lat = 0, s.hdg_true = 90;
    const auto at = [&](double lon, int active) {
        s.lon = lon, s.active = active;
        return fly::floor_ahead(route, s, 4);
    };
    EXPECT_EQ(at(0.3, 1), 10000);  // a window's floor
    EXPECT_EQ(at(0.95, 3), 6000);  // FLOOR sequenced as the turn began, still ahead
    EXPECT_EQ(at(1.05, 3), 2800);  // abeam or behind: passed
    EXPECT_EQ(at(1.55, 5), std::nullopt);
    EXPECT_EQ(fly::shown_alt_sel({"ALT SEL", "  6000 FT", " LNAV    ALT "}), 6000);
    EXPECT_EQ(fly::shown_alt_sel({"ALT SEL", "VS -1300 FPM"}), std::nullopt);
    EXPECT_EQ(fly::shown_vs({"  100 FT", "VS -1300 FPM"}), -1300);
    EXPECT_EQ(fly::shown_vs({"VS    +0 FPM"}), 0);
    EXPECT_EQ(fly::shown_vs({" LNAV    ALT "}), std::nullopt);
    // The knob: large steps, then small ones; from 100 ft a large step is 1000 ft.
    EXPECT_EQ(fly::alt_sel_turns(100, 3400), (std::vector<int>{1000, 1000, 1000, 100, 100, 100, 100}));
    EXPECT_EQ(fly::alt_sel_turns(6000, 4800), (std::vector<int>{-1000, -100, -100}));
    EXPECT_EQ(fly::alt_sel_turns(300, 100), (std::vector<int>{-100, -100}));
    EXPECT_TRUE(fly::alt_sel_turns(5000, 5000).empty());
    // Along the route to the threshold: to the active point, then leg by
    // leg; the straight line on the last leg or past it.
    s.lat = 0.1, s.lon = 1.0, s.active = 3;
    const double to_below = fly::geo::distance_nm(0.1, 1.0, 0, 1.2);
    EXPECT_NEAR(fly::route_distance_nm(route, s, 5), to_below + 0.4 * 60.0 * fly::geo::kEarthNm * fly::geo::kRad / 60.0, 0.01);
    s.active = 5;
    EXPECT_NEAR(fly::route_distance_nm(route, s, 5), fly::geo::distance_nm(0.1, 1.0, 0, 1.6), 1e-9);
}

// The glide slope is met level from 2500 ft above the threshold, or from
// 300 ft under the glide path where the localiser is flown after the join
// at the approach fix (a 6 NM extension: 1,960 ft above the threshold at
// the fix; 1 NM past it after a 30-degree join, where the path lies 318 ft
// lower, 3 NM after a 90-degree one), so that the localiser is captured
// before the glide path comes down to the aircraft; never below 1200 ft
// above the threshold.
TEST(Approach, InterceptAltitudeUnderTheGlidePathPastTheTurnAtTheApproachFix) {
    struct Case {
        std::optional<double> fix_nm, join_deg;
        double intercept_ft;  // the threshold 500 ft up
    } cases[] = {
        {std::nullopt, std::nullopt, 3000}, {12, 90, 3000}, {9, std::nullopt, 3000}, {8, 0, 2700}, {8, 30, 2400},
        {8, 90, 1800},  {6, std::nullopt, 2100}, {6, 30, 1800}, {6, 60, 1700}, {6, 90, 1700}, {5, 45, 1700},
        {5, std::nullopt, 1800}, {5, 90, 1700}, {4, 0, 1700}, {4, 90, 1700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fix " << c.fix_nm.value_or(-1) << " NM, join " << c.join_deg.value_or(-1));
        Fixture f;
        auto r = f.heard(false);
        r.fix_nm = c.fix_nm, r.join_deg = c.join_deg;
        auto s = f.at(40, 9000, 220);
        s.gs_kt = 160;
        f.crew.step(s, r, true, 0.5);
        EXPECT_EQ(f.crew.intercept_ft(), c.intercept_ft);
    }
}

// An arrival whose last constraint lies above the glide path (a 3-degree
// path 318 ft a mile over the threshold at 500 ft): the crew configures for
// landing from 5 NM before that point and steps down only once configured
// and on speed, level at the constraint's altitude until then.  One ending
// under the path steps down on passing it, unless the glide slope is near
// there (the aircraft 1.2 degrees under the path or less): then it too
// slows level first, since a step flown at 160 kt keeps the speed up till
// the glide slope is met.
TEST(Approach, AnArrivalEndingAboveTheGlidePathSlowsLevelBeforeTheLastStep) {
    struct Case {
        double point_nm, floor_ft;
        bool above;  // above the path at its point: slowing from 5 NM before it
        bool slows;  // slowing level before the step, once passed: above the path, or under it with the glide slope near
    } cases[] = {
        {14.9, 5500, true, true},  {10, 5000, true, true},  {8, 4000, true, true},
        {14.9, 5000, false, true}, {10, 3500, false, true}, {14.9, 3400, false, true}, {14.9, 3300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.floor_ft << " ft " << c.point_nm << " NM out");
        Fixture f;
        const auto ahead = [&](bool before) {
            auto r = with(f.heard(false, -127), before ? std::optional<double>(c.floor_ft) : std::nullopt, std::nullopt);
            if (before) r.last_floor = fly::ConstraintAhead{c.floor_ft, c.point_nm};
            r.route_nm = std::nullopt;
            return r;
        };
        f.crew.step(f.at(40, 9000, 220), ahead(true), true, 0.5);
        ASSERT_EQ(f.crew.phase(), Phase::Tuned);
        // Level at the constraint's altitude, 6 NM before it: not yet.
        f.crew.step(f.at(c.point_nm + 6, c.floor_ft, 200, 0), ahead(true), true, 0.4);
        EXPECT_NE(f.crew.target_kt(), 118);
        // 4.9 NM before it: slowing for landing where the arrival ends above the path.
        auto a = f.crew.step(f.at(c.point_nm + 4.9, c.floor_ft, 200, 0), ahead(true), true, 0.4);
        EXPECT_EQ(f.crew.target_kt() == 118, c.above);
        // Passed at 150 kt, not configured: held level there, or the step down.
        a = f.crew.step(f.at(c.point_nm - 0.1, c.floor_ft, 150, 0), ahead(false), true, 0.1);
        if (c.slows) {
            EXPECT_FALSE(a.push_vs);
        }
        EXPECT_EQ(a.alt_sel.value_or(0) == c.floor_ft, c.slows);
        EXPECT_EQ(f.crew.target_kt() == 118, c.slows);
        if (!c.slows) {
            EXPECT_LT(a.alt_sel.value_or(99999), c.floor_ft);
            continue;
        }
        for (const double ias : {140.0, 134.0, 126.0}) {
            a = f.crew.step(f.at(c.point_nm - 0.5, c.floor_ft, ias, 0), ahead(false), true, 0.1);
            EXPECT_FALSE(a.push_vs) << ias << " kt";
            EXPECT_EQ(a.alt_sel, c.floor_ft);
        }
        // Configured and within 5 kt of Vref + 5: the last step down.
        a = f.crew.step(f.at(c.point_nm - 0.8, c.floor_ft, 122, 0), ahead(false), true, 0.1);
        EXPECT_TRUE(a.push_vs);
        EXPECT_LT(a.alt_sel.value_or(99999), c.floor_ft);
        // VS pushed while sinking slowly holds that rate: the wheel takes it
        // to the step's, however little is left to go.
        auto stepping = ahead(false);
        stepping.vs_selected = -100;
        a = f.crew.step(f.at(c.point_nm - 0.85, c.floor_ft - 20, 121, -110), stepping, true, 0.1);
        EXPECT_LE(a.vs_clicks, -9);
        EXPECT_GE(a.vs_clicks, -13);  // configured: the landing step's rate
        // Down at the intercept altitude, the glide slope no longer near by
        // its angle: still the approach speed with the landing flaps out.
        a = f.crew.step(f.at(c.point_nm - 1.5, f.crew.intercept_ft(), 118, 0), ahead(false), true, 0.3);
        EXPECT_EQ(f.crew.target_kt(), 118);
        EXPECT_TRUE(f.crew.gear_down());
        EXPECT_EQ(f.crew.flaps_deg(), 30);
    }
}

// Held at 4000 ft (3500 ft above the threshold) over a floor 10 NM out,
// above the glide path, and configured there; the approach fix 6 NM out.
// Crossed "at" 2100 ft, its step is as steep as reaching it half a mile
// before needs (2863 ft/min at 130 kt over the ground: the most, 2000), it
// selects that altitude and goes on down through the glide path to it,
// where an "at or above" there leaves the
// landing step's 1300 ft/min and the level-off 2 dots under the path.
// The localiser had since far out (the needle centred), the "at or above"
// is stepped to no lower than 3000 ft, which meets the glide slope within
// 2.5 NM of it; the "at" restriction is crossed at its altitude whatever.
TEST(Approach, AnAtRestrictionAheadIsCrossedAtItsAltitude) {
    struct Case {
        bool at;
        int clicks, selected;
    } cases[] = {{true, -20, 2100}, {false, -13, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at ? "at" : "at or above");
        Fixture f;
        const auto ahead = [&](std::optional<int> vs, double gs_needle) {
            auto r = with(f.heard(false, gs_needle), 2100, vs);
            r.last_floor = fly::ConstraintAhead{2100, 6, c.at};
            return r;
        };
        const auto here = [&](double nm, double alt, double vs) {
            fly::Sample s = f.at(nm, alt, 118, vs);
            s.gs_kt = 130;
            return s;
        };
        auto floor = with(f.heard(false, -127), 4000, std::nullopt);
        floor.last_floor = fly::ConstraintAhead{4000, 10, false};
        f.crew.step(f.at(40, 9000, 220), floor, true, 0.5);
        auto a = f.crew.step(here(8, 4000, 0), ahead(std::nullopt, 60), true, 0.2);
        EXPECT_EQ(a.alt_sel, 4000);  // held there till configured
        EXPECT_TRUE(f.crew.gear_down() && f.crew.flaps_deg() == 30);
        a = f.crew.step(here(7.95, 4000, 0), ahead(std::nullopt, 60), true, 0.2);
        EXPECT_TRUE(a.push_vs);
        EXPECT_EQ(a.alt_sel, c.selected);
        a = f.crew.step(here(7.9, 3950, -100), ahead(0, 60), true, 0.2);
        EXPECT_EQ(a.vs_clicks, c.clicks);
        // Through the glide path, 2 dots under it.
        a = f.crew.step(here(7.2, 3000, -1500), ahead(-1500, -100), true, 0.2);
        EXPECT_EQ(a.push_alt, !c.at);
    }
}

// The step down to an "at" restriction from the floor before it (threshold
// at 500 ft): steeper than flaps 15 flies it (4.5 degrees), the crew slows
// and configures for landing from 5 NM before the floor's point, and flies
// the step at the landing flaps' limit less 20 kt (130 kt, once they are
// out) while it needs more than the landing step's 1300 ft/min (at 130 kt
// over the ground), at the approach speed where it needs less, once down
// and level before it; a shallower step is flown as before, clean at 170 kt there.  The
// floor is held until its point is passed.
TEST(Approach, ASteepStepToAnAtRestrictionIsFlownConfiguredEarly) {
    struct Case {
        double before_ft, before_nm, at_ft, at_nm;
        bool steep, fast;
    } cases[] = {
        {6000, 12, 3000, 9.5, true, true},     // 3000 ft in 2.5 NM: 6.9 degrees
        {5300, 10.9, 3000, 8, true, true},     // 2300 ft in 2.9 NM: 7.5 degrees
        {5000, 10.9, 2000, 5, true, false},    // 3000 ft in 5.9 NM: 4.8 degrees
        {5000, 14, 2500, 9, true, false},      // 2500 ft in 5 NM: 4.7 degrees
        {5000, 15, 2600, 7, false, false},     // 2400 ft in 8 NM: 2.8 degrees
        {4000, 12, 2600, 7, false, false},     // 1400 ft in 5 NM: 2.6 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before_ft << " ft " << c.before_nm << " NM to " << c.at_ft << " ft " << c.at_nm << " NM");
        Fixture f;
        const auto ahead = [&](bool before_ahead, std::optional<int> vs) {
            auto r = with(f.heard(false, -127), before_ahead ? c.before_ft : c.at_ft, vs);
            r.last_floor = fly::ConstraintAhead{c.at_ft, c.at_nm, true};
            if (before_ahead) r.last_floor->before_ft = c.before_ft, r.last_floor->before_nm = c.before_nm;
            return r;
        };
        const auto here = [&](double nm, double alt, double ias, double vs) {
            fly::Sample s = f.at(nm, alt, ias, vs);
            s.gs_kt = 130;
            return s;
        };
        f.crew.step(f.at(40, 9000, 220), ahead(true, std::nullopt), true, 0.5);
        ASSERT_EQ(f.crew.phase(), Phase::Tuned);
        // Level at the floor 4.9 NM before its point: slowing for landing where the step is steep.
        f.crew.step(here(c.before_nm + 4.9, c.before_ft, 170, 0), ahead(true, std::nullopt), true, 0.3);
        EXPECT_EQ(f.crew.target_kt() == 118, c.steep);
        if (!c.steep) continue;
        for (int i = 0; i < 3; ++i) f.crew.step(here(c.before_nm + 1, c.before_ft, 118, 0), ahead(true, std::nullopt), true, 0.1);
        EXPECT_TRUE(f.crew.gear_down());
        EXPECT_EQ(f.crew.flaps_deg(), 30);
        // Level at the floor, configured: the approach speed (a speed
        // gained level is no height lost in the step).
        f.crew.step(here(c.before_nm + 0.5, c.before_ft, 118, 0), ahead(true, std::nullopt), true, 0.1);
        EXPECT_EQ(f.crew.target_kt(), 118);
        // Past the floor's point, configured and on speed: the step down.
        auto a = f.crew.step(here(c.before_nm - 0.1, c.before_ft, 118, 0), ahead(false, std::nullopt), true, 0.1);
        EXPECT_TRUE(a.push_vs);
        EXPECT_EQ(a.alt_sel, c.at_ft);
        f.crew.step(here(c.before_nm - 0.3, c.before_ft - 200, 120, -1200), ahead(false, -1200), true, 0.0);
        EXPECT_EQ(f.crew.target_kt(), c.fast ? 130 : 118);
        EXPECT_LT(f.crew.target_kt(), 150 - 10);  // never within 10 kt of the landing flaps' limit
        if (c.fast) {
            // Still more than the landing step's rate to go, but through the
            // glide path: the approach speed, for the glide slope met from below.
            const double nm = c.at_nm + 1.0, path_ft = 500 + nm * 6076.12 * std::tan(3.0 * fly::geo::kRad);
            f.crew.step(here(nm, path_ft + 60, 128, -1300), ahead(false, -1300), true, 0.0);
            EXPECT_EQ(f.crew.target_kt(), 130);
            f.crew.step(here(nm - 0.05, path_ft - 60, 128, -1300), ahead(false, -1300), true, 0.0);
            EXPECT_EQ(f.crew.target_kt(), 118);
        }
        // Down at the restriction: the approach speed.
        f.crew.step(here(c.at_nm + 0.3, c.at_ft, 130, 0), ahead(false, std::nullopt), true, 0.0);
        EXPECT_EQ(f.crew.target_kt(), 118);
    }
}

// Where the crew will slow and configure level at a floor (the floor
// before a step to an "at" restriction too steep for flaps 15, or the
// arrival's last constraint above the glide path), the descent to it is
// planned to be level there 5 NM before its point: at the ground speed the
// wind gives, steeper than the descent's usual 1400 ft/min where that
// would arrive late; a floor before a shallow step asks for nothing more.
// Where that needs 1800 ft/min or more clean, the crew slows first (500
// ft/min) and flies the descent configured at the gear's speed
// (approach_energy_test.cpp); so it does where the "at" restriction after a
// shallow step and the speed to lose ask more of idle clean than it gives
// (7,100 ft and 60 kt in 4.5 minutes to where the glide slope comes near),
// but not from 4,000 ft lower.
TEST(Approach, TheDescentToTheFloorWhereTheCrewSlowsIsPlannedByTheGroundSpeed) {
    struct Case {
        const char* what;
        fly::ConstraintAhead last;
        double gs_kt;
        int clicks;  // from 1400 ft/min down, at 10000 ft (or alt_ft) 25 NM out at 220 kt
        double target_kt;
        double alt_ft = 10000;
    } cases[] = {
        {"steep step, tailwind", {2900, 8, true, 6000, 10.9}, 270, 9, 160},    // 4000 ft in 9.1 NM at 270 kt: 1980 ft/min, slowing first
        {"steep step, calm", {2900, 8, true, 6000, 10.9}, 200, -1, 210},       // 1470 ft/min
        {"above the path, tailwind", {6000, 10.9, false}, 270, 9, 160},
        {"shallow step", {2900, 8, true, 4000, 15}, 200, 9, 160},              // drag: slowing first to the gear's speed
        {"shallow step, lower", {2900, 8, true, 4000, 15}, 200, 0, 170, 6000}, // clean: 1400 ft/min, 170 kt under 7000 ft above the runway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const auto ahead = [&](std::optional<int> vs) {
            auto r = with(f.heard(false, -127), c.last.before_ft.value_or(c.last.floor_ft), vs);
            r.last_floor = c.last;
            return r;
        };
        f.crew.step(f.at(40, 12000, 220), ahead(std::nullopt), true, 0.5);
        ASSERT_EQ(f.crew.phase(), Phase::Tuned);
        fly::Sample s = f.at(25, c.alt_ft, 220, -1400);
        s.gs_kt = c.gs_kt;
        EXPECT_EQ(f.crew.step(s, ahead(-1400), true, 0.2).vs_clicks, c.clicks);
        EXPECT_EQ(f.crew.target_kt(), c.target_kt);
    }
}

// The approach fix 8 NM out, "at" 2700 ft, joined at 90 degrees: the
// localiser is flown from 3 NM past it, where the glide path lies under
// 2700 ft, so the glide slope is met from 1800 ft.  On the leg into the fix
// (90 degrees off the course, the localiser's needle on its stop) the fix
// is crossed at 2700 ft without APP armed there, and the step down to 1800
// ft follows once it is passed; APP is armed level there, established.
// Established on the localiser before the fix instead, level at its 2700
// ft, APP is armed there and the glide slope met from that altitude: no
// step under it.
TEST(Approach, AnAtRestrictionAboveTheInterceptAltitudeIsAStepBeforeIt) {
    for (const bool established_early : {false, true}) {
        SCOPED_TRACE(established_early ? "established before the fix" : "joining at the fix");
        Fixture f;
        const auto readings = [&](bool fix_ahead, std::optional<int> vs, double loc_needle) {
            auto r = with(f.heard(true, -100), fix_ahead ? std::optional<double>(2700) : std::nullopt, vs);
            if (fix_ahead) r.last_floor = fly::ConstraintAhead{2700, 8, true};
            r.fix_nm = 8, r.join_deg = 90, r.loc_needle = loc_needle;
            return r;
        };
        // On the leg into the fix: abeam it, `nm - 8` NM north of the course, heading south.
        const auto joining = [&](double nm, double alt, double ias, double vs) {
            auto s = f.at(nm, alt, ias, vs);
            if (!established_early) s.lat = (nm - 7) / 60.0, s.lon = -8 / 60.0, s.hdg_true = 180;
            return s;
        };
        const double needle = established_early ? 10 : 127;
        auto a = f.crew.step(f.at(40, 9000, 220), readings(true, std::nullopt, 127), true, 0.5);
        EXPECT_EQ(a.alt_sel, 2700);
        EXPECT_EQ(f.crew.intercept_ft(), 1800);
        a = f.crew.step(joining(10.0, 2700, 118, 0), readings(true, std::nullopt, needle), true, 0.3);
        if (established_early) {
            EXPECT_TRUE(a.push_app);
            EXPECT_FALSE(a.alt_sel) << "no step under the fix's altitude";
            continue;
        }
        EXPECT_FALSE(a.push_app);
        EXPECT_EQ(a.alt_sel, 2700);
        // Past it (sequenced as the turn begins), the hold too late for the glide slope's band: the step.
        a = f.crew.step(joining(8.8, 2700, 118, 0), readings(false, std::nullopt, 127), true, 0.3);
        EXPECT_EQ(a.alt_sel, 1800);
        EXPECT_TRUE(a.push_vs);
        EXPECT_FALSE(a.push_app);
        // Capturing 1800 ft (ALT), established: armed.
        bool armed = f.crew.step(f.at(7.5, 2000, 118, -1500), readings(false, std::nullopt, 10), true, 0.3).push_app;
        armed = f.crew.step(f.at(7.0, 1800, 118, 0), readings(false, std::nullopt, 10), true, 0.3).push_app || armed;
        EXPECT_TRUE(armed);
    }
}

// The MCP altitude dialled at the top of descent: 2000 ft above the
// destination, or the lowest floor ahead to the goal where lower; the
// runway point's elevation and points already passed do not count.
TEST(Approach, TheMcpAltitudeOfTheDescentIsTheArrivalsLowestFloor) {
    fly::Route route;
    route.points = {{"ORIG", 0, 0, 3, 100, 0, 0, 1},      {"ERNAS", 0, 1, 4, 10000, 13000, 0, 3},
                    {"MAGAT", 0, 2, 1, 6000, 0, 0, 3},    {"RX-08L", 0, 3, 3, 2800, 0, 0, 3},
                    {"RW08L", 0, 3.1, 3, 1487, 0, 0, 3},  {"DEST", 0, 3.2, 3, 1487, 0, 0, 3}};
    struct Case {
        int active, last;
        double dest_ft, mcp_ft;
    } cases[] = {
        {2, 3, 1487, 2800},  // the approach fix's "at" under 2000 ft above the destination
        {2, 2, 1487, 3487},  // the goal before it: 2000 ft above the destination
        {2, 3, 300, 2300},   // a low destination: 2000 ft above it
        {2, 5, 1487, 2800},  // to the end: the runway point's elevation is no floor
        {4, 5, 1487, 3487},  // the approach fix passed
    };
    for (const Case& c : cases) {
        fly::Sample s;
        s.active = c.active, s.lat = 0, s.lon = c.active - 0.5, s.hdg_true = 90;
        EXPECT_EQ(fly::descent_mcp_ft(route, s, c.last, c.dest_ft), c.mcp_ft) << c.active << " " << c.last << " " << c.dest_ft;
    }
}

// The crew arms APP on the leg to the approach fix only once established
// on it: a point handed over at the start of a 136-degree turn onto a
// 3 NM leg leaves the aircraft far off that leg's heading.
TEST(Approach, OnTheFinalLegOnlyOnceEstablished) {
    fly::Route route;
    const auto point = fly::test::route_point;
    // East to P, then north 3 NM to the approach fix (point 2), then east.
    route.points = {point(0, -0.5), point(0, 0), point(0.05, 0), point(0.05, 0.2)};
    struct Case {
        int active;
        double xtk, hdg;
        bool on;
    } cases[] = {{1, 0.0, 90, false},  {2, 0.1, 90, false}, {2, 0.3, 50, false}, {2, 0.3, 20, true},
                 {2, -0.9, 340, true}, {2, 1.2, 0, false},  {3, 0.2, 95, true},  {4, 0.0, 0, false}};
    for (const Case& c : cases) {
        fly::Sample s;
        s.active = c.active, s.xtk_nm = c.xtk, s.hdg_true = c.hdg;
        EXPECT_EQ(fly::on_final_leg(route, s, 2, c.hdg), c.on) << c.active << " " << c.xtk << " " << c.hdg;
    }
}

// Every height of the crew's is above the destination's threshold: at a
// sea-level runway and at high ones alike the crew slows to 170 kt below
// 7000 ft above it and takes flaps 15 and 160 kt inside 15 NM.
TEST(Approach, HeightsAreAboveTheThreshold) {
    for (const double elevation : {0.0, 5400.0, 7300.0, 9200.0}) {
        SCOPED_TRACE(elevation);
        fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, elevation, 3.2};
        ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
        Fixture f;
        const auto r = [&](std::optional<int> vs) { return with(f.heard(false, -127), std::nullopt, vs); };
        crew.step(f.at(40, elevation + 9000, 220), r(std::nullopt), true, 0.5);
        ASSERT_EQ(crew.phase(), Phase::Tuned);
        crew.step(f.at(38, elevation + 8000, 215, -1400), r(-1400), true, 0.3);
        EXPECT_EQ(crew.target_kt(), 210);
        crew.step(f.at(25, elevation + 6000, 190, -1400), r(-1400), true, 0.3);
        EXPECT_EQ(crew.target_kt(), 170);
        const auto a = crew.step(f.at(14, elevation + 2500, 165, 0), r(std::nullopt), true, 0.3);
        EXPECT_EQ(crew.target_kt(), 160);
        EXPECT_EQ(a.flaps_deg, 15.0);
    }
}

// The crew configures by the approach's progress along the route, not by
// the straight line to the threshold: 11 NM from the runway above the glide
// path but 30 NM still to fly on the arrival, clean at 170 kt; with 14 NM
// to fly, landing configuration before the step down.
TEST(Approach, ConfiguresByTheRouteStillToFly) {
    Fixture f;
    auto r = with(f.heard(false, -127), 6000, std::nullopt);
    f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
    r.route_nm = 30;
    auto a = f.crew.step(f.at(11, 6000, 165, 0), r, true, 0.3);
    EXPECT_EQ(f.crew.target_kt(), 170);
    EXPECT_FALSE(a.flaps_deg || a.gear_down);
    r.route_nm = 14;
    a = f.crew.step(f.at(11, 6000, 165, 0), r, true, 0.3);
    EXPECT_EQ(f.crew.target_kt(), 118);
    EXPECT_EQ(a.flaps_deg, 15.0);
}

// The approach strip is tall enough for the glide path a dot above it at
// its far end, steep or not, and for every height flown there.
TEST(Approach, PictureStripFitsTheGlidePathAndTheHeightsFlown) {
    struct Case {
        double angle;
        double flown_ft;  // above the threshold, 10 NM out
        double top_ft;
    } cases[] = {{2.5, 3000, 5000}, {3.0, 3000, 6000}, {3.5, 3000, 7000}, {4.0, 3000, 7000}, {3.0, 7400, 8000}, {3.0, 30000, 12000}};
    for (const Case& c : cases) {
        fly::Sample s;
        s.approach_phase = static_cast<int>(Phase::Tuned), s.threshold_nm = 10, s.above_threshold_ft = c.flown_ft;
        EXPECT_EQ(fly::approach_strip_top_ft({s}, c.angle), c.top_ft) << c.angle << " " << c.flown_ft;
    }
}

// A map label stays in the picture: beside its point on the side it
// prefers, on the other where it would run off an edge.
TEST(Approach, PictureLabelsStayInside) {
    struct Case {
        double x, width;
        bool right;
        double left;
    } cases[] = {{600, 100, true, 609}, {1150, 100, true, 1041}, {600, 100, false, 491},
                 {40, 100, false, 49}, {1195, 1190, true, 1204}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fly::label_left(c.x, c.width, 9, c.right, 1200), c.left) << c.x << " " << c.width << " " << c.right;
}

// A route that passes over the destination in the cruise and comes back to
// it: the strip holds the final approach alone, not the pass overhead.
TEST(Approach, PictureStripHoldsTheFinalApproachAlone) {
    std::vector<fly::Sample> flown;
    const auto at = [&](double nm, double ft, int phase) {
        fly::Sample s;
        s.approach_phase = phase, s.threshold_nm = nm, s.above_threshold_ft = ft;
        flown.push_back(s);
    };
    const int enroute = static_cast<int>(Phase::Enroute), tuned = static_cast<int>(Phase::Tuned);
    for (double nm = 40; nm >= 2; nm -= 2) at(nm, 17600, enroute);   // overhead in the cruise
    for (double nm = 2; nm <= 30; nm += 2) at(nm, 17600, enroute);
    for (double nm = 30; nm >= 12; nm -= 2) at(nm, 17600 - (30 - nm) * 700, tuned);  // back down
    for (double nm = 14; nm <= 16; nm += 1) at(nm, 4600, tuned);      // a turn that leaves the strip's reach
    for (double nm = 14.5; nm >= 0.2; nm -= 0.5) at(nm, nm * 318, tuned);
    const std::size_t start = fly::final_approach_start(flown);
    ASSERT_LT(start, flown.size());
    EXPECT_DOUBLE_EQ(flown[start].threshold_nm, 14.5);
    EXPECT_EQ(fly::approach_strip_top_ft(flown, 3.0), 6000);
    // Still outside it at the end: nothing to draw.
    flown.push_back(flown.front());
    EXPECT_EQ(fly::final_approach_start(flown), flown.size());
    // A route past the runway, 6 NM off it, to a point 13 NM beyond, then
    // back: the final approach begins at the turn in.
    flown.clear();
    for (double nm = 20; nm >= 6; nm -= 1) at(nm, 7000, tuned);
    for (double nm = 6.5; nm <= 13; nm += 0.5) at(nm, 5000, tuned);
    for (double nm = 12.9; nm >= 0.2; nm -= 0.1) at(nm, nm * 318, tuned);
    const std::size_t turn_in = fly::final_approach_start(flown);
    ASSERT_LT(turn_in, flown.size());
    EXPECT_DOUBLE_EQ(flown[turn_in].threshold_nm, 13);
    EXPECT_EQ(fly::approach_strip_top_ft(flown, 3.0), 6000);
}

}  // namespace
