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
    // A direct entry from the pattern's side, across the inbound course:
    // the route's leg into the fix this far left of it, the turn onto the
    // outbound course begun this far before the fix (-1: none such), in a
    // wind (from, kt) until the aircraft heads out, and the lap's turn onto
    // the inbound course rolling out this far beyond it.
    double track_off = 0, turn_before_nm = -1, wind_from = 0, wind_kt = 0, inbound_beyond_nm = 0;
    // The hold's fix (PESUL unless moved: beside 180, far north).
    double fix_lat = kFixLat, fix_lon = kFixLon;
};

class HoldDrawer {
public:
    explicit HoldDrawer(const Flown& f) : f_(f), track_(kInbound - f.track_off), windy_(f.wind_kt > 0) {}

    std::vector<Sample> fly() {
        if (f_.turn_before_nm >= 0) return fly_direct_across();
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
        return onto_next_leg();
    }

    // The route's leg into the fix on `arrival` (true), and on from it to a
    // point 20 NM away on `next` (true).
    static Route route(double arrival = kInbound, double next = 329, double fix_lat = kFixLat, double fix_lon = kFixLon) {
        Route r;
        const auto at = [&](double east, double north) {
            return std::pair{fix_lat + north / 60.0, std::remainder(fix_lon + east / 60.0 / std::cos(fix_lat * geo::kRad), 360.0)};
        };
        const auto [alat, alon] = at(-40 * std::sin(arrival * geo::kRad), -40 * std::cos(arrival * geo::kRad));
        const auto [blat, blon] = at(20 * std::sin(next * geo::kRad), 20 * std::cos(next * geo::kRad));
        r.points = {{"LPPT", alat, alon}, {"PESUL", fix_lat, fix_lon}, {"LTLN1", blat, blon}};
        RouteHold h;
        h.point = 1, h.fix = "PESUL", h.fix_lat = fix_lat, h.fix_lon = fix_lon;
        h.inbound_deg = kInbound, h.speed_kt = 210, h.leg_nm = 6, h.drawn_width_nm = 4.75;
        r.hold = h;
        return r;
    }

private:
    // The arrival on the route's leg across the inbound course, crabbed
    // into the wind; the turn begun before the fix onto the outbound
    // course; a minute out at the width the turn back needs (less the
    // planted roll-out beyond the inbound course), and back to the fix:
    // the first lap, then the laps asked for.
    std::vector<Sample> fly_direct_across() {
        const double k = geo::kRad;
        const double de = std::sin(track_ * k), dn = std::cos(track_ * k);
        const double we = wind_e(), wn = wind_n();
        heading_ = track_ - std::asin((we * dn - wn * de) / kTas) / k;
        east_ = -20 * de, north_ = -20 * dn;
        const auto to_go = [&] { return -(east_ * de + north_ * dn); };
        while (to_go() > 10 && out_.size() < 100000) step(0);
        holding_ = 1;
        while (to_go() > f_.turn_before_nm && out_.size() < 100000) step(0);
        turn(std::fmod(kInbound + 180 - heading_ + 720.0, 360.0), 25);
        windy_ = false;
        straight(30, 0);
        const double a = along(), x = 2 * kTurnRadius - f_.inbound_beyond_nm;
        east_ = a * std::sin(kInbound * k) + x * std::cos(kInbound * k), north_ = a * std::cos(kInbound * k) - x * std::sin(kInbound * k);
        straight(30, 0);
        turn(180, 25);
        // On the inbound course for its last mile (the drawing's whole
        // seconds and turn steps leave it a tenth of a mile off).
        while (along() < -1 && out_.size() < 100000) step(0);
        const double b = along();
        east_ = b * std::sin(kInbound * k), north_ = b * std::cos(kInbound * k);
        while (along() < 0 && out_.size() < 100000) step(0);
        for (int lap = 0; lap < f_.laps; ++lap) {
            end_turn();
            straight(6.0 / kTas * 3600, 0);
            end_turn();
            if (lap + 1 == f_.laps) holding_ = 2;
            straight(6.0 / kTas * 3600, 0);
        }
        holding_ = 0;
        return onto_next_leg();
    }
    // Over the fix onto the next leg, and back onto it at 30 degrees.
    std::vector<Sample> onto_next_leg() {
        active_ = 2;
        turn(-52, 25);
        turn(-30, 25);
        while (out_.back().xtk_nm > kTurnRadius * (1 - std::cos(30 * geo::kRad)) && out_.size() < 100000) step(0);
        turn(30, 25);
        straight(10.0 / kTas * 3600, 0);
        return out_;
    }
    double wind_e() const { return windy_ ? -f_.wind_kt * std::sin(f_.wind_from * geo::kRad) : 0.0; }
    double wind_n() const { return windy_ ? -f_.wind_kt * std::cos(f_.wind_from * geo::kRad) : 0.0; }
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
        const double ve = kTas * std::sin(heading_ * geo::kRad) + wind_e(), vn = kTas * std::cos(heading_ * geo::kRad) + wind_n();
        east_ += ve / 3600.0;
        north_ += vn / 3600.0;
        Sample s;
        s.t = static_cast<double>(out_.size());
        // The simulator's longitudes, -180 to 180.
        s.lat = f_.fix_lat + north_ / 60.0;
        s.lon = std::remainder(f_.fix_lon + east_ / 60.0 / std::cos(f_.fix_lat * geo::kRad), 360.0);
        s.alt_ft = alt_;
        s.ias_kt = holding_ != 0 ? f_.ias : 240;
        s.tas_kt = kTas;
        s.gs_kt = std::hypot(ve, vn);
        s.hdg_true = std::fmod(heading_ + 360.0, 360.0);
        s.bank_deg = bank;
        s.on_ground = false;
        s.holding = holding_;
        s.active = active_;
        s.lnav = s.vnav = true;
        const Route r = route(track_, 329, f_.fix_lat, f_.fix_lon);
        const auto& a = r.points[static_cast<std::size_t>(active_ - 1)];
        const auto& b = r.points[static_cast<std::size_t>(active_)];
        s.xtk_nm = geo::cross_track_nm(a.lat, a.lon, b.lat, b.lon, s.lat, s.lon);
        out_.push_back(s);
    }

    Flown f_;
    double track_;
    bool windy_;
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

// The same racetrack with its fix beside 180 degrees of longitude (the
// simulator's longitudes jump from 180 to -180 across it) and far north,
// where its 20 NM span more than a degree and a half of longitude: judged
// as anywhere (a longitude difference not taken the short way round put
// the laps thousands of miles beside the inbound course), and the way in
// and the leg out are the lateral verdict's as anywhere.
// The approach crew slowing on the hold's last lap for a restriction close
// after it (its target speed in the samples from there): the hold's speed is
// judged up to there, and the slowing never over it; slowed from the hold's
// start, its speed never flown, it fails.
TEST(HoldVerdict, TheApproachCrewsSlowingOnTheLastLapIsJudgedAgainstTheHoldsSpeed) {
    Checks checks;
    checks.hold_ft = 100, checks.hold_kt = 10;
    const Route route = HoldDrawer::route();
    struct Case {
        const char* what;
        double from_share;  // of the hold's seconds, where the slowing begins
        double slowest_kt, fastest_kt;
        const char* failure;  // empty: none
    } cases[] = {
        {"slowed to 150 kt on the last lap", 0.5, 150, 210, ""},
        {"sped up to 230 kt on it", 0.5, 210, 230, "slowing for the approach at up to 230 kt, its speed 210"},
        {"slowed from the hold's start", 0.0, 150, 210, "its speed 210 never flown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto samples = HoldDrawer({0, 0, 210, 2, true}).fly();
        std::size_t first = 0, last = 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (samples[i].holding != 0) last = i, first = first ? first : i;
        const std::size_t from = first + static_cast<std::size_t>((last - first) * c.from_share);
        for (std::size_t i = from; i <= last; ++i) {
            const double share = static_cast<double>(i - from) / static_cast<double>(last - from);
            samples[i].target_kt = c.slowest_kt;
            samples[i].ias_kt = c.fastest_kt > 210 ? 210 + (c.fastest_kt - 210) * share : 210 - (210 - c.slowest_kt) * share;
        }
        const auto h = summarize_hold(samples, route);
        ASSERT_TRUE(h.has_value());
        ASSERT_TRUE(h->slowed_to_kt.has_value());
        EXPECT_EQ(*h->slowed_to_kt, c.slowest_kt);
        const auto f = hold_failures(*h, checks);
        if (std::string(c.failure).empty()) {
            EXPECT_TRUE(f.empty()) << joined(f);
            EXPECT_NE(hold_line(*h).find("210-210 kt (210), slowed to 150 kt for the approach on its last lap"), std::string::npos)
                << hold_line(*h);
        } else {
            EXPECT_NE(joined(f).find(c.failure), std::string::npos) << joined(f);
        }
    }
}

TEST(HoldVerdict, AHoldBeside180OrFarNorthIsJudgedAsAnywhere) {
    Checks checks;
    checks.hold_ft = 100, checks.hold_kt = 10;
    struct Place {
        const char* what;
        double lat, lon;
    };
    const Place places[] = {
        {"1.4 NM west of 180 (Lakeba to Nadi)", -17.9, 179.97549},
        {"1.4 NM east of 180", -17.9, -179.97549},
        {"on 180", -17.9, 180.0},
        {"78 N, 0.1 degrees west of 180", 78.2, 179.9},
        {"78 N, 0.5 degrees east of 180", 78.2, -179.5},
        {"78 N, far from 180", 78.2, 15.5},
    };
    for (const Place& at : places) {
        for (const double arrival_off : {0.0, 75.0}) {
            SCOPED_TRACE(std::string(at.what) + (arrival_off > 0 ? ", a parallel entry" : ", a direct entry"));
            Flown f{0, 0, 210, 2, true, 0, arrival_off};
            f.fix_lat = at.lat, f.fix_lon = at.lon;
            const auto samples = HoldDrawer(f).fly();
            const Route route = HoldDrawer::route(kInbound, 329, at.lat, at.lon);
            const auto h = summarize_hold(samples, route);
            ASSERT_TRUE(h.has_value());
            EXPECT_EQ(h->entry, arrival_off >= 70 ? 1 : 3);
            const auto failures = hold_failures(*h, checks);
            EXPECT_TRUE(failures.empty()) << joined(failures);
            ASSERT_EQ(h->laps.size(), 2u);
            for (const auto& lap : h->laps) {
                EXPECT_NEAR(lap.width_nm, lap.needs_nm, 0.1);
                EXPECT_LT(lap.beyond_nm, 0.3);
            }
            EXPECT_LE(h->exit_nm, 0.3);
            EXPECT_NEAR(h->exit_turn_deg, -52, 1);
            EXPECT_TRUE(h->exit_turn_captured);
            const LateralSummary lat = summarize_lateral(outside_hold(samples, route), route, 2, false);
            EXPECT_LT(lat.xtk_max_nm, 0.15);
        }
    }
}

// A direct entry from the pattern's side, across the inbound course: its
// turn onto the outbound leg swings beyond the inbound course by a turn's
// radius times one less the cosine of the angle between them and the
// wind's drift, less what a turn begun before the fix takes back by
// cutting the way in.  Within about 60 degrees a turn begun early keeps to
// the half mile, which holds as before; at the sector's edge with the wind
// pushing across (68 degrees of heading, 72 of track, 60 kt from the
// pattern's side) no turn at the bank limit that cuts the way in by no
// more than 0.3 NM swings less than 0.6 NM: the entry is still held to
// the half mile (it fails, saying what its arrival needs), and every
// sample of the turn at the fix is judged, as the entry's.
TEST(HoldVerdict, ADirectEntrysTurnAtTheFixIsHeldToTheLeastSwingItsArrivalAllows) {
    struct Case {
        const char* what;
        double track_off, turn_before_nm, wind_from, wind_kt, inbound_beyond_nm;
        const char* failure;  // a part of the only failure, empty: none
        double needs_least = 0, needs_most = 0.4;  // the least swing the arrival allows
        const char* also = nullptr;                // a second failure, the entry's, before the lap's
    };
    const Case cases[] = {
        {"45 degrees across, calm, the turn begun 1 NM before the fix", 45, 1.0, 0, 0, 0, ""},
        {"45 degrees across, calm, the turn begun at the fix", 45, 0.0, 0, 0, 0, "direct entry 0.6 NM beside the inbound course away from the pattern"},
        {"72 degrees across, 60 kt pushing across, the turn begun to cut the way in by 0.3 NM", 72, 1.46, 111, 60, 0,
         "direct entry 0.6 NM beside the inbound course away from the pattern, its arrival needs 0.6", 0.5, 0.7},
        {"72 degrees across, 60 kt pushing across, the turn begun 1.1 NM before the fix", 72, 1.1, 111, 60, 0,
         "direct entry 0.9 NM beside the inbound course away from the pattern, its arrival needs 0.6", 0.5, 0.7},
        {"72 degrees across, 60 kt pushing across, the turn begun at the fix", 72, 0.0, 111, 60, 0,
         "direct entry 2.0 NM beside the inbound course away from the pattern, its arrival needs 0.6", 0.5, 0.7},
        {"72 degrees across, 60 kt pushing across, the lap's turn onto the inbound course 0.7 NM beyond it", 72, 1.46, 111, 60, 0.7,
         "lap 1 0.7 NM beside the inbound course away from the pattern", 0.5, 0.7,
         "direct entry 0.6 NM beside the inbound course away from the pattern, its arrival needs 0.6"},
    };
    Checks checks;
    checks.hold_ft = 100, checks.hold_kt = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flown flown;
        flown.track_off = c.track_off, flown.turn_before_nm = c.turn_before_nm, flown.wind_from = c.wind_from, flown.wind_kt = c.wind_kt;
        flown.inbound_beyond_nm = c.inbound_beyond_nm;
        const auto h = summarize_hold(HoldDrawer(flown).fly(), HoldDrawer::route(kInbound - c.track_off));
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->entry, 3);
        EXPECT_TRUE(h->entered);
        EXPECT_EQ(h->laps.size(), 2u);
        EXPECT_GE(h->entry_needs_nm, c.needs_least);
        EXPECT_LE(h->entry_needs_nm, c.needs_most);
        const auto f = hold_failures(*h, checks);
        if (std::string(c.failure).empty()) {
            EXPECT_TRUE(f.empty()) << joined(f);
        } else {
            ASSERT_EQ(f.size(), c.also ? 2u : 1u) << joined(f);
            if (c.also) {
                EXPECT_NE(f.front().find(c.also), std::string::npos) << f.front();
            }
            EXPECT_NE(f.back().find(c.failure), std::string::npos) << f.back();
        }
    }
}

// Out of the hold, the route's next leg is captured once the aircraft is on
// it, wings level, tracking along it over the ground: crabbed into the wind
// by what the wind asks (past 15 degrees at 180 kt true in 60 kt across),
// it is captured in any wind; heading along the leg with the wind drifting
// it across (20 degrees of drift through the leg's 0.1 NM) it is not, and
// the lateral verdict, which takes the leg back where the heading lies
// along it as before, sees the drift carry it miles off the leg.
TEST(HoldVerdict, TheNextLegIsCapturedByItsTrackOverTheGroundInAnyWind) {
    constexpr double kLegTas = 180;
    std::vector<Sample> hold = HoldDrawer({}).fly();
    while (!hold.empty() && hold.back().holding == 0) hold.pop_back();
    int rows = 0, crabbed_past_15 = 0, drifting = 0;
    for (const double next : {329.0, 40.0, 110.0, 170.0, 250.0}) {
        const Route route = HoldDrawer::route(kInbound, next);
        for (int from = 0; from < 360; from += 45) {
            for (const double wind : {0.0, 30.0, 45.0, 60.0}) {
                // The wind across the leg (from the right, positive) and the
                // drift it asks of a heading that keeps the leg's track.
                const double across = wind * std::sin((from - next) * geo::kRad);
                const double crab = std::asin(across / kLegTas) / geo::kRad;
                const double along = wind * -std::cos((from - next) * geo::kRad);
                for (const bool crabbed : {true, false}) {
                    // Uncrabbed: the heading along the leg, the track off it
                    // by the drift, crossing it from 0.6 NM upwind.
                    const double heading = crabbed ? next + crab : next;
                    const double track = crabbed ? next : next - std::atan2(across, kLegTas) / geo::kRad;
                    if (!crabbed && std::fabs(track - next) <= 15) continue;
                    SCOPED_TRACE(::testing::Message() << "leg " << next << ", wind " << wind << " kt from " << from
                                                      << (crabbed ? ", crabbed" : ", drifting"));
                    ++rows;
                    crabbed_past_15 += crabbed && std::fabs(crab) > 15;
                    drifting += !crabbed;
                    std::vector<Sample> flown = hold;
                    const double gs = crabbed ? std::sqrt(kLegTas * kLegTas - across * across) + along
                                              : std::hypot(kLegTas + along, across);
                    const double start_off = crabbed ? 0.0 : (across > 0 ? 0.6 : -0.6);
                    for (int i = 0; i < 240; ++i) {
                        const double d = 1.0 + gs * i / 3600.0;
                        const double east = d * std::sin(track * geo::kRad) + start_off * std::cos(next * geo::kRad);
                        const double north = d * std::cos(track * geo::kRad) - start_off * std::sin(next * geo::kRad);
                        Sample x = hold.back();
                        x.t = hold.back().t + 1 + i;
                        x.lat = kFixLat + north / 60.0;
                        x.lon = kFixLon + east / 60.0 / std::cos(kFixLat * geo::kRad);
                        x.hdg_true = std::fmod(heading + 360.0, 360.0);
                        x.bank_deg = 0, x.tas_kt = kLegTas, x.gs_kt = gs, x.holding = 0, x.active = 2;
                        const RoutePoint &a = route.points[1], &b = route.points[2];
                        x.xtk_nm = geo::cross_track_nm(a.lat, a.lon, b.lat, b.lon, x.lat, x.lon);
                        flown.push_back(x);
                    }
                    const auto h = summarize_hold(flown, route);
                    ASSERT_TRUE(h.has_value());
                    ASSERT_TRUE(h->exited);
                    EXPECT_EQ(h->exit_turn_captured, crabbed);
                    std::size_t on_leg = 0;
                    const std::vector<Sample> outside = outside_hold(flown, route);
                    for (const Sample& x : outside) on_leg += x.active == 2;
                    EXPECT_GE(on_leg, crabbed ? 200u : 150u);
                    const double xtk = summarize_lateral(outside, route, 2, false).xtk_max_nm;
                    if (crabbed) EXPECT_LT(xtk, 0.1);
                    else EXPECT_GT(xtk, 1.0);
                }
            }
        }
    }
    EXPECT_GE(rows, 160);
    EXPECT_GE(crabbed_past_15, 10);
    EXPECT_GE(drifting, 10);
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
