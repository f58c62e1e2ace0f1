/*
 * Answers geometric and altitude questions about a flown route from one aircraft sample, and turns
 * display text and selector moves into numbers. The route functions hang on the sample's active
 * index: the leg being flown runs from the point before it to the point at it, and later points
 * are still to come. The altitude scans also look at the point just before the active one, since
 * it may have been sequenced while still ahead. Nothing is stored between calls, so a caller
 * passes the route, sample and limits each time, and an empty optional means there is no answer.
 */
#include "simhost/fly/approach_route.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "simhost/angles.h"
#include "simhost/fly/geo.h"

namespace fly {

using simhost::wrap180;

// Returns the highest floor among the points still ahead up to last, or nothing when none has one.
// Floors of 3000 and 1800 give 3000. Index 0 is never examined.
std::optional<double> floor_ahead(const Route& route, const Sample& s, int last) {
    std::optional<double> out;
    for (int k = std::max(s.active - 1, 1); k <= last && k < static_cast<int>(route.points.size()); ++k) {
        const RoutePoint& p = route.points[k];
        if (k < s.active && geo::abeam_or_behind(s.lat, s.lon, s.hdg_true, p.lat, p.lon)) continue;
        double floor = 0;
        switch (p.restriction) {
            case 1: case 3: floor = p.alt1; break;
            // Restriction 4 carries two altitudes, and taking the smaller gives the floor
            // whichever order they are stored in.
            case 4: floor = std::min(p.alt1, p.alt2); break;
            default: continue;
        }
        out = std::max(out.value_or(floor), floor);
    }
    return out;
}

// Starts at 2000 ft above the destination and lets floors ahead only lower it. With a destination
// at 500 ft the start is 2500: a floor of 4000 leaves it there, one of 1800 brings it down to
// 1800.
double descent_mcp_ft(const Route& route, const Sample& s, int last, double dest_ft) {
    constexpr double kAboveDestinationFt = 2000;
    double out = dest_ft + kAboveDestinationFt;
    for (int k = std::max(s.active - 1, 1); k <= last && k < static_cast<int>(route.points.size()); ++k) {
        const RoutePoint& p = route.points[static_cast<std::size_t>(k)];
        // The runway point carries the threshold's elevation: the arrival ends before it.
        if (p.ident.size() >= 3 && p.ident.rfind("RW", 0) == 0 && std::isdigit(static_cast<unsigned char>(p.ident[2]))) break;
        if (k < s.active && geo::abeam_or_behind(s.lat, s.lon, s.hdg_true, p.lat, p.lon)) continue;
        if (p.restriction == 1 || p.restriction == 3) out = std::min(out, p.alt1);
        if (p.restriction == 4) out = std::min(out, std::min(p.alt1, p.alt2));
    }
    return out;
}

// Walks backwards from the runway or last, whichever comes first, so the first restricted point
// met is the final one before landing. Distances are summed along the legs to the runway, not from
// the aircraft.
std::optional<ConstraintAhead> last_floor_ahead(const Route& route, const Sample& s, int last, int runway) {
    const int points = static_cast<int>(route.points.size());
    if (runway >= points) return std::nullopt;
    for (int k = std::min(last, runway); k >= std::max(s.active - 1, 1); --k) {
        const RoutePoint& p = route.points[static_cast<std::size_t>(k)];
        if (p.restriction != 1 && p.restriction != 3 && p.restriction != 4) continue;
        // Only the point before the active one can meet this test, and it is the lowest index
        // visited, so nothing remains to search.
        if (k < s.active && geo::abeam_or_behind(s.lat, s.lon, s.hdg_true, p.lat, p.lon)) break;
        ConstraintAhead c;
        c.floor_ft = p.restriction == 4 ? std::min(p.alt1, p.alt2) : p.alt1;
        c.at = p.restriction == 3;
        const auto to_runway = [&](int from) {
            double nm = 0;
            for (int j = from; j < runway; ++j) {
                const RoutePoint &a = route.points[static_cast<std::size_t>(j)], &b = route.points[static_cast<std::size_t>(j + 1)];
                nm += geo::distance_nm(a.lat, a.lon, b.lat, b.lon);
            }
            return nm;
        };
        c.nm = to_runway(k);
        // Looks for the next restricted point upstream to fill the before fields; they keep their
        // initial values if there is none or it is already passed.
        for (int j = k - 1; j >= std::max(s.active - 1, 1); --j) {
            const RoutePoint& q = route.points[static_cast<std::size_t>(j)];
            if (q.restriction != 1 && q.restriction != 3 && q.restriction != 4) continue;
            if (j < s.active && geo::abeam_or_behind(s.lat, s.lon, s.hdg_true, q.lat, q.lon)) break;
            c.before_ft = q.restriction == 4 ? std::min(q.alt1, q.alt2) : q.alt1;
            c.before_nm = to_runway(j);
            break;
        }
        return c;
    }
    return std::nullopt;
}

std::optional<double> join_angle(const Route& route, int fix, double course_true) {
    if (fix < 1 || fix >= static_cast<int>(route.points.size())) return std::nullopt;
    const RoutePoint &from = route.points[static_cast<std::size_t>(fix - 1)], &to = route.points[static_cast<std::size_t>(fix)];
    // Points this close together give no usable course, so no angle is reported.
    if (geo::distance_nm(from.lat, from.lon, to.lat, to.lon) < 0.01) return std::nullopt;
    // Wrapping comes before the absolute value so that courses of 10 and 350 differ by 20 degrees,
    // not 340.
    return std::fabs(wrap180(course_true - geo::course_deg(from.lat, from.lon, to.lat, to.lon)));
}

std::optional<TurnAhead> turn_ahead(const Route& route, const Sample& s, int goal, double course_true) {
    const int points = static_cast<int>(route.points.size());
    // Keeping active below goal, and goal inside the route, is what makes the reads at active + 1
    // and, further down, active + 2 valid.
    if (s.active < 1 || s.active >= goal || goal >= points) return std::nullopt;
    const auto at = [&](int k) -> const RoutePoint& { return route.points[static_cast<std::size_t>(k)]; };
    const RoutePoint &from = at(s.active - 1), &to = at(s.active), &next = at(s.active + 1);
    TurnAhead t;
    t.leg_after_nm = geo::distance_nm(to.lat, to.lon, next.lat, next.lon);
    if (t.leg_after_nm < 0.01 || geo::distance_nm(from.lat, from.lon, to.lat, to.lon) < 0.01) return std::nullopt;
    const double after = geo::course_deg(to.lat, to.lon, next.lat, next.lon);
    t.deg = std::fabs(wrap180(after - geo::course_deg(from.lat, from.lon, to.lat, to.lon)));
    t.to_nm = geo::distance_nm(s.lat, s.lon, to.lat, to.lon);
    // When the next point is the goal, the turn there is measured onto the given course instead of
    // onto a following leg.
    if (s.active + 1 == goal) {
        t.next_deg = std::fabs(wrap180(course_true - after));
    } else {
        const RoutePoint& beyond = at(s.active + 2);
        if (geo::distance_nm(next.lat, next.lon, beyond.lat, beyond.lon) >= 0.01)
            t.next_deg = std::fabs(wrap180(geo::course_deg(next.lat, next.lon, beyond.lat, beyond.lon) - after));
    }
    return t;
}

bool on_final_leg(const Route& route, const Sample& s, int goal, double track_true) {
    constexpr double kEstablishedNm = 1.0, kEstablishedDeg = 30.0;
    // Requiring goal to be at least 1 and active no lower than goal keeps the active - 1 index
    // below from going negative.
    if (goal < 1 || s.active < goal || s.active >= static_cast<int>(route.points.size())) return false;
    const RoutePoint& from = route.points[static_cast<std::size_t>(s.active - 1)];
    const RoutePoint& to = route.points[static_cast<std::size_t>(s.active)];
    const double course = geo::course_deg(from.lat, from.lon, to.lat, to.lon);
    return std::fabs(s.xtk_nm) <= kEstablishedNm && std::fabs(wrap180(track_true - course)) <= kEstablishedDeg;
}

double track_over_ground(const Sample* before, const Sample& s) {
    constexpr double kWithinS = 2;
    // Falls back to heading when there is no earlier sample, time has not advanced, or the gap
    // exceeds 2 seconds.
    if (!before || s.t <= before->t || s.t - before->t > kWithinS) return s.hdg_true;
    return geo::track_deg(before->lat, before->lon, s.lat, s.lon, s.hdg_true);
}

double route_distance_nm(const Route& route, const Sample& s, int runway) {
    const RoutePoint& end = route.points.at(static_cast<std::size_t>(runway));
    // With no usable active point before the runway, the distance is a straight line to it;
    // otherwise it is the distance to the active point plus the remaining legs.
    if (s.active < 1 || s.active >= runway) return geo::distance_nm(s.lat, s.lon, end.lat, end.lon);
    const RoutePoint* at = &route.points[static_cast<std::size_t>(s.active)];
    double nm = geo::distance_nm(s.lat, s.lon, at->lat, at->lon);
    for (int k = s.active + 1; k <= runway; ++k) {
        const RoutePoint& next = route.points[static_cast<std::size_t>(k)];
        nm += geo::distance_nm(at->lat, at->lon, next.lat, next.lon);
        at = &next;
    }
    return nm;
}

std::optional<int> shown_alt_sel(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
        int feet = 0, used = 0;
        // sscanf returns 1 once the number is read, even if FT is missing, so the %n count
        // decides: it stays 0 unless the whole pattern matched, and must equal the length to rule
        // out trailing text.
        if (std::sscanf(t.c_str(), "%d FT%n", &feet, &used) == 1 && used == static_cast<int>(t.size())) return feet;
    }
    return std::nullopt;
}

std::optional<int> shown_vs(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
        int fpm = 0, used = 0;
        // The sign is kept, so "VS -700 FPM" yields -700.
        if (std::sscanf(t.c_str(), "VS %d FPM%n", &fpm, &used) == 1 && used == static_cast<int>(t.size())) return fpm;
    }
    return std::nullopt;
}

// Lists signed turns in feet that bring the selector within 100 ft of the target, coarse first.
// From 2300 to 5000 that is two of +1000 to reach 4300, then seven of +100. The list stops at 100
// turns even if the target is not reached.
std::vector<int> alt_sel_turns(int from, int to) {
    constexpr int kLowest = 100, kHighest = 30000, kMostTurns = 100;
    std::vector<int> turns;
    for (int at = from; std::abs(to - at) >= 100 && static_cast<int>(turns.size()) < kMostTurns;) {
        const int gap = to - at;
        // From the 100 ft bottom a coarse turn up lands on 1000, not 1100, so a gap of 900 already
        // justifies one.
        const int step = (std::abs(gap) >= 1000 || (at == kLowest && gap >= 900)) ? 1000 : 100;
        const int turn = gap > 0 ? step : -step;
        const int next = turn > 0 ? (at == kLowest && step == 1000 ? 1000 : std::min(at + step, kHighest))
                                  : std::max(at - step, kLowest);
        // At a limit the clamp leaves the value unchanged; stopping here avoids adding turns that
        // do nothing when the target lies beyond the range.
        if (next == at) break;
        turns.push_back(turn);
        at = next;
    }
    return turns;
}

}  // namespace fly
