/*
 * Turns navigation records into the pieces a drawn route is typed from: a procedure's rows in the
 * FMC's lists, a beacon near the middle of a way, an airway onward from a beacon. The functions
 * keep no state and only read the lists handed to them. Only airway_towards takes a random draw,
 * and only once it has found an exit.
 */
#include "simhost/fly/gen/gen_routes.h"

#include <algorithm>
#include <cmath>

#include "simhost/fly/geo.h"

namespace fly::gen {

bool serves(const Procedure& p, const std::string& runway) { return p.runway == "ALL" || p.runway == runway; }

// Both rows count from 0. The chosen record must serve the runway; otherwise its name may not be
// found and the row would be one past the last.
PickedProcedure picked(const std::vector<Procedure>& list, const Procedure& chosen, const std::string& runway) {
    PickedProcedure out{chosen, 0, 0};
    std::vector<std::string> names;
    for (const Procedure& p : list) {
        if (std::find(names.begin(), names.end(), p.name) != names.end()) continue;
        // The whole list is asked, so a name keeps the place of its first record even if that one
        // serves another runway. With A for 09, B for 27 and A for 27, runway 27 lists A, then B:
        // B is row 1.
        const bool any = std::any_of(list.begin(), list.end(), [&](const Procedure& q) { return q.name == p.name && serves(q, runway); });
        if (any) names.push_back(p.name);
    }
    out.row = static_cast<int>(std::find(names.begin(), names.end(), chosen.name) - names.begin());
    int t = 0;
    for (const Procedure& p : list) {
        if (p.name != chosen.name || !serves(p, runway)) continue;
        if (p.transition == chosen.transition && p.runway == chosen.runway) break;
        ++t;
    }
    out.transition_row = t;
    return out;
}

std::optional<Beacon> via_between(const World& w, double alat, double alon, double blat, double blon, double least_nm) {
    const double length = geo::distance_nm(alat, alon, blat, blon);
    std::optional<Beacon> best;
    double best_off = 1e9;
    for (const Beacon& b : w.beacons) {
        const double along = geo::along_track_nm(alat, alon, blat, blon, b.lat, b.lon);
        const double across = std::fabs(geo::cross_track_nm(alat, alon, blat, blon, b.lat, b.lon));
        // A way shorter than twice least_nm leaves no room: at 28 NM and 15, a beacon would have
        // to lie both past 15 and before 13.
        if (along < least_nm || along > length - least_nm || across > length / 3) continue;
        if (geo::distance_nm(b.lat, b.lon, blat, blon) < least_nm) continue;
        const double off = std::fabs(along - length / 2) + 2 * across;
        if (off < best_off) best = b, best_off = off;
    }
    return best;
}

double turn_deg(double alat, double alon, double blat, double blon, double clat, double clon) {
    // The remainder takes the turn through north the short way: from 350 onto 010 is -340, which
    // becomes 20.
    return std::fabs(std::remainder(geo::course_deg(blat, blon, clat, clon) - geo::course_deg(alat, alon, blat, blon), 360.0));
}

std::optional<RouteStep> airway_towards(const World& w, const Beacon& from, double lat, double lon, Draws& r) {
    constexpr double kSameFixNm = 1, kExitLeastNm = 20, kShortOfPointNm = 25, kNearerByNm = 3;
    constexpr int kMostFixes = 6;
    std::vector<RouteStep> found;
    for (const Airway& a : w.airways) {
        const auto n = static_cast<int>(a.fixes.size());
        int at = -1, times = 0;
        for (int i = 0; i < n; ++i)
            if (a.fixes[static_cast<std::size_t>(i)].ident == from.ident) {
                ++times;
                at = i;
            }
        if (times != 1) continue;
        const Beacon& f = a.fixes[static_cast<std::size_t>(at)];
        // Idents are used again elsewhere in the world, so the position must agree too.
        if (geo::distance_nm(f.lat, f.lon, from.lat, from.lon) > kSameFixNm) continue;
        // The same airway's name on another trail through the fix: the FMC
        // could take either.
        const bool other_trail = std::any_of(w.airways.begin(), w.airways.end(), [&](const Airway& o) {
            return &o != &a && o.name == a.name &&
                   std::any_of(o.fixes.begin(), o.fixes.end(), [&](const Beacon& b) { return b.ident == from.ident; });
        });
        if (other_trail) continue;
        for (int dir : {1, -1}) {
            RouteStep step{a.name, {}, {}};
            double left = geo::distance_nm(from.lat, from.lon, lat, lon);
            for (int j = at + dir, k = 0; j >= 0 && j < n && k < kMostFixes; j += dir, ++k) {
                const Beacon& b = a.fixes[static_cast<std::size_t>(j)];
                const double to_point = geo::distance_nm(b.lat, b.lon, lat, lon);
                // From 90 NM out the next fix must be at 87 or nearer; one at 88 ends this
                // direction.
                if (to_point > left - kNearerByNm) break;
                left = to_point;
                step.points.push_back(b);
                const auto same = std::count_if(a.fixes.begin(), a.fixes.end(), [&](const Beacon& x) { return x.ident == b.ident; });
                // Stops after the point is added but before it can be an exit; shorter exits
                // already found stay.
                if (same != 1 || to_point < kShortOfPointNm) break;
                if (geo::distance_nm(from.lat, from.lon, b.lat, b.lon) >= kExitLeastNm) {
                    step.to = b;
                    // A copy for each possible exit, so an airway with more exits is likelier to
                    // be picked.
                    found.push_back(step);
                }
            }
        }
    }
    if (found.empty()) return std::nullopt;
    return found[r.pick(found.size())];
}

}  // namespace fly::gen
