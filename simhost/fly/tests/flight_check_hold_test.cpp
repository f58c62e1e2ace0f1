// The verdict on a hold, from flights drawn second by second: a right-hand
// hold at PESUL (inbound 021 true) flown at 262 kt true airspeed, whose
// turn at 25 degrees of bank is 4.3 NM across.  A racetrack of one turn at
// each end passes; the found faults (each end two turns with a straight
// between, the level lost lap by lap, the cruise speed kept, a hold never
// left) each fail with their figures, and the way into the fix is the
// lateral verdict's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simhost/fly/flight_check.h"
#include "simhost/fly/flight_check_hold.h"
#include "simhost/fly/flight_check_lateral.h"
#include "simhost/fly/geo.h"

namespace fly::hold_verdict_test {
namespace {

constexpr double kFixLat = 40.88194, kFixLon = -8.115;
constexpr double kInbound = 21, kTas = 262;
constexpr double kTurnRadius = kTas * kTas / (68625.0 * 0.46630765815);  // 25 degrees of bank

struct Flown {
    double straight_s = 0;   // in the middle of each end's turn
    double climb_per_lap_ft = 0;
    double ias = 210;
    int laps = 1;
    bool leaves = true;
    double exit_short_s = 0;  // left this long before the fix (as by the heading in a crosswind)
    double arrival_off = 0;   // the arrival's heading this far left of the inbound course (a parallel entry from 70 on)
    double arrival_beside = 0;  // the arrival's track this far right of the fix (nm)
};

class HoldDrawer {
public:
    explicit HoldDrawer(const Flown& f) : f_(f) {}

    std::vector<Sample> fly() {
        // 20 NM before the fix on the arrival's heading; the hold from 10 NM.
        const double arrival = kInbound - f_.arrival_off;
        east_ = -20 * std::sin(arrival * geo::kRad) + f_.arrival_beside * std::cos(arrival * geo::kRad);
        north_ = -20 * std::cos(arrival * geo::kRad) - f_.arrival_beside * std::sin(arrival * geo::kRad);
        heading_ = arrival;
        straight(10.0 / kTas * 3600, 0);
        holding_ = 1;
        straight(10.0 / kTas * 3600, 0);  // to the fix: a direct entry ends there
        if (f_.arrival_off >= 70) {
            // A parallel entry: on over the fix until a turn's diameter
            // off the inbound course with the turn left onto the outbound
            // course, a minute out, left round onto the inbound course and
            // to the fix.
            const double off = f_.arrival_off * geo::kRad;
            straight(kTurnRadius * (1 - std::cos(off)) / std::sin(off) / kTas * 3600, 0);
            turn(-(180 - f_.arrival_off), 25);
            straight(60, 0);
            turn(-180, 25);
            while (along() < 0 && out_.size() < 100000) step(0);
            // On the inbound course at the fix (the drawing's whole seconds
            // and turn steps leave it a tenth of a mile off).
            const double a = along();
            east_ = a * std::sin(kInbound * geo::kRad), north_ = a * std::cos(kInbound * geo::kRad);
        }
        for (int lap = 0; lap < f_.laps; ++lap) {
            end_turn();
            straight(6.0 / kTas * 3600, 0);
            end_turn();
            const bool last = lap + 1 == f_.laps && f_.leaves;
            if (last) holding_ = 2;
            straight(6.0 / kTas * 3600 - (last ? f_.exit_short_s : 0), 0);
            alt_ += f_.climb_per_lap_ft;
        }
        if (!f_.leaves) {
            straight(2.0 / kTas * 3600, 0);  // past the fix, still holding
            return out_;
        }
        holding_ = 0;
        straight(f_.exit_short_s, 0);
        active_ = 2;
        // Over the fix onto the next leg, and back onto it at 30 degrees.
        turn(-52, 25);
        turn(-30, 25);
        while (out_.back().xtk_nm > kTurnRadius * (1 - std::cos(30 * geo::kRad)) && out_.size() < 100000) step(0);
        turn(30, 25);
        straight(10.0 / kTas * 3600, 0);
        return out_;
    }

    static Route route() {
        Route r;
        const auto at = [](double east, double north) {
            return std::pair{kFixLat + north / 60.0, kFixLon + east / 60.0 / std::cos(kFixLat * geo::kRad)};
        };
        const auto [alat, alon] = at(-40 * std::sin(kInbound * geo::kRad), -40 * std::cos(kInbound * geo::kRad));
        const auto [blat, blon] = at(20 * std::sin(329 * geo::kRad), 20 * std::cos(329 * geo::kRad));
        r.points = {{"LPPT", alat, alon}, {"PESUL", kFixLat, kFixLon}, {"LTLN1", blat, blon}};
        RouteHold h;
        h.point = 1, h.fix = "PESUL", h.fix_lat = kFixLat, h.fix_lon = kFixLon;
        h.inbound_deg = kInbound, h.speed_kt = 210, h.leg_nm = 6, h.drawn_width_nm = 4.75;
        r.hold = h;
        return r;
    }

private:
    double along() const { return east_ * std::sin(kInbound * geo::kRad) + north_ * std::cos(kInbound * geo::kRad); }
    // One end of the racetrack: 180 degrees right, with the flown straight
    // in its middle.
    void end_turn() {
        turn(90, 25);
        straight(f_.straight_s, 0);
        turn(90, 25);
    }
    void turn(double degrees, double bank) {
        const double rate = kTas / kTurnRadius / 3600.0 / geo::kRad;  // degrees a second
        const int n = static_cast<int>(std::ceil(std::fabs(degrees) / rate));
        for (int i = 0; i < n; ++i) {
            heading_ += degrees / n;
            step(degrees < 0 ? -bank : bank);
        }
    }
    void straight(double seconds, double bank) {
        for (int i = 0; i < static_cast<int>(seconds); ++i) step(bank);
    }
    void step(double bank) {
        east_ += kTas / 3600.0 * std::sin(heading_ * geo::kRad);
        north_ += kTas / 3600.0 * std::cos(heading_ * geo::kRad);
        Sample s;
        s.t = static_cast<double>(out_.size());
        s.lat = kFixLat + north_ / 60.0;
        s.lon = kFixLon + east_ / 60.0 / std::cos(kFixLat * geo::kRad);
        s.alt_ft = alt_;
        s.ias_kt = holding_ != 0 ? f_.ias : 240;
        s.tas_kt = s.gs_kt = kTas;
        s.hdg_true = std::fmod(heading_ + 360.0, 360.0);
        s.bank_deg = bank;
        s.on_ground = false;
        s.holding = holding_;
        s.active = active_;
        s.lnav = s.vnav = true;
        const Route r = route();
        const auto& a = r.points[static_cast<std::size_t>(active_ - 1)];
        const auto& b = r.points[static_cast<std::size_t>(active_)];
        s.xtk_nm = geo::cross_track_nm(a.lat, a.lon, b.lat, b.lon, s.lat, s.lon);
        out_.push_back(s);
    }

    Flown f_;
    double east_ = 0, north_ = 0, heading_ = 0, alt_ = 15000;
    int holding_ = 0, active_ = 1;
    std::vector<Sample> out_;
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "; ";
    return s;
}

TEST(HoldVerdict, ARacetrackOfOneTurnAtEachEndPassesAndTheFoundFaultsFail) {
    Checks checks;
    checks.hold_ft = 100, checks.hold_kt = 10;
    struct Case {
        const char* what;
        Flown flown;
        const char* failure;  // a part of the first failure, empty: none
        std::size_t failures = 1;
    };
    const Case cases[] = {
        {"one turn at each end", {}, ""},
        {"two laps", {0, 0, 210, 2, true}, ""},
        {"left a few seconds before the fix", {0, 0, 210, 1, true, 3}, ""},
        {"two turns with 20 s between at each end", {20, 0, 210, 1, true}, "lap 1 5.8 NM wide, the turn needs 4.3"},
        {"the level lost lap by lap", {0, -1500, 210, 2, true}, "level 12000 ft, the hold began at 15000 ft", 2},
        // Sinking a little each lap without a restriction: every second from
        // the entry's end is held to the level there.
        {"60 ft lost each lap", {0, -60, 210, 3, true}, "level 15000 ft left by 180 ft"},
        {"the cruise speed kept", {0, 0, 240, 1, true}, "flown at 240-240 kt, its speed 210"},
        {"never left", {0, 0, 210, 1, false}, "never left"},
        // Over the fix 75 and 85 degrees off the inbound course from the
        // pattern's side, a parallel entry's: that crossing is the entry's
        // beginning, not a lap's; the laps are those after the entry.
        {"a parallel entry from 75 degrees off, two laps", {0, 0, 210, 2, true, 0, 75}, ""},
        {"a parallel entry from 85 degrees off, one lap", {0, 0, 210, 1, true, 0, 85}, ""},
        // Passing a little beside the fix (the wind's drift), nearest to it
        // a second before the line is crossed: still the entry's beginning.
        {"a parallel entry from 86 degrees off 0.2 NM beside the fix, two laps", {0, 0, 210, 2, true, 0, 86, 0.2}, ""},
        {"a parallel entry from 80 degrees off 0.2 NM the other side, one lap", {0, 0, 210, 1, true, 0, 80, -0.2}, ""},
    };
    const Route route = HoldDrawer::route();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto samples = HoldDrawer(c.flown).fly();
        const auto h = summarize_hold(samples, route);
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->entry, c.flown.arrival_off >= 70 ? 1 : 3);
        EXPECT_TRUE(h->entered);
        const auto f = hold_failures(*h, checks);
        if (std::string(c.failure).empty()) {
            EXPECT_TRUE(f.empty()) << joined(f);
            EXPECT_EQ(h->laps.size(), static_cast<std::size_t>(c.flown.laps));
            for (const auto& lap : h->laps) EXPECT_NEAR(lap.width_nm, lap.needs_nm, 0.1);
            EXPECT_LE(h->exit_nm, 0.3);
            EXPECT_NEAR(h->exit_turn_deg, -52, 1);
            EXPECT_TRUE(h->exit_turn_captured);
        } else {
            ASSERT_EQ(f.size(), c.failures) << joined(f);
            EXPECT_NE(f.front().find(c.failure), std::string::npos) << f.front();
        }
    }
    // An "at" restriction at the fix: the hold is held to it from the
    // entry's end, so one still descending to it in the laps fails, as does
    // one kept above it; one flown at it passes.
    Route restricted = route;
    restricted.points[1].restriction = 3, restricted.points[1].alt1 = 12000;
    {
        const auto down = summarize_hold(HoldDrawer({0, -1500, 210, 2, true}).fly(), restricted);
        ASSERT_TRUE(down.has_value());
        EXPECT_EQ(down->level_ft, 12000);
        EXPECT_NE(joined(hold_failures(*down, checks)).find("level 12000 ft left by 3000 ft"), std::string::npos)
            << joined(hold_failures(*down, checks));
        const auto above = summarize_hold(HoldDrawer({}).fly(), restricted);
        ASSERT_TRUE(above.has_value());
        EXPECT_NE(joined(hold_failures(*above, checks)).find("level 15000 ft against its fix's restriction"), std::string::npos);
        restricted.points[1].alt1 = 15000;
        const auto kept = summarize_hold(HoldDrawer({}).fly(), restricted);
        ASSERT_TRUE(kept.has_value());
        EXPECT_TRUE(hold_failures(*kept, checks).empty()) << joined(hold_failures(*kept, checks));
    }
    // Without `expect hold` the level is still kept within 100 ft.
    {
        const auto h = summarize_hold(HoldDrawer({0, -60, 210, 3, true}).fly(), route);
        ASSERT_TRUE(h.has_value());
        EXPECT_NE(joined(hold_failures(*h, Checks{})).find("left by 180 ft"), std::string::npos);
    }
    // The route's legs without the hold: none of the racetrack's samples,
    // nor those of the turn out of it, are the lateral verdict's; the way
    // into the fix (the hold's arrival, its last 10 NM) is, to the fix.
    const auto samples = HoldDrawer({}).fly();
    const auto outside = outside_hold(samples, route);
    std::size_t way_in = 0;
    for (const Sample& s : outside) {
        if (s.holding != 0) {
            ++way_in;
            EXPECT_EQ(s.active, 1);
            const double along = (s.lat - kFixLat) * 60 * std::cos(kInbound * geo::kRad) +
                                 (s.lon - kFixLon) * 60 * std::cos(kFixLat * geo::kRad) * std::sin(kInbound * geo::kRad);
            EXPECT_LT(along, 0.2);  // before the fix, not the entry after it
        }
        if (s.active == 2) {
            EXPECT_LE(std::fabs(s.xtk_nm), 0.1);
        }
    }
    EXPECT_NEAR(static_cast<double>(way_in), 10.0 / kTas * 3600, 3.0);
    // Off the leg on the way in: the lateral verdict sees it.
    {
        Route r = route;
        auto in = samples;
        for (Sample& s : in)
            if (s.holding != 0 && s.t < 10.0 / kTas * 3600 * 1.5) s.xtk_nm += 0.6;
        const LateralSummary lat = summarize_lateral(outside_hold(in, r), r, 2, false);
        EXPECT_GE(lat.xtk_max_nm, 0.6);
        EXPECT_LT(summarize_lateral(outside, r, 2, false).xtk_max_nm, 0.1);
    }
}

TEST(HoldVerdict, AskedForAndNotFlownFails) {
    Checks checks;
    checks.hold_ft = 100, checks.hold_kt = 10;
    Route route = HoldDrawer::route();
    route.hold.reset();
    const Summary none = summarize({}, route, checks, true, "end");
    EXPECT_NE(joined(none.failures).find("no hold on the route"), std::string::npos) << joined(none.failures);
}

}  // namespace
}  // namespace fly::hold_verdict_test
