#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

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

namespace {

// Every model, every flap setting it flies (the fullest on a steep glide
// slope): each goes out at least 10 kt under its VFE, and no target speed
// is flown with it nearer its limit than 15 kt, so that a speed a few knots
// over its target stays 10 kt under it (the ATR 42-300's flaps 15, VFE 170
// kt, flown at 155 kt where the others fly 160).  The crew slows from 190 kt
// a knot a second, inside 15 NM (flaps 15, 160 kt), then on the localiser
// with the glide slope near (the landing configuration).
TEST(ApproachEnergy, EachFlapSettingGoesOutAndIsFlownTenKnotsUnderItsLimit) {
    for (const char* model : {"72-500", "72-212", "72-200", "42-500", "42-300"}) {
        for (const double glide : {3.0, 5.5}) {
            SCOPED_TRACE(testing::Message() << model << ", a " << glide << "-degree glide slope");
            const fly::ApproachFigures figures = fly::for_glide_path(fly::approach_figures(model), glide);
            const fly::IlsRunway ils{"ITST", 110.30, 90, 0, 0, 500, glide};
            fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "09"}, ils, figures};
            Fixture f;
            crew.step(f.at(40, 9000, 220), f.heard(false), true, 0.5);
            std::vector<double> selected;
            double ias = 190;
            const double vref = model[0] == '4' ? 104 : 113;  // the books' at a landing weight
            const auto second = [&](double nm, double alt, fly::ApproachReadings r) {
                r.vref_kt = vref;
                const fly::CrewActions a = crew.step(f.at(nm, alt, ias, 0), r, true, 0.3);
                if (a.flaps_deg) {
                    selected.push_back(*a.flaps_deg);
                    EXPECT_LE(ias, figures.vfe_for(*a.flaps_deg) - 10) << "flaps " << *a.flaps_deg;
                }
                if (crew.flaps_deg() > 0) {
                    EXPECT_LE(crew.target_kt(), figures.vfe_for(crew.flaps_deg()) - 15) << "flaps " << crew.flaps_deg();
                }
                ias = std::max(ias - 1, crew.target_kt());
            };
            // Inside 15 NM, descending to the intercept altitude: flaps 15.
            for (int t = 0; t < 40; ++t) second(14.5 - t * 0.01, 6000 - t * 20, with(f.heard(false, -127), std::nullopt, -1400));
            ASSERT_FALSE(selected.empty());
            EXPECT_EQ(selected.front(), 15);
            // Level at the intercept altitude on the localiser, APP armed,
            // the glide slope near: the landing configuration.
            for (int t = 0; t < 120 && crew.phase() == Phase::Tuned; ++t) second(13, 3000, f.heard(true, -127));
            ASSERT_NE(crew.phase(), Phase::Tuned);
            for (int t = 0; t < 120; ++t) second(8, 3000, f.heard(true, -100));
            EXPECT_EQ(selected.back(), figures.landing_flaps_deg);
            EXPECT_EQ(crew.target_kt(), vref + 5);
        }
    }
}

}  // namespace
