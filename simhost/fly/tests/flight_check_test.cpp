#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "simhost/fly/flight_check.h"
#include "simhost/fly/geo.h"

namespace {

using fly::Route;
using fly::Sample;

// A route due east along the equator, a point every 0.5 degrees (30 NM),
// cruising at 10000 ft with the top of descent predicted at 1.5 degrees.
Route equator_route() {
    Route r;
    r.origin = "AAAA", r.destination = "BBBB";
    for (int i = 0; i <= 4; ++i) r.points.push_back({"P" + std::to_string(i), 0.0, 0.5 * i, 0, 0, 0, 0, 0});
    r.cruise_ft = 10000;
    r.has_tod = true, r.tod_lat = 0, r.tod_lon = 1.5;
    return r;
}

// Flies the route: climbs to cruise by 0.4 degrees, descends from
// `descent_lon`, with a cross-track offset given per longitude.
std::vector<Sample> fly_route(const Route& r, double descent_lon, double (*offset_nm)(double lon)) {
    std::vector<Sample> out;
    double t = 0;
    for (double lon = 0.0; lon <= 1.95; lon += 0.01, t += 15) {
        Sample s;
        s.t = t, s.lon = lon, s.lat = offset_nm(lon) / 60.0;
        s.on_ground = lon < 0.02;
        s.lnav = !s.on_ground;
        s.alt_ft = lon < 0.4 ? 25000 * lon : lon < descent_lon ? 10000 : std::max(0.0, 10000 - (lon - descent_lon) * 15000);
        s.vs_fpm = lon < 0.4 ? 1500 : lon < descent_lon ? 0 : -1200;
        s.ias_kt = s.tas_kt = s.gs_kt = 200;
        s.height_ft = s.alt_ft;
        s.hdg_true = 90;
        s.fuel_lb = 5000 - t;
        s.active = std::min(4, static_cast<int>(lon / 0.5) + 1);
        const auto& a = r.points[s.active - 1];
        const auto& b = r.points[s.active];
        s.xtk_nm = fly::geo::cross_track_nm(a.lat, a.lon, b.lat, b.lon, s.lat, s.lon);
        out.push_back(s);
    }
    return out;
}

double on_track(double) { return 0; }
double wide_at_one(double lon) { return std::fabs(lon - 1.1) < 0.03 ? 0.5 : 0.0; }
double never_captured(double) { return 1.0; }

TEST(FlightCheck, AGoodFlightPassesEveryCheck) {
    const Route r = equator_route();
    const auto samples = fly_route(r, 1.5, on_track);
    fly::Checks c;
    c.all_sequenced = true, c.xtk_nm = 0.3, c.cruise_ft = 100, c.tod_nm = 2;
    const fly::Summary s = fly::summarize(samples, r, c, true, "end");
    EXPECT_TRUE(s.ok()) << s.failures.front();
    EXPECT_EQ(s.sequenced, 3);
    EXPECT_EQ(s.total, 3);
    EXPECT_TRUE(s.in_order);
    EXPECT_NEAR(s.xtk_max_nm, 0, 1e-6);
    ASSERT_TRUE(s.tod_error_nm);
    EXPECT_LT(*s.tod_error_nm, 1.0);
    EXPECT_DOUBLE_EQ(s.fuel_used_lb, samples.back().t - samples.front().t);
    const std::string line = fly::summary_line("short", s, r, "end distance 5.0 NM");
    EXPECT_EQ(line.rfind("fly short: PASS sequenced 3/3 in order, legs captured 4/4, xtk max 0.00 NM, turns kept 3/3, cruise "
                         "10000 ft held within 0 ft",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(", IAS max 200 kt, fuel "), std::string::npos) << line;
    EXPECT_NE(line.find("(FMC no prediction), cruise fuel flow 3600 lb/h"), std::string::npos) << line;  // a pound a second
}

TEST(FlightCheck, SpeedsOverVmoOrMmoAndTheOverspeedWarningFail) {
    const Route r = equator_route();
    auto samples = fly_route(r, 1.5, on_track);
    samples[50].ias_kt = 253.5, samples[51].ias_kt = 251;  // two seconds over VMO
    samples[60].mach = 0.57;                                // one over MMO
    samples[61].overspeed_warning = samples[62].overspeed_warning = true;
    fly::Checks c;
    auto s = fly::summarize(samples, r, c, true, "end");
    EXPECT_DOUBLE_EQ(s.ias_max_kt, 253.5);
    EXPECT_EQ(s.overspeed_s, 3);
    ASSERT_EQ(s.failures.size(), 2u);
    EXPECT_EQ(s.failures[0], "over VMO/MMO for 3 s, most 3.5 kt over VMO 250, most M0.020 over MMO 0.55");
    EXPECT_EQ(s.failures[1], "overspeed warning for 2 s");
    // On the ground the speed is not the air's; a flight may turn the check off.
    samples[50].on_ground = samples[51].on_ground = true;
    samples[60].mach = 0.5;
    s = fly::summarize(samples, r, c, true, "end");
    EXPECT_EQ(s.overspeed_s, 0);
    c.speed_limits = false;
    EXPECT_TRUE(fly::summarize(samples, r, c, true, "end").ok());
}

// A stall warning in the air fails any flight, whatever its checks, and
// names the least speed of it; on the ground it is none.
TEST(FlightCheck, AStallWarningInTheAirFailsTheFlight) {
    const Route r = equator_route();
    auto samples = fly_route(r, 1.5, on_track);
    samples[70].stall_warning = samples[71].stall_warning = true;
    samples[70].ias_kt = 96, samples[71].ias_kt = 93;
    samples[0].stall_warning = true;  // on the ground
    fly::Checks c;
    c.speed_limits = false;
    const auto s = fly::summarize(samples, r, c, true, "end");
    EXPECT_EQ(s.stall_s, 2);
    ASSERT_EQ(s.failures.size(), 1u);
    EXPECT_EQ(s.failures[0], "stall warning for 2 s, down to 93 kt");
}

TEST(FlightCheck, FlapsAreFlownWithAMarginUnderTheirLimit) {
    const Route r = equator_route();
    auto samples = fly_route(r, 1.5, on_track);
    // Flaps 15 in the climb up to 150 kt and on the ground at 190 (not
    // flown); flaps 15 at 176 kt and flaps 30 at 141 kt in the descent.
    samples[0].flaps_deg = 15, samples[0].ias_kt = 190;
    for (int i = 2; i < 6; ++i) samples[i].flaps_deg = 15, samples[i].ias_kt = 140 + 2 * i;
    samples[150].flaps_deg = 14.99, samples[150].ias_kt = 176;
    samples[160].flaps_deg = 30, samples[160].ias_kt = 141;
    fly::Checks c;
    c.vfe = {{15, 185}, {30, 150}};
    auto s = fly::summarize(samples, r, c, true, "end");
    EXPECT_TRUE(s.ok());  // no margin asked for
    ASSERT_EQ(s.flap_speeds.size(), 2u);
    EXPECT_EQ(fly::flap_line(s.flap_speeds[0]), "flaps 15 max 176 kt (VFE 185)");
    EXPECT_EQ(s.flap_speeds[0].seconds, 5);
    EXPECT_EQ(fly::flap_line(s.flap_speeds[1]), "flaps 30 max 141 kt (VFE 150)");
    EXPECT_NE(fly::summary_line("f", s, r, "end").find(", flaps 15 max 176 kt (VFE 185), flaps 30 max 141 kt (VFE 150), "),
              std::string::npos);
    c.vfe_margin_kt = 10;
    s = fly::summarize(samples, r, c, true, "end");
    EXPECT_EQ(s.failures, (std::vector<std::string>{"flaps 15 max 176 kt (VFE 185): less than 10 kt below it",
                                                    "flaps 30 max 141 kt (VFE 150): less than 10 kt below it"}));
    samples[150].ias_kt = 175, samples[160].ias_kt = 140;  // 10 kt below: kept
    EXPECT_TRUE(fly::summarize(samples, r, c, true, "end").ok());
}

// The leg P1-P2 runs north 30 NM, then P2-P3 turns east (a 90 degree fly-by).
// Each case flies samples a second apart on that leg at 290 kt: (NM north of
// P1, NM east of the leg, heading); the largest cross-track error counted.
TEST(FlightCheck, ALegIsMeasuredFromItsCaptureAlongItToItsTurn) {
    Route r;
    r.origin = "AAAA", r.destination = "BBBB";
    for (auto [lat, lon] : {std::pair{-0.5, 0.0}, {0.0, 0.0}, {0.5, 0.0}, {0.5, 0.5}})
        r.points.push_back({"P", lat, lon, 0, 0, 0, 0, 0});
    struct At {
        double north, east, heading;
    };
    struct Case {
        const char* what;
        std::vector<At> path;
        double counted;
    };
    const std::vector<At> straight = {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}};
    auto then = [&straight](std::vector<At> more) {
        more.insert(more.begin(), straight.begin(), straight.end());
        return more;
    };
    const std::vector<Case> cases = {
        {"off the leg once on it", then({{12, 0.5, 0}}), 0.5},
        // A reversal begins on the leg heading back: its swing out is the
        // turn; the intercept that follows meets the leg and overshoots.
        {"reversal",
         {{0, 0, 180}, {0.5, 0.05, 150}, {-1, 5, 90}, {0, 4, 45}, {0.5, 3.5, 45}, {1, 3, 45}, {1.5, 2.5, 45}, {2, 2, 45},
          {2.5, 1.5, 45}, {3, 1, 45}, {4, 0.05, 45}, {5, -0.4, 20}, {6, -0.3, 5}, {8, 0, 0}},
         0.4},
        // LNAV takes over on the leg 60 degrees off it, at the bank of the
        // first turn after take-off: the turn and the way back are not yet
        // the leg; once straight and on it, the leg is.
        {"first turn",
         {{0.1, 0.05, 60}, {0.5, 0.3, 40}, {1, 0.6, 20}, {1.5, 0.8, 0}, {2, 0.7, 340}, {2.5, 0.6, 350}, {3, 0.5, 355},
          {4, 0.4, 357}, {5, 0.3, 358}, {6, 0.2, 359}, {7, 0.1, 0}, {8, 0.05, 0}, {12, 0.12, 0}},
         0.12},
        // Within the fly-by's turn (2.83 NM out at 290 kt: its radius at
        // 25 degrees of bank and the roll into it) or before it.
        {"in the turn", then({{27.3, 0.5, 40}}), 0},
        {"before the turn", then({{26.4, 0.5, 0}}), 0.5},
    };
    fly::Checks c;
    c.xtk_nm = 0.3;
    for (const Case& k : cases) {
        std::vector<Sample> samples;
        for (const At& at : k.path) {
            Sample x;
            x.t = static_cast<double>(samples.size());
            x.lat = at.north / 60.0, x.lon = at.east / 60.0, x.hdg_true = at.heading;
            x.on_ground = false, x.lnav = true, x.active = 2;
            x.tas_kt = x.gs_kt = 290, x.height_ft = 10000, x.alt_ft = 10000;
            x.xtk_nm = fly::geo::cross_track_nm(0, 0, 0.5, 0, x.lat, x.lon);
            samples.push_back(x);
        }
        EXPECT_NEAR(fly::summarize(samples, r, c, true, "end").xtk_max_nm, k.counted, 0.01) << k.what;
    }
}

TEST(FlightCheck, FaultsOfAFlightAreNamed) {
    const Route r = equator_route();
    fly::Checks c;
    c.all_sequenced = true, c.xtk_nm = 0.3, c.cruise_ft = 100, c.tod_nm = 2;
    // Off track on a straight leg after capture.
    auto s = fly::summarize(fly_route(r, 1.5, wide_at_one), r, c, true, "end");
    ASSERT_EQ(s.failures.size(), 1u);
    EXPECT_EQ(s.failures[0], "cross-track error 0.50 NM above 0.30");
    // A mile off every leg: none captured, so no straight-leg error, but
    // each leg long enough for a capture fails, and each turn between them
    // (0.3 NM beyond its need at most).
    s = fly::summarize(fly_route(r, 1.5, never_captured), r, c, true, "end");
    EXPECT_EQ(s.xtk_max_nm, 0);
    ASSERT_EQ(s.failures.size(), 7u);
    EXPECT_EQ(s.failures[0].rfind("leg never captured: P1 30.0 NM: not captured (a capture takes ", 0), 0u) << s.failures[0];
    EXPECT_EQ(s.failures[3].rfind("leg never captured: P4 2", 0), 0u) << s.failures[3];  // as far as it was flown
    EXPECT_EQ(s.failures[4].rfind("turn beyond its need: P1 0 right (fly-by, radius 1.2 NM): 1.0 NM off the route, needs 0.1", 0),
              0u)
        << s.failures[4];
    // The descent 6 NM late.
    s = fly::summarize(fly_route(r, 1.6, on_track), r, c, true, "end");
    ASSERT_EQ(s.failures.size(), 1u);
    EXPECT_EQ(s.failures[0].rfind("descent began 6.", 0), 0u) << s.failures[0];
    // A point skipped, and a flight that ended early.
    auto skipped = fly_route(r, 1.5, on_track);
    for (auto& x : skipped)
        if (x.active == 2) x.active = 3;
    s = fly::summarize(skipped, r, c, false, "no progress");
    EXPECT_FALSE(s.in_order);
    EXPECT_EQ(s.failures[0], "did not reach its end");
    EXPECT_EQ(s.failures[1], "sequenced 1 of 3, out of order");
}

// A top of descent met in the climb: the climb never reaches FL120 and
// turns into the descent at the highest level flown, measured against the
// FMC's predicted point like any top of descent; a climb that levels off
// short of the point and waits there is as far off as it levelled, and one
// that climbs on past the point fails however soon it turns (the samples lie
// 0.6 NM apart: 0.3 NM past it is half a sample).
TEST(FlightCheck, ATopOfDescentMetInTheClimbIsMeasuredFromTheTopOfTheClimb) {
    struct Case {
        const char* what;
        double descent_lon;   // past the route's end: no descent
        double level_lon;     // the climb ends here (at the descent unless before)
        const char* line;     // in the verdict line
        std::vector<const char*> failures;
    };
    const Case cases[] = {
        {"at the predicted point", 1.5, 9.0, "cruise 12000 ft not reached (top 8000 ft), constraints 0/0 met, TOD 0.", {}},
        {"6 NM past it", 1.6, 9.0, "cruise 12000 ft not reached (top 8500 ft), constraints 0/0 met, TOD 6.",
         {"climb ended or descent began 6.", "climbed 500 ft past the top of descent"}},
        {"a sample past it", 1.51, 9.0, "cruise 12000 ft not reached (top 8050 ft), constraints 0/0 met, TOD 0.",
         {"climbed 50 ft past the top of descent"}},
        {"level from 6 NM before it", 1.5, 1.395, "cruise 12000 ft not reached (top 7475 ft), constraints 0/0 met, TOD 6.",
         {"climb ended or descent began 6."}},
        {"level from a sample before it", 1.5, 1.49, "cruise 12000 ft not reached (top 7950 ft), constraints 0/0 met, TOD 0.",
         {}},
        {"never descending", 9.0, 9.0, "cruise 12000 ft not reached (top 10200 ft), constraints 0/0 met, TOD -,",
         {"no descent from the top of the climb", "climbed 2200 ft past the top of descent"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Route r = equator_route();
        r.cruise_ft = 12000;
        auto samples = fly_route(r, 9.0, on_track);
        for (Sample& x : samples) {
            const bool down = x.lon >= k.descent_lon;
            const double top = 500 + 5000 * std::min({x.lon, k.descent_lon, k.level_lon});
            x.alt_ft = x.height_ft = down ? std::max(0.0, top - (x.lon - k.descent_lon) * 15000) : top;
            x.vs_fpm = down ? -1200 : x.lon < k.level_lon ? 400 : 0;
        }
        fly::Checks c;
        c.tod_nm = 2;
        const fly::Summary s = fly::summarize(samples, r, c, true, "end");
        const std::string line = fly::summary_line("climb", s, r, "end");
        EXPECT_NE(line.find(k.line), std::string::npos) << line;
        ASSERT_EQ(s.failures.size(), k.failures.size()) << line;
        for (std::size_t i = 0; i < k.failures.size(); ++i)
            EXPECT_EQ(s.failures[i].rfind(k.failures[i], 0), 0u) << s.failures[i];
    }
    // Within 100 ft of the level is reaching it: no top of the climb.
    Route r = equator_route();
    r.cruise_ft = 10090;
    const fly::Summary s = fly::summarize(fly_route(r, 1.5, on_track), r, fly::Checks{}, true, "end");
    EXPECT_TRUE(s.cruise_reached);
    EXPECT_FALSE(s.top_ft);
    ASSERT_TRUE(s.tod_error_nm);
}

TEST(FlightCheck, PointsBeyondTheGoalNeedNotBePassed) {
    Route r = equator_route();
    r.points.push_back({"MISSD", 0.0, 2.5, 0, 0, 0, 0, 0});  // beyond the destination
    r.goal = 4;
    fly::Checks c;
    c.all_sequenced = true;
    const fly::Summary s = fly::summarize(fly_route(r, 1.5, on_track), r, c, true, "end");
    EXPECT_TRUE(s.ok()) << s.failures.front();
    EXPECT_EQ(s.total, 3);
}

// A flight that ends by its own file short of its goal (an end distance
// around the runway, the goal the first point inside it): the goal lies
// beyond the route flown and its restriction is not judged; an approach
// fix, the goal of an approach, flown to and passed, is.
TEST(FlightCheck, AGoalBeyondTheFlightsEndIsNotJudged) {
    Route r = equator_route();
    r.points.push_back({"BBBB", 0.0, 2.5, 3, 83, 0, 0, 0});  // the destination, beyond the runway
    r.points[4].ident = "RW27L";
    r.points[4].restriction = 3, r.points[4].alt1 = 83;   // the runway at its elevation
    r.points[3].restriction = 1, r.points[3].alt1 = 3000;  // at or above, passed at 10000 ft
    r.goal = 4;
    fly::Checks c;
    c.all_sequenced = true, c.constraint_ft = 100, c.constraint_kt = 10, c.floor_ft = 100;
    const auto samples = fly_route(r, 1.9, on_track);  // ends 3 NM short of RW27L
    for (bool flown : {false, true}) {
        r.goal_flown = flown;
        const fly::Summary s = fly::summarize(samples, r, c, true, "end distance 3.0 NM");
        EXPECT_EQ(s.total, 3) << flown;
        EXPECT_EQ(s.constraints, flown ? 2 : 1) << flown;
        EXPECT_EQ(s.constraints_met, 1) << flown;
        if (flown) {
            ASSERT_FALSE(s.ok());
            EXPECT_EQ(s.failures.back(), "constraints met 1 of 2: RW27L at 83 ft: not passed") << s.failures.back();
        } else {
            EXPECT_TRUE(s.ok()) << s.failures.front();
        }
    }
}

TEST(FlightCheck, ConstraintsAreCheckedWherePassed) {
    Route r = equator_route();
    r.points[2].restriction = 1, r.points[2].alt1 = 9000;   // at or above: met at 10000
    r.points[3].restriction = 2, r.points[3].alt1 = 5000;   // at or below: passed at 10000, missed
    r.points[1].speed_kt = 150;                             // a prediction, not a constraint
    fly::Checks c;
    c.constraint_ft = 100, c.constraint_kt = 10;
    auto s = fly::summarize(fly_route(r, 1.5, on_track), r, c, true, "end");
    EXPECT_EQ(s.constraints, 2);
    EXPECT_EQ(s.constraints_met, 1);
    EXPECT_EQ(s.failures.back(), "constraints met 1 of 2: P3 at or below 5000 ft: passed at 10000 ft");
    // The descent's speed restriction: 200 kt flown, 185 below 9000 ft is
    // missed (beyond the tolerance of 10 kt), 210 kept.
    for (auto [limit, met] : {std::pair{185.0, 1}, std::pair{210.0, 2}}) {
        r.speed_limit_kt = limit, r.speed_limit_below_ft = 9000;
        s = fly::summarize(fly_route(r, 1.5, on_track), r, c, true, "end");
        EXPECT_EQ(s.constraints, 3);
        EXPECT_EQ(s.constraints_met, met) << limit;
    }
}

TEST(FlightCheck, AFloorUndercutAfterItsPointIsSequencedIsAConstraintMissed) {
    Route r = equator_route();
    r.points[3].restriction = 1, r.points[3].alt1 = 6000;  // at or above, in the descent
    auto samples = fly_route(r, 1.2, on_track);           // 6250 ft 3 NM before P3, 5500 ft at it
    for (auto& x : samples) {
        x.hdg_true = 90;
        if (x.active == 3 && x.lon >= 1.45) x.active = 4;  // sequenced where the turn onto the next leg begins
    }
    fly::Checks c;
    c.constraint_ft = 100;
    fly::Summary s = fly::summarize(samples, r, c, true, "end");
    EXPECT_EQ(s.constraints, 1);
    EXPECT_EQ(s.constraints_met, 0);
    EXPECT_EQ(s.failures.back().rfind("constraints met 0 of 1: P3 at or above 6000 ft: passed at ", 0), 0u) << s.failures.back();
    // Held till the point lies abeam: met.
    for (auto& x : samples)
        if (x.lon < 1.51) x.alt_ft = std::max(x.alt_ft, 6000.0);
    s = fly::summarize(samples, r, c, true, "end");
    EXPECT_EQ(s.constraints_met, 1);
    EXPECT_TRUE(s.ok()) << s.failures.front();
}

// The route doubles back: P2 lies 3 NM short of the reversal at P1, so the
// aircraft flies past it at 6000 ft with P1 active, and P2, made active
// behind it as the reversal begins, is passed only once turned back and
// flown to: at 4700 ft.
TEST(FlightCheck, APointMadeActiveBehindTheAircraftIsPassedOnceFlownTo) {
    Route r;
    r.origin = "AAAA", r.destination = "BBBB";
    r.points = {{"P0", 0, 0, 0, 0, 0, 0, 0}, {"P1", 0, 0.55, 1, 6000, 0, 0, 3}, {"P2", 0, 0.5, 3, 4700, 0, 0, 3},
                {"P3", 0, 0.2, 0, 0, 0, 0, 3}};
    r.goal = 3;
    std::vector<Sample> samples;
    auto add = [&](double lon, double hdg, int active, double alt) {
        Sample x;
        x.t = static_cast<double>(samples.size()), x.lon = lon, x.hdg_true = hdg, x.active = active, x.alt_ft = alt;
        x.on_ground = false, x.lnav = true, x.ias_kt = x.tas_kt = x.gs_kt = 180;
        samples.push_back(x);
    };
    for (double lon = 0.3; lon < 0.55; lon += 0.005) add(lon, 90, 1, 6000);
    for (double hdg = 90; hdg <= 270; hdg += 10) add(0.55, hdg, 2, 6000);  // the reversal at P1
    for (double lon = 0.55; lon > 0.25; lon -= 0.005) add(lon, 270, lon > 0.45 ? 2 : 3, std::max(4700.0, 6000 - (0.55 - lon) * 26000));
    fly::Checks c;
    c.constraint_ft = 100;
    const fly::Summary s = fly::summarize(samples, r, c, true, "end");
    EXPECT_EQ(s.constraints, 2);
    EXPECT_EQ(s.constraints_met, 2) << s.failures.back();
}

TEST(FlightCheck, FloorsAreKeptTillTheirPointsArePassed) {
    Route r = equator_route();
    r.points[2].restriction = 4, r.points[2].alt1 = 12000, r.points[2].alt2 = 8000;  // passed before the descent
    r.points[3].restriction = 1;                                                      // at or above, in the descent
    r.points[4].restriction = 3, r.points[4].alt1 = 2000;                             // at, never reached
    r.points.push_back({"P5", 0.0, 2.5, 3, 1000, 0, 0, 0});  // the goal, not reached: the flight ends short of it
    r.goal = 5;
    auto samples = fly_route(r, 1.2, on_track);  // 5500 ft at P3
    for (auto& x : samples) x.hdg_true = 90;
    fly::Checks c;
    c.floor_ft = 100;
    for (auto [floor, kept] : {std::pair{5000.0, true}, std::pair{5550.0, true}, std::pair{6000.0, false}}) {
        r.points[3].alt1 = floor;
        const fly::Summary s = fly::summarize(samples, r, c, true, "end");
        ASSERT_EQ(s.fixes.size(), 2u) << floor;
        const fly::FixAltitude& p3 = s.fixes[0];
        EXPECT_EQ(p3.ident, "P3");
        EXPECT_TRUE(p3.passed);
        EXPECT_NEAR(p3.at_ft, 5500, 160) << floor;
        EXPECT_DOUBLE_EQ(p3.lowest_ft, p3.at_ft);
        EXPECT_EQ(p3.kept, kept) << floor;
        EXPECT_FALSE(s.fixes[1].passed);  // P4: the flight ended short of it
        ASSERT_EQ(s.failures.size(), kept ? 1u : 2u) << floor;
        EXPECT_EQ(s.failures.back().rfind("floor undercut: P4 at 2000 ft: not passed, lowest ", 0), 0u) << s.failures.back();
        if (!kept) {
            EXPECT_EQ(s.failures[0].rfind("floor undercut: P3 at or above 6000 ft: passed at ", 0), 0u) << s.failures[0];
        }
    }
    // A dip under the floor before the point, climbing back to it, is caught.
    r.points[3].alt1 = 5000;
    for (auto& x : samples)
        if (x.lon > 1.3 && x.lon < 1.35) x.alt_ft = 4700;
    const fly::Summary s = fly::summarize(samples, r, c, true, "end");
    EXPECT_EQ(s.fixes[0].lowest_ft, 4700);
    EXPECT_FALSE(s.fixes[0].kept);
    EXPECT_NE(fly::summary_line("f", s, r, "end").find(", floors kept 0/2"), std::string::npos);
}

TEST(FlightCheck, TheFmcsFuelPredictionComesFromTheProgressPage) {
    const std::string screens = "--- legs\nRTE LEGS\n--- progress\n         PROGRESS   1 / 1\n"
                                "FROM   ALT    ATA   FUEL\n----- ----- ---- Z  --.-\n014\xc2\xb0   DTG    ETA   FUEL\n"
                                "HAM    9.5  1439 Z  02.9\n\nEDDE   178  1509 Z  01.3\n                FUEL QTY\n"
                                "                    03.5\nWIND\n";
    // 2.2 of 3.5 on board, with 7000 lb in the tanks.
    EXPECT_NEAR(fly::fmc_predicted_burn_lb(screens, "EDDE", 7000), 4400, 1e-6);
    EXPECT_EQ(fly::fmc_predicted_burn_lb(screens, "EDDM", 7000), 0);
    EXPECT_EQ(fly::fmc_predicted_burn_lb("--- legs\n", "EDDE", 7000), 0);
    EXPECT_EQ(fly::fmc_predicted_burn_lb(screens, "EDDE", 0), 0);
    // No prediction at the destination: none, not all the fuel on board.
    std::string none = screens;
    none.replace(none.find("01.3"), 4, "--.-");
    EXPECT_EQ(fly::fmc_predicted_burn_lb(none, "EDDE", 7000), 0);
}

TEST(FlightCheck, NoProgressIsCaughtWithWhereItStuck) {
    fly::ProgressWatch w(300);
    Sample s;
    s.active = 3, s.active_ident = "HLZ", s.alt_ft = 17000;
    // Circling at 4 NM from the point: no new closest distance, no new point.
    for (int t = 0; t <= 299; ++t) {
        s.t = t;
        ASSERT_TRUE(w.update(s, 4.0 + 0.4 * std::sin(t / 10.0))) << t;
    }
    s.t = 301;
    EXPECT_FALSE(w.update(s, 4.2));
    EXPECT_EQ(w.where().rfind("point 3 HLZ, 4.2 NM to go, 17000 ft", 0), 0u) << w.where();
    // Closing in counts as progress again.
    s.t = 302;
    EXPECT_TRUE(w.update(s, 2.0));
}

}  // namespace
