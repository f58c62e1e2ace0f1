#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/approach_fixture.h"

namespace {

// The altitude the glide slope is met from where the route's final course
// runs beside the localiser (an offset localiser, its needle on its stop):
// APP is armed only inside the glide slope's 10 NM of coverage and the
// approach hold then closes on the localiser at 30 degrees, so the glide
// path is met a mile past where it will have it, never lower than 1500 ft
// above the threshold.  Established on the localiser, or still on the leg
// into the approach fix, the plan is the usual one.  A runway on the
// equator whose course is 090, its threshold 500 ft up, a 3-degree path;
// the route's approach fix beside the localiser seen from the route where
// it is known, from the aircraft on the final course where not;
// the aircraft 13.8 NM out, past an approach fix 15 NM out joined at 60
// degrees, level at the fix's altitude.
TEST(ApproachJoin, BesideAnOffsetLocaliserTheGlideSlopeIsMetPastTheLocalisersCapture) {
    struct Case {
        double off_nm, needle, heading;
        std::optional<double> fix_beside_nm;  // the route's approach fix beside the localiser
        double intercept_ft;
    } cases[] = {
        {0.0, 0, 90, std::nullopt, 3000},     // on the localiser: 2500 ft above the threshold
        {0.5, 127, 90, std::nullopt, 2700},   // captured about 8 NM out: met 7 NM out
        {-0.5, -127, 95, std::nullopt, 2700}, // from the other side, drifting
        {0.9, 127, 90, std::nullopt, 2500},   // captured about 7.2 NM out
        {0.5, 127, 150, std::nullopt, 3000},  // still turning onto the final course
        {1.5, 127, 90, std::nullopt, 3000},   // farther than a mile: not on the final course
        {0.5, 60, 90, std::nullopt, 3000},    // the needle alive: APP armed where it is
        // Known from the route before the final course is joined: the
        // offset of its approach fix, beyond the needle's travel or not.
        {1.5, 127, 150, 0.6, 2700},
        {1.5, 127, 150, 0.1, 3000},
        {0.0, 0, 90, 0.0, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off_nm << " NM beside the localiser, needle " << c.needle << ", heading "
                                        << c.heading);
        fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, fly::IlsRunway{"ITST", 110.30, 90, 0, 0, 500, 3},
                               fly::approach_figures("72-500")};
        fly::Sample s;
        s.lat = c.off_nm / 60.0, s.lon = -13.8 / 60.0, s.alt_ft = 4700, s.ias_kt = 160, s.gs_kt = s.tas_kt = 160;
        s.hdg_true = c.heading;
        fly::ApproachReadings r;
        r.nav1_signal = r.localizer = true;
        r.loc_needle = c.needle;
        r.fix_nm = 15, r.join_deg = 60, r.fix_beside_nm = c.fix_beside_nm;
        crew.step(s, r, true, 0.3);
        EXPECT_EQ(crew.intercept_ft(), c.intercept_ft);
    }
}

// Once the localiser's needle has come into its capture band, the crew
// goes no lower before the glide slope's capture than the height that
// meets the glide slope within 2.5 NM of there (2500 ft above the
// threshold at most), whatever step it has in mind: its plan (2400 ft here,
// made for a join at the 8 NM fix), or a descent onto the path from above
// (2100 ft, the path 2 NM ahead).  An "at" restriction ahead under that
// height is still crossed at its altitude; before the localiser comes the
// plan stands.  The threshold 500 ft up, a 3-degree path; the aircraft 7 NM
// out at 3200 ft, the join at 30 degrees.
TEST(ApproachJoin, OnceTheLocaliserIsHadTheCrewGoesNoLowerThanMeetsTheGlideSlopeWithin2Point5Nm) {
    struct Case {
        const char* what;
        std::optional<double> had_nm;  // where the localiser's needle came into its band
        bool from_above;
        std::optional<double> at_ft;  // an "at" restriction ahead
        int selected;
    } cases[] = {
        {"the localiser had 9 NM out, before the fix", 9, false, {}, 2700},
        {"had 9 NM out, above the path", 9, true, {}, 2700},
        {"had 12 NM out: 2500 ft above the threshold, no higher", 12, false, {}, 3000},
        {"had 7.5 NM out: the plan is higher", 7.5, false, {}, 2400},
        {"had 9 NM out, an at 2200 ft ahead", 9, false, 2200, 2200},
        {"the localiser not yet had: the plan", {}, false, {}, 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fly::test::Fixture f;
        auto r = f.heard(false, -127);
        r.fix_nm = 8, r.join_deg = 30, r.loc_needle = 127;
        f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
        // Joining, 30 degrees off the course: APP not armed.
        const auto joining = [&](double nm) {
            auto s = f.at(nm, 3200, 160, 0);
            s.gs_kt = s.tas_kt = 160;
            s.hdg_true = 120;
            return s;
        };
        if (c.had_nm) {
            r.loc_needle = 30;
            f.crew.step(joining(*c.had_nm), r, true, 0.3);
        }
        if (c.from_above) r.final_leg = true, r.gs_needle = 80;
        if (c.at_ft) r.floor_ahead_ft = *c.at_ft, r.last_floor = fly::ConstraintAhead{*c.at_ft, 6, true};
        const auto a = f.crew.step(joining(7), r, true, 0.3);
        ASSERT_TRUE(a.alt_sel);
        EXPECT_EQ(*a.alt_sel, c.selected);
    }
}

// The glide slope's needle in its band already, APP is armed once the
// localiser is established as it stands (its needle within half a dot,
// the track within 15 degrees, the wings within 10 degrees of level, and
// still so a second on as the hold rolls toward the bank its turn asks),
// though the hold, armed, would still turn a few degrees more than it
// settles with: waiting, the band passes the aircraft by.  Not with the
// needle 0.67 dot out, banked 15 degrees or 20 degrees off the course, nor
// while the turn onto the course is still rolled out of with the hold
// asking more bank the same way.  10 NM out, level just under a 3-degree
// path, 118 kt; from either side, the track 2 degrees away from the
// localiser unless given (the heading toward the course positive, the bank
// toward it positive).
TEST(ApproachJoin, InTheGlideSlopesBandAPPIsArmedOnceEstablishedAsItStands) {
    struct Case {
        const char* what;
        double needle, heading_off, bank;
        bool armed;
    } cases[] = {
        {"the needle a quarter dot out, wings level", 12, -2, 0, true},
        {"the needle 0.67 dot out", 30, -2, 0, false},
        {"banked 15 degrees", 12, -2, 15, false},
        {"20 degrees off the course", 12, -20, 0, false},
        // The join's turn still rolled out of, 13 degrees toward the
        // course: the hold asks 15 degrees away from it, the wings at 7
        // go past 10 within the second.
        {"13 degrees toward it, banked 7 away", 12, 13, -7, false},
        {"13 degrees toward it, banked 4 away", 12, 13, -4, true},
        // Banked 7 toward the course, 2 degrees away from it: the hold asks
        // 12 degrees more that way.
        {"banked 7 toward it, 2 degrees away", 12, -2, 7, false},
        {"banked 8 toward it, 2 degrees toward", 12, 2, 8, true},
    };
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << (side > 0 ? ", from the left" : ", from the right"));
            fly::test::Fixture f;
            auto r = f.heard(false, -127);
            r.fix_nm = 12;
            f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
            const double alt = 500 + 50 + 10 * 6076.12 * std::tan(3 * 3.14159265358979 / 180) - 30;
            f.crew.step(f.at(10.2, alt, 118, 0), r, true, 0.3);
            r.final_leg = r.joining = true;
            r.loc_needle = side * c.needle;
            r.gs_needle = -5;
            auto s = f.at(10, alt, 118, 0);
            s.lat = side * c.needle / 127 * std::tan(1.5 * 3.14159265358979 / 180) * 11 / 60.0;
            s.tas_kt = s.gs_kt = 118;
            s.bank_deg = side * c.bank;  // from the left, toward the course is a right bank
            s.hdg_true = 90 + side * c.heading_off;  // from the left (north) a heading north of east leads away
            EXPECT_EQ(f.crew.step(s, r, true, 0.3).push_app, c.armed);
        }
}

// Established on the leg is read from the track over the ground, not the
// heading: at the approach speed in a strong crosswind the heading of an
// aircraft flying the leg lies 30 degrees and more off its course (a 58 kt
// wind across a final flown at 107 kt left the crew reading the aircraft
// off the leg all the way to the runway, APP never armed), and the heading
// on the course with the drift taking the aircraft across it is not
// established.  The track from two positions a second apart; the heading
// with none (or no movement).
TEST(ApproachJoin, OnTheFinalLegByTheTrackInACrosswind) {
    fly::Route route;
    const auto point = fly::test::route_point;
    // North to the approach fix (point 1), then east along the equator to the runway.
    route.points = {point(-0.2, 0), point(0, 0), point(0, 0.2)};
    constexpr double kRad = 3.14159265358979323846 / 180;
    struct Case {
        double tas_kt, wind_kt;  // the wind across the final course, from either side
        double track_off;        // the track's angle off the course (the drift not fully taken out)
        bool on;
    } cases[] = {
        {100, 60, 0, true}, {107, 58, 0, true}, {120, 45, 0, true}, {160, 30, 0, true}, {100, 0, 0, true},
        {107, 58, 20, true}, {100, 30, 40, false}, {107, 58, 45, false}, {160, 0, 35, false},
    };
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            // The heading into the wind that holds the track c.track_off off 090.
            const double track = 90 + side * c.track_off;
            const double drift = std::asin(std::min(c.wind_kt / c.tas_kt, 1.0)) / kRad;
            const double heading = track - side * drift;
            SCOPED_TRACE(testing::Message() << c.tas_kt << " kt, " << c.wind_kt << " kt across from the " << (side > 0 ? "left" : "right")
                                            << ", heading " << heading << ", track " << track);
            fly::Sample before, s;
            before.t = 100, s.t = 101;
            before.active = s.active = 2;
            before.lon = 0.05, s.lon = before.lon + 0.03 / 60.0 * std::sin(track * kRad);
            s.lat = 0.03 / 60.0 * std::cos(track * kRad);
            before.hdg_true = s.hdg_true = heading;
            s.xtk_nm = -s.lat * 60;
            const double seen = fly::track_over_ground(&before, s);
            EXPECT_NEAR(seen, track, 0.5);
            EXPECT_EQ(fly::on_final_leg(route, s, 1, seen), c.on);
            // Without a position before, or not moved, the heading is what there is.
            EXPECT_DOUBLE_EQ(fly::track_over_ground(nullptr, s), heading);
            EXPECT_DOUBLE_EQ(fly::track_over_ground(&s, s), heading);
        }
}

}  // namespace
