// A step down begun at an approach fix on a flatter glide path, the glide
// slope's band on the aircraft as LNAV still rolls out onto the final
// course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/approach_fixture.h"

namespace converging_test {

constexpr double kRad = 3.14159265358979323846 / 180.0;

fly::Sample at(double nm, double alt, double ias, double vs = 0) { return fly::test::sample_at(nm, alt, ias, vs); }

fly::ApproachReadings heard(double loc, double gs) {
    fly::ApproachReadings r;
    r.nav1_signal = r.localizer = r.glide_valid = true;
    r.loc_needle = loc, r.gs_needle = gs;
    r.vref_kt = 113;
    r.final_leg = r.joining = true;
    r.fix_nm = 10, r.join_deg = 60;
    return r;
}

double gs_needle(double nm, double above_ft, double angle) {
    const double elevation = std::atan2(above_ft - 50, nm * 6076.12) / kRad;
    return std::clamp((elevation - angle) / 0.7 * 127, -127.0, 127.0);
}

// In a step down through the glide slope's band (VS, 1500 ft/min), under
// the path already, the localiser established there (its needle within
// half a dot, the track within 15 degrees, the wings within 10 degrees of
// level and staying so): APP is armed at once, the glide slope taken as the
// hold arms, from either side, on slopes of 2.5 to 4 degrees.  Not
// established (the needle 0.7 dot off, or the wings still banked 20
// degrees in LNAV's roll-out), the band not on the aircraft, or the
// aircraft still above the path (a step from above is levelled under it,
// the glide slope met from below), the step goes on.  Before this the crew
// armed only once the step had levelled, the band passed by and the glide
// slope taken 20 s or more after the localiser's needle came into its band.
TEST(ApproachConverging, InAStepThroughTheBandEstablishedTheCrewArmsAtOnce) {
    struct Case {
        const char* what;
        double loc_dots, bank, gs_dots;
        bool armed;
    } cases[] = {
        {"established, the band on the aircraft just under the path", 0.3, 2, -0.1, true},
        {"established, the band on the aircraft under the path", -0.45, -5, -0.6, true},
        {"established, the band on the aircraft above the path", 0.3, 2, 0.4, false},
        {"the needle 0.7 dot off", 0.7, 0, -0.2, false},
        {"banked 20 degrees, rolling out", 0.2, 20, -0.2, false},
        {"the band not yet on the aircraft", 0.2, 0, 1.5, false},
        {"the band passed under the aircraft", 0.2, 0, -1.5, false},
    };
    for (const Case& c : cases)
        for (const double angle : {2.5, 3.0, 4.0})
            for (const double side : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << c.what << ", " << angle << " degrees, " << (side > 0 ? "left" : "right"));
                const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, angle};
                fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, fly::approach_figures("72-500")};
                auto r = heard(127, -127);
                r.final_leg = r.joining = false;
                crew.step(at(40, 9000, 220, -1500), r, true, 0.5);
                const double nm = 9;
                const double above = 50 + nm * 6076.12 * std::tan((angle + c.gs_dots * 45 / 127 * 0.7) * kRad);
                auto s = at(nm, 500 + above, 115, -1500);
                const double off_nm = std::fabs(c.loc_dots) * 45 / 127 * std::tan(1.5 * kRad) * (nm + 1);
                s.lat = (c.loc_dots >= 0 ? side : -side) * off_nm / 60.0, s.bank_deg = side * c.bank;
                auto rr = heard(side * c.loc_dots * 45, gs_needle(nm, above, angle));
                rr.vs_selected = -1500, rr.fix_nm = 9.5;
                const bool armed = crew.step(s, rr, true, 0.2).push_app;
                EXPECT_EQ(armed, c.armed) << "the glide slope's needle at " << rr.gs_needle;
            }
}

}  // namespace converging_test
