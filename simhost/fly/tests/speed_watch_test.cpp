// The crew's watch on VMO and MMO: the levers taken as the speed's trend
// comes within 10 kt of the limit, and flown under it.
#include <gtest/gtest.h>

#include "simhost/fly/speed_watch.h"

namespace {

fly::Sample at(double ias, double mach) {
    fly::Sample s;
    s.ias_kt = ias, s.mach = mach;
    return s;
}

TEST(SpeedWatch, TakesTheLeversBeforeTheLimitAndFliesThemUnderIt) {
    fly::SpeedWatch w(250, 0.55);
    // Low down VMO is the limit; at height the airspeed of MMO.
    EXPECT_DOUBLE_EQ(w.limit_kt(at(230, 0.40)), 250);
    EXPECT_NEAR(w.limit_kt(at(200, 0.50)), 220, 1e-9);
    // Steady 20 kt under: left alone; rising 2 kt a second from 232 kt
    // (244 six seconds on): taken, with less power than the notch gave.
    EXPECT_FALSE(w.step(at(230, 0.40), 0.7).power);
    EXPECT_FALSE(w.step(at(230, 0.40), 0.7).power);
    const auto h = w.step(at(232, 0.40), 0.7);
    EXPECT_TRUE(h.take_levers);
    ASSERT_TRUE(h.power);
    EXPECT_LT(*h.power, 0.7);
    // Flown from then on (taken once), more power as it falls under 240.
    const auto later = w.step(at(236, 0.41), *h.power);
    EXPECT_FALSE(later.take_levers);
    ASSERT_TRUE(later.power);
    double power = *later.power;
    for (double ias = 234; ias > 225; ias -= 2) power = *w.step(at(ias, 0.40), power).power;
    EXPECT_GT(power, *later.power);
    EXPECT_TRUE(w.flying());
}

}  // namespace
