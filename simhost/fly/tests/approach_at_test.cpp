#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
