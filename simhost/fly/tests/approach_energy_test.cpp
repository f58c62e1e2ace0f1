#include <gtest/gtest.h>

#include <optional>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/approach_fixture.h"

namespace {

using fly::test::Fixture;
using fly::test::with;
using Phase = fly::ApproachCrew::Phase;

// A steep glide slope asks for the most drag at idle: the fullest flaps the
// aircraft has (the ATR 42-300's 45; the others' landing flaps are their
// fullest already); a usual one the landing flaps of the book.
TEST(ApproachEnergy, ASteepGlideSlopeIsFlownWithTheFullestFlaps) {
    struct Case {
        const char* model;
        double glide_deg, flaps_deg;
    } cases[] = {
        {"42-300", 3.0, 30}, {"42-300", 4.4, 30}, {"42-300", 4.5, 45}, {"42-300", 5.5, 45},
        {"42-500", 5.5, 35}, {"72-212", 5.5, 30},  {"72-500", 3.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.glide_deg);
        const auto f = fly::for_glide_path(fly::approach_figures(c.model), c.glide_deg);
        EXPECT_EQ(f.landing_flaps_deg, c.flaps_deg);
        EXPECT_EQ(f.vfe.size(), fly::approach_figures(c.model).vfe.size());  // the limits stay the aircraft's
    }
    // The 42-300's limits are its placards (those its overspeed warning
    // sounds at): flaps 45 out below 130 kt, never at 150.
    const auto atr42300 = fly::approach_figures("42-300");
    EXPECT_EQ(atr42300.vfe_for(15), 170);
    EXPECT_EQ(atr42300.vfe_for(30), 150);
    EXPECT_EQ(atr42300.vfe_for(45), 130);
}

// A steep step to an "at" 2900 ft 8 NM out after a floor of 6000 ft 10.9
// NM out (threshold at 500 ft): the crew must be level at the floor, slowed
// and configured, before its point.  26 NM out at 10,000 ft and 220 kt in a
// 50 kt tailwind the descent clean would need some 2,300 ft/min, the speed
// building at idle all the way down and the slowing after it the longer:
// the crew slows first (500 ft/min), flaps 15 out below their limit less
// 15 kt, the gear below VLO less 5, and only then the descent at the rate
// the floor asks, the wheel giving back a hundred feet a minute each
// second the speed still rises at idle within 15 kt of the flaps' limit.
// Calm, 1,600 ft/min clean will do: the descent as before, clean at 210 kt.
TEST(ApproachEnergy, TooHighAndFastForTheFloorTheCrewSlowsAndConfiguresBeforeTheDescent) {
    struct Case {
        const char* model;
        double tail_kt;
        bool early;
        double gear_kt, flaps15_kt;  // the gear's speed, flaps 15 out below this
    } cases[] = {
        {"72-500", 50, true, 160, 170},
        {"42-500", 50, true, 150, 165},
        {"72-500", 0, false, 160, 170},
        {"42-300", 0, false, 150, 165},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " tail " << c.tail_kt);
        Fixture f{c.model};
        fly::ConstraintAhead last{2900, 8, true, 6000, 10.9};
        const auto ahead = [&](std::optional<int> vs) {
            auto r = with(f.heard(false, -127), 6000, vs);
            r.last_floor = last;
            return r;
        };
        const auto here = [&](double nm, double alt, double ias, double vs) {
            fly::Sample s = f.at(nm, alt, ias, vs);
            s.gs_kt = ias + c.tail_kt;
            return s;
        };
        f.crew.step(here(40, 12000, 220, -1400), ahead(std::nullopt), true, 0.5);
        ASSERT_EQ(f.crew.phase(), Phase::Tuned);
        auto a = f.crew.step(here(26, 10000, 220, -1400), ahead(-1400), true, 0.2);
        if (!c.early) {
            EXPECT_EQ(a.vs_clicks, -2);  // 1,580 ft/min
            EXPECT_EQ(f.crew.target_kt(), 210);
            EXPECT_FALSE(a.flaps_deg);
            continue;
        }
        EXPECT_EQ(a.vs_clicks, 9);  // slowing at 500 ft/min
        EXPECT_EQ(f.crew.target_kt(), c.gear_kt);
        EXPECT_FALSE(a.flaps_deg);
        // Flaps 15 below their limit less 15 kt; the gear not yet.
        a = f.crew.step(here(24, 9800, c.flaps15_kt, -500), ahead(-500), true, 0.0);
        EXPECT_EQ(a.flaps_deg, 15);
        EXPECT_FALSE(f.crew.gear_down());
        EXPECT_EQ(a.vs_clicks, 0);
        // The gear down at its speed, and the next second the descent at
        // the floor's rate.
        a = f.crew.step(here(23, 9700, c.gear_kt, -500), ahead(-500), true, 0.1);
        EXPECT_TRUE(a.gear_down);
        a = f.crew.step(here(22.9, 9690, c.gear_kt, -500), ahead(-500), true, 0.1);
        EXPECT_LE(a.vs_clicks, -12);  // 1,700 ft/min or more
        int vs = -500 + 100 * a.vs_clicks;
        // The speed rising at idle past the flaps' limit less 15 kt: the
        // rate given back, a hundred feet a minute a second, to 1000 ft/min.
        for (int i = 1; i <= 12; ++i) {
            a = f.crew.step(here(21 - 0.06 * i, 8000, c.flaps15_kt + i, vs), ahead(vs), true, 0.0);
            vs += 100 * a.vs_clicks;
        }
        EXPECT_EQ(vs, -1000);
        EXPECT_EQ(f.crew.target_kt(), c.gear_kt);
        // The speed back under: the rate returns.
        for (int i = 1; i <= 3; ++i) {
            a = f.crew.step(here(20 - 0.06 * i, 7800, c.gear_kt, vs), ahead(vs), true, 0.0);
            vs += 100 * a.vs_clicks;
        }
        EXPECT_EQ(vs, -1300);
    }
}

}  // namespace
