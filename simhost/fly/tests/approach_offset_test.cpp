// The crew onto every kind of ILS the world holds: localisers up to 3
// degrees off their runway's course, glide slopes of 2.5 to 4 degrees, met
// from below or from slightly above, and the glide slope captured only once
// the localiser is established.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/approach_fixture.h"
#include "simhost/fly/approach_arming.h"
#include "simhost/radio/beam_hold.h"

namespace {

using Phase = fly::ApproachCrew::Phase;
constexpr double kRad = 3.14159265358979323846 / 180.0;

fly::Sample at(double nm, double alt, double ias, double vs = 0) { return fly::test::sample_at(nm, alt, ias, vs); }

fly::ApproachReadings heard(bool final_leg, double loc, double gs) {
    fly::ApproachReadings r;
    r.nav1_signal = r.localizer = r.glide_valid = true;
    r.loc_needle = loc, r.gs_needle = gs;
    r.vref_kt = 113;
    r.final_leg = r.joining = final_leg;
    return r;
}

// The localiser's needle (127 full scale, 1.5 degrees either side seen from
// a mile past the threshold) and the glide slope's (0.7 degrees) for an
// aircraft `nm` out on the runway's extension (course 090) at `above_ft`
// over the threshold, the localiser's course `offset` degrees off the
// runway's: positive, fly right / fly down.
double loc_needle(double nm, double offset) {
    const double off = std::sin(offset * kRad) * nm;  // the localiser's line north of the aircraft for a positive offset
    return std::clamp(-off / (std::tan(1.5 * kRad) * (nm + 1)) * 127, -127.0, 127.0);
}
double gs_needle(double nm, double above_ft, double angle) {
    const double elevation = std::atan2(above_ft - 50, nm * 6076.12) / kRad;
    return std::clamp((elevation - angle) / 0.7 * 127, -127.0, 127.0);
}

// Localisers 0 to 3 degrees off their runway's course, the route's final
// course the runway's: LNAV settled on it (on its line, the wings level),
// level at the intercept altitude under the glide path 9.5 NM out, the
// approach fix 10 NM out on the runway's extension.  Wherever the needle
// sits off its stop (a dot or two out, steady: the aircraft closing on the
// localiser at its offset), or on its stop, APP is armed; before this the
// crew armed only with the needle in the capture band or on its stop, and
// flew level over the runway with it steady at 0.6-1.9 dots.
TEST(ApproachOffset, BesideALocaliserOffItsRunwayTheCrewArmsWhereverItsNeedleSits) {
    for (const double offset : {0.0, 0.3, 0.65, 1.0, 1.3, 1.7, 2.0, 2.5, 3.0})
        for (const double side : {1.0, -1.0}) {
            const double delta = side * offset;
            SCOPED_TRACE(testing::Message() << "the localiser " << delta << " degrees off its runway");
            const fly::IlsRunway ils{"ITST", 110.30, 90 + delta, 0, 0, 500, 3};
            fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
            auto r = heard(false, 127, -127);
            r.fix_nm = 10, r.join_deg = 45, r.fix_beside_nm = std::fabs(std::sin(delta * kRad)) * 10;
            crew.step(at(40, 9000, 220, -1500), r, true, 0.5);
            ASSERT_EQ(crew.phase(), Phase::Tuned);
            const double level = crew.intercept_ft();
            crew.step(at(9.7, level, 118, 0), r, true, 0.3);
            bool armed = false;
            for (int second = 0; second < 6 && !armed; ++second) {
                const double nm = 9.5 - second * 118.0 / 3600;
                auto s = at(nm, level, 118);
                s.xtk_nm = 0;
                auto rr = r;
                rr.final_leg = rr.joining = true;
                rr.loc_needle = loc_needle(nm, delta);
                rr.gs_needle = gs_needle(nm, level - 500, 3);
                armed = crew.step(s, rr, true, 0.3).push_app;
            }
            EXPECT_TRUE(armed) << "the needle at " << loc_needle(9.5, delta) / 45 << " dots";
            EXPECT_EQ(crew.phase(), Phase::Armed);
        }
}

// The approach hold, armed now, flown ahead: the localiser established
// (its needle within half a dot, the track within 15 degrees, the turn
// nearly done) as it comes into the capture band nearly on the course, some
// seconds after it on a join, and never before.
TEST(ApproachOffset, TheLocaliserIsEstablishedSomeSecondsAfterItsCapture) {
    struct Case {
        double off_nm, closing_deg;
        bool at_once;
    } cases[] = {
        {0.02, 0, true}, {0.3, 30, false}, {1.0, 30, false}, {0.7, 90, false}, {0.2, 45, false}, {0.05, 20, false},
    };
    for (const Case& c : cases)
        for (const double kt : {110.0, 150.0, 190.0}) {
            SCOPED_TRACE(testing::Message() << c.off_nm << " NM off, closing at " << c.closing_deg << ", " << kt << " kt");
            fly::ArmingPicture p;
            p.off_nm = c.off_nm, p.closing_deg = c.closing_deg, p.ground_speed_kt = kt;
            p.out_nm = 12, p.above_ft = 2000, p.glide_angle = 3;
            const fly::BandTimes t = fly::band_times(p);
            EXPECT_GE(t.established_s, t.localiser_s);
            if (c.at_once) {
                EXPECT_EQ(t.established_s, 0);
            } else {
                EXPECT_GE(t.established_s, t.localiser_s + 2);
            }
            if (kt < 150) {
                EXPECT_LT(t.established_s, 120);
            }
        }
}

// A late join, the glide slope's band coming down to the level aircraft
// before the hold, armed now, would have the localiser established: APP
// waits (the glide slope would be captured mid-join, the needle 0.6-0.8
// dot off, the track 10-26 degrees off, banked); the crew arms once
// established (the needle within half a dot, the track within 15 degrees,
// the wings nearly level), and with time to spare before the band.  From
// either side, joins of 20 to 30 degrees.
TEST(ApproachOffset, TheGlideSlopeIsCapturedOnlyOnceTheLocaliserIsEstablished) {
    struct Case {
        const char* what;
        double nm, above_ft, track_off, loc_dots, bank;
        bool armed;
    } cases[] = {
        {"mid-join, the band seconds away", 6.0, 1780, 26, 0.7, 15, false},
        {"mid-join, the needle 0.64 dot off, 18 degrees off", 6.0, 1780, 18, 0.64, 12, false},
        {"established, the band seconds away", 6.0, 1780, 3, 0.2, 2, true},
        {"established but banked 20 degrees", 6.0, 1780, 3, 0.2, 20, false},
        {"mid-join, the band far off", 11.0, 2000, 26, 0.7, 15, true},
    };
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << (side > 0 ? ", left of the course" : ", right of it"));
            const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, 3};
            fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
            auto r = heard(false, 127, -127);
            crew.step(at(40, 9000, 220, -1500), r, true, 0.5);
            const double alt = 500 + c.above_ft;
            crew.step(at(c.nm + 0.2, alt, 118), r, true, 0.3);
            crew.step(at(c.nm + 0.1, alt, 118), r, true, 0.3);
            // Left of the course (north) the track turns south of east toward it.
            auto s = at(c.nm, alt, 118);
            const double off_nm = c.loc_dots * 45 / 127 * std::tan(1.5 * kRad) * (c.nm + 1);
            s.lat = side * off_nm / 60.0, s.hdg_true = 90 + side * c.track_off, s.bank_deg = side * c.bank;
            auto rr = heard(true, side * c.loc_dots * 45, gs_needle(c.nm, c.above_ft, 3));
            bool armed = false;
            for (int second = 0; second < 2; ++second) armed = crew.step(s, rr, true, 0.3).push_app || armed;
            EXPECT_EQ(armed, c.armed) << "the glide slope's needle at " << rr.gs_needle;
        }
}

// Glide slopes of 2.5 to 4 degrees met from slightly above: level in the
// glide slope's band above the path (an "at" altitude built on a steeper
// path), APP is armed there, captured at once.  Level farther above it past
// the last restriction, the crew comes down toward it in VS, steeper than
// the path, toward the path's height 2 NM on (never under 1200 ft above the
// threshold, the lowest a join close in meets it from), and arms APP on the
// way once established on the localiser:
// the glide slope met from above.  Before this it held its altitude, the
// localiser centred, over the runway.
TEST(ApproachOffset, AGlideSlopeIsMetFromSlightlyAboveAsWellAsFromBelow) {
    for (const double angle : {2.5, 3.0, 3.4, 4.0})
        for (const double over_dots : {0.5, 1.5, 2.8}) {
            SCOPED_TRACE(testing::Message() << angle << " degrees, " << over_dots << " dots above");
            const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, angle};
            fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
            auto r = heard(false, 127, -127);
            r.fix_nm = 9, r.join_deg = 30;
            crew.step(at(40, 9000, 220, -1500), r, true, 0.5);
            // 6 NM out, past the fix, on the final course, level above the path.
            const double nm = 6;
            const double above = 50 + nm * 6076.12 * std::tan((angle + over_dots * 45 / 127 * 0.7) * kRad);
            const double alt = std::round((500 + above) / 100) * 100;
            auto rr = heard(true, 0, gs_needle(nm, alt - 500, angle));
            rr.fix_nm = 9, rr.join_deg = 30;
            bool push_vs = false, armed = false;
            std::optional<int> alt_sel;
            for (int second = 0; second < 3; ++second) {
                const auto a = crew.step(at(nm, alt, 118), rr, true, 0.3);
                push_vs = push_vs || a.push_vs, armed = armed || a.push_app;
                if (a.alt_sel) alt_sel = a.alt_sel;
            }
            const bool in_band = simhost::radio::BeamHold::in_capture_band(rr.gs_needle);
            EXPECT_EQ(armed, in_band) << "the glide slope's needle at " << rr.gs_needle;
            if (in_band) continue;
            // Down toward it, steeper than the path, to under it.
            ASSERT_TRUE(push_vs);
            ASSERT_TRUE(alt_sel);
            EXPECT_LT(*alt_sel, 500 + 50 + nm * 6076.12 * std::tan(angle * kRad));
            const double two_on = std::floor((500 + 50 + (nm - 2) * 6076.12 * std::tan(angle * kRad)) / 100) * 100;
            EXPECT_EQ(*alt_sel, std::max(two_on, 1700.0));
            // In VS, the localiser's needle not yet alive: the wheel to the rate wanted.
            rr.vs_selected = -1000, rr.loc_needle = 127;
            auto s = at(nm - 0.1, alt - 100, 118, -1000);
            auto a = crew.step(s, rr, true, 0.3);
            const double path_fpm = 118 * 6076.12 / 60 * std::tan(angle * kRad);
            EXPECT_LE(-1000 + 100 * a.vs_clicks, -path_fpm - 300) << "the rate wanted";
            EXPECT_FALSE(a.push_app);
            // Established on the localiser on the way down: armed.
            rr.loc_needle = 5;
            a = crew.step(at(nm - 0.2, alt - 200, 118, -1000), rr, true, 0.3);
            EXPECT_TRUE(a.push_app) << "armed on the way down, established on the localiser";
        }
}

}  // namespace

namespace {

// The glide slope not yet heard (11 NM out), LNAV settled on the route's
// final course past the approach fix: with the localiser's needle steady more than half a dot
// out (a localiser a fraction of a degree off its runway's course), APP is
// armed now, so that the hold has it established before the glide slope
// comes (armed only as the glide slope was heard, its band already on the
// aircraft, the crew could never arm established, and flew on level);
// centred, or on its stop, the crew waits for the glide slope as before.
TEST(ApproachOffset, OffCentreOnTheFinalCourseTheCrewArmsBeforeTheGlideSlopeIsHeard) {
    struct Case {
        double needle, fix_nm;
        bool armed;
    } cases[] = {{31, 12, true}, {60, 12, true}, {110, 12, true}, {15, 12, false}, {0, 12, false}, {127, 12, false},
                 // Still on the leg to the approach fix, beside the final course: not yet.
                 {31, 10, false}, {60, 10, false}};
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << "the needle at " << side * c.needle);
            const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, 3};
            fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
            auto r = heard(false, 127, -127);
            crew.step(at(40, 9000, 220, -1500), r, true, 0.5);
            const double level = crew.intercept_ft();
            crew.step(at(11.4, level, 118), r, true, 0.3);
            auto rr = heard(true, side * c.needle, 127);
            rr.glide_valid = false, rr.fix_nm = c.fix_nm;
            bool armed = false;
            for (int second = 0; second < 2; ++second) armed = crew.step(at(11.2 - second * 0.03, level, 118), rr, true, 0.3).push_app || armed;
            EXPECT_EQ(armed, c.armed);
        }
}

// The same off the centre, the glide slope's coverage (10 NM) still just
// ahead but its band lying at its edge already (level high under a 3-degree
// path, a localiser a degree or more off its runway): armed now, the hold
// would have the localiser established only some tens of seconds after the
// band has come down to the aircraft, and the display would call GS from
// the needle while the autopilot holds the altitude (30 s of it at a
// localiser 1.6 degrees off).  The crew arms only where the hold has it
// established before the band comes: from lower down, or with the needle
// nearer the centre.
TEST(ApproachOffset, OffCentreTheCrewArmsBeforeTheGlideSlopeOnlyWhereTheHoldIsEstablishedFirst) {
    struct Case {
        double needle, above_ft;
        bool armed;
    } cases[] = {{117, 2770, false}, {100, 2770, false}, {60, 2770, false},
                 {117, 1500, true},  {60, 1800, true},   {30, 2000, true}};
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << "the needle at " << side * c.needle << ", " << c.above_ft << " ft up");
            const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, 3};
            fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
            auto r = heard(false, 127, -127);
            crew.step(at(40, 9000, 220, -1500), r, true, 0.5);
            const double level = 500 + c.above_ft;
            auto rr = heard(true, side * c.needle, 127);
            rr.glide_valid = false, rr.fix_nm = 12;
            bool armed = false;
            for (int second = 0; second < 3; ++second) {
                auto s = at(10.15 - second * 0.04, level, 150);
                s.gs_kt = 150, s.tas_kt = 110;  // a tailwind
                armed = crew.step(s, rr, true, 0.3).push_app || armed;
            }
            EXPECT_EQ(armed, c.armed);
        }
}

}  // namespace

namespace {

// Past an approach fix whose "at" altitude (the FMC's, built on 3 degrees)
// lies on or above a flatter glide path: the aircraft crossed it level, the
// glide slope heard only past it (its coverage ends inside 10 NM) or after
// the turn onto the final course at a fix close in, the needle now above
// the band.  Whatever step the crew still had in mind (the intercept
// altitude under the path, the wait for the glide slope), it comes down
// toward the glide slope from above at the path's rate and 600 ft/min more,
// never through it with APP unarmed, and arms on the way once established
// on the localiser.  Before this it stepped down to the intercept altitude
// 900 ft under the path, through the glide slope unarmed (a dive), or held
// the fix's altitude over the runway.
TEST(ApproachOffset, PastAnAtFixAboveAFlatterGlidePathTheGlideSlopeIsMetFromAbove) {
    struct Case {
        double angle, fix_nm, join_deg, heard_nm, over_dots;
    } cases[] = {{2.5, 11, 48, 9.8, 1.3}, {2.5, 12, 90, 9.9, 2.8}, {2.75, 11, 30, 9.9, 1.1},
                 {2.5, 6.5, 73, 5.9, 1.0}, {2.75, 7, 60, 6.5, 1.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, the fix " << c.fix_nm << " NM out, the glide slope heard "
                                        << c.heard_nm << " NM out " << c.over_dots << " dots above");
        const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, c.angle};
        fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
        // The fix's "at" altitude on a 3-degree path, rounded down.
        const double at_ft = 500 + std::floor((50 + c.fix_nm * 6076.12 * std::tan(3 * kRad)) / 100) * 100;
        auto r = heard(false, 127, -127);
        r.glide_valid = false;
        r.fix_nm = c.fix_nm, r.join_deg = c.join_deg;
        r.floor_ahead_ft = at_ft;
        r.last_floor = fly::ConstraintAhead{at_ft, c.fix_nm, true};
        crew.step(at(40, 9000, 220, -1500), r, true, 0.5);
        // Level at the fix's altitude before it, slowed.
        for (int second = 0; second < 3; ++second) crew.step(at(c.fix_nm + 1 - second * 0.03, at_ft, 118), r, true, 0.3);
        // Past it, on the final course, established on the localiser, the
        // glide slope heard above its band: no floor ahead.
        auto rr = heard(true, 4, c.over_dots * 45);
        rr.fix_nm = c.fix_nm, rr.join_deg = c.join_deg;
        ASSERT_FALSE(simhost::radio::BeamHold::in_capture_band(rr.gs_needle));
        bool push_vs = false, armed = false;
        std::optional<int> alt_sel;
        for (int second = 0; second < 2; ++second) {
            const auto a = crew.step(at(c.heard_nm - second * 0.03, at_ft, 118), rr, true, 0.3);
            push_vs = push_vs || a.push_vs, armed = armed || a.push_app;
            if (a.alt_sel) alt_sel = a.alt_sel;
        }
        ASSERT_TRUE(push_vs) << "down toward the glide slope";
        ASSERT_TRUE(alt_sel);
        const double path_ft = 500 + 50 + c.heard_nm * 6076.12 * std::tan(c.angle * kRad);
        EXPECT_LT(*alt_sel, path_ft);
        const double two_on = std::floor((500 + 50 + (c.heard_nm - 2) * 6076.12 * std::tan(c.angle * kRad)) / 100) * 100;
        EXPECT_EQ(*alt_sel, std::max(two_on, 1700.0)) << "the path's height 2 NM on, not the intercept altitude";
        EXPECT_FALSE(armed) << "not armed level above the band";
        // In VS, the localiser's needle not yet in (still turning onto the
        // course): the path's rate and 600 ft/min more.
        rr.vs_selected = -500, rr.loc_needle = 127;
        auto a = crew.step(at(c.heard_nm - 0.1, at_ft - 20, 118, -500), rr, true, 0.3);
        const double path_fpm = 118 * 6076.12 / 60 * std::tan(c.angle * kRad);
        EXPECT_NEAR(-500 + 100 * a.vs_clicks, -path_fpm - 600, 60) << "the rate wanted";
        EXPECT_FALSE(a.push_app);
        // Established on the localiser on the way down: armed, at the rate
        // the wheel was turned to; not at 500 ft/min, shallower than the
        // band's edge falls (the autopilot, armed, would hold it and never
        // meet the glide slope), where the wheel goes on to the rate wanted.
        rr.loc_needle = 4;
        const int wanted = -500 + 100 * a.vs_clicks;
        a = crew.step(at(c.heard_nm - 0.15, at_ft - 40, 118, -500), rr, true, 0.3);
        EXPECT_FALSE(a.push_app) << "not armed at a rate the band's edge falls away from";
        EXPECT_NEAR(-500 + 100 * a.vs_clicks, -path_fpm - 600, 60) << "the wheel on to the rate wanted";
        rr.vs_selected = wanted;
        a = crew.step(at(c.heard_nm - 0.18, at_ft - 60, 118, -1100), rr, true, 0.3);
        EXPECT_TRUE(a.push_app) << "armed on the way down, established on the localiser";
    }
}

}  // namespace
