// A sharp turn close in, before the approach fix, flown: the crew's hands
// on the levers, flaps and gear each second against the point mass, level
// at the fix's "at" altitude on the way to the turn; then the turn itself
// flown over the ground (25 degrees of bank, the wind of the row, begun
// wherever on the way in suits it best, and back onto the leg after it at
// up to 45 degrees) at the speed the crew has at its start.  The crew meets
// the turn at a speed whose turn the leg after it holds (joined before the
// next turn's fly-by must begin), or, where no speed does, at the approach
// speed; and in calm air, where flaps 15's speed holds the turn with a mile
// to spare, it does not configure for landing before the turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "simhost/fly/approach.h"
#include "simhost/fly/tests/point_mass.h"

namespace turn_flown {

constexpr double kRad = M_PI / 180, kFieldFt = 500, kAtFt = 2000, kFixNm = 5.5, kFromNm = 12, kBankDeg = 25;

struct Row {
    const char* model;
    double deg;        // the turn (right), 60 to 180 degrees
    double leg_nm;     // the leg after it, to the approach fix
    double wind_kt, wind_from;  // the wind, and where from (the leg after it runs north)
    double next_deg = 90;       // the turn onto the final course at the fix
};

struct Vec {
    double x, y;
};
Vec along(double course_deg, double nm) { return {nm * std::sin(course_deg * kRad), nm * std::cos(course_deg * kRad)}; }

// The heading that holds `track_deg` over the ground at `tas_kt` in the wind (blowing toward `w`), and the ground speed.
std::pair<double, double> heading_for(double track_deg, double tas_kt, Vec w) {
    const Vec u = along(track_deg, 1);
    const double w_along = w.x * u.x + w.y * u.y;
    const Vec w_perp{w.x - w_along * u.x, w.y - w_along * u.y};
    const double perp = std::min(std::hypot(w_perp.x, w_perp.y), tas_kt * 0.95);
    const double a_along = std::sqrt(tas_kt * tas_kt - perp * perp);
    const double scale = std::hypot(w_perp.x, w_perp.y) > 0 ? perp / std::hypot(w_perp.x, w_perp.y) : 0;
    const Vec a{a_along * u.x - w_perp.x * scale, a_along * u.y - w_perp.y * scale};
    return {std::atan2(a.x, a.y) / kRad, a_along + w_along};
}

double wrap180(double d) { return std::remainder(d, 360.0); }

// Where along the leg after the turn (north from its point, the origin) the
// aircraft is on it (within 0.1 NM, its track within 10 degrees of the
// course), the turn begun `before_nm` ahead of its point at `tas_kt`; a
// large figure where it never is.
double joined_nm(const Row& row, double tas_kt, double before_nm) {
    const Vec w = along(row.wind_from + 180, row.wind_kt);
    const double course_in = 360 - row.deg;
    Vec p = along(course_in, -before_nm);
    double hdg = heading_for(course_in, tas_kt, w).first;
    const double rate = 9.80665 * std::tan(kBankDeg * kRad) / (tas_kt * 0.514444) / kRad;  // degrees a second
    const double dt = 0.5;
    bool turning = true;
    for (int i = 0; i < 4000; ++i) {
        const Vec g{tas_kt * std::sin(hdg * kRad) + w.x, tas_kt * std::cos(hdg * kRad) + w.y};
        const double track = std::atan2(g.x, g.y) / kRad;
        const double wanted = std::clamp(-p.x * 90, -45.0, 45.0);  // degrees of track off the course, toward the leg
        if (!turning && std::fabs(p.x) <= 0.1 && std::fabs(wrap180(track)) <= 10) return p.y;
        if (turning) {
            // Round to the right until the track reaches the wanted one.
            const double done = std::fmod(track - course_in + 720, 360), goal = std::fmod(wanted - course_in + 720, 360);
            if (done >= goal && done < 350) turning = false;
            else hdg += rate * dt;
        }
        if (!turning) {
            const double want_hdg = heading_for(wanted, tas_kt, w).first;
            hdg += std::clamp(wrap180(want_hdg - hdg), -rate * dt, rate * dt);
        }
        p.x += g.x * dt / 3600, p.y += g.y * dt / 3600;
        if (p.y > row.leg_nm + 5) break;
    }
    return 1e9;
}

// Whether the turn at `ias_of(before)` holds on the leg after it: joined
// before the fly-by at its end begins (its r tan(next / 2) at the ground
// speed along the leg).
template <class IasOf>
bool turn_holds(const Row& row, IasOf ias_of, double tas_per_kt) {
    const Vec w = along(row.wind_from + 180, row.wind_kt);
    for (double before = 0; before <= 6; before += 0.1) {
        const double tas = ias_of(before) * tas_per_kt;
        const double gs = heading_for(0, tas, w).second;
        const double radius = std::pow(tas * 0.514444, 2) / (9.80665 * std::tan(kBankDeg * kRad)) / 1852 * std::max(gs, tas) / tas;
        if (joined_nm(row, tas, before) + radius * std::tan(row.next_deg / 2 * kRad) <= row.leg_nm) return true;
    }
    return false;
}

struct Flown {
    std::vector<double> ias;  // every tenth of a mile before the turn's point, from 6 NM
    double landing_flaps_nm = -1;  // where the landing flaps came out (-1: not before the point)
    double flaps = 0;
};

// The glide path's intercept at the "at" altitude (3 degrees), from the threshold.
constexpr double kInterceptNm = (kAtFt - kFieldFt) / (6076.12 * 0.052407779283);

// Level at the "at" altitude toward the turn, from 12 NM before it at 170 kt
// clean.  A join (`join`): the turn is the one at the approach fix onto the
// final course (north, through the threshold), the leg after it the room
// from the fix to the glide path's intercept.
Flown fly_in(const Row& row, bool join = false) {
    const fly::test::Airframe f = fly::test::airframe(row.model);
    const fly::ApproachFigures figures = fly::approach_figures(row.model);
    fly::ApproachCrew crew{fly::Approach{"ILS", "TEST", "36"}, fly::IlsRunway{"ITST", 110.30, 0, 0, 0, kFieldFt, 3}, figures};
    const Vec w = along(row.wind_from + 180, row.wind_kt);
    const double course_in = 360 - row.deg;
    const Vec u = along(course_in, 1);
    double to_nm = kFromNm, ias = 170, power = 0.5, flaps = 0;
    bool gear = false;
    Flown out;
    out.ias.assign(61, 0);
    const auto step = [&](double t) {
        const double tas = ias * (1 + 0.00002 * kAtFt);
        const auto [hdg, gs] = heading_for(course_in, tas, w);
        const double fix_nm = join ? kInterceptNm + row.leg_nm : kFixNm;
        fly::Sample s;
        s.t = t, s.lat = -to_nm * u.y / 60, s.lon = -to_nm * u.x / 60, s.alt_ft = kAtFt, s.ias_kt = ias, s.tas_kt = tas, s.gs_kt = gs;
        if (join) s.lat -= fix_nm / 60;
        s.hdg_true = std::fmod(hdg + 360, 360);
        fly::ApproachReadings r;
        r.vref_kt = row.model[0] == '4' ? 104 : 113;
        r.floor_ahead_ft = kAtFt;
        r.last_floor = fly::ConstraintAhead{kAtFt, fix_nm, true};
        r.route_nm = to_nm + (join ? 0 : row.leg_nm) + fix_nm;
        r.fix_nm = fix_nm;
        r.join_deg = join ? row.deg : row.next_deg;
        if (join) r.fix_ahead = r.joining = true;
        else r.turn_ahead = fly::TurnAhead{row.deg, to_nm, row.leg_nm, row.next_deg};
        const fly::CrewActions a = crew.step(s, r, true, power);
        if (a.flaps_deg) flaps = *a.flaps_deg;
        if (a.gear_down) gear = true;
        if (a.power) power = *a.power;
        if (flaps >= figures.landing_flaps_deg && out.landing_flaps_nm < 0) out.landing_flaps_nm = to_nm;
        ias += fly::test::accel_kt_s(f, ias, kAtFt, 0, power, flaps, gear);
        to_nm -= gs / 3600;
    };
    for (int t = 0; to_nm > 0 && t < 3600; ++t) {
        step(t);
        if (to_nm <= 6) {
            const int k = std::clamp(static_cast<int>(std::ceil(to_nm * 10)), 0, 60);
            for (int j = k; j <= 60 && out.ias[static_cast<std::size_t>(j)] == 0; ++j) out.ias[static_cast<std::size_t>(j)] = ias;
        }
    }
    for (auto& v : out.ias) if (v == 0) v = ias;
    out.flaps = flaps;
    return out;
}

// Turns of 60 to 180 degrees onto a leg of 3 to 6 NM that ends at the
// approach fix (a 90-degree join there), in calm air and 30 and 60 kt from
// eight directions, in both variants.
TEST(ApproachTurnFlown, ASharpTurnCloseInIsMetAtASpeedItsLegHolds) {
    int rows = 0;
    for (const char* model : {"72-500", "42-500"}) {
        const double approach_kt = (model[0] == '4' ? 104 : 113) + 5;
        const double tas_per_kt = 1 + 0.00002 * kAtFt;
        for (const double deg : {60.0, 90.0, 120.0, 150.0, 165.0, 180.0}) {
            for (const double leg : {3.0, 4.5, 6.0}) {
                for (const double wind : {0.0, 30.0, 60.0}) {
                    for (int from = 0; from < (wind > 0 ? 360 : 1); from += 45) {
                        const Row row{model, deg, leg, wind, static_cast<double>(from)};
                        SCOPED_TRACE(testing::Message() << model << ", " << deg << " degrees onto " << leg << " NM, " << wind << " kt from " << from);
                        const Flown o = fly_in(row);
                        const auto ias_of = [&](double before) { return o.ias[static_cast<std::size_t>(std::clamp(std::lround(before * 10), 0L, 60L))]; };
                        const bool holds = turn_holds(row, ias_of, tas_per_kt);
                        if (!holds) {
                            // No speed the crew flies holds it: met at the approach speed, configured.
                            EXPECT_LE(ias_of(1), approach_kt + 5);
                        }
                        if (wind == 0 && turn_holds(Row{row.model, deg, leg - 1, 0, 0}, [](double) { return 160.0; }, tas_per_kt)) {
                            EXPECT_LT(o.landing_flaps_nm, 0) << "configured for landing " << o.landing_flaps_nm << " NM before the turn";
                        }
                        ++rows;
                    }
                }
            }
        }
    }
    EXPECT_EQ(rows, 612);
}

// Where the crew configures for landing as the glide slope nears anyway:
// the path's angle from the threshold within 1.2 degrees of its own (the
// path crossing the threshold at 50 ft).
const double kNearNm = ((kAtFt - kFieldFt) / std::tan(1.8 * kRad) - 50 / std::tan(3 * kRad)) / 6076.12;

// The join at the approach fix onto the final course, the fix's "at"
// altitude under the glide path: a mile or less from the fix to where the
// path comes down to it (0.5 to 3 NM of room), joins of 45 to 90 degrees,
// calm and 30 and 60 kt from eight directions.  The join is rolled out on
// the final course (0.1 NM, 10 degrees) half a mile before the glide
// slope's intercept at the speed the crew has at its start, or, where no
// speed does that, met at the approach speed; in calm air, where flaps
// 15's speed rolls out with a mile to spare, configured for landing no
// sooner than the glide slope's nearness has it.
TEST(ApproachTurnFlown, AJoinCloseToTheGlideSlopesInterceptIsMetAtASpeedThatRollsOutBeforeIt) {
    int rows = 0, slowed = 0;
    for (const char* model : {"72-500", "42-500"}) {
        const double approach_kt = (model[0] == '4' ? 104 : 113) + 5;
        const double tas_per_kt = 1 + 0.00002 * kAtFt;
        for (const double deg : {45.0, 70.0, 90.0}) {
            for (const double room : {0.5, 1.0, 2.0, 3.5}) {
                for (const double wind : {0.0, 30.0, 60.0}) {
                    for (int from = 0; from < (wind > 0 ? 360 : 1); from += 45) {
                        // The leg after the join: its room less half a mile to settle.
                        const Row row{model, deg, room - 0.5, wind, static_cast<double>(from), 0};
                        SCOPED_TRACE(testing::Message() << model << ", a " << deg << " degree join " << room << " NM before the intercept, "
                                                        << wind << " kt from " << from);
                        const Flown o = fly_in(row, true);
                        const auto ias_of = [&](double before) { return o.ias[static_cast<std::size_t>(std::clamp(std::lround(before * 10), 0L, 60L))]; };
                        if (!turn_holds(row, ias_of, tas_per_kt)) {
                            // No speed the crew flies rolls out in time: met at the approach speed, configured.
                            EXPECT_LE(ias_of(1), approach_kt + 5);
                            EXPECT_GE(o.landing_flaps_nm, 0);
                        }
                        if (wind == 0 && turn_holds(Row{row.model, deg, row.leg_nm - 1, 0, 0, 0}, [](double) { return 160.0; }, tas_per_kt)) {
                            EXPECT_LE(o.landing_flaps_nm, kNearNm - (kInterceptNm + room) + 0.15)
                                << "configured for landing " << o.landing_flaps_nm << " NM before the fix";
                        }
                        slowed += o.landing_flaps_nm > kNearNm - (kInterceptNm + room) + 0.15;
                        ++rows;
                    }
                }
            }
        }
    }
    EXPECT_EQ(rows, 408);
    EXPECT_GT(slowed, 0);
}

}  // namespace turn_flown
