// The crew beside the localiser: LNAV settled on the route's final course
// with the localiser's needle steady a dot or two out (an offset localiser,
// or a route whose final course is not quite on the beam).  APP is armed
// where the approach hold, armed now, has the localiser established before
// the glide slope's band.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/approach_arming.h"
#include "simhost/fly/tests/approach_fixture.h"
#include "simhost/radio/beam_hold.h"

namespace {

using Phase = fly::ApproachCrew::Phase;
constexpr double kBesideRad = 3.14159265358979323846 / 180.0;
constexpr double kBesideFtPerNm = 6076.12;

// The localiser's needle (1.5 degrees either side seen from its antenna a
// mile past the threshold, 127 full scale) for an aircraft `off_nm` left of
// the course (positive: fly right), `nm` out.
double beside_loc_needle(double nm, double off_nm) {
    return std::clamp(off_nm / (std::tan(1.5 * kBesideRad) * (nm + 1)) * 127, -127.0, 127.0);
}
// The glide slope's needle (0.7 degrees full scale; positive: above the path).
double beside_gs_needle(double nm, double above_ft, double angle) {
    const double elevation = std::atan2(above_ft - 50, nm * kBesideFtPerNm) / kBesideRad;
    return std::clamp((elevation - angle) / 0.7 * 127, -127.0, 127.0);
}
// The path's height above the threshold `nm` out.
double beside_path_ft(double nm, double angle) { return 50 + nm * kBesideFtPerNm * std::tan(angle * kBesideRad); }

struct BesideFlight {
    fly::IlsRunway ils;
    fly::ApproachCrew crew;
    explicit BesideFlight(double angle)
        : ils{"ITST", 110.30, 90, 0, 0, 500, angle}, crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")} {
        fly::ApproachReadings r;
        r.nav1_signal = r.localizer = r.glide_valid = true;
        r.loc_needle = r.gs_needle = 127, r.vref_kt = 113;
        fly::Sample s;
        s.lon = -40 / 60.0, s.alt_ft = 9000, s.ias_kt = s.gs_kt = s.tas_kt = 220, s.vs_fpm = -1500, s.hdg_true = 90;
        crew.step(s, r, true, 0.5);
    }
    // One second on the final course, `off_nm` left of the localiser's
    // line and parallel to it, LNAV settled (on its own line, wings level).
    fly::CrewActions second(double t, double nm, double off_nm, double alt, double vs, std::optional<int> vs_selected) {
        fly::Sample s;
        s.t = t, s.lat = off_nm / 60.0, s.lon = -nm / 60.0, s.alt_ft = alt, s.vs_fpm = vs;
        s.ias_kt = s.gs_kt = s.tas_kt = 118, s.hdg_true = 90;
        fly::ApproachReadings r;
        r.nav1_signal = r.localizer = r.glide_valid = true;
        r.loc_needle = beside_loc_needle(nm, off_nm), r.gs_needle = beside_gs_needle(nm, alt - 500, ils.glide_angle);
        r.vref_kt = 113, r.final_leg = r.joining = true, r.vs_selected = vs_selected;
        return crew.step(s, r, true, 0.3);
    }
};

// The needle steady 1 to 2.5 dots out either side, glide slopes of 2.5 to 4
// degrees, 5 to 9.5 NM out, level under the path: with the band still a
// minute or more away the hold, armed now, has the localiser established
// long before it, and APP is armed (before this the crew armed only with
// the needle in the capture band or converging, and flew level over the
// runway with it steady beside); with the band seconds away the glide slope
// would be captured with the localiser not yet established, and APP waits.
TEST(ApproachBeside, LnavSettledBesideTheLocaliserArmsWhereTheHoldIsEstablishedBeforeTheBand) {
    for (const double angle : {2.5, 3.0, 3.5, 4.0})
        for (const double dots : {1.0, 1.5, 2.0, 2.5})
            for (const double side : {1.0, -1.0})
                for (const double nm : {5.0, 7.0, 9.5})
                    for (const double lead_nm : {2.5, 0.3}) {
                        SCOPED_TRACE(testing::Message() << angle << " degrees, the needle " << side * dots << " dots, " << nm
                                                        << " NM out, the path " << lead_nm << " NM on");
                        BesideFlight f(angle);
                        const double off = side * dots * 45 / 127 * std::tan(1.5 * kBesideRad) * (nm + 1);
                        const double alt = 500 + beside_path_ft(nm - lead_nm, angle);
                        bool armed = false;
                        for (int t = 0; t < 4 && !armed; ++t) armed = f.second(t, nm - t * 118 / 3600.0, off, alt, 0, std::nullopt).push_app;
                        EXPECT_EQ(armed, lead_nm > 1) << "the glide slope's needle at " << beside_gs_needle(nm, alt - 500, angle);
                    }
}

// LNAV settled on the route's final course beside the beam with the
// localiser's needle on its stop (the approach fix farther beside it than
// the needle's travel): APP is not armed with the glide slope's band on the
// aircraft already (under the path within the band, on it, just above it),
// where the display would call GS from the glide slope's needle at once
// while the hold, the localiser not yet established, holds the altitude;
// with the band still to come it is armed, as before.
TEST(ApproachBeside, OnTheNeedlesStopBesideTheBeamAPPWaitsWithTheGlideSlopeInItsBand) {
    struct Row {
        double lead_nm;  // the path comes down to the aircraft this far on (negative: passed it)
        bool armed;      // (under 0.4 NM the band is on the aircraft)
    };
    for (const double angle : {2.5, 3.0, 4.0})
        for (const double dots : {3.0, 4.0})
            for (const double side : {1.0, -1.0})
                for (const double nm : {5.5, 8.0})
                    for (const Row row : {Row{4.0, true}, Row{1.5, true}, Row{0.45, false}, Row{0.3, false}, Row{0.05, false}, Row{0.0, false}, Row{-0.05, false}}) {
                        SCOPED_TRACE(testing::Message() << angle << " degrees, " << side * dots << " dots beside, " << nm
                                                        << " NM out, the path " << row.lead_nm << " NM on");
                        BesideFlight f(angle);
                        const double off = side * dots * 45 / 127 * std::tan(1.5 * kBesideRad) * (nm + 1);
                        const double alt = 500 + beside_path_ft(nm - row.lead_nm, angle);
                        ASSERT_EQ(std::fabs(beside_loc_needle(nm, off)), 127);
                        bool armed = false;
                        for (int t = 0; t < 4 && !armed; ++t) armed = f.second(t, nm - t * 118 / 3600.0, off, alt, 0, std::nullopt).push_app;
                        EXPECT_EQ(armed, row.armed) << "the glide slope's needle at " << beside_gs_needle(nm, alt - 500, angle);
                    }
}

// The altitude held for a localiser foreseen in time (ALT holding it),
// then the picture changes (the needle two dots out, the band passing
// first): the hold is let go.  Out of the glide slope's band (the needle
// well under the path) the step down planned past the join follows at once;
// in the band already (just under the path, on it, or just above it) no
// step is flown: a step from there takes the aircraft under the path it is
// on, the band passes over it lower down, and the glide slope is met late
// from above (a localiser 1.2 dots beside LNAV's line met 1 dot off the
// glide slope under 1,000 ft; another captured with both in one second).
TEST(ApproachBeside, AnAltitudeHeldForTheLocaliserAndLetGoIsSteppedDownFromOnlyOutOfTheBand) {
    struct Row {
        double gs_needle;  // when let go (positive: above the path)
        bool steps;
    };
    for (const Row row : {Row{-10, false}, Row{-14, false}, Row{0, false}, Row{27, false}, Row{-60, true}, Row{-90, true}})
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << (side > 0 ? "from the left" : "from the right") << ", the glide slope's needle "
                                            << row.gs_needle);
            fly::test::Fixture f;
            auto r = f.heard(false, -127);
            r.joining = true;
            f.crew.step(f.at(40, 9000, 220), r, true, 0.5);
            const double alt = std::round(500 + 50 + 9.8 * kBesideFtPerNm * std::tan(3 * kBesideRad) - 40);
            fly::Sample s = f.at(9.8, alt, 118, 0);
            s.gs_kt = s.tas_kt = 110, s.hdg_true = 90 + side * 20;
            s.lat = side * 24.0 / 127 * std::tan(1.5 * kBesideRad) * 10.8 / 60.0;
            r.loc_needle = side * 24, r.gs_needle = -10;
            for (int second = 0; second < 3; ++second) {
                s.t = second;
                const auto a = f.crew.step(s, r, true, 0.3);
                EXPECT_FALSE(a.push_vs) << "held for the localiser";
                ASSERT_TRUE(a.alt_sel);
                EXPECT_EQ(*a.alt_sel, std::round(alt / 100) * 100);
            }
            // Two dots out, closing slowly: the band passes before the hold would have it.
            s.lat = side * 100.0 / 127 * std::tan(1.5 * kBesideRad) * 10.8 / 60.0, s.hdg_true = 90 + side * 10;
            r.loc_needle = side * 100, r.gs_needle = row.gs_needle;
            bool stepped = false;
            std::optional<int> cleared;
            for (int second = 3; second < 6; ++second) {
                s.t = second;
                const auto a = f.crew.step(s, r, true, 0.3);
                stepped = stepped || a.push_vs || a.vs_clicks != 0;
                if (a.alt_sel) cleared = a.alt_sel;
            }
            EXPECT_EQ(stepped, row.steps) << "cleared " << cleared.value_or(-1);
            if (!row.steps) {
                EXPECT_FALSE(f.crew.step(s, r, true, 0.3).push_vs) << "nor a second later";
            }
            ASSERT_TRUE(cleared);
            // (Level in the band ALT holds the altitude whatever ALT SEL shows.)
            if (row.steps) {
                EXPECT_LT(*cleared, alt - 300);
            }
        }
}

}  // namespace
