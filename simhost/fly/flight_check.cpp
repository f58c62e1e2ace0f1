#include "simhost/fly/flight_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "simhost/fly/geo.h"

namespace fly {

namespace {

std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// Height below a speed restriction's altitude in which the speed may still
// come down to it.
constexpr double kSlowDownFt = 1000;
// The altitude a climb that tops out at its top of descent may still gain
// after the second it passes the point in.
constexpr double kClimbPastTodFt = 10;
// A number written alone ("01.3"); nullopt for anything else ("--.-").
std::optional<double> check_number(const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool met(const RoutePoint& p, double alt, double tol) {
    switch (p.restriction) {
        case 1: return alt >= p.alt1 - tol;
        case 2: return alt <= p.alt1 + tol;
        case 3: return std::fabs(alt - p.alt1) <= tol;
        case 4: return alt >= std::min(p.alt1, p.alt2) - tol && alt <= std::max(p.alt1, p.alt2) + tol;
        default: return true;
    }
}

// The mean fuel flow from two minutes after reaching the cruise level to
// the descent, over at least five minutes.
void cruise_fuel_flow(const std::vector<Sample>& samples, double cruise_ft, int descent, Summary& s) {
    if (cruise_ft <= 0) return;
    const std::size_t stop = descent >= 0 ? static_cast<std::size_t>(descent) : samples.size();
    std::size_t from = stop;
    for (std::size_t i = 0; i < stop; ++i)
        if (std::fabs(samples[i].alt_ft - cruise_ft) <= 100) {
            from = i;
            break;
        }
    if (from >= stop) return;
    const double settle = samples[from].t + 120;
    while (from < stop && samples[from].t < settle) ++from;
    if (from >= stop || samples[stop - 1].t - samples[from].t < 300) return;
    s.cruise_fuel_flow_lb_h = (samples[from].fuel_lb - samples[stop - 1].fuel_lb) / (samples[stop - 1].t - samples[from].t) * 3600.0;
}

// The most airspeed and Mach in the air, against VMO and MMO, and the
// seconds of the overspeed and stall warnings.
void speeds(const std::vector<Sample>& samples, const Checks& checks, Summary& s) {
    for (const Sample& x : samples) {
        if (x.overspeed_warning) ++s.warning_s;
        if (x.on_ground) continue;
        if (x.stall_warning) {
            s.stall_least_kt = s.stall_s == 0 ? x.ias_kt : std::min(s.stall_least_kt, x.ias_kt);
            ++s.stall_s;
        }
        s.ias_max_kt = std::max(s.ias_max_kt, x.ias_kt);
        s.mach_max = std::max(s.mach_max, x.mach);
        const double over_kt = x.ias_kt - checks.vmo_kt, over_m = x.mach - checks.mmo;
        if (over_kt > 0 || over_m > 0) ++s.overspeed_s;
        s.vmo_over_kt = std::max(s.vmo_over_kt, over_kt);
        s.mmo_over = std::max(s.mmo_over, over_m);
    }
}

// The most airspeed flown with each flap setting out, and its limit.
void flap_speeds(const std::vector<Sample>& samples, const Checks& checks, Summary& s) {
    for (const Sample& x : samples) {
        if (x.on_ground || x.flaps_deg < 0.5) continue;
        const double setting = std::round(x.flaps_deg);
        auto it = std::find_if(s.flap_speeds.begin(), s.flap_speeds.end(),
                               [&](const FlapSpeeds& f) { return f.flaps_deg == setting; });
        if (it == s.flap_speeds.end()) {
            s.flap_speeds.push_back({setting, vfe_for(checks.vfe, x.flaps_deg)});
            it = s.flap_speeds.end() - 1;
        }
        it->max_kt = std::max(it->max_kt, x.ias_kt);
        ++it->seconds;
    }
    std::sort(s.flap_speeds.begin(), s.flap_speeds.end(),
              [](const FlapSpeeds& a, const FlapSpeeds& b) { return a.flaps_deg < b.flaps_deg; });
}

// The floor of an altitude constraint: at, at or above, a window's lower
// altitude (none for at or below).
std::optional<double> floor_of(const RoutePoint& p) {
    switch (p.restriction) {
        case 1: case 3: return p.alt1;
        case 4: return std::min(p.alt1, p.alt2);
        default: return std::nullopt;
    }
}

// The ceiling of an altitude constraint: at, at or below, a window's upper
// altitude (none for at or above).
std::optional<double> ceiling_of(const RoutePoint& p) {
    switch (p.restriction) {
        case 2: case 3: return p.alt1;
        case 4: return std::max(p.alt1, p.alt2);
        default: return std::nullopt;
    }
}

// Within this distance a point abeam or behind the aircraft counts as passed.
constexpr double kPassedWithinNm = 5;

// The sample where route point p was passed, from sample `from` on: where,
// active or sequenced, it first lay abeam or behind the aircraft close by
// after it had lain ahead (half-way round the turn at a fly-by point; the
// approach fix, left to the localiser, where the aircraft crossed it; a
// point made active as the aircraft flies away from it, its leg beginning
// with a reversal, only once turned back and flown to), or else where the
// FMC sequenced it; -1 when neither.
int passage(const std::vector<Sample>& samples, const RoutePoint& rp, int p, std::size_t from,
            const std::vector<int>& passed_at) {
    bool ahead = false;
    for (std::size_t i = from; i < samples.size(); ++i) {
        const Sample& x = samples[i];
        if (x.active < p) continue;
        if (!geo::abeam_or_behind(x.lat, x.lon, x.hdg_true, rp.lat, rp.lon)) {
            ahead = true;
        } else if (ahead && geo::distance_nm(x.lat, x.lon, rp.lat, rp.lon) <= kPassedWithinNm) {
            return static_cast<int>(i);
        }
    }
    return passed_at[static_cast<std::size_t>(p)];
}

// The descent's constrained points to the goal (the goal itself once
// passed), each where it was passed and the lowest flown before.
void descent_fixes(const std::vector<Sample>& samples, const Route& route, int last, const std::vector<int>& passed_at,
                   int descent, double tol_ft, Summary& s) {
    if (samples.empty()) return;
    std::size_t start = 0;
    if (descent >= 0) {
        start = static_cast<std::size_t>(descent);
    } else {
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (samples[i].alt_ft > samples[start].alt_ft) start = i;
    }
    for (int p = 1; p <= last && p < static_cast<int>(route.points.size()); ++p) {
        const RoutePoint& rp = route.points[p];
        const auto floor = floor_of(rp);
        if (!floor) continue;
        const int at = passage(samples, rp, p, start, passed_at);
        if (p == last && (at < 0 || !route.goal_flown)) continue;  // the flight ends short of its goal
        if (at >= 0 && static_cast<std::size_t>(at) <= start) continue;  // in the climb
        FixAltitude f{rp.ident, p, rp.restriction, rp.alt1, rp.alt2};
        f.passed = at >= 0;
        const std::size_t stop = f.passed ? static_cast<std::size_t>(at) : samples.size() - 1;
        f.at_ft = samples[stop].alt_ft;
        f.lowest_ft = f.at_ft;
        for (std::size_t i = start; i <= stop; ++i) f.lowest_ft = std::min(f.lowest_ft, samples[i].alt_ft);
        f.kept = f.passed && f.lowest_ft >= *floor - tol_ft;
        if (const auto ceiling = ceiling_of(rp); f.passed && ceiling && f.at_ft > *ceiling + tol_ft) f.high_ft = f.at_ft - *ceiling;
        s.fixes.push_back(f);
    }
}

// An altitude constraint where its point was passed: met, or how it was
// missed ("passed at 5600 ft"); for a floor of the descent never undercut
// before there.
std::optional<std::string> constraint_missed(const std::vector<Sample>& samples, const RoutePoint& rp, int p,
                                             const std::vector<int>& passed_at, const Summary& s, double tol_ft) {
    for (const FixAltitude& f : s.fixes)
        if (f.point == p) {
            if (f.passed && f.lowest_ft >= *floor_of(rp) - tol_ft && met(rp, f.at_ft, tol_ft)) return std::nullopt;
            return fix_line(f);
        }
    const int at = passage(samples, rp, p, 0, passed_at);
    if (at >= 0 && met(rp, samples[static_cast<std::size_t>(at)].alt_ft, tol_ft)) return std::nullopt;
    FixAltitude f{rp.ident, p, rp.restriction, rp.alt1, rp.alt2};
    if (at >= 0) f.passed = true, f.at_ft = samples[static_cast<std::size_t>(at)].alt_ft;
    return constraint_line(f);
}

}  // namespace

namespace {

// "at 3000 ft", "between 5000 and 7000 ft"
std::string restriction_text(const FixAltitude& f) {
    char what[80];
    switch (f.restriction) {
        case 1: std::snprintf(what, sizeof what, "at or above %.0f ft", f.alt1); break;
        case 2: std::snprintf(what, sizeof what, "at or below %.0f ft", f.alt1); break;
        case 3: std::snprintf(what, sizeof what, "at %.0f ft", f.alt1); break;
        default: std::snprintf(what, sizeof what, "between %.0f and %.0f ft", std::min(f.alt1, f.alt2), std::max(f.alt1, f.alt2));
    }
    return f.ident + " " + what;
}

}  // namespace

std::string fix_line(const FixAltitude& f) {
    char b[200];
    if (!f.passed) {
        std::snprintf(b, sizeof b, ": not passed, lowest %.0f ft", f.lowest_ft);
        return restriction_text(f) + b;
    }
    char high[40] = "";
    if (f.high_ft > 0) std::snprintf(high, sizeof high, "%.0f ft high", f.high_ft);
    std::snprintf(b, sizeof b, ": passed at %.0f ft, lowest before %.0f ft, %s%s%s", f.at_ft, f.lowest_ft,
                  f.kept ? "" : "undercut", !f.kept && f.high_ft > 0 ? ", " : "", f.kept && f.high_ft <= 0 ? "kept" : high);
    return restriction_text(f) + b;
}

std::string constraint_line(const FixAltitude& f) {
    char b[80];
    if (f.passed)
        std::snprintf(b, sizeof b, ": passed at %.0f ft", f.at_ft);
    else
        std::snprintf(b, sizeof b, ": not passed");
    return restriction_text(f) + b;
}

std::optional<double> highest_under_cruise(const std::vector<Sample>& samples, double cruise_ft) {
    if (cruise_ft <= 0 || samples.empty()) return std::nullopt;
    double top = samples.front().alt_ft;
    for (const Sample& s : samples) {
        if (std::fabs(s.alt_ft - cruise_ft) <= 100) return std::nullopt;
        top = std::max(top, s.alt_ft);
    }
    return top;
}

std::optional<double> climb_past_point(const std::vector<Sample>& samples, double lat, double lon) {
    std::optional<std::size_t> at;
    double nearest = 1.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].on_ground) continue;
        const double d = geo::distance_nm(samples[i].lat, samples[i].lon, lat, lon);
        if (d < nearest) nearest = d, at = i;
    }
    if (!at) return std::nullopt;
    // The climb after the point, until the descent is well under way.
    const double passed = samples[*at].alt_ft;
    double top = passed;
    for (std::size_t i = *at; i < samples.size() && samples[i].alt_ft > passed - 500; ++i) top = std::max(top, samples[i].alt_ft);
    return top - passed;
}

int flown_descent_start(const std::vector<Sample>& samples, double cruise_ft) {
    if (cruise_ft <= 0) return -1;
    // A top of descent met in the climb: the descent begins from the
    // highest level flown.
    const double level = highest_under_cruise(samples, cruise_ft).value_or(cruise_ft);
    bool cruising = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        if (!cruising) {
            cruising = std::fabs(s.alt_ft - level) <= 100;
            continue;
        }
        // Well below the level and descending: walk back to where the sink
        // began.
        if (s.alt_ft < level - 300 && s.vs_fpm < -300) {
            std::size_t j = i;
            while (j > 0 && samples[j - 1].vs_fpm < -100 && samples[j - 1].alt_ft < level + 100) --j;
            return static_cast<int>(j);
        }
    }
    return -1;
}

Summary summarize(const std::vector<Sample>& samples, const Route& route, const Checks& checks, bool end_reached,
                  const std::string& ended) {
    Summary s;
    const int last = route.goal >= 0 && route.goal < static_cast<int>(route.points.size())
                         ? route.goal
                         : static_cast<int>(route.points.size()) - 1;
    int first_active = -1, prev = -1;
    std::vector<int> passed_at(route.points.size(), -1);  // sample index where each point was passed
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& x = samples[i];
        if (x.active < 0 || x.active >= static_cast<int>(route.points.size())) continue;
        if (first_active < 0) first_active = prev = x.active;
        if (x.active != prev) {
            if (x.active == prev + 1) {
                if (prev < last) ++s.sequenced;
                passed_at[prev] = static_cast<int>(i);
            } else {
                s.in_order = false;
            }
            prev = x.active;
        }
    }
    // Every leg and every turn as flown.
    // The route's legs and turns without the hold: its racetrack is judged
    // on its own.
    LateralSummary lateral =
        summarize_lateral(route.hold ? outside_hold(samples, route) : samples, route, last, route.final_course);
    s.hold = summarize_hold(samples, route);
    s.xtk_max_nm = lateral.xtk_max_nm;
    s.legs = std::move(lateral.legs);
    s.turns = std::move(lateral.turns);
    // A turn may go 0.3 NM beyond its need, or the flight's cross-track
    // tolerance where that is tighter.
    const double turn_tol = std::min(kTurnToleranceNm, checks.xtk_nm.value_or(kTurnToleranceNm));
    s.turns_kept = static_cast<int>(
        std::count_if(s.turns.begin(), s.turns.end(), [&](const TurnFlown& t) { return turn_kept(t, turn_tol); }));
    s.total = first_active < 0 ? 0 : std::max(0, last - first_active);

    // Cruise: from reaching the level to the flown top of descent.
    const int descent = flown_descent_start(samples, route.cruise_ft);
    if (route.cruise_ft > 0) {
        const std::size_t stop = descent >= 0 ? static_cast<std::size_t>(descent) : samples.size();
        for (std::size_t i = 0; i < stop; ++i) {
            const double dev = std::fabs(samples[i].alt_ft - route.cruise_ft);
            if (!s.cruise_reached) {
                s.cruise_reached = dev <= 100;
                continue;
            }
            s.cruise_dev_ft = std::max(s.cruise_dev_ft, dev);
        }
    }
    s.top_ft = highest_under_cruise(samples, route.cruise_ft);
    if (descent >= 0 && route.has_tod) {
        s.tod_error_nm = geo::distance_nm(samples[descent].lat, samples[descent].lon, route.tod_lat, route.tod_lon);
        // A hold at the cruise level that the top of descent falls before
        // the exit of: the point shown is the hold's fix, where it is left.
        // Met in the climb, the point ends the climb as well: a climb that
        // levels off short of it (near its top, no longer climbing) and
        // waits there is as far off.
        if (s.top_ft) {
            std::size_t i = 0;
            while (i < static_cast<std::size_t>(descent) && (samples[i].alt_ft < *s.top_ft - 100 || samples[i].vs_fpm >= 100)) ++i;
            s.tod_error_nm = std::max(*s.tod_error_nm, geo::distance_nm(samples[i].lat, samples[i].lon, route.tod_lat, route.tod_lon));
        }
    }

    if (s.top_ft && route.has_tod) s.climb_past_tod_ft = climb_past_point(samples, route.tod_lat, route.tod_lon);

    descent_fixes(samples, route, last, passed_at, descent, checks.floor_ft.value_or(100), s);
    // Constraints at the points passed.
    const double tol_ft = checks.constraint_ft.value_or(100), tol_kt = checks.constraint_kt.value_or(10);
    // The origin and destination carry their elevations as "at" restrictions;
    // a point without a restriction carries its predicted altitude instead.
    // The points' speeds are predictions: the speed constraint of a flight
    // is the descent's restriction, below.
    // The goal (an approach fix) counts; the destination does not, nor a
    // goal beyond the flight's end (the flight ends short of it by its file).
    std::vector<std::string> missed;
    const int judged_to = route.goal_flown ? last : last - 1;
    for (int p = 1; p <= std::min(judged_to, static_cast<int>(route.points.size()) - 2); ++p) {
        const RoutePoint& rp = route.points[static_cast<std::size_t>(p)];
        if (rp.restriction == 0) continue;
        ++s.constraints;
        if (auto how = constraint_missed(samples, rp, p, passed_at, s, tol_ft)) {
            missed.push_back(*how);
        } else {
            ++s.constraints_met;
        }
    }
    // The descent's speed restriction, once there was room to slow down.
    if (route.speed_limit_kt > 0 && descent >= 0) {
        ++s.constraints;
        bool kept = true;
        for (std::size_t i = static_cast<std::size_t>(descent); i < samples.size(); ++i) {
            const Sample& x = samples[i];
            if (!x.on_ground && x.alt_ft < route.speed_limit_below_ft - kSlowDownFt && x.ias_kt > route.speed_limit_kt + tol_kt)
                kept = false;
        }
        if (kept) ++s.constraints_met;
    }
    if (!samples.empty()) s.fuel_used_lb = samples.front().fuel_lb - samples.back().fuel_lb;
    cruise_fuel_flow(samples, route.cruise_ft, descent, s);
    speeds(samples, checks, s);
    flap_speeds(samples, checks, s);

    // The checks.
    if (!end_reached) s.failures.push_back("did not reach its end");
    if (s.hold) {
        for (std::string& f : hold_failures(*s.hold, checks)) s.failures.push_back(std::move(f));
    } else if (checks.hold_ft) {
        s.failures.push_back(route.hold ? "hold " + route.hold->fix + ": never flown" : std::string("no hold on the route"));
    }
    if (checks.all_sequenced && (s.sequenced != s.total || !s.in_order || s.total == 0))
        s.failures.push_back("sequenced " + std::to_string(s.sequenced) + " of " + std::to_string(s.total) +
                             (s.in_order ? "" : ", out of order"));
    if (checks.sequenced && s.sequenced < *checks.sequenced)
        s.failures.push_back("sequenced " + std::to_string(s.sequenced) + ", expected " + std::to_string(*checks.sequenced));
    if (checks.xtk_nm) {
        for (const LegFlown& l : s.legs)
            if (!l.captured && l.capturable()) s.failures.push_back("leg never captured: " + leg_line(l, route));
        for (const TurnFlown& t : s.turns)
            if (!turn_kept(t, turn_tol)) s.failures.push_back("turn beyond its need: " + turn_line(t));
    }
    if (checks.xtk_nm && s.xtk_max_nm > *checks.xtk_nm)
        s.failures.push_back("cross-track error " + fmt("%.2f", s.xtk_max_nm) + " NM above " + fmt("%.2f", *checks.xtk_nm));
    if (checks.cruise_ft) {
        if (!s.cruise_reached)
            s.failures.push_back("cruise level " + fmt("%.0f", route.cruise_ft) + " ft not reached");
        else if (s.cruise_dev_ft > *checks.cruise_ft)
            s.failures.push_back("cruise level left by " + fmt("%.0f", s.cruise_dev_ft) + " ft");
    }
    if (checks.tod_nm) {
        if (!s.tod_error_nm)
            s.failures.push_back(route.has_tod ? (s.top_ft ? "no descent from the top of the climb" : "no descent from the cruise level") : "no predicted top of descent");
        else if (*s.tod_error_nm > *checks.tod_nm)
            s.failures.push_back((s.top_ft ? "climb ended or descent began " : "descent began ") + fmt("%.1f", *s.tod_error_nm) +
                                 " NM from the predicted top of descent");
    }
    // Met in the climb, the point is the top of the flight: a few feet of the
    // second the point is passed in, never a climb on past it.
    if (checks.tod_nm && s.climb_past_tod_ft && *s.climb_past_tod_ft > kClimbPastTodFt)
        s.failures.push_back("climbed " + fmt("%.0f", *s.climb_past_tod_ft) + " ft past the top of descent");
    if (checks.constraint_ft && s.constraints_met != s.constraints) {
        std::string l = "constraints met " + std::to_string(s.constraints_met) + " of " + std::to_string(s.constraints);
        for (std::size_t k = 0; k < missed.size(); ++k) l += (k == 0 ? ": " : ", ") + missed[k];
        s.failures.push_back(l);
    }
    if (checks.floor_ft)
        for (const FixAltitude& f : s.fixes)
            if (!f.kept) s.failures.push_back("floor undercut: " + fix_line(f));
    if (checks.speed_limits && s.overspeed_s > 0) {
        std::string over = "over VMO/MMO for " + std::to_string(s.overspeed_s) + " s";
        if (s.vmo_over_kt > 0) over += ", most " + fmt("%.1f", s.vmo_over_kt) + " kt over VMO " + fmt("%.0f", checks.vmo_kt);
        if (s.mmo_over > 0) over += ", most M" + fmt("%.3f", s.mmo_over) + " over MMO " + fmt("%.2f", checks.mmo);
        s.failures.push_back(over);
    }
    if (checks.speed_limits && s.warning_s > 0)
        s.failures.push_back("overspeed warning for " + std::to_string(s.warning_s) + " s");
    // A stall is no part of any flight.
    if (s.stall_s > 0)
        s.failures.push_back("stall warning for " + std::to_string(s.stall_s) + " s, down to " + fmt("%.0f", s.stall_least_kt) + " kt");
    if (checks.vfe_margin_kt)
        for (const FlapSpeeds& f : s.flap_speeds)
            if (f.vfe_kt > 0 && f.max_kt > f.vfe_kt - *checks.vfe_margin_kt)
                s.failures.push_back(flap_line(f) + ": less than " + fmt("%.0f", *checks.vfe_margin_kt) + " kt below it");
    return s;
}

std::string flap_line(const FlapSpeeds& f) {
    std::string l = "flaps " + fmt("%.0f", f.flaps_deg) + " max " + fmt("%.0f", f.max_kt) + " kt";
    return f.vfe_kt > 0 ? l + " (VFE " + fmt("%.0f", f.vfe_kt) + ")" : l;
}

std::string summary_line(const std::string& name, const Summary& s, const Route& route, const std::string& ended) {
    std::string l = "fly " + name + ": " + (s.ok() ? "PASS" : "FAIL");
    l += " sequenced " + std::to_string(s.sequenced) + "/" + std::to_string(s.total) + (s.in_order ? " in order" : " out of order");
    const auto captured = std::count_if(s.legs.begin(), s.legs.end(), [](const LegFlown& g) { return g.captured; });
    l += ", legs captured " + std::to_string(captured) + "/" + std::to_string(s.legs.size());
    l += ", xtk max " + fmt("%.2f", s.xtk_max_nm) + " NM";
    l += ", turns kept " + std::to_string(s.turns_kept) + "/" + std::to_string(s.turns.size());
    // The turn that came nearest its need, or went furthest past it.
    const TurnFlown* widest = nullptr;
    for (const TurnFlown& t : s.turns)
        if (t.flown && (!widest || t.excursion_nm - t.needed_nm > widest->excursion_nm - widest->needed_nm)) widest = &t;
    if (widest)
        l += " (widest for its need " + widest->ident + " " + fmt("%.1f", widest->excursion_nm) + " NM, needs " +
             fmt("%.1f", widest->needed_nm) + ")";
    if (s.hold) l += ", " + hold_line(*s.hold);
    if (route.cruise_ft > 0)
        l += ", cruise " + fmt("%.0f", route.cruise_ft) + " ft " +
             (s.cruise_reached ? "held within " + fmt("%.0f", s.cruise_dev_ft) + " ft"
                                : "not reached" + (s.top_ft ? " (top " + fmt("%.0f", *s.top_ft) + " ft)" : std::string()));
    l += ", constraints " + std::to_string(s.constraints_met) + "/" + std::to_string(s.constraints) + " met";
    if (!s.fixes.empty()) {
        const auto kept = std::count_if(s.fixes.begin(), s.fixes.end(), [](const FixAltitude& f) { return f.kept; });
        l += ", floors kept " + std::to_string(kept) + "/" + std::to_string(s.fixes.size());
    }
    l += ", TOD " + (s.tod_error_nm ? fmt("%.1f", *s.tod_error_nm) + " NM from predicted" : std::string("-"));
    l += ", IAS max " + fmt("%.0f", s.ias_max_kt) + " kt";
    for (const FlapSpeeds& f : s.flap_speeds) l += ", " + flap_line(f);
    l += ", fuel " + fmt("%.0f", s.fuel_used_lb) + " lb";
    l += route.predicted_fuel_lb > 0 ? " (FMC " + fmt("%.0f", route.predicted_fuel_lb) + " lb)" : std::string(" (FMC no prediction)");
    if (s.cruise_fuel_flow_lb_h) l += ", cruise fuel flow " + fmt("%.0f", *s.cruise_fuel_flow_lb_h) + " lb/h";
    l += ", " + ended;
    for (const auto& f : s.failures) l += "; " + f;
    return l;
}

std::string summary_details(const Summary& s, const Route& route) {
    std::string out = "\nlegs, to their points\n";
    for (const LegFlown& l : s.legs) out += leg_line(l, route) + "\n";
    if (!s.turns.empty()) out += "\nturns, the most off the route in each and what it needs\n";
    for (const TurnFlown& t : s.turns) out += turn_line(t) + "\n";
    if (!s.fixes.empty()) out += "\nconstraints of the descent\n";
    for (const FixAltitude& f : s.fixes) out += fix_line(f) + "\n";
    return out;
}

// The FMC's fuel prediction from the key script's last PROGRESS screen:
// the fuel on board (below "FUEL QTY") less the fuel predicted at the
// destination (the last number of its row), in the page's unit; scaled to
// pounds by the simulator's fuel at the time.  0 when there is no such screen.
double fmc_predicted_burn_lb(const std::string& screens, const std::string& destination, double fuel_lb) {
    const auto page = screens.rfind("PROGRESS");
    if (page == std::string::npos || destination.empty() || fuel_lb <= 0) return 0;
    std::istringstream in(screens.substr(page));
    double on_board = 0, at_destination = -1;
    bool qty_next = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("--- ", 0) == 0) break;  // the next screen
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (qty_next) {
            on_board = check_number(w.back()).value_or(0);
            qty_next = false;
        }
        if (line.find("FUEL QTY") != std::string::npos) qty_next = true;
        // "--.-": the FMC has no prediction.
        if (w.front() == destination && w.size() >= 2) at_destination = check_number(w.back()).value_or(-1);
    }
    if (on_board <= 0 || at_destination < 0 || at_destination > on_board) return 0;
    return (on_board - at_destination) / on_board * fuel_lb;
}

bool ProgressWatch::update(const Sample& s, double distance_to_active_nm) {
    const bool progress = s.active != active_ || distance_to_active_nm < best_nm_ - 0.5 ||
                          std::fabs(s.alt_ft - ref_alt_) >= 500;
    if (progress) {
        since_ = s.t;
        if (s.active != active_) best_nm_ = 1e9;
        active_ = s.active;
        best_nm_ = std::min(best_nm_, distance_to_active_nm);
        ref_alt_ = s.alt_ft;
    }
    char b[256];
    std::snprintf(b, sizeof b, "point %d %s, %.1f NM to go, %.0f ft, %.0f kt, heading %.0f, bank %.0f", s.active,
                  s.active_ident.empty() ? "-" : s.active_ident.c_str(), distance_to_active_nm, s.alt_ft, s.gs_kt,
                  s.hdg_true, s.bank_deg);
    where_ = b;
    return s.t - since_ < stall_s_;
}

}  // namespace fly
