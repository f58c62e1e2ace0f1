// Where APP armed has the localiser before the glide slope: the approach
// hold's own intercept flown ahead against the glide slope's band coming
// down to a level aircraft.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/approach_arming.h"
#include "simhost/fly/tests/approach_fixture.h"

namespace {

// Joins early and late, from far and close off the localiser, slow and
// fast, under, in and above the glide slope's band, steep paths.
TEST(ApproachArming, TheLocaliserComesFirstOnlyWhereTheHoldHasItBeforeTheGlideSlopesBand) {
    struct Case {
        const char* what;
        double off_nm, closing_deg, kt, out_nm, above_ft, angle;
        bool first;
    } cases[] = {
        {"the fix 12 NM out, joined at 30 degrees a mile off, 2000 ft", 1.0, 30, 150, 12, 2000, 3, true},
        {"a 90-degree join 0.7 NM off, 15 NM out", 0.7, 90, 118, 15, 2500, 3, true},
        {"established, 6 NM out, 300 ft under the path", 0.02, 0, 120, 6, 1600, 3, true},
        {"a late join close in: 0.19 NM off at 46 degrees, 195 ft under the path, 140 kt", 0.19, 46, 140, 4.8, 1335,
         3, false},
        {"the same join a mile farther out", 0.19, 46, 140, 5.8, 1335, 3, true},
        {"a mile off at 30 degrees, the glide slope's band a minute away", 1.0, 30, 150, 7.5, 1900, 3, false},
        {"in the glide slope's band already", 0.3, 30, 120, 6, 1850, 3, false},
        {"above the glide path", 0.3, 30, 120, 6, 2500, 3, false},
        {"turning away from the course", 0.5, -20, 140, 12, 2000, 3, true},
        {"a 5.5-degree path, 400 ft under it 4.5 NM out, 0.5 NM off", 0.5, 30, 110, 4.5, 2230, 5.5, false},
        {"a 5.5-degree path, established 6 NM out, 800 ft under it", 0.01, 0, 110, 6, 2700, 5.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fly::ArmingPicture p;
        p.off_nm = c.off_nm, p.closing_deg = c.closing_deg, p.ground_speed_kt = c.kt;
        p.out_nm = c.out_nm, p.above_ft = c.above_ft, p.glide_angle = c.angle;
        const fly::BandTimes t = fly::band_times(p);
        EXPECT_EQ(fly::localiser_comes_first(p), c.first) << "localiser " << t.localiser_s << " s, glide slope " << t.glide_s << " s";
    }
}

}  // namespace

namespace {

// The crew on a late join: level at the intercept altitude on the leg into
// the final course, the localiser's needle off its stop (LOC*), the glide
// slope's band seconds away and the hold unable to have the localiser
// first: APP waits, and the crew does not step down under the glide slope
// (ALT SEL stays, no VS); once established on the localiser (its needle in
// the band, the heading within 30 degrees) APP is armed at that altitude,
// the glide slope met from below there.  From either side.
TEST(ApproachArming, ALateJoinArmsOnceEstablishedWithoutAStepUnderTheGlideSlope) {
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side > 0 ? "from the left" : "from the right");
        const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, 3};
        fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
        fly::ApproachReadings r;
        r.nav1_signal = r.localizer = r.glide_valid = true;
        r.gs_needle = -100;
        r.vref_kt = 113;
        r.fix_nm = 8, r.join_deg = 45;
        fly::Sample s;
        s.lon = -40 / 60.0, s.alt_ft = 9000, s.ias_kt = 220, s.hdg_true = 90, s.gs_kt = 200;
        crew.step(s, r, true, 0.5);
        const double level = crew.intercept_ft();
        // 6.4 NM out, 0.3 NM off, closing at 46 degrees, level.
        r.joining = true;
        r.loc_needle = side * 110;
        s.lat = side * 0.3 / 60.0, s.lon = -6.4 / 60.0, s.alt_ft = level, s.vs_fpm = 0;
        s.ias_kt = 118, s.tas_kt = 130, s.gs_kt = 150, s.hdg_true = 90 + side * 46;  // on the approach speed, a tailwind
        fly::ArmingPicture p;
        p.off_nm = 0.3, p.closing_deg = 46, p.ground_speed_kt = 150, p.out_nm = 6.4 + 0.16, p.above_ft = level - 500;
        ASSERT_FALSE(fly::localiser_comes_first(p));
        ASSERT_LE(fly::band_times(p).glide_s, 20);
        for (int second = 0; second < 3; ++second) {
            const auto a = crew.step(s, r, true, 0.3);
            EXPECT_FALSE(a.push_app || a.push_vs);
            EXPECT_TRUE(!a.alt_sel || *a.alt_sel == level) << "no step under the glide slope";
        }
        EXPECT_EQ(crew.phase(), fly::ApproachCrew::Phase::Tuned);
        // Rolled out on the localiser, established (its needle within half a
        // dot, the track 5 degrees off, the wings level): armed, level.
        r.final_leg = true, r.loc_needle = side * 20;
        s.lat = side * 0.01 / 60.0, s.lon = -5.9 / 60.0, s.hdg_true = 90 + side * 5;
        const auto a = crew.step(s, r, true, 0.3);
        EXPECT_TRUE(a.push_app);
        EXPECT_FALSE(a.push_vs);
        EXPECT_EQ(crew.intercept_ft(), level);
    }
}

}  // namespace

namespace {

// The approach fix's "at" altitude under the glide path, held level and
// configured there, the fix passed just outside the glide slope's coverage
// (not yet heard) with the localiser's needle alive but not yet in the band,
// joins of 30 to 90 degrees from either side: the localiser is due long
// before the glide slope's band passes, so the crew does not begin its step
// down to the intercept altitude (no VS, ALT SEL stays); once the glide slope
// is heard and the localiser is had, APP is armed at the fix's altitude, the
// glide slope met from there.
TEST(ApproachArming, PastAnAtFixUnderThePathTheCrewWaitsForTheGlideSlopeRatherThanStepDown) {
    for (const double join : {30.0, 45.0, 68.0, 90.0}) {
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << join << "-degree join " << (side > 0 ? "from the left" : "from the right"));
            fly::test::Fixture f("42-300");
            const double at = 3200;  // 2700 ft above the threshold, about 550 ft under the path at the fix
            auto r = f.heard(false, -127);
            r.glide_valid = false;  // outside its coverage: the needle on its stop, unheard
            r.joining = true;
            r.fix_nm = 10.2, r.join_deg = join;
            r.floor_ahead_ft = at;
            r.last_floor = fly::ConstraintAhead{at, 10.2, true};
            r.loc_needle = side * 127;
            f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
            ASSERT_EQ(f.crew.phase(), fly::ApproachCrew::Phase::Tuned);
            // Level at the fix's altitude before it, on the approach speed: configured.
            fly::Sample s = f.at(11, at, 118, 0);
            s.lat = side * 0.6 / 60.0, s.hdg_true = 90 + side * join, s.gs_kt = s.tas_kt = 150;
            for (int second = 0; second < 3; ++second) f.crew.step(s, r, true, 0.3);
            ASSERT_TRUE(f.crew.gear_down());
            // The fix passed: no floor ahead, the localiser's needle coming in.
            r.floor_ahead_ft.reset(), r.last_floor.reset();
            r.loc_needle = side * 100;
            s.lon = -10.0 / 60.0, s.lat = side * 0.3 / 60.0;
            fly::ArmingPicture p;
            p.off_nm = 0.3, p.closing_deg = join, p.ground_speed_kt = 150, p.out_nm = 10.0 + 0.16, p.above_ft = at - 500;
            ASSERT_LE(fly::band_times(p).localiser_s + 10, fly::glide_passed_s(p));
            ASSERT_LE(fly::glide_passed_s(p), 120);
            for (int second = 0; second < 3; ++second) {
                const auto a = f.crew.step(s, r, true, 0.3);
                EXPECT_FALSE(a.push_vs || a.push_app);
                EXPECT_TRUE(!a.alt_sel || *a.alt_sel == at) << "a step under the glide slope to " << *a.alt_sel;
            }
            // The glide slope heard, the localiser had: armed at the fix's altitude.
            r.glide_valid = true, r.gs_needle = -125;
            r.final_leg = true, r.loc_needle = side * 20;
            s.lon = -9.7 / 60.0, s.lat = side * 0.02 / 60.0, s.hdg_true = 90 + side * 10;
            const auto a = f.crew.step(s, r, true, 0.3);
            EXPECT_TRUE(a.push_app);
            EXPECT_FALSE(a.push_vs);
            EXPECT_EQ(f.crew.phase(), fly::ApproachCrew::Phase::Armed);
        }
    }
}

}  // namespace

namespace {

// Established on the final course: the crew arms APP whatever the step
// still to come, so that the localiser is captured and settled before the
// glide slope.  Level at the approach fix's "at" 3200 ft (534 ft under the
// glide path, 10 NM out, the last constraint) before the fix: slowed and
// configured there, with the glide slope near.  Armed with the localiser's
// needle in the band, the heading near the course, level under ALT, at the
// "at" altitude, and either on the approach speed or with the glide slope's
// needle still on its stop (the display would call GS* at once); from either
// side of the localiser.
TEST(ApproachArming, EstablishedOnTheLocaliserTheCrewArmsApp) {
    struct Case {
        const char* what;
        double nm, alt, ias, vs, heading_off, loc_needle, gs_needle;
        std::optional<int> vs_selected;
        bool armed;
    } cases[] = {
        {"on the approach speed, the glide slope's needle alive", 11, 3200, 118, 0, 0, -10, -100, {}, true},
        {"at 150 kt, the glide slope's needle alive", 11, 3200, 150, 0, 0, -10, -100, {}, false},
        {"at 150 kt, the glide slope's needle on its stop", 12.5, 3200, 150, 0, 0, -10, -127, {}, true},
        {"closing at 25 degrees", 12.5, 3200, 150, 0, 25, -30, -127, {}, true},
        {"closing at 40 degrees", 12.5, 3200, 150, 0, 40, -30, -127, {}, false},
        {"LNAV settled, the localiser's needle steady out of the band", 12.5, 3200, 150, 0, 0, -60, -127, {}, true},
        {"the localiser's needle out of the band, the track leading away", 12.5, 3200, 150, 0, 12, -60, -127, {}, false},
        {"descending in VS", 12.5, 3200, 150, -500, 0, -10, -127, -500, false},
        {"level 400 ft over the fix's altitude", 12.5, 3600, 150, 0, 0, -10, -127, {}, false},
        // Closing on the fix's altitude under ALT*, under the glide slope's
        // band with its needle alive: as level (the band comes down to it
        // only once level), not left to the last seconds before the capture.
        {"closing on the fix's altitude 60 ft over it, the glide slope's needle alive", 11, 3260, 118, -500, 0, -10, -100, {}, true},
        {"closing on it 150 ft over it", 11, 3350, 118, -500, 0, -10, -100, {}, false},
        {"descending in VS 60 ft over it", 11, 3260, 118, -500, 0, -10, -100, -500, false},
    };
    for (const Case& c : cases) {
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << (side > 0 ? ", left of the course" : ", right of it"));
            fly::test::Fixture f;
            const auto heard = [&](bool final_leg, double loc, double gs, std::optional<int> vs) {
                auto r = fly::test::with(f.heard(final_leg, gs), 3200, vs);
                r.last_floor = fly::ConstraintAhead{3200, 10, true};
                r.fix_nm = 10, r.join_deg = 30, r.loc_needle = loc;
                return r;
            };
            f.crew.step(f.at(40, 9000, 220), heard(false, 127, -127, {}), true, 0.5);
            ASSERT_EQ(f.crew.phase(), fly::ApproachCrew::Phase::Tuned);
            fly::Sample s = f.at(c.nm, c.alt, c.ias, c.vs);
            s.lat = -side * 0.02 / 60.0, s.hdg_true = 90 + side * c.heading_off;
            s.gs_kt = s.tas_kt = c.ias;
            bool armed = false;
            for (int second = 0; second < 3; ++second)
                armed = f.crew.step(s, heard(true, side * c.loc_needle, c.gs_needle, c.vs_selected), true, 0.3).push_app || armed;
            EXPECT_EQ(armed, c.armed);
            EXPECT_EQ(f.crew.phase() != fly::ApproachCrew::Phase::Tuned, c.armed);
            if (c.alt == 3200 && !c.vs_selected) {
                EXPECT_EQ(f.crew.target_kt(), 118) << "configured at the fix's altitude";
            }
        }
    }
}

}  // namespace

namespace {

// The hold's intercept flown ahead in the wind: the ground speed along each
// track from the airspeed and the wind, and with it how soon the glide
// slope's band comes.  Turning onto a final course with a tailwind the
// aircraft speeds up along it, and the band comes sooner than the ground
// speed of the moment says (a join of 38 kt, 22 along the final: reckoned
// calm, the localiser was called established five seconds before the band,
// and the glide slope was captured with the needle at 0.52 dot).
TEST(ApproachArming, TheHoldsTurnIsFlownAheadInTheWind) {
    fly::ArmingPicture p;
    p.tas_kt = 110, p.ground_speed_kt = 110;
    struct Speed {
        double along, toward, closing, kt;
    } speeds[] = {{0, 0, 30, 110}, {20, 0, 0, 130}, {-20, 0, 0, 90}, {0, 30, 90, 140}, {0, 30, 0, std::sqrt(110.0 * 110 - 900)},
                  {20, 0, 90, std::sqrt(110.0 * 110 - 400)}};
    for (const Speed& c : speeds) {
        p.wind_along_kt = c.along, p.wind_toward_kt = c.toward;
        EXPECT_NEAR(fly::ground_speed_on(p, c.closing), c.kt, 1e-9) << c.along << " along, " << c.toward << " toward, " << c.closing;
    }
    // Overshooting the course at 30 degrees, 8 NM out, level 530 ft under the path.
    p.off_nm = 0.05, p.closing_deg = -30, p.out_nm = 8.2, p.above_ft = 2000, p.glide_angle = 3;
    p.wind_along_kt = p.wind_toward_kt = 0;
    const fly::BandTimes calm = fly::band_times(p);
    p.wind_along_kt = 22, p.wind_toward_kt = 30;
    const fly::BandTimes tail = fly::band_times(p);
    p.wind_along_kt = -22;
    const fly::BandTimes head = fly::band_times(p);
    EXPECT_LT(tail.glide_s, calm.glide_s - 5);
    EXPECT_GT(head.glide_s, calm.glide_s + 5);
    p.wind_along_kt = p.wind_toward_kt = 0;
    EXPECT_TRUE(fly::established_before_glide(p)) << calm.established_s << " s, the band " << calm.glide_s << " s";
    p.wind_along_kt = 22, p.wind_toward_kt = 30;
    EXPECT_FALSE(fly::established_before_glide(p)) << tail.established_s << " s, the band " << tail.glide_s << " s";
}

}  // namespace

namespace {

using fly::test::Fixture;
using Phase = fly::ApproachCrew::Phase;

// One rule for arming APP: established on the localiser (its needle in the
// band where the approach hold has it at once, the track within 30 degrees
// of the course), never on a join still closing at a larger angle with the
// needle merely alive (the display calling LOC*: the hold would have the
// glide slope's band come first); or, beside an offset localiser (the needle
// on its stop, or the approach fix farther beside it than the needle's
// travel), LNAV settled on the route's final course; or, LNAV so settled,
// the needle steady out of the band with the glide slope's band far off.
// Level under the glide path, the glide slope received; from either side.
TEST(Approach, ArmsOnlyOnceEstablishedOnTheLocaliser) {
    struct Case {
        const char* what;
        double heading_off, off_nm, needle, xtk;
        bool final_leg, glide;
        std::optional<double> fix_beside_nm;
        bool armed;
    } cases[] = {
        {"34 degrees off the course, the needle alive", 34, 0.3, 100, 0.5, false, true, {}, false},
        {"46 degrees off, the needle alive", 46, 0.2, 110, 0.5, false, true, {}, false},
        {"25 degrees off, the needle in the band", 25, 0.02, 30, 0.3, false, true, {}, true},
        {"40 degrees off, the needle in the band", 40, 0.02, 30, 0.3, false, true, {}, false},
        {"on the course, the needle in the band", 0, 0.01, 5, 0, true, true, {}, true},
        {"on the course, no glide slope", 0, 0.01, 5, 0, true, false, {}, false},
        {"LNAV settled on the final course, the needle steady outside the band, the band far off", 0, 0.1, 60, 0, true, true, {}, true},
        {"the needle alive outside the band, LNAV not yet on the route's line", 0, 0.1, 60, 0.2, true, true, {}, false},
        {"the needle alive outside the band, on the leg before the final course", 0, 0.1, 60, 0, false, true, {}, false},
        {"settled beside an offset localiser, the needle on its stop", 0, 0.5, 127, 0.01, true, true, {}, true},
        {"beside it, not yet settled on the route's final course", 0, 0.5, 127, 0.2, true, true, {}, false},
        {"beside it, 20 degrees off its course", 20, 0.5, 127, 0.01, true, true, {}, false},
        {"settled, the approach fix 0.6 NM beside the localiser", 0, 0.3, 60, 0.01, true, true, 0.6, true},
    };
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << (side > 0 ? ", from the left" : ", from the right"));
            Fixture f;
            auto r = f.heard(false, -100);
            r.fix_nm = 9;
            f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
            const double level = f.crew.intercept_ft();
            f.crew.step(f.at(10.2, level, 118, 0), r, true, 0.3);  // ALT SEL captured: level
            r.final_leg = c.final_leg;
            r.joining = true;
            r.loc_needle = side * c.needle;
            r.glide_valid = c.glide;
            r.fix_beside_nm = c.fix_beside_nm;
            r.gs_needle = -45;  // the glide slope near: armed whatever the speed
            auto s = f.at(10, level, 118, 0);
            s.lat = side * c.off_nm / 60.0;
            s.xtk_nm = c.xtk;
            s.tas_kt = s.gs_kt = 118;
            s.hdg_true = 90 + side * c.heading_off;  // from the left (north) the heading is south of east
            const auto a = f.crew.step(s, r, true, 0.3);
            EXPECT_EQ(a.push_app, c.armed);
            EXPECT_EQ(f.crew.phase(), c.armed ? Phase::Armed : Phase::Tuned);
        }
}

}  // namespace
