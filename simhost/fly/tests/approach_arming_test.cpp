// Where APP armed has the localiser before the glide slope: the approach
// hold's own intercept flown ahead against the glide slope's band coming
// down to a level aircraft.
#include <gtest/gtest.h>

#include "simhost/fly/approach_arming.h"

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
