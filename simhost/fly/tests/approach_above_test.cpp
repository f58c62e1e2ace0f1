// The crew meeting the glide slope from above after a join close in: level
// above the glide slope's band past the last restriction, the 1200 ft floor
// of a join close in left the descent no room (ALT SEL within the
// autopilot's capture, VS refused) and the aircraft flew level over the
// runway; and with LNAV settled beside a localiser whose course is not the
// route's (the needle steady a dot or so out) APP was never armed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach.h"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kThresholdFt = 500;

struct Air {
    double nm, alt, tas, gs;
};

fly::Sample at(const Air& a, double t, double vs = 0) {
    fly::Sample s;
    s.t = t;
    s.lat = 0, s.lon = -a.nm / 60.0, s.alt_ft = a.alt, s.ias_kt = 104, s.vs_fpm = vs, s.hdg_true = 90;
    s.tas_kt = a.tas, s.gs_kt = a.gs;
    return s;
}

fly::ApproachReadings final_course(double loc, double gs, std::optional<int> vs = {}) {
    fly::ApproachReadings r;
    r.nav1_signal = r.localizer = r.glide_valid = true;
    r.loc_needle = loc, r.gs_needle = gs;
    r.vref_kt = 99;
    r.final_leg = r.joining = true;
    r.vs_selected = vs;
    return r;
}

double path_ft(double nm, double angle) { return 50 + nm * 6076.12 * std::tan(angle * kRad); }
// The glide slope's needle (0.7 degrees full scale) `above_ft` over the
// threshold `nm` out: positive, above the path.
double gs_needle(double nm, double above_ft, double angle) {
    const double behind = 50 / std::tan(angle * kRad) / 6076.12;
    const double elevation = std::atan2(above_ft, (nm + behind) * 6076.12) / kRad;
    return std::clamp((elevation - angle) / 0.7 * 127, -127.0, 127.0);
}

fly::ApproachCrew crew_for(double angle, double threshold_ft = kThresholdFt) {
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, fly::IlsRunway{"ITST", 110.30, 90, 0, 0, threshold_ft, angle},
                           fly::approach_figures("72-500")};
    // Tuned far out, the descent begun.
    crew.step(at({40, 9000, 220, 220}, 0), final_course(127, -127), true, 0.5);
    return crew;
}

// Joins close in (4 to 6 NM out, where the path is 1,100-1,800 ft up), 1 to
// 3 dots above the glide slope's band-passing path, glide slopes of 2.5 to 4
// degrees, 60 kt of head- or tailwind: the crew begins a descent (VS) at
// once, with ALT SEL under the path as it will be 2 NM on and at least 250 ft
// under the aircraft (VS is refused nearer), and the next second turns the
// wheel to a rate steeper than the path's at the ground speed, no more than
// 600 ft/min steeper.  Level just under the band's edge (0.5 dot above the
// path), no descent.
TEST(ApproachAbove, LevelAboveTheBandCloseInTheCrewComesDownSteeperThanThePath) {
    for (const double angle : {2.5, 3.0, 3.5, 4.0})
        for (const double nm : {4.0, 5.0, 6.0})
            for (const double dots : {0.5, 1.0, 2.0, 3.0})
                for (const double wind : {-60.0, 0.0, 60.0}) {
                    SCOPED_TRACE(testing::Message() << angle << " deg, " << nm << " NM out, " << dots << " dot above, wind "
                                                    << wind << " kt along");
                    auto crew = crew_for(angle);
                    // The height `dots` above the path as the needle reads it.
                    const double behind = 50 / std::tan(angle * kRad) / 6076.12;
                    const double above =
                        std::tan((angle + dots * 45 / 127 * 0.7) * kRad) * (nm + behind) * 6076.12;
                    Air air{nm, kThresholdFt + above, 115, 115 + wind};
                    const double needle = gs_needle(nm, above, angle);
                    const auto a = crew.step(at(air, 100), final_course(0, needle), true, 0.3);
                    if (dots < 0.9) {
                        EXPECT_FALSE(a.push_vs);
                        continue;
                    }
                    ASSERT_TRUE(a.alt_sel);
                    EXPECT_TRUE(a.push_vs);
                    EXPECT_LE(*a.alt_sel, air.alt - 250);
                    EXPECT_LE(*a.alt_sel - kThresholdFt, path_ft(nm, angle));
                    // The descent under way: the wheel to its rate.
                    air.nm -= air.gs / 3600;
                    const auto b = crew.step(at(air, 101), final_course(0, gs_needle(air.nm, above, angle), -100), true, 0.3);
                    const double path_fpm = air.gs * 6076.12 / 60 * std::tan(angle * kRad);
                    const double rate = 100 - b.vs_clicks * 100.0;
                    EXPECT_GT(rate, path_fpm);
                    EXPECT_LE(rate, std::min(path_fpm + 600, 2000.0) + 100);  // the wheel turns in hundreds
                }
}

// In that descent, begun 4 NM out 1,030 ft over the join's floor of 1,200
// ft (3 degrees, 115 kt, the threshold 501 ft up: ALT SEL rounded up to
// 1,800 ft left no room), LNAV settled on the route's final course beside
// the localiser, its needle steady 1.2 dots out (outside the capture band): APP is armed, the approach
// hold closing on the localiser and establishing before the band's edge
// comes.  Not with the needle on its stop, nor with the track leading 20
// degrees away from the course, nor banked in LNAV's turn, nor 0.2 NM off
// the route's final course.
TEST(ApproachAbove, DescendingCloseInAPPIsArmedWithLnavSettledBesideTheLocaliser) {
    struct Case {
        const char* what;
        double needle, heading_off, bank, xtk;
        bool armed;
    } cases[] = {
        {"the needle 1.2 dots out, LNAV settled", 54, 0, 0, 0, true},
        {"the needle on its stop", 127, 0, 0, 0, false},
        {"the track 20 degrees away", 54, 20, 0, 0, false},
        {"LNAV still turning, 12 degrees of bank", 54, 0, 12, 0, false},
        {"0.2 NM off the route's final course", 54, 0, 0, 0.2, false},
    };
    constexpr double kFieldFt = 501;
    for (const Case& c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << (side > 0 ? ", left of it" : ", right of it"));
            auto crew = crew_for(3, kFieldFt);
            Air air{4.0, kFieldFt + 1530, 115, 115};
            auto s = at(air, 100);
            const auto first = crew.step(s, final_course(side * c.needle, gs_needle(air.nm, 1530, 3)), true, 0.3);
            ASSERT_TRUE(first.push_vs);
            // The descent flown at the rate the crew turns the wheel to; left
            // of the course (north of it, the needle positive) away is a
            // heading north of east.
            const double hdg = 90 - side * c.heading_off;
            bool armed = false;
            int selected = -100;
            for (int k = 1; k <= 6 && !armed; ++k) {
                const double step_nm = air.gs / 3600;
                s.t += 1;
                s.lat += step_nm * std::cos(hdg * kRad) / 60, s.lon += step_nm * std::sin(hdg * kRad) / 60;
                s.alt_ft += selected / 60.0, s.vs_fpm = selected;
                s.hdg_true = hdg, s.xtk_nm = c.xtk, s.bank_deg = c.bank;
                const double nm = -s.lon * 60;
                const auto a = crew.step(s, final_course(side * c.needle, gs_needle(nm, s.alt_ft - kFieldFt, 3), selected), true, 0.3);
                armed = a.push_app;
                selected += a.vs_clicks * 100;
            }
            EXPECT_EQ(armed, c.armed);
        }
}

}  // namespace
