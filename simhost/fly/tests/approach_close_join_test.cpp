// Joins close in: past the approach fix the crew holds the fix's altitude
// only where the approach hold would have the localiser established before
// the glide slope's band comes down to it; else it steps down to the
// intercept altitude first, so that the band comes later.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/approach_fixture.h"

namespace {

// The glide path's height above the threshold (3 degrees, 50 ft over it).
double path_ft(double nm) { return 50 + nm * 6076.12 * std::tan(3 * 3.14159265358979323846 / 180); }

// Level at the approach fix's "at" altitude `under_ft` under the glide path,
// the fix `fix_nm` out joined at `join` degrees from either side, 160 kt
// over the ground; then the fix passed, the aircraft turning onto the final
// course 0.25 NM off it, the localiser's needle on its stop, the glide
// slope's below its band.
struct Join {
    double fix_nm, join, under_ft;
    bool held;  // the fix's altitude held (no step down)
};

TEST(ApproachCloseJoin, PastTheFixTheCrewStepsDownWhereTheGlideSlopeWouldComeBeforeTheLocaliserIsEstablished) {
    const Join joins[] = {
        // The band a few seconds past the fix: down to the intercept altitude.
        {5.0, 60, 150, false}, {5.5, 90, 300, false}, {6.0, 30, 200, false}, {8.0, 90, 300, false},
        {12.0, 45, 250, false},
        // The band a mile or more on, time for the hold: the fix's altitude held.
        {12.0, 30, 700, true}, {10.0, 30, 700, true},
    };
    for (const Join& j : joins) {
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << j.fix_nm << " NM fix, " << j.join << "-degree join from the "
                                            << (side > 0 ? "left" : "right") << ", " << j.under_ft << " ft under the path");
            fly::test::Fixture f("42-300");
            const double at = 500 + std::floor((path_ft(j.fix_nm) - j.under_ft) / 100) * 100;
            auto r = f.heard(false, -127);
            r.joining = true;
            r.fix_nm = j.fix_nm, r.join_deg = j.join;
            r.floor_ahead_ft = at;
            r.last_floor = fly::ConstraintAhead{at, j.fix_nm, true};
            r.loc_needle = side * 127;
            f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
            ASSERT_EQ(f.crew.phase(), fly::ApproachCrew::Phase::Tuned);
            // Level at the fix's altitude before it, configured, on the approach speed.
            fly::Sample s = f.at(j.fix_nm + 1.5, at, 118, 0);
            s.lat = side * 1.2 / 60.0, s.hdg_true = 90 + side * j.join, s.gs_kt = s.tas_kt = 160;
            for (int second = 0; second < 3; ++second) f.crew.step(s, r, true, 0.3);
            // The fix passed: no floor ahead, the glide slope's needle alive under its band.
            r.floor_ahead_ft.reset(), r.last_floor.reset();
            r.gs_needle = -60;
            s.lon = -(j.fix_nm - 0.2) / 60.0, s.lat = side * 0.25 / 60.0;
            bool stepped = false;
            std::optional<int> cleared;
            for (int second = 0; second < 3; ++second) {
                const auto a = f.crew.step(s, r, true, 0.3);
                stepped = stepped || a.push_vs;
                if (a.alt_sel) cleared = a.alt_sel;
                EXPECT_FALSE(a.push_app) << "the localiser not yet alive";
            }
            EXPECT_EQ(stepped, !j.held) << "cleared " << cleared.value_or(-1) << ", the fix at " << at << ", intercept " << f.crew.intercept_ft();
            ASSERT_TRUE(cleared);
            if (j.held) EXPECT_EQ(*cleared, at);
            else EXPECT_LE(*cleared, at - 100) << "the intercept altitude under the fix's";
        }
    }
}


// Level in the glide slope's band already, past the last restriction (a
// fix's altitude on or just above a flatter path, the glide slope heard
// only as its coverage is entered), the localiser's needle alive and the
// track converging: where the hold, armed, would have the localiser
// established a few seconds before the band has passed over the aircraft,
// the crew stays at its altitude (no step to the intercept altitude
// through the band before APP is armed); where it would not, the step
// follows.  9.8 NM out, 110 kt over the ground, from either side, just
// under and just over the path.
TEST(ApproachCloseJoin, LevelInTheGlideSlopesBandTheCrewStaysWhereTheLocaliserIsEstablishedBeforeTheBandPasses) {
    struct Case {
        double loc_needle, closing_deg, gs_needle, off_path_ft;
        bool held;
    } cases[] = {
        {24, 20, -10, -40, true}, {24, 20, 17, 70, true}, {24, 5, -10, -40, true}, {35, 12, -10, -40, true},
        // Two dots out and more: the band passes first, the step follows.
        {100, 10, -10, -40, false}, {110, 25, 17, 70, false},
    };
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << "needle " << c.loc_needle << ", closing " << c.closing_deg << " deg, "
                                            << c.off_path_ft << " ft off the path, from the " << (side > 0 ? "left" : "right"));
            fly::test::Fixture f;
            auto r = f.heard(false, -127);
            r.joining = true;
            f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
            const double alt = std::round(500 + path_ft(9.8) + c.off_path_ft);
            fly::Sample s = f.at(9.8, alt, 118, 0);
            const double off_nm = c.loc_needle / 127 * std::tan(1.5 * 3.14159265358979323846 / 180) * (9.8 + 1);
            s.lat = side * off_nm / 60.0;
            s.gs_kt = s.tas_kt = 110;
            s.hdg_true = 90 + side * c.closing_deg;  // from the left (north) toward the course is south of east
            r.loc_needle = side * c.loc_needle;
            r.gs_needle = c.gs_needle;
            const auto a = f.crew.step(s, r, true, 0.3);
            ASSERT_TRUE(a.alt_sel);
            EXPECT_EQ(a.push_vs, !c.held) << "selected " << *a.alt_sel;
            if (c.held) EXPECT_EQ(*a.alt_sel, std::round(alt / 100) * 100);
            else EXPECT_LT(*a.alt_sel, alt - 300);
            EXPECT_FALSE(a.push_app) << "not yet established";
        }
}

}  // namespace
