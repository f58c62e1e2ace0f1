// On the route's final course beside a localiser some degrees off its
// runway (its needle on its stop, the approach fix farther beside the beam
// than a join onto the beam itself could take), APP not to be armed there:
// the crew turns onto the localiser, the track 30 degrees toward its beam,
// and arms it under that heading, once LNAV has flown the final course
// straight a few seconds.  Waiting on the route's line for a step down to
// end, the approach hold closed on the beam only from there, and the
// display called GS from the glide slope's needle while the hold, the
// localiser not yet established, still held the altitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "simhost/angles.h"
#include "simhost/fly/approach.h"

namespace intercept_beside_test {

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kVariation = 4;
constexpr double kFeetPerNm = 6076.11549;

struct Case {
    double loc_off_deg;  // the localiser's course off the runway's (090), positive to the right
    bool stepping;       // in a step down under VS, else level
    double crab_deg;     // the heading off the track (a crosswind)
    // The glide slope heard, the level aircraft this far short of where its
    // capture band comes down to it (none: beyond its range, not heard).
    std::optional<double> band_in_nm = std::nullopt;
    double out_nm = 12;  // from the threshold at the start
    // The track over the ground off the route's course, away from the
    // beam: LNAV closing the last hundredths of a mile onto its line.
    double drift_deg = 0;
};

struct Seen {
    std::optional<double> heading_at_s;  // seconds settled when the heading was selected
    int bug = 0;
    double hdg_mag = 0;
    bool nav_next = false, app = false;
};

// LNAV settled on the runway's extended centre line (the route's final
// course, 090, the threshold at 0/0), 12 NM out and closing at 140 kt, the
// localiser's antenna a mile past the threshold, its beam `loc_off_deg`
// off: 20 seconds of the crew's hands.
Seen fly_final(const Case& k) {
    fly::IlsRunway ils{"ITST", 110.30, 90 + k.loc_off_deg, 0, 0, 500, 3};
    ils.localiser_half_deg = 1.5, ils.antenna_past_threshold_nm = 1;
    ils.antenna_lat = 0.0, ils.antenna_lon = 1.0 / 60;
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
    fly::ApproachReadings r;
    r.nav1_signal = r.localizer = true;
    r.loc_needle = r.gs_needle = -127;
    r.vref_kt = 113, r.magnetic_variation = kVariation;
    fly::Sample s;
    s.lon = -40.0 / 60, s.alt_ft = 9000, s.ias_kt = s.tas_kt = s.gs_kt = 220, s.hdg_true = 90;
    crew.step(s, r, true, 0.5);
    EXPECT_EQ(crew.phase(), fly::ApproachCrew::Phase::Tuned);

    Seen seen;
    const double c = (90 + k.loc_off_deg) * kRad;
    // The glide path from 1,000 ft past the threshold (500 ft): the height
    // at which its band's lower edge (the path less 40 of the needle's 127
    // units of 0.7 degrees) lies `band_in_nm` ahead.
    const double edge = (3 - 40.0 / 127 * 0.7) * kRad, behind_nm = 1000 / kFeetPerNm;
    const double level_ft =
        k.band_in_nm ? 500 + std::tan(edge) * (k.out_nm - *k.band_in_nm + behind_nm) * kFeetPerNm : 3400;
    for (int t = 0; t < 20; ++t) {
        const double nm = k.out_nm - t * 140.0 / 3600;
        s.t = 1000 + t;
        // Drifting away from the beam (to its left for a beam off to the right).
        const double away = k.loc_off_deg > 0 ? 1 : -1;
        s.lat = away * (k.out_nm - nm) * std::tan(k.drift_deg * kRad) / 60, s.lon = -nm / 60, s.xtk_nm = 0, s.bank_deg = 0;
        s.alt_ft = k.stepping ? level_ft - t * 1000.0 / 60 : level_ft;
        s.vs_fpm = k.stepping ? -1000 : 0;
        s.ias_kt = 150, s.tas_kt = 150, s.gs_kt = 140;
        s.hdg_true = 90 + k.crab_deg, s.hdg_mag = simhost::wrap360(s.hdg_true - kVariation);
        // Left of the beam inbound positive, as the needle reads it.
        const double left_nm = -std::cos(c) * -(nm + 1);
        r.loc_needle = std::clamp(left_nm / (std::tan(1.5 * kRad) * (nm + 1)) * 127, -127.0, 127.0);
        r.glide_valid = k.band_in_nm.has_value();
        const double under_deg = std::atan2(s.alt_ft - 500, (nm + behind_nm) * kFeetPerNm) / kRad - 3;
        r.gs_needle = std::clamp(under_deg / 0.7 * 127, -127.0, 127.0);
        r.final_leg = r.joining = true, r.fix_ahead = false;
        r.route_nm = nm, r.fix_nm = 14, r.join_deg = 30, r.final_course_true = 90;
        r.fix_beside_nm = std::fabs(std::sin(k.loc_off_deg * kRad)) * 15;
        r.vs_selected = k.stepping ? std::optional<int>(-1000) : std::nullopt;
        const fly::CrewActions a = crew.step(s, r, true, 0.3);
        if (a.push_app) seen.app = true;
        if (seen.heading_at_s && !seen.nav_next) {
            seen.nav_next = a.push_nav;
            break;
        }
        if (a.heading_mag) seen.heading_at_s = t, seen.bug = *a.heading_mag, seen.hdg_mag = s.hdg_mag;
    }
    return seen;
}

// Localisers 1.6 to 3 degrees off either side, in a step down and level
// beyond the glide slope's range, in still air and with the heading crabbed
// 10 degrees either way: the heading is selected once LNAV has flown the
// final course straight 8 seconds, the track 30 degrees toward the beam
// (the crab kept), NAV the second after, and APP is not armed meanwhile.
TEST(ApproachInterceptBeside, BesideAnOffsetLocaliserTheCrewTurnsOntoItAndArmsItUnderTheHeading) {
    for (const double off : {1.6, 2.3, 3.0, -1.6, -2.3, -3.0})
        for (const bool stepping : {true, false})
            for (const double crab : {0.0, 10.0, -10.0}) {
                const Case k{off, stepping, crab};
                SCOPED_TRACE(testing::Message() << "localiser " << off << " deg off, " << (stepping ? "stepping" : "level")
                                                << ", crab " << crab);
                const Seen seen = fly_final(k);
                ASSERT_TRUE(seen.heading_at_s.has_value());
                EXPECT_GE(*seen.heading_at_s, 8);
                EXPECT_LE(*seen.heading_at_s, 9);
                // The beam right of the aircraft for a localiser off to the
                // right: the track to 090 + off - 30 (left: + 30).
                const double track = 90 + off + (off > 0 ? -30 : 30);
                const double wanted = simhost::wrap360(track + crab - kVariation);
                EXPECT_NEAR(std::remainder(seen.bug - wanted, 360.0), 0, 1.0);
                EXPECT_TRUE(seen.nav_next);
                EXPECT_FALSE(seen.app);
            }
}

// The world's farthest offsets, 9.5 (Lydd 21) and 10 degrees off either
// side, the track a few tenths of a degree farther off the beam while LNAV
// closes the last hundredths of a mile onto the runway's line: the crew
// turns onto the localiser as nearer it.  Read against the localiser's
// course alone, LNAV was never settled on the final course (its track
// 10.1 degrees off it at Lydd) until the route's own correction 2 NM out,
// and the localiser was met past the threshold.
TEST(ApproachInterceptBeside, BesideTheFarthestOffsetsTheCrewTurnsOntoTheLocaliser) {
    for (const double off : {9.5, 10.0, -9.5, -10.0})
        for (const bool stepping : {true, false})
            for (const double crab : {0.0, 10.0, -10.0}) {
                Case k{off, stepping, crab};
                k.drift_deg = 0.7;
                SCOPED_TRACE(testing::Message() << "localiser " << off << " deg off, " << (stepping ? "stepping" : "level")
                                                << ", crab " << crab);
                const Seen seen = fly_final(k);
                ASSERT_TRUE(seen.heading_at_s.has_value());
                EXPECT_GE(*seen.heading_at_s, 8);
                EXPECT_LE(*seen.heading_at_s, 9);
                // The track 30 degrees toward the beam, the heading off it by the crab and the drift.
                const double track = 90 + off + (off > 0 ? -30 : 30), drift = off > 0 ? k.drift_deg : -k.drift_deg;
                EXPECT_NEAR(std::remainder(seen.bug - simhost::wrap360(track + crab + drift - kVariation), 360.0), 0, 1.0);
                EXPECT_TRUE(seen.nav_next);
                EXPECT_FALSE(seen.app);
            }
}

// The localiser a degree off (its needle alive beside the final course, not
// on its stop): no heading, the hold armed from the route's line as before.
TEST(ApproachInterceptBeside, WithTheNeedleAliveNoHeadingIsSelected) {
    for (const double off : {0.5, -0.5, 1.0, -1.0})
        for (const bool stepping : {true, false}) {
            SCOPED_TRACE(testing::Message() << "localiser " << off << " deg off, " << (stepping ? "stepping" : "level"));
            EXPECT_FALSE(fly_final(Case{off, stepping, 0}).heading_at_s.has_value());
        }
}

// A localiser 0.8 to 1.3 degrees off, its needle alive out of the capture
// band beside the final course 7 NM out, the glide slope heard, the
// aircraft level under it.  With its band a mile ahead, the hold, armed
// from the route's line, closes on the beam at the small intercept its
// law asks so near it and has the localiser established only after the
// band has come down to the aircraft (armed there, the display called GS
// from the glide slope's needle while the hold still held the altitude):
// the crew turns onto the localiser as from a needle on its stop.  With
// the band 4 NM ahead, APP is armed from the route's line, no heading.
// In a step down with the band near, the step is ended first: no heading.
TEST(ApproachInterceptBeside, WithTheNeedleAliveAndTheGlideSlopeNearTheCrewTurnsOntoItOnceLevel) {
    for (const double off : {0.8, 1.3, -0.8, -1.3})
        for (const double crab : {0.0, 10.0, -10.0}) {
            SCOPED_TRACE(testing::Message() << "localiser " << off << " deg off, crab " << crab);
            const Seen near = fly_final(Case{off, false, crab, 1.0, 7});
            ASSERT_TRUE(near.heading_at_s.has_value());
            EXPECT_GE(*near.heading_at_s, 8);
            EXPECT_LE(*near.heading_at_s, 9);
            const double track = 90 + off + (off > 0 ? -30 : 30);
            EXPECT_NEAR(std::remainder(near.bug - simhost::wrap360(track + crab - kVariation), 360.0), 0, 1.0);
            EXPECT_TRUE(near.nav_next);
            EXPECT_FALSE(near.app);

            const Seen far = fly_final(Case{off, false, crab, 4.0, 7});
            EXPECT_TRUE(far.app);
            EXPECT_FALSE(far.heading_at_s.has_value());

            EXPECT_FALSE(fly_final(Case{off, true, crab, 1.0, 7}).heading_at_s.has_value());
        }
}

// A localiser a few tenths of a degree off its runway's course, LNAV
// settled on the route's line with the needle in the capture band but more
// than half a dot out: not established, so no rule arms APP (its glide
// slope would be captured off half a dot), and LNAV never brings the
// needle closer.  Wherever the glide slope is (not heard, its band a mile
// or 4 NM ahead), level or in a step down, in still air or crabbed: APP
// armed at once, or, where not, the present heading held once LNAV has
// flown the final course straight 8 seconds and NAV armed under it the
// second after (the hold has the localiser in its band at once and
// centres it).  The code before armed nothing there and flew level past
// the glide slope.  Within half a dot: nothing of this.
TEST(ApproachInterceptBeside, OffCentreInTheCaptureBandTheCrewArmsTheLocaliserUnderThePresentHeading) {
    for (const double off : {0.3, 0.4, 0.45, -0.3, -0.4, -0.45})
        for (const bool stepping : {false, true})
            for (const double crab : {0.0, 10.0, -10.0})
                for (const std::optional<double> band : {std::optional<double>{}, std::optional<double>{1.0}, std::optional<double>{4.0}}) {
                    SCOPED_TRACE(testing::Message() << "localiser " << off << " deg off, " << (stepping ? "stepping" : "level")
                                                    << ", crab " << crab << ", band " << band.value_or(-1));
                    const Seen seen = fly_final(Case{off, stepping, crab, band, 9});
                    ASSERT_TRUE(seen.app || seen.heading_at_s.has_value());
                    if (!seen.heading_at_s) continue;
                    EXPECT_GE(*seen.heading_at_s, 8);
                    EXPECT_LE(*seen.heading_at_s, 9);
                    EXPECT_EQ(seen.bug, simhost::heading_bug_of(seen.hdg_mag));
                    EXPECT_TRUE(seen.nav_next);
                    EXPECT_FALSE(seen.app);
                }
    // With the glide slope's band near and the aircraft level, APP is not
    // to be armed from there: the localiser first.
    for (const double off : {0.3, 0.45, -0.3, -0.45}) {
        SCOPED_TRACE(testing::Message() << "localiser " << off << " deg off, band near");
        EXPECT_TRUE(fly_final(Case{off, false, 0, 1.0, 9}).heading_at_s.has_value());
    }
    for (const double off : {0.2, -0.2}) {
        SCOPED_TRACE(testing::Message() << "localiser " << off << " deg off, within half a dot");
        EXPECT_FALSE(fly_final(Case{off, false, 0, 1.0, 9}).heading_at_s.has_value());
    }
}

}  // namespace intercept_beside_test
