#include <gtest/gtest.h>

#include <optional>

#include "simhost/fly/approach.h"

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

}  // namespace
