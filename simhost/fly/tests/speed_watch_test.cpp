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

// A level-off of the climb holds a speed and flies no thrust: the crew
// takes the levers from climb power for it (at once, far under the limit),
// flies no faster than the watch allows, and lets go when the hold ends.
TEST(SpeedWatch, FliesALevelOffsSpeedHoldAndLetsGoAfterIt) {
    struct Case {
        double hold_kt, ias_kt, mach, flown_kt;  // the Mach number at ias_kt
    };
    // Low down under VMO; high up, where MMO's airspeed caps the hold.
    for (const Case c : {Case{180, 182, 0.30, 180}, Case{205, 190, 0.50, 199}}) {
        SCOPED_TRACE(c.hold_kt);
        fly::SpeedWatch w(250, 0.55);
        // At one level the Mach number goes with the airspeed.
        const auto at_level = [&](double ias) { return at(ias, c.mach * ias / c.ias_kt); };
        const double climb_power = 1.0;
        EXPECT_FALSE(w.step(at_level(c.ias_kt), climb_power).power);
        // Accelerating past the hold in the level: power comes off.
        auto h = w.step(at_level(c.ias_kt + 2), climb_power, c.hold_kt);
        ASSERT_TRUE(h.power);
        EXPECT_TRUE(h.take_levers);
        EXPECT_TRUE(w.holding());
        EXPECT_FALSE(w.flying());
        double power = *h.power;
        EXPECT_LT(power, climb_power);
        // Falling under the speed flown: power goes back on.
        const double low = c.flown_kt - 8;
        const double taken = power;
        for (int i = 0; i < 3; ++i) power = *w.step(at_level(low), power, c.hold_kt).power;
        EXPECT_GT(power, taken);
        // Over the speed flown (but under the hold where the limit caps
        // it): power comes off.
        const double over = c.flown_kt + 3;
        const double before = power;
        for (int i = 0; i < 3; ++i) power = *w.step(at_level(over), power, c.hold_kt).power;
        EXPECT_LT(power, before);
        // The climb resumes (slower, under the limit): the levers are left
        // to VNAV's thrust.
        EXPECT_FALSE(w.step(at_level(low), power).power);
        EXPECT_FALSE(w.holding());
    }
}

}  // namespace
