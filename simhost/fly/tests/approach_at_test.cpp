#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/approach_fixture.h"

using fly::test::Fixture;
using fly::test::with;

namespace {

// An "at" restriction at the approach fix, 5 to 12 NM out, on a 2.5 to
// 3.5 degree glide slope (threshold at 500 ft), a few feet either side of
// the glide path, which crosses the threshold 50 ft up.  Under the path,
// the crew selects the restriction's altitude for the last step, never the
// intercept altitude above it (a restriction an aircraft level there would
// pass high, above the glide slope it then never meets from below); above
// the path, never lower than the restriction.
TEST(Approach, AnAtRestrictionJustUnderTheGlidePathIsTheLastStepsAltitude) {
    struct Case {
        double angle;
        int at_ft;             // a whole hundred, as restrictions are
        double above_path_ft;  // against the path at the fix (which is placed so)
        bool under;
    } cases[] = {
        {2.5, 2600, -36, true}, {2.5, 2600, -10, true}, {3.0, 2100, -45, true}, {3.0, 3000, -20, true},
        {3.5, 2000, -30, true}, {2.5, 3500, -40, true}, {3.0, 3500, -5, true},
        {2.5, 2600, 60, false}, {3.0, 2500, 80, false}, {3.5, 4000, 100, false},
    };
    for (const Case& c : cases) {
        const double fix_nm = (c.at_ft - c.above_path_ft - 550) / (6076.12 * std::tan(c.angle * M_PI / 180.0));
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, at " << c.at_ft << " ft " << fix_nm << " NM out, " << c.above_path_ft
                                        << " ft from the path");
        Fixture f;
        f.ils.glide_angle = c.angle;
        fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, f.ils, fly::approach_figures("72-500")};
        const int at_ft = c.at_ft;
        const auto ahead = [&](double gs_needle) {
            auto r = with(f.heard(false, gs_needle), at_ft, std::nullopt);
            r.last_floor = fly::ConstraintAhead{static_cast<double>(at_ft), fix_nm, true};
            return r;
        };
        crew.step(f.at(40, 9000, 220), ahead(-127), true, 0.5);
        fly::CrewActions a;
        for (double nm = fix_nm + 6; nm > fix_nm + 2; nm -= 0.25) a = crew.step(f.at(nm, at_ft + 2000, 180), ahead(-127), true, 0.3);
        EXPECT_GE(a.alt_sel, at_ft);
        if (c.under) {
            EXPECT_EQ(a.alt_sel, at_ft);
        }
    }
}

// A floor above the glide path 14 NM out (Frankfurt 25L's ABUMO, at or
// above 5,000 ft) and the approach fix's "at" restriction under the path 6
// NM after it, the glide slope heard only inside 10 NM: level at the floor
// past its point, configured and on speed, the crew steps down to the
// restriction at once, its altitude the level-off; it does not wait above
// the path for the glide slope (level to 10 NM out, the 42-500 passed the
// fix nearly 1,000 ft high), in every model.
TEST(Approach, AFloorAboveThePathThenAnAtRestrictionUnderItIsSteppedFromAtOnce) {
    for (const char* model : {"42-300", "42-500", "72-200", "72-212", "72-500"}) {
        SCOPED_TRACE(model);
        Fixture f(model);
        constexpr double kFloorFt = 5500, kFloorNm = 14, kAtFt = 3000, kFixNm = 8;
        const auto ahead = [&](double nm) {
            auto r = f.heard(false, -127);
            r.glide_valid = nm < 10;
            r.last_floor = fly::ConstraintAhead{kAtFt, kFixNm, true, kFloorFt, kFloorNm};
            r.floor_ahead_ft = nm > kFloorNm ? kFloorFt : kAtFt;
            return r;
        };
        f.crew.step(f.at(40, 9000, 220), ahead(40), true, 0.5);
        for (double nm = 20; nm > kFloorNm; nm -= 0.1) f.crew.step(f.at(nm, kFloorFt, 180, 0), ahead(nm), true, 0.3);
        // Past the floor's point, slowed and configured: the step.
        fly::CrewActions a;
        for (double nm = kFloorNm; nm > 12.5; nm -= 0.1) a = f.crew.step(f.at(nm, kFloorFt, 110, 0), ahead(nm), true, 0.3);
        EXPECT_EQ(a.alt_sel, kAtFt);
    }
}

// The floor passed and the step to the approach fix's "at" altitude begun
// (VS), the floor's point read ahead again (a reversal turn after it swings
// the nose past it once more, as at Zurich 14's TRA): ALT SEL stays at the
// restriction, never raised over the descending aircraft, where the
// autopilot would never capture it and the descent went on to the ground.
TEST(Approach, AFloorPassedIsNotClimbedBackToWhenReadAheadAgain) {
    Fixture f;
    constexpr double kFloorFt = 5000, kFloorNm = 17, kAtFt = 3800, kFixNm = 12;
    const auto ahead = [&](bool floor_ahead, std::optional<int> vs) {
        auto r = with(f.heard(false, -127), floor_ahead ? kFloorFt : kAtFt, vs);
        r.glide_valid = false;
        r.last_floor = fly::ConstraintAhead{kAtFt, kFixNm, true};
        if (floor_ahead) r.last_floor->before_ft = kFloorFt, r.last_floor->before_nm = kFloorNm;
        return r;
    };
    f.crew.step(f.at(40, 9000, 220), ahead(true, -1400), true, 0.5);
    EXPECT_EQ(f.crew.step(f.at(18, kFloorFt, 150, 0), ahead(true, std::nullopt), true, 0.3).alt_sel, kFloorFt);
    EXPECT_EQ(f.crew.step(f.at(16.9, kFloorFt, 150, 0), ahead(false, std::nullopt), true, 0.3).alt_sel, kAtFt);
    EXPECT_EQ(f.crew.step(f.at(16.8, 4500, 150, -1400), ahead(true, -1400), true, 0.3).alt_sel, kAtFt);
    EXPECT_EQ(f.crew.step(f.at(16.7, 4400, 150, -1400), ahead(false, -1400), true, 0.3).alt_sel, kAtFt);
}

// A hold at a floor above the glide path 13 or 14 NM out (Frankfurt 25L's
// ABUMO, at or above 5,000 ft, held at 210 kt) and the approach fix's "at"
// restriction 2,000 to 3,800 ft under it 5 or 6 NM after: on the hold's last
// lap the crew slows to the gear's speed and lowers flaps 15 and the gear
// (configured for landing at the approach speed where the step from the
// hold's level is steeper than flaps 15 flies), level, and from the exit
// flies the descent so configured at the rate the restriction needs (before:
// nothing in the hold, then a slowing descent at 500 ft/min from the fix,
// which passed the restriction nearly 3,000 ft high), in every model; with
// the restriction far enough after the hold for the descent to lose the
// height and the speed clean, the hold's speed stays the gauge's.
TEST(Approach, AHoldCloseBeforeAnAtRestrictionIsLeftSlowedAndConfigured) {
    struct Case {
        double hold_ft, hold_nm;  // the hold's level and its fix's distance out
        double at_ft, fix_nm;     // the restriction, the approach fix's distance out
        bool slows, landing;  // slowed in the hold; configured for landing there (the step from it steeper than flaps 15 flies)
    } cases[] = {{5500, 14, 3000, 8, true, false}, {5000, 13, 3000, 8, true, false}, {6800, 14, 3000, 8, true, true},
                 {4000, 18, 3000, 8, false, false}};
    for (const char* model : {"42-300", "42-500", "72-200", "72-212", "72-500"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << model << ", a hold at " << c.hold_ft << " ft " << c.hold_nm << " NM out, at " << c.at_ft
                                            << " ft " << c.fix_nm << " NM out");
            Fixture f(model);
            const double kHoldFt = c.hold_ft, kHoldNm = c.hold_nm;
            // Calm air: the ground speed the airspeed.
            const auto at = [&](double nm, double alt, double kt, double vs) {
                fly::Sample s = f.at(nm, alt, kt, vs);
                s.gs_kt = s.tas_kt = kt;
                return s;
            };
            const auto ahead = [&](double nm) {
                auto r = f.heard(false, -127);
                r.glide_valid = nm < 10;
                r.last_floor = fly::ConstraintAhead{c.at_ft, c.fix_nm, true, kHoldFt, kHoldNm};
                r.floor_ahead_ft = nm > kHoldNm ? kHoldFt : c.at_ft;
                r.fix_nm = c.fix_nm;
                return r;
            };
            // The last lap, level at 210 kt (the samples a little beside the
            // fix, as the racetrack has them; the speed falls a knot a second
            // as the levers come back).
            double ias = 210, lowest_power = 1;
            int alt_pushes = 0;
            fly::CrewActions a;
            for (int t = 0; t < 240; ++t) {
                a = f.crew.hold_step(at(kHoldNm + 1, kHoldFt, ias, 0), ahead(kHoldNm), kHoldNm, 0.5);
                alt_pushes += a.push_alt;
                if (a.power) lowest_power = std::min(lowest_power, *a.power), ias = std::max(ias - 1, f.crew.target_kt());
            }
            EXPECT_EQ(f.crew.slows_in_hold(), c.slows);
            EXPECT_EQ(f.crew.phase(), fly::ApproachCrew::Phase::Enroute);  // the hold is LNAV's and the gauge's still
            if (!c.slows) {
                EXPECT_FALSE(a.power);
                EXPECT_EQ(alt_pushes, 0);
                EXPECT_EQ(f.crew.flaps_deg(), 0);
                continue;
            }
            EXPECT_LE(lowest_power, 0.05);  // the levers back for the slowing
            EXPECT_EQ(alt_pushes, 1);       // the hold's level held by ALT while configuring
            EXPECT_EQ(f.crew.flaps_deg(), c.landing ? fly::approach_figures(model).landing_flaps_deg : 15.0);
            EXPECT_TRUE(f.crew.gear_down());
            // The exit: the descent taken at once, at least as steep as the
            // restriction needs, not the slowing's 500 ft/min.
            f.crew.step(at(kHoldNm, kHoldFt, ias, 0), ahead(kHoldNm), true, 0.3);
            a = f.crew.step(at(kHoldNm - 0.05, kHoldFt, ias, 0), with(ahead(kHoldNm), c.at_ft, 0), true, 0.3);
            a = f.crew.step(at(kHoldNm - 0.1, kHoldFt - 50, ias, -300), with(ahead(kHoldNm), c.at_ft, -300), true, 0.3);
            const double needs_fpm = (kHoldFt - 50 - c.at_ft) / ((kHoldNm - 0.1 - c.fix_nm - 0.5) / ias * 60);
            EXPECT_LE(-300 + 100 * a.vs_clicks, -std::min(needs_fpm, 2000.0) + 50) << "needs " << needs_fpm << " ft/min";
        }
    }
}

// The step down from a floor (5,000 ft, 19 NM out) to the approach fix's
// "at" 3,200 ft (10 NM out, under the path, above the intercept altitude),
// flown at 1,470 ft/min and 155 kt: where it levels off too close to where
// the glide slope's needle comes alive at 3,200 ft (10.7 NM out) for the
// level flight to slow to the approach speed (118 kt) at a knot a second,
// the crew configures for landing before the level-off (at the floor, or
// in the step), before APP is armed (armed there, the display calls GS* at
// once and the speed is flown from that call); leveling off farther out, it
// slows only level; never 7 NM before the fix; and is on the approach
// speed before the needle comes alive either way.  In every model.
TEST(Approach, BeforeAppTheCrewSlowsInTimeForTheGlideSlopesNeedle) {
    constexpr double kFloorFt = 5000, kFloorNm = 19, kAtFt = 3200, kFixNm = 10, kKt = 155, kFpm = 1470;
    struct Case {
        double step_nm;     // where the step begins
        bool before_level;  // configuring before it levels off at the restriction
    } cases[] = {{15.5, true}, {18.5, false}};
    for (const char* model : {"42-300", "42-500", "72-200", "72-212", "72-500"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << model << ", the step from " << c.step_nm << " NM");
            Fixture f(model);
            const auto ahead = [&](double nm, std::optional<int> vs) {
                auto r = with(f.heard(false, -127), nm > kFloorNm ? kFloorFt : kAtFt, vs);
                r.last_floor = fly::ConstraintAhead{kAtFt, kFixNm, true, kFloorFt, kFloorNm};
                r.joining = r.fix_ahead = nm < kFloorNm;  // on the leg to the approach fix past the floor
                return r;
            };
            f.crew.step(fly::test::sample_at(40, 9000, 220), ahead(40, std::nullopt), true, 0.5);
            double nm = 21;
            // Level at the floor (a knot a second once slowing), then the
            // step (0.4 kt a second).
            double kt = kKt;
            bool before_level = false;
            for (; nm > c.step_nm; nm -= kt / 3600.0) {
                if (nm < 17 && nm + kt / 3600.0 >= 17) {
                    EXPECT_NE(f.crew.target_kt(), 118) << "slowed 7 NM before the fix";
                }
                f.crew.step(fly::test::sample_at(nm, kFloorFt, kt), ahead(nm, std::nullopt), true, 0.3);
                before_level = before_level || f.crew.target_kt() == 118;
                if (before_level) kt -= 1;
            }
            for (double alt = kFloorFt; alt > kAtFt + 100; alt -= kFpm / 60, nm -= kt / 3600.0) {
                f.crew.step(fly::test::sample_at(nm, alt, kt, -kFpm), ahead(nm, -1500), true, 0.1);
                before_level = before_level || f.crew.target_kt() == 118;
                if (before_level) kt -= 0.4;
            }
            EXPECT_EQ(before_level, c.before_level);
            for (; nm > 11.2; nm -= kt / 3600.0) {
                if (f.crew.target_kt() == 118) kt = std::max(kt - 1, 118.0);
                f.crew.step(fly::test::sample_at(nm, kAtFt, kt), ahead(nm, std::nullopt), true, 0.1);
            }
            EXPECT_LE(kt, 118 + 5) << "not on the approach speed before the needle comes alive";
        }
    }
}

}  // namespace
