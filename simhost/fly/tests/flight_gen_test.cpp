// The flight generator's draws: the same seed draws the same flights, and
// every draw lies in its ranges, over a small world of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "simhost/fly/gen/flight_gen.h"
#include "simhost/fly/gen/gen_cruise.h"
#include "simhost/fly/gen/gen_routes.h"
#include "simhost/fly/gen/gen_world.h"
#include "simhost/fly/geo.h"

namespace {

using fly::gen::Drawn;
using fly::gen::World;

constexpr double kNm = 1.0 / 60.0;  // a degree of latitude's sixtieth

// A destination with eight runways (two ILS ends, one on the second page of
// the FMC's list), origins 40 to 260 NM away on all sides and VORs between.
World small_world() {
    World w;
    fly::gen::Airport dest{"DDDD", 0, 0, 500, {}};
    for (const char* id : {"04L", "04R", "09", "13L", "13R", "22L", "22R", "27", "3"}) {
        const std::string r = id;
        const double heading = r.starts_with("22") ? 220.0 : r == "27" ? 270.0 : r == "09" ? 90.0 : r == "3" ? 30.0 : 40.0;
        dest.runways.push_back({id, 0.01, 0.01, heading, 9000});
    }
    w.airports.push_back(dest);
    w.ils.push_back({"DDDD", "04R", 40, 3});
    w.ils.push_back({"DDDD", "22R", 220, 3});
    // Localisers off their runway, as far as the world's 9.5 degrees, with
    // flatter and steeper glide slopes: drawn, the final course the key
    // script builds (the runway's extension) not theirs.
    w.ils.push_back({"DDDD", "09", 92.5, 4.0});
    w.ils.push_back({"DDDD", "13R", 38.8, 2.5});
    w.ils.push_back({"DDDD", "27", 279, 3});
    w.ils.push_back({"DDDD", "13L", 46, 3});
    // A runway the runner cannot name (the world calls it "3"): left out.
    w.ils.push_back({"DDDD", "3", 30, 3});
    int n = 0;
    for (double nm : {40.0, 90.0, 150.0, 260.0})
        for (double bearing = 0; bearing < 360; bearing += 45) {
            double lat, lon;
            fly::gen::move_by(0, 0, bearing, nm, lat, lon);
            fly::gen::Airport a{"O" + std::to_string(n++), lat, lon, 100 * n, {{"18", lat, lon, 180, 3000 + 300 * n}}};
            w.airports.push_back(a);
            fly::gen::move_by(0, 0, bearing + 5, nm / 2, lat, lon);
            w.beacons.push_back({"V" + std::to_string(n), lat, lon});
        }
    // An airway along each ray of VORs, in to the destination: its fixes
    // every 15 NM from 135 NM in to 15 NM, the VORs among them.
    for (double bearing = 0; bearing < 360; bearing += 45) {
        fly::gen::Airway a{"A" + std::to_string(static_cast<int>(bearing)), {}};
        for (double nm = 135; nm >= 15; nm -= 15) {
            double lat, lon;
            fly::gen::move_by(0, 0, bearing + 5, nm, lat, lon);
            a.fixes.push_back({"F" + std::to_string(static_cast<int>(bearing)) + std::to_string(static_cast<int>(nm)), lat, lon});
        }
        for (const fly::gen::Beacon& b : w.beacons)
            if (std::fabs(std::remainder(fly::geo::course_deg(0, 0, b.lat, b.lon) - bearing - 5, 360.0)) < 0.5) {
                const double nm = fly::geo::distance_nm(0, 0, b.lat, b.lon);
                const auto at = std::find_if(a.fixes.begin(), a.fixes.end(),
                                             [&](const fly::gen::Beacon& f) { return fly::geo::distance_nm(0, 0, f.lat, f.lon) < nm; });
                a.fixes.insert(at, b);
            }
        w.airways.push_back(a);
    }
    // STARs of the destination from the south-west: one for every runway
    // (its last fix 15 NM out on 04R's extension, at or above 4,500 ft),
    // one for 22R only; a SID from an airport 130 NM south-west, straight
    // ahead on its runway 04 to a fix 40 NM on at 10,000 ft.
    const auto fix = [](const char* ident, double bearing, double nm, char restriction, int alt1, int alt2 = 0) {
        double lat, lon;
        fly::gen::move_by(0.01, 0.01, bearing, nm, lat, lon);
        return fly::gen::ProcedureLeg{ident, lat, lon, restriction, alt1, alt2};
    };
    auto& dest_procs = w.procedures["DDDD"];
    dest_procs.stars.push_back({"OTHER3", "OTHER", "22R", {fix("OTHER", 60, 50, 'B', 15000), fix("OTHE2", 45, 15, 'A', 4500)}});
    dest_procs.stars.push_back({"SOUTH2", "SOUTH", "ALL",
                                {fix("SOUTH", 210, 55, 'B', 17000), fix("MIDDL", 218, 32, 'M', 11000, 8000), fix("LASTF", 220, 15, 'A', 4500)}});
    double slat, slon;
    fly::gen::move_by(0, 0, 220, 130, slat, slon);
    w.airports.push_back({"SSSS", slat, slon, 200, {{"04", slat, slon, 40, 8000}, {"22", slat, slon, 220, 8000}}});
    const auto ahead = [&](const char* ident, double nm, char restriction, int alt1) {
        double lat, lon;
        fly::gen::move_by(slat, slon, 40, nm, lat, lon);
        return fly::gen::ProcedureLeg{ident, lat, lon, restriction, alt1, 0};
    };
    w.procedures["SSSS"].sids.push_back({"SIDAA1", "SIDAA", "04", {ahead("SID1", 8, 'A', 3000), ahead("SIDAA", 40, 'T', 10000)}});
    return w;
}

// Drawn again with the same seed, each flight is the same; another seed
// draws others.
TEST(FlightGen, ASeedDrawsTheSameFlightsAgain) {
    const World w = small_world();
    std::set<std::string> texts;
    for (int i = 0; i < 20; ++i) {
        const auto a = fly::gen::draw(w, 1234, i), b = fly::gen::draw(w, 1234, i), c = fly::gen::draw(w, 99, i);
        ASSERT_TRUE(a && b && c) << i;
        EXPECT_EQ(fly::gen::flight_text(*a), fly::gen::flight_text(*b)) << i;
        EXPECT_EQ(fly::gen::cdu_text(*a), fly::gen::cdu_text(*b)) << i;
        EXPECT_EQ(a->name, "gen_1234_" + std::to_string(i));
        texts.insert(fly::gen::flight_text(*a));
        texts.insert(fly::gen::flight_text(*c));
    }
    EXPECT_EQ(texts.size(), 40u);  // no two flights alike
}

// Every draw within its ranges, in every shape: SIDs and STARs (at least
// every other flight) with the rows the FMC lists them at, airways, holds
// at a STAR's first fix and at a VOR, short hops; both sides, every model,
// some tops of descent in the climb, the last leg's start where its angle
// and length put it (to a tenth of a minute as typed), and every localiser
// offset the world gives.
TEST(FlightGen, EveryDrawLiesInItsRanges) {
    const World w = small_world();
    std::set<std::string> models, runways;
    int right = 0, left = 0, tod_in_climb = 0, runway_pages = 0, holds = 0, star_holds = 0, offsets = 0, far_offsets = 0,
        sharp_turns = 0, strong_sharp = 0, sids = 0, stars = 0, airways = 0, hops = 0;
    std::set<double> angles;
    for (std::uint64_t seed : {1ull, 77ull}) {
        int procedures = 0;
        for (int i = 0; i < 100; ++i) {
            const auto d = fly::gen::draw(w, seed, i);
            ASSERT_TRUE(d);
            const std::string what = d->name;
            EXPECT_GE(d->fix_nm, fly::gen::kFixLeastNm) << what;
            EXPECT_LE(d->fix_nm, fly::gen::kFixMostNm) << what;
            EXPECT_LE(d->wind_kt, fly::gen::kWindMostKt) << what;
            EXPECT_GT(d->wind_from, 0) << what;
            EXPECT_LE(d->wind_from, 360) << what;
            const double origin_nm = fly::geo::distance_nm(d->origin.lat, d->origin.lon, 0, 0);
            EXPECT_GE(origin_nm, d->short_hop ? fly::gen::kHopLeastNm : fly::gen::kOriginLeastNm) << what;
            EXPECT_LE(origin_nm, d->short_hop ? fly::gen::kHopMostNm : fly::gen::kOriginMostNm) << what;
            EXPECT_GE(d->origin_runway.length_ft, 4000) << what;
            EXPECT_GE(d->cruise_fl, d->short_hop ? fly::gen::kHopLowestFl : fly::gen::kLowestFl) << what;
            EXPECT_LE(d->cruise_fl, fly::gen::kHighestFl) << what;
            const double runway = d->destination.runways.at(static_cast<std::size_t>(d->runway_row)).heading_true;
            double fix_lat, fix_lon;
            fly::gen::move_by(0.01, 0.01, runway + 180, d->fix_nm, fix_lat, fix_lon);
            // The route: at least a VOR on RTE, an airway on from it.
            ASSERT_FALSE(d->steps.empty()) << what;
            EXPECT_EQ(d->steps.front().airway, "") << what;
            for (const auto& st : d->steps) {
                ASSERT_FALSE(st.points.empty()) << what;
                EXPECT_EQ(st.points.back().ident, st.to.ident) << what;
                if (!st.airway.empty()) {
                    EXPECT_GE(fly::geo::distance_nm(d->steps.front().to.lat, d->steps.front().to.lon, st.to.lat, st.to.lon), 20) << what;
                }
            }
            airways += d->steps.size() > 1;
            hops += d->short_hop;
            if (d->sid) {
                ++sids;
                EXPECT_EQ(d->origin.icao, "SSSS") << what;
                EXPECT_EQ(d->origin_runway.ident, "04") << what;
                EXPECT_EQ(d->sid->row, 0);
                EXPECT_EQ(d->sid->transition_row, 0);
            }
            if (d->star) {
                // After the STAR no point of the crew's own: its last fix
                // a few miles before the approach fix, and its rows as the
                // FMC lists the STARs serving the runway.
                ++stars;
                EXPECT_FALSE(d->has_join) << what;
                const auto& last = d->star->procedure.legs.back();
                const double leg = fly::geo::distance_nm(last.lat, last.lon, fix_lat, fix_lon);
                EXPECT_GE(leg, fly::gen::kStarLegLeastNm) << what;
                EXPECT_LE(leg, fly::gen::kStarLegMostNm) << what;
                EXPECT_EQ(d->star->row, d->star->procedure.name == "OTHER3" ? 0 : d->ils.runway == "22R" ? 1 : 0) << what;
                EXPECT_EQ(d->star->transition_row, 0) << what;
            }
            procedures += fly::gen::flies_restricted_procedure(*d);
            if (d->has_join) {
                // The last leg: from its start to the approach fix, meeting
                // the final course at the angle drawn, from the side drawn.
                EXPECT_GE(d->join_deg, fly::gen::kJoinLeastDeg) << what;
                EXPECT_LE(d->join_deg, fly::gen::kJoinMostDeg) << what;
                EXPECT_GE(d->join_leg_nm, fly::gen::kJoinLegLeastNm) << what;
                EXPECT_LE(d->join_leg_nm, fly::gen::kJoinLegMostNm) << what;
                EXPECT_NEAR(fly::geo::distance_nm(d->join_lat, d->join_lon, fix_lat, fix_lon), d->join_leg_nm, 0.1) << what;
                const double leg = fly::geo::course_deg(d->join_lat, d->join_lon, fix_lat, fix_lon);
                EXPECT_NEAR(std::remainder(runway - leg, 360.0), d->join_side * d->join_deg, 1.5) << what;
                // The turn onto the last leg; a sharp one in a wind of 30 kt or more.
                const double onto = std::fabs(
                    std::remainder(leg - fly::geo::course_deg(d->via.lat, d->via.lon, d->join_lat, d->join_lon), 360.0));
                EXPECT_NEAR(d->sharp_deg, onto, 0.5) << what;
                if (onto >= fly::gen::kSharpTurnDeg + 0.5) {
                    EXPECT_GE(d->wind_kt, fly::gen::kSharpWindLeastKt) << what;
                    ++sharp_turns;
                    strong_sharp += d->wind_kt >= 45;
                }
                const double side = fly::geo::cross_track_nm(fix_lat, fix_lon, 0.01, 0.01, d->join_lat, d->join_lon);
                EXPECT_GT(side * d->join_side, 0) << what;
                (d->join_side > 0 ? right : left)++;
            }
            // The route's length is the legs' as typed.
            const auto pts = fly::gen::route_points(*d);
            double nm = 0;
            for (std::size_t k = 1; k < pts.size(); ++k) nm += fly::geo::distance_nm(pts[k - 1].lat, pts[k - 1].lon, pts[k].lat, pts[k].lon);
            EXPECT_NEAR(d->route_nm, nm, 0.01) << what;
            EXPECT_LE(std::fabs(fly::gen::localiser_offset_deg(*d)), fly::gen::kLocalizerOffsetMostDeg) << what;
            offsets += std::fabs(fly::gen::localiser_offset_deg(*d)) > 1;
            far_offsets += std::fabs(fly::gen::localiser_offset_deg(*d)) > 3;
            angles.insert(d->ils.glide_angle);
            runways.insert(d->ils.runway);
            EXPECT_EQ(fly::gen::refused_by_runner(*d), "") << what;
            models.insert(d->model.name);
            tod_in_climb += d->tod_in_climb;
            holds += d->hold;
            if (d->hold) {
                EXPECT_EQ(d->hold_fix.ident, d->star ? d->star->procedure.legs.front().ident : d->steps.front().to.ident) << what;
                star_holds += d->star.has_value();
                EXPECT_TRUE(d->hold_turns == 'L' || d->hold_turns == 'R') << what;
                EXPECT_GE(d->hold_inbound, 0) << what;
                EXPECT_LE(d->hold_inbound, 359) << what;  // what INBD CRS takes
                char typed[32];
                std::snprintf(typed, sizeof typed, "type %03d\n3L\n", d->hold_inbound);
                EXPECT_NE(fly::gen::cdu_text(*d).find(typed), std::string::npos) << what;
                EXPECT_GE(d->hold_laps, 1) << what;
                EXPECT_LE(d->hold_laps, 2) << what;
                // Where the model makes the hold's 210 kt.
                EXPECT_FALSE(d->tod_in_climb) << what;
                EXPECT_LE(d->cruise_fl, d->model.hold_top_fl) << what;
            }
            runway_pages += d->runway_row >= 5;
        }
        EXPECT_GE(procedures, 50) << "seed " << seed;
    }
    EXPECT_GT(right, 20);
    EXPECT_GT(left, 20);
    EXPECT_EQ(models.size(), std::size(fly::gen::kModels));
    EXPECT_GT(sharp_turns, 5);
    EXPECT_GT(strong_sharp, sharp_turns / 4);
    EXPECT_GT(tod_in_climb, 10);
    EXPECT_LT(tod_in_climb, 90);
    EXPECT_GT(runway_pages, 10);
    EXPECT_GT(holds, 20);
    EXPECT_GT(star_holds, 5);
    EXPECT_LT(holds, 100);
    EXPECT_GT(sids, 20);
    EXPECT_GT(stars, 50);
    EXPECT_GT(airways, 10);
    EXPECT_GT(hops, 10);
    EXPECT_GT(offsets, 30);
    EXPECT_GT(far_offsets, 10);
    EXPECT_EQ(angles, (std::set<double>{2.5, 3.0, 4.0}));
    // Every ILS but the runway the runner cannot name: the localisers 6 and
    // 9 degrees off their runways too.
    EXPECT_EQ(runways, (std::set<std::string>{"04R", "22R", "09", "13R", "13L", "27"}));
}

// A tailwind down a steep glide slope steepens the descent through the air
// past what the landing configuration is shown to hold its speed on (the
// shipped steep approach's 27.6 kt down 5.5 degrees): such a wind is drawn
// from the other side, as strong, and the flight and the list say so.
// Tailwinds up to that stay drawn down the steep slope, strong tailwinds
// down the 3-degree slopes, and strong headwinds down the steep one.
TEST(FlightGen, NoLandingIsDrawnWithATailwindTheSteepGlideSlopeCannotBeFlownIn) {
    World w = small_world();
    w.ils = {{"DDDD", "04R", 40, 5.5}, {"DDDD", "22R", 220, 3}};
    int steep = 0, steep_headwind = 0, steep_tailwind = 0, flat_tailwind = 0, turned = 0;
    for (std::uint64_t seed : {3ull, 41ull})
        for (int i = 0; i < 150; ++i) {
            std::vector<fly::gen::LeftOut> listed;
            const auto d = fly::gen::draw(w, seed, i, &listed);
            ASSERT_TRUE(d);
            const bool was_turned = !d->changes.empty() && d->changes.front().starts_with("the wind drawn from");
            turned += was_turned;
            if (was_turned) {
                EXPECT_NE(fly::gen::flight_text(*d).find("# Changed from the draw: the wind drawn from"), std::string::npos) << d->name;
                ASSERT_FALSE(listed.empty()) << d->name;
                EXPECT_EQ(listed.back().what, "changed " + d->name);
            }
            const double tail = -d->wind_kt * std::cos((d->wind_from - d->ils.course_true) * 3.14159265358979323846 / 180);
            EXPECT_NEAR(fly::gen::landing_tailwind_kt(*d), tail, 1e-9) << d->name;
            const double over_air = (fly::gen::kApproachTasKt + tail) / fly::gen::kApproachTasKt;
            const double air_deg = std::atan(std::tan(d->ils.glide_angle * 3.14159265358979323846 / 180) * over_air) * 180 / 3.14159265358979323846;
            EXPECT_LE(air_deg, fly::gen::kSteepestAirPathDeg + 1e-9) << d->name << ": " << tail << " kt of tailwind down " << d->ils.glide_angle;
            if (d->ils.glide_angle > 5) {
                ++steep;
                EXPECT_LE(tail, 27.9) << d->name;
                steep_headwind += tail <= -30;
                steep_tailwind += tail >= 20;
            } else {
                flat_tailwind += tail >= 30;
            }
        }
    EXPECT_GT(steep, 100);
    EXPECT_GT(steep_headwind, 20);
    EXPECT_GT(steep_tailwind, 5);
    EXPECT_GT(flat_tailwind, 20);
    EXPECT_GT(turned, 5);
}

// A flight the runner would refuse is never drawn: the runway the world
// names "3" (the runner takes a runway of two or three characters, a digit
// first) is drawn again, and what left it out is kept with why.
TEST(FlightGen, ADrawTheRunnerWouldRefuseIsLeftOutWithWhy) {
    const World w = small_world();
    std::vector<fly::gen::LeftOut> left_out;
    for (int i = 0; i < 100; ++i) {
        const auto d = fly::gen::draw(w, 31, i, &left_out);
        ASSERT_TRUE(d);
        EXPECT_NE(d->ils.runway, "3");
        EXPECT_EQ(fly::gen::refused_by_runner(*d), "");
    }
    int refused = 0;
    for (const auto& l : left_out) {
        if (l.what.starts_with("changed gen_31_")) continue;  // a cruise level lowered, listed with why
        ++refused;
        EXPECT_EQ(l.what, "ILS DDDD 3");
        EXPECT_TRUE(l.why.starts_with("the runner refuses it: line ")) << l.why;
        EXPECT_TRUE(l.why.ends_with(": approach: an airport (EDDM) and a runway (08L) expected")) << l.why;
    }
    EXPECT_GT(refused, 0);
}

// One destination runway (36, its ILS along it) `elevation_ft` up, one
// origin `nm` south of it at `origin_ft`, a VOR between.
World one_route(int elevation_ft, double nm, int origin_ft) {
    World w;
    w.airports.push_back({"HHHH", 0, 0, elevation_ft, {{"36", 0, 0, 360, 9000}}});
    w.ils.push_back({"HHHH", "36", 360, 3});
    double lat, lon;
    fly::gen::move_by(0, 0, 180, nm, lat, lon);
    w.airports.push_back({"LLLL", lat, lon, origin_ft, {{"36", lat, lon, 360, 9000}}});
    fly::gen::move_by(0, 0, 175, nm / 2, lat, lon);
    w.beacons.push_back({"VVV", lat, lon});
    return w;
}

// Every cruise level drawn is one the FMC takes (typed on PERF INIT with
// its ECON speeds, and with the script's own once they are typed): a level
// it calls UNABLE would stop the key script at the entry.  A top of descent
// drawn in the climb above what the FMC takes is flown at the highest level
// it does take.
TEST(FlightGen, EveryCruiseLevelDrawnIsOneTheFmcTakes) {
    const World w = small_world();
    int at_the_edge = 0, tod_in_climb = 0, hops = 0;
    for (std::uint64_t seed : {1ull, 77ull, 9729ull})
        for (int i = 0; i < 100; ++i) {
            const auto d = fly::gen::draw(w, seed, i);
            ASSERT_TRUE(d);
            EXPECT_TRUE(fly::gen::fmc_takes_cruise(*d, d->cruise_fl)) << d->name << " FL" << d->cruise_fl;
            if (d->short_hop) {
                // A hop's level, at the edge, is taken at any fuel the FMC
                // may read when it is typed: with full tanks too.
                Drawn full = *d;
                full.fuel_percent = 100;
                EXPECT_TRUE(fly::gen::fmc_takes_cruise(full, d->cruise_fl)) << d->name << " FL" << d->cruise_fl;
                ++hops;
            }
            for (const auto& s : fly::gen::kProfileSpeeds) {
                const auto room = fly::gen::fmc_cruise_room_nm(*d, d->cruise_fl, s);
                ASSERT_TRUE(room) << d->name;
                EXPECT_GE(*room, 0) << d->name;
            }
            tod_in_climb += d->tod_in_climb;
            at_the_edge += d->tod_in_climb && !fly::gen::fmc_takes_cruise(*d, d->cruise_fl + 10);
        }
    EXPECT_GT(at_the_edge, 0);
    EXPECT_LT(at_the_edge, tod_in_climb);
    EXPECT_GT(hops, 10);

    // 72 NM from a sea-level origin to a sea-level runway: a top of descent
    // drawn in the climb is mostly above what the FMC takes.
    at_the_edge = tod_in_climb = 0;
    const World near = one_route(0, 72, 0);
    for (int i = 0; i < 100; ++i) {
        const auto d = fly::gen::draw(near, 5, i);
        ASSERT_TRUE(d);
        EXPECT_TRUE(fly::gen::fmc_takes_cruise(*d, d->cruise_fl)) << d->name << " FL" << d->cruise_fl;
        tod_in_climb += d->tod_in_climb;
        at_the_edge += d->tod_in_climb && !fly::gen::fmc_takes_cruise(*d, d->cruise_fl + 10);
    }
    EXPECT_GT(at_the_edge, tod_in_climb / 2);
}

// The FMC's judgement on a route of the world (gen_9729_9: 85 NM from a
// runway at 50 ft over a VOR and a point 4 NM before RWY EXT's fix 5 NM out,
// to a runway at 28 ft), against what the FMC did with it: at 50 % fuel it
// called FL160 UNABLE when typed (its ECON speeds) and flew FL150.  A
// higher level or more fuel (a slower climb) leaves less room, the
// script's slower speeds more.
TEST(FlightGen, TheFmcsCruiseJudgementOnARouteItRefused) {
    Drawn d;
    d.origin = {"ORIG", 23.39243889, 113.29878998, 50, {}};
    d.origin_runway = {"02R", 23.37553978, 113.30532837, 13.9, 12000};
    d.destination = {"DEST", 22.30899429, 113.91461182, 28, {{"07L", 22.31098938, 113.89796448, 70.7904, 12453}}};
    d.via = {"VOR", 22.53166771, 113.56333160};
    d.steps = {{"", d.via, {d.via}}};
    d.join_lat = 22.21666667, d.join_lon = 113.80666667;
    d.fix_nm = 5;
    struct Case {
        int fl, fuel;
        bool taken;
    } cases[] = {{150, 50, true}, {160, 50, false}, {170, 50, false}, {160, 20, true}, {170, 20, false}, {140, 50, true}};
    for (const Case& c : cases) {
        d.fuel_percent = c.fuel;
        EXPECT_EQ(fly::gen::fmc_takes_cruise(d, c.fl), c.taken) << "FL" << c.fl << " at " << c.fuel << " %";
    }
    d.fuel_percent = 50;
    double last = 1e9;
    for (int fl = 90; fl <= 250; fl += 10) {
        const auto econ = fly::gen::fmc_cruise_room_nm(d, fl, fly::gen::kProfileSpeeds[0]);
        const auto own = fly::gen::fmc_cruise_room_nm(d, fl, fly::gen::kProfileSpeeds[1]);
        ASSERT_TRUE(econ && own) << fl;
        EXPECT_LT(*econ, last) << fl;
        EXPECT_GT(*own, *econ) << fl;
        d.fuel_percent = 20;
        EXPECT_GT(*fly::gen::fmc_cruise_room_nm(d, fl, fly::gen::kProfileSpeeds[0]), *econ) << fl;
        d.fuel_percent = 50;
        last = *econ;
    }
}

// The key script types the route from scratch as the shipped approach
// flights do: the destination runway picked by its place in the FMC's list
// (22R, the seventh: the second page's second line), the approach fix's
// distance, the last leg's start as a latitude and longitude.
TEST(FlightGen, TheKeyScriptPicksTheRunwayByItsPlace) {
    const World w = small_world();
    for (int i = 0; i < 40; ++i) {
        const auto d = fly::gen::draw(w, 5, i);
        ASSERT_TRUE(d);
        const std::string cdu = fly::gen::cdu_text(*d), flight = fly::gen::flight_text(*d);
        std::string pick = "DEPARR\n2R\n";
        for (int p = 0; p < d->runway_row / 5; ++p) pick += "NEXT\n";
        pick += std::to_string(d->runway_row % 5 + 1) + "R\n";
        EXPECT_EQ(d->destination.runways.at(static_cast<std::size_t>(d->runway_row)).ident, d->ils.runway);
        EXPECT_NE(cdu.find(pick), std::string::npos) << cdu;
        if (!d->sid) {
            EXPECT_NE(cdu.find("type RW" + d->origin_runway.ident + "\n3L\nexpect scratchpad\ntype V"), std::string::npos) << cdu;
        }
        if (!d->sid && d->has_join && d->steps.size() == 1) {
            // The last leg's start into the discontinuity after the VOR (its
            // box checked first), the runway copied into the one after the
            // approach fix.
            EXPECT_NE(cdu.find("LEGS\nexpect line 5 \u25a1\u25a1\u25a1\u25a1\u25a1\ntype " + fly::gen::latlon_text(d->join_lat, d->join_lon) +
                               "\n2L\nexpect scratchpad\nexpect line 9 \u25a1\u25a1\u25a1\u25a1\u25a1\n5L\n4L\nexpect scratchpad\n"),
                      std::string::npos)
                << cdu;
        }
        if (d->star) {
            // The STAR and its transition by their rows once the runway is
            // picked, each checked taken.
            char ext[16];
            std::snprintf(ext, sizeof ext, "%g", d->fix_nm);
            EXPECT_NE(cdu.find(pick + "type " + ext + "\n3R\nexpect scratchpad\n" + std::to_string(d->star->row + 1) + "L\n2L\nexpect arr_proc_name " +
                               d->star->procedure.name + "\nexpect arr_trans_name " + d->star->procedure.transition + "\n"),
                      std::string::npos)
                << cdu;
        }
        if (d->sid) {
            EXPECT_NE(cdu.find("DEPARR\n1L\n1L\n2L\nexpect dep_proc_name SIDAA1\nexpect dep_trans_name SIDAA\nRTE\ntype V"), std::string::npos) << cdu;
        }
        for (const auto& st : d->steps) {
            if (!st.airway.empty()) {
                EXPECT_NE(cdu.find("type " + st.airway + "\n"), std::string::npos) << cdu;
            }
        }
        EXPECT_NE(flight.find("approach ILS DDDD " + d->ils.runway + "\n"), std::string::npos) << flight;
        EXPECT_NE(flight.find("aircraft \"" + std::string(d->model.folder) + "\"\n"), std::string::npos) << flight;
        EXPECT_NE(flight.find("keys " + d->name + ".cdu\n"), std::string::npos) << flight;
        // A hold at its fix: built on LEGS, its laps and its check in the file.
        EXPECT_EQ(cdu.find("LEGS\nHOLD\ntype " + d->hold_fix.ident + "\n6L\nexpect scratchpad\ntype ") != std::string::npos, d->hold) << cdu;
        EXPECT_EQ(flight.find("hold laps ") != std::string::npos, d->hold) << flight;
        EXPECT_EQ(flight.find("expect hold 100 10\n") != std::string::npos, d->hold) << flight;
        // A cruise level the route is too short for is not expected held.
        EXPECT_EQ(flight.find("expect cruise 100\n") != std::string::npos, !d->tod_in_climb) << flight;
    }
    EXPECT_EQ(fly::gen::latlon_text(19 + 20.0 / 60, -(99 + 9.0 / 60)), "N1920.0W09909.0");
    EXPECT_EQ(fly::gen::latlon_text(-33.95, 151.1833), "S3357.0E15111.0");
    EXPECT_EQ(fly::gen::latlon_text(0.5 * kNm, 0.99999), "N0000.5E00100.0");
}

}  // namespace

namespace {

// A localiser at (lat, lon) facing `course` on 110.50, its threshold a mile
// and a half before it along the course.
simhost::radio::Station localiser(const char* airport, const char* runway, double lat, double lon, double course,
                                  std::uint32_t frequency = 11050) {
    simhost::radio::Station s;
    s.kind = simhost::radio::Kind::Localizer;
    s.frequency = frequency;
    s.pos = {lat, lon};
    s.course = course;
    s.range_nm = 18;
    s.has_threshold = true;
    s.threshold = simhost::radio::destination(s.pos, course + 180, 1.5);
    s.airport = airport, s.runway = runway, s.ident = std::string("I") + runway;
    return s;
}

}  // namespace

// An ILS whose frequency another localiser shares is left out where the
// receiver would tune the other on its approach: a parallel runway's
// localiser beside it facing the same way, or another airport's ahead of it
// on the approach; kept where the other is heard only from behind there
// (the runway's other end, an airport behind the approach), where it is the
// same antenna listed twice, or on another frequency.
TEST(FlightGen, AnIlsWhoseFrequencyTheReceiverGivesToAnotherLocaliserIsLeftOut) {
    struct Case {
        const char* what;
        simhost::radio::Station other;
        bool left_out;
    } cases[] = {
        {"a parallel runway's, 0.2 NM beside it, facing the same way", localiser("AAAA", "27", 0.2 * kNm, 0, 270), true},
        {"another airport's 8 NM out on the approach, facing the same way", localiser("BBBB", "26", 0, 8 * kNm, 265), true},
        {"the runway's other end, facing it", localiser("AAAA", "08", 0, 1.8 * kNm, 82), false},
        {"the same antenna listed for the other end", localiser("AAAA", "08", 0, 0, 262), false},
        {"another airport's 30 NM out, the approach behind it", localiser("CCCC", "25", 0, 30 * kNm, 262), false},
        {"another airport's 30 NM beyond the runway", localiser("DDDD", "26", 0, -30 * kNm, 262), false},
        {"a parallel runway's on another frequency", localiser("AAAA", "27", 0.2 * kNm, 0, 270, 10890), false},
    };
    const simhost::radio::Station ils = localiser("AAAA", "26", 0, 0, 262);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<simhost::radio::Station> all{ils, c.other};
        const auto why = fly::gen::frequency_shared(all[0], all);
        EXPECT_EQ(why.has_value(), c.left_out) << why.value_or("kept");
        if (why) {
            EXPECT_NE(why->find("shares 110.50 MHz with " + c.other.airport + " " + c.other.runway), std::string::npos) << *why;
        }
    }
}

namespace {

// The world moved east by `by` degrees of longitude, across 180 where it
// comes to lie there.
World moved_east(World w, double by) {
    const auto move = [by](double& lon) { lon = std::remainder(lon + by, 360.0); };
    for (auto& a : w.airports) {
        move(a.lon);
        for (auto& r : a.runways) move(r.lon);
    }
    for (auto& b : w.beacons) move(b.lon);
    for (auto& a : w.airways)
        for (auto& f : a.fixes) move(f.lon);
    for (auto& [icao, p] : w.procedures)
        for (auto* list : {&p.sids, &p.stars})
            for (auto& proc : *list)
                for (auto& l : proc.legs) move(l.lon);
    return w;
}

}  // namespace

// Across the antimeridian the draws are those of the same world anywhere
// else: the same routes, distances, levels, winds and key scripts but for
// the longitudes (the world's destination 0.01 degrees west of 180, its
// origins, VORs, airways and procedures on either side).
TEST(FlightGen, AcrossTheAntimeridianTheDrawsAreAsAnywhere) {
    const World here = small_world(), there = moved_east(small_world(), 179.99);
    int across = 0;
    for (int i = 0; i < 60; ++i) {
        const auto a = fly::gen::draw(here, 2026, i), b = fly::gen::draw(there, 2026, i);
        ASSERT_TRUE(a && b) << i;
        const std::string what = b->name;
        EXPECT_EQ(a->origin.icao, b->origin.icao) << what;
        EXPECT_EQ(a->ils.runway, b->ils.runway) << what;
        EXPECT_EQ(a->steps.size(), b->steps.size()) << what;
        EXPECT_EQ(a->star.has_value(), b->star.has_value()) << what;
        EXPECT_EQ(a->hold, b->hold) << what;
        EXPECT_NEAR(a->route_nm, b->route_nm, 0.05) << what;
        EXPECT_EQ(a->cruise_fl, b->cruise_fl) << what;
        EXPECT_EQ(a->wind_from, b->wind_from) << what;
        EXPECT_EQ(a->fix_nm, b->fix_nm) << what;
        if (a->has_join) {
            EXPECT_NEAR(std::remainder(b->join_lon - a->join_lon - 179.99, 360.0), 0, 1.0 / 600) << what;
            EXPECT_NEAR(a->sharp_deg, b->sharp_deg, 0.5) << what;
        }
        // Every leg of the route a leg of the world's size.
        const auto pts = fly::gen::route_points(*b);
        for (std::size_t k = 1; k < pts.size(); ++k)
            EXPECT_LT(fly::geo::distance_nm(pts[k - 1].lat, pts[k - 1].lon, pts[k].lat, pts[k].lon), 200) << what << " leg " << k;
        across += (b->origin.lon < 0) != (b->destination.lon < 0);
    }
    EXPECT_GT(across, 10);
}

// The rows the FMC lists a procedure at once the runway is picked: the
// names serving the runway (its own records or "ALL"), each once in the
// file's order; the chosen record's place among its name's records serving
// the runway.
TEST(FlightGen, AProceduresRowsAreTheFmcsOnceTheRunwayIsPicked) {
    using fly::gen::Procedure;
    const std::vector<Procedure> file = {
        {"AAAA1", "AAAA", "ALL", {}},  {"BBBB2", "BBBB", "09", {}}, {"BBBB2", "BBBB", "27", {}}, {"CCCC3", "CCCC", "27", {}},
        {"DDDD4", "DDDD", "09", {}},   {"DDDD4", "DDDD", "27", {}}, {"DDDD4", "DDDE", "27", {}}, {"EEEE5", "EEEE", "ALL", {}},
    };
    struct Case {
        std::size_t record;
        const char* runway;
        int row, transition_row;
    } cases[] = {
        {0, "27", 0, 0}, {0, "09", 0, 0}, {2, "27", 1, 0}, {1, "09", 1, 0}, {3, "27", 2, 0},
        {6, "27", 3, 1}, {5, "27", 3, 0}, {4, "09", 2, 0}, {7, "09", 3, 0}, {7, "27", 4, 0},
    };
    for (const Case& c : cases) {
        const auto p = fly::gen::picked(file, file[c.record], c.runway);
        EXPECT_EQ(p.row, c.row) << c.record << " " << c.runway;
        EXPECT_EQ(p.transition_row, c.transition_row) << c.record << " " << c.runway;
    }
}

// A localiser farther off its runway than any the world gives (15 degrees)
// is never drawn, and listed with why; the world's 9.5 degrees is drawn.
TEST(FlightGen, ALocaliserFarOffItsRunwayIsListed) {
    World w = small_world();
    w.ils = {{"DDDD", "04R", 55, 3}, {"DDDD", "22R", 229.5, 3}};
    std::vector<fly::gen::LeftOut> listed;
    for (int i = 0; i < 30; ++i) {
        const auto d = fly::gen::draw(w, 8, i, &listed);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->ils.runway, "22R");
        EXPECT_NEAR(fly::gen::localiser_offset_deg(*d), 9.5, 1e-9);
    }
    int far = 0;
    for (const auto& l : listed)
        if (l.what == "ILS DDDD 04R") {
            ++far;
            EXPECT_EQ(l.why, "its localiser lies 15.0 degrees off its runway (10 drawn at most): no straight-in approach");
        }
    EXPECT_GT(far, 0);
}
