#include "simhost/fly/flight_check_hold.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "simhost/flight_model.h"
#include "simhost/fly/approach_route.h"
#include "simhost/fly/geo.h"

namespace fly {

namespace {

constexpr double kBankDeg = 25;                // the simulator autopilot's bank limit
constexpr double kGravityNmPerHour2 = 68625.0;
constexpr double kPassBesideNm = 2;            // a pass of the fix: this near it, inbound
constexpr double kWidthSlackNm = 0.5;          // a lap may be this much wider than its turn needs
constexpr double kBeyondNm = 0.5;              // and lie this much beyond the inbound course
constexpr double kExitNearNm = 1;              // the hold left this near its fix
constexpr double kAtFixNm = 1;                 // the entry begins this near the fix
constexpr double kLapLeastS = 60;              // no lap is shorter
constexpr double kLevelFt = 100;               // the hold's level kept this near it without `expect hold`
constexpr double kLevelFromStartFt = 500;      // without a restriction, the level this near where the hold began
constexpr double kSlowingS = 60;               // the speed judged from this long after the entry
constexpr double kExitTurnSlackNm = 0.3;       // the turn out of the hold beyond its need
constexpr double kWayInCutNm = 0.3;            // a direct entry's turn begun before the fix cuts the way in by no more

std::string hold_fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

double turn_diameter_nm(double speed_kt) { return 2 * speed_kt * speed_kt / (kGravityNmPerHour2 * std::tan(kBankDeg * geo::kRad)); }

// Where a sample stands to the inbound course through the fix: along it
// (positive past the fix) and beside it (positive on the pattern's side).
struct HoldPlace {
    double along, beside;
};
HoldPlace hold_place(const RouteHold& h, const Sample& s) {
    const double I = h.inbound_deg * geo::kRad;
    const auto [east, north] = geo::east_north_nm(h.fix_lat, h.fix_lon, s.lat, s.lon);
    const double right = east * std::cos(I) - north * std::sin(I);
    return {east * std::sin(I) + north * std::cos(I), h.left ? -right : right};
}

// The least a direct entry's turn onto the outbound leg, the pattern's way
// round at the bank limit (rolled in at the simulator's rate), swings
// beyond the inbound course away from the pattern, when begun before the
// fix no earlier than keeps the way in (the route's leg into the fix, on
// `arrival_deg` over the ground) within kWayInCutNm where it passes the
// fix: flown in the wind (east, north, kt) at the true airspeed.  An
// arrival across the inbound course from the pattern's side swings beyond
// it by a turn's radius times one less the cosine of the angle between
// them, and the wind's drift across it; a turn begun early takes that back
// by cutting the way in.
double direct_swing_least_nm(const RouteHold& h, double arrival_deg, double tas_kt, double wind_e, double wind_n) {
    if (!(tas_kt > 50) || !std::isfinite(arrival_deg) || !std::isfinite(wind_e) || !std::isfinite(wind_n)) return 0;
    const double k = geo::kRad, I = h.inbound_deg * k, side = h.left ? -1 : 1;
    const double de = std::sin(arrival_deg * k), dn = std::cos(arrival_deg * k);
    // The heading whose track is the arrival's course.
    const double across = wind_e * dn - wind_n * de;  // the wind's part to the right of the track
    if (std::fabs(across) >= tas_kt) return 0;
    const double heading0 = arrival_deg - std::asin(across / tas_kt) / k;
    const double rate_per_bank = kGravityNmPerHour2 / tas_kt / 3600.0 / k;  // degrees a second per unit of tan(bank)
    const double radius = tas_kt * tas_kt / (kGravityNmPerHour2 * std::tan(kBankDeg * k));
    const double swing_deg = std::fabs(std::remainder(h.inbound_deg - arrival_deg, 360.0)) + 90.0;
    struct Turn {
        double cut, beyond;
    };
    const auto fly = [&](double before_nm) {
        double e = -before_nm * de, n = -before_nm * dn, heading = heading0, bank = 0, turned = 0;
        double nearest = std::hypot(e, n), cut = 0, beyond = 0;
        bool past_nearest = false;
        constexpr double dt = 0.1;
        for (int i = 0; i < 20000 && turned < swing_deg && turned < 360.0; ++i) {
            bank = std::min(bank + FlightModel::kRollRate * dt, kBankDeg);
            const double turn = rate_per_bank * std::tan(bank * k) * dt;
            heading += side * turn, turned += turn;
            e += (tas_kt * std::sin(heading * k) + wind_e) * dt / 3600.0;
            n += (tas_kt * std::cos(heading * k) + wind_n) * dt / 3600.0;
            const double to_fix = std::hypot(e, n);
            if (!past_nearest && to_fix <= nearest) nearest = to_fix, cut = std::max(cut, std::fabs(e * dn - n * de));
            else past_nearest = true;
            beyond = std::max(beyond, -side * (e * std::cos(I) - n * std::sin(I)));
        }
        return Turn{cut, beyond};
    };
    double least = fly(0).beyond;
    for (double d = 0.02; d <= 4 * radius + 2; d += 0.02) {
        const Turn t = fly(d);
        if (t.cut > kWayInCutNm) break;
        least = std::min(least, t.beyond);
    }
    return least;
}

// The wind over the samples [from, to): the ground's velocity (the places
// a second apart) less the air's (the heading at the true airspeed).
bool wind_of(const std::vector<Sample>& samples, std::size_t from, std::size_t to, double& e, double& n) {
    double se = 0, sn = 0;
    int count = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < samples.size(); ++i) {
        const Sample &a = samples[i - 1], &b = samples[i];
        const double dt = b.t - a.t;
        if (!(dt > 0) || dt > 5) continue;
        const double ge = geo::lon_diff_deg(a.lon, b.lon) * 60 * std::cos((a.lat + b.lat) / 2 * geo::kRad) / dt * 3600.0;
        const double gn = (b.lat - a.lat) * 60 / dt * 3600.0;
        const double hdg = a.hdg_true + std::remainder(b.hdg_true - a.hdg_true, 360.0) / 2;
        const double tas = (a.tas_kt + b.tas_kt) / 2;
        se += ge - tas * std::sin(hdg * geo::kRad), sn += gn - tas * std::cos(hdg * geo::kRad), ++count;
    }
    if (count == 0) return false;
    e = se / count, n = sn / count;
    return true;
}

}  // namespace

// The entry by the heading (true) where the hold began, the sectors of the
// heading against the inbound course.
int hold_entry_for(double heading, const RouteHold& h) {
    double d = std::fmod(heading - h.inbound_deg + 720.0, 360.0);
    if (h.left) d = std::fmod(360.0 - d, 360.0);  // mirrored: the same sectors clockwise
    if (d >= 180 && d < 290) return 1;
    if (d >= 110 && d < 180) return 2;
    return 3;
}

namespace {

// Out of the hold, the route's next leg captured: on it, tracking along it
// over the ground (within 15 degrees; the heading is the track and the
// drift the wind asks, whatever it is) and level-winged.  The track is read
// from the sample before, the heading's where there is none.  The lateral
// verdict takes the leg back from the first second the aircraft is on it
// level-winged with its track or its heading along it (`or_heading`): never
// later than the heading alone gave it, and a crab past 15 degrees no
// longer hides the rest of the flight from it.
constexpr double kCapturedNm = 0.1, kWingsLevelDeg = 3, kAlongDeg = 15;
bool exit_turn_over(const Sample* before, const Sample& s, const RouteHold& h, const Route& route, bool or_heading = false) {
    if (s.active != h.point + 1 || h.point < 0 || h.point + 1 >= static_cast<int>(route.points.size())) return false;
    if (std::fabs(s.xtk_nm) > kCapturedNm || std::fabs(s.bank_deg) > kWingsLevelDeg) return false;
    const RoutePoint& a = route.points[h.point];
    const RoutePoint& b = route.points[h.point + 1];
    const double course = geo::course_deg(a.lat, a.lon, b.lat, b.lon);
    const auto along = [&](double deg) { return std::fabs(std::remainder(deg - course, 360.0)) <= kAlongDeg; };
    return along(track_over_ground(before, s)) || (or_heading && along(s.hdg_true));
}

const char* entry_name(int e) { return e == 1 ? "parallel" : e == 2 ? "teardrop" : "direct"; }

}  // namespace

std::optional<HoldFlown> summarize_hold(const std::vector<Sample>& samples, const Route& route) {
    if (!route.hold) return std::nullopt;
    const RouteHold& h = *route.hold;
    std::size_t start = 0;
    while (start < samples.size() && samples[start].holding == 0) ++start;
    if (start >= samples.size()) return std::nullopt;
    HoldFlown out;
    out.fix = h.fix.empty() ? std::string("-") : h.fix;
    out.speed_kt = h.speed_kt;
    out.entry = hold_entry_for(samples[start].hdg_true, h);
    std::vector<std::size_t> passes;
    std::size_t end = samples.size();
    std::size_t entry_turn_end = 0;  // a direct entry's turn at the fix, the samples before it
    bool entry_turn_over = false;
    HoldFixPassage fix;
    for (std::size_t i = start; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const HoldPlace p = hold_place(h, s);
        // The entry from the fix on, once past its nearest to it (the way to
        // it is the route's leg).
        const bool flown_out = fix.flown_out;
        fix.step(geo::distance_nm(s.lat, s.lon, h.fix_lat, h.fix_lon), std::remainder(s.hdg_true - h.inbound_deg, 360.0));
        // A direct entry's first pass is the arrival over the fix: its turn
        // onto the outbound leg, until heading out on the pattern's side,
        // is the entry's.
        entry_turn_over = entry_turn_over || (fix.flown_out && p.beside >= 0);
        const bool entry_turn = out.entry == 3 && passes.size() == 1 && !entry_turn_over;
        if ((passes.empty() || entry_turn) && fix.at_fix) out.entry_beyond_nm = std::max(out.entry_beyond_nm, -p.beside);
        if (entry_turn) entry_turn_end = i + 1;
        if (i > start) {
            const HoldPlace before = hold_place(h, samples[i - 1]);
            const bool inbound = std::fabs(std::remainder(s.hdg_true - h.inbound_deg, 360.0)) < 90.0;
            if (before.along < 0 && p.along >= 0 && std::fabs(p.beside) < kPassBesideNm && inbound &&
                hold_pass_counts(out.entry, flown_out))
                passes.push_back(i);
        }
        if (s.holding == 0) {
            // Left by the gauge as the fix comes abeam by its heading: in a
            // crosswind a second before the track crosses the fix's line.
            const bool inbound = std::fabs(std::remainder(s.hdg_true - h.inbound_deg, 360.0)) < 90.0;
            if (inbound && p.along < 0 && p.along > -kExitNearNm && (passes.empty() || s.t - samples[passes.back()].t > kLapLeastS))
                passes.push_back(i);
            end = i;
            out.exited = true;
            out.exit_nm = geo::distance_nm(s.lat, s.lon, h.fix_lat, h.fix_lon);
            out.exit_lat = s.lat, out.exit_lon = s.lon;
            break;
        }
    }
    if (passes.empty()) return out;
    out.entered = true;
    const std::size_t first = passes.front();
    // What a direct entry's swing beyond the inbound course needs: the
    // arrival on the route's leg into the fix, at the true airspeed over
    // the fix, in the wind of the way in.
    double wind_e = 0, wind_n = 0;
    if (out.entry == 3 && h.point >= 1 && h.point < static_cast<int>(route.points.size()) && wind_of(samples, start, first + 1, wind_e, wind_n)) {
        const RoutePoint& from = route.points[static_cast<std::size_t>(h.point - 1)];
        const double arrival = std::fmod(geo::course_deg(h.fix_lat, h.fix_lon, from.lat, from.lon) + 180.0, 360.0);
        out.entry_needs_nm = direct_swing_least_nm(h, arrival, samples[first].tas_kt, wind_e, wind_n);
    }
    out.entry_s = samples[first].t - samples[start].t;
    for (std::size_t k = 1; k < passes.size(); ++k) {
        HoldLapFlown lap;
        double fastest = 0;
        for (std::size_t i = passes[k - 1]; i <= passes[k]; ++i) {
            const HoldPlace p = hold_place(h, samples[i]);
            lap.width_nm = std::max(lap.width_nm, p.beside);
            // A direct entry's turn at the fix is the entry's: judged there,
            // against the same half mile, every sample lap 1 leaves to it.
            if (k > 1 || i >= entry_turn_end) lap.beyond_nm = std::max(lap.beyond_nm, -p.beside);
            else out.entry_beyond_nm = std::max(out.entry_beyond_nm, -p.beside);
            fastest = std::max({fastest, samples[i].tas_kt, samples[i].gs_kt});
        }
        lap.needs_nm = turn_diameter_nm(fastest);
        out.laps.push_back(lap);
    }
    // The turn out of the hold onto the route's next leg, to its capture.
    if (out.exited && h.point >= 0 && h.point + 1 < static_cast<int>(route.points.size())) {
        const RoutePoint& a = route.points[h.point];
        const RoutePoint& b = route.points[h.point + 1];
        out.exit_turn_deg = std::remainder(geo::course_deg(a.lat, a.lon, b.lat, b.lon) - h.inbound_deg, 360.0);
        double fastest = 0;
        for (std::size_t i = end; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            fastest = std::max({fastest, s.tas_kt, s.gs_kt});
            if (s.active == h.point + 1) out.exit_turn_nm = std::max(out.exit_turn_nm, std::fabs(s.xtk_nm));
            if (exit_turn_over(i > 0 ? &samples[i - 1] : nullptr, s, h, route)) {
                out.exit_turn_captured = true;
                break;
            }
        }
        const double r = turn_diameter_nm(fastest) / 2;
        out.exit_turn_needs_nm = r * (1 - std::cos(std::fabs(out.exit_turn_deg) * geo::kRad));
    }
    // The level: its fix's "at" altitude, else the altitude at the entry's
    // end; every second from the entry's end to the exit is held to it.
    const std::size_t stop = std::min(end, samples.size() - 1);
    if (h.point >= 0 && h.point < static_cast<int>(route.points.size())) out.restriction = route.points[h.point];
    out.level_ft = out.restriction.restriction == 3 ? out.restriction.alt1 : std::round(samples[first].alt_ft / 100.0) * 100.0;
    out.exit_ft = samples[stop].alt_ft;
    out.start_ft = samples[start].alt_ft;
    bool speed_seen = false;
    for (std::size_t i = first; i <= stop; ++i) {
        const Sample& s = samples[i];
        out.level_dev_ft = std::max(out.level_dev_ft, std::fabs(s.alt_ft - out.level_ft));
        if (s.holding != 0 && (out.slowed_to_kt || s.target_kt > 0)) {
            // The approach crew flies the speed from here (no target before it has the aircraft).
            if (!out.slowed_to_kt) out.slowed_to_kt = s.target_kt;
            out.slowing_max_kt = std::max(out.slowing_max_kt, s.ias_kt);
            continue;
        }
        if (s.t < samples[first].t + kSlowingS || s.holding == 0) continue;
        out.ias_min_kt = speed_seen ? std::min(out.ias_min_kt, s.ias_kt) : s.ias_kt;
        out.ias_max_kt = speed_seen ? std::max(out.ias_max_kt, s.ias_kt) : s.ias_kt;
        speed_seen = true;
    }
    out.speed_seen = speed_seen;
    return out;
}

std::vector<std::string> hold_failures(const HoldFlown& h, const Checks& checks) {
    std::vector<std::string> f;
    const std::string at = "hold " + h.fix + ": ";
    if (!h.entered) {
        f.push_back(at + "the entry never came back to the fix");
        return f;
    }
    // A parallel entry flies its outbound leg on the other side, at most a
    // turn's diameter away; the others stay on the pattern's side, a
    // direct entry's turn at the fix held to the half mile as well. Where
    // its arrival cannot keep to it (its least swing beyond it more than
    // that), the failure says so.
    const bool arrival_wider = h.entry == 3 && h.entry_needs_nm > kBeyondNm;
    const double entry_most = h.entry == 1 ? (h.laps.empty() ? 0.0 : h.laps.front().needs_nm) + kBeyondNm : kBeyondNm;
    if (h.entry_beyond_nm > entry_most)
        f.push_back(at + std::string(entry_name(h.entry)) + " entry " + hold_fmt("%.1f", h.entry_beyond_nm) +
                    " NM beside the inbound course away from the pattern" +
                    (arrival_wider ? ", its arrival needs " + hold_fmt("%.1f", h.entry_needs_nm) : std::string()));
    if (h.laps.empty()) f.push_back(at + "no lap flown");
    for (std::size_t k = 0; k < h.laps.size(); ++k) {
        const HoldLapFlown& l = h.laps[k];
        const std::string lap = at + "lap " + std::to_string(k + 1) + " ";
        if (l.width_nm > l.needs_nm + kWidthSlackNm)
            f.push_back(lap + hold_fmt("%.1f", l.width_nm) + " NM wide, the turn needs " + hold_fmt("%.1f", l.needs_nm));
        if (l.beyond_nm > kBeyondNm)
            f.push_back(lap + hold_fmt("%.1f", l.beyond_nm) + " NM beside the inbound course away from the pattern");
    }
    if (!h.exited) f.push_back(at + "never left");
    else if (h.exit_nm > kExitNearNm) f.push_back(at + "left " + hold_fmt("%.1f", h.exit_nm) + " NM from the fix");
    if (h.exited && !h.exit_turn_captured) f.push_back(at + "the route's next leg never captured after the exit");
    if (h.exited && h.exit_turn_nm > h.exit_turn_needs_nm + kExitTurnSlackNm)
        f.push_back(at + "the turn out of it " + hold_fmt("%.1f", h.exit_turn_nm) + " NM off the next leg, needs " +
                    hold_fmt("%.1f", h.exit_turn_needs_nm));
    // The level the hold's restriction gives, else the one where it began.
    const RoutePoint& r = h.restriction;
    // Where it was left, against the restriction (or where it began), and
    // every second from the entry's end held to its level.
    const double tol = checks.hold_ft.value_or(kLevelFt);
    const double left = std::round(h.exit_ft / 100.0) * 100.0;
    const bool met = r.restriction == 1   ? left >= r.alt1 - tol
                     : r.restriction == 2 ? left <= r.alt1 + tol
                     : r.restriction == 3 ? std::fabs(left - r.alt1) <= tol
                     : r.restriction == 4 ? left >= std::min(r.alt1, r.alt2) - tol && left <= std::max(r.alt1, r.alt2) + tol
                                          : true;
    if (!met) f.push_back(at + "level " + hold_fmt("%.0f", left) + " ft against its fix's restriction");
    if (r.restriction < 1 || r.restriction > 4) {
        if (std::fabs(left - h.start_ft) > kLevelFromStartFt)
            f.push_back(at + "level " + hold_fmt("%.0f", left) + " ft, the hold began at " + hold_fmt("%.0f", h.start_ft) + " ft");
    }
    if (h.level_dev_ft > tol)
        f.push_back(at + "level " + hold_fmt("%.0f", h.level_ft) + " ft left by " + hold_fmt("%.0f", h.level_dev_ft) + " ft");
    if (checks.hold_kt && (h.ias_max_kt > h.speed_kt + *checks.hold_kt || h.ias_min_kt < h.speed_kt - *checks.hold_kt))
        f.push_back(at + "flown at " + hold_fmt("%.0f", h.ias_min_kt) + "-" + hold_fmt("%.0f", h.ias_max_kt) + " kt, its speed " +
                    hold_fmt("%.0f", h.speed_kt));
    // Slowed for the approach on its last lap: never faster than its speed,
    // and its own speed flown before that for a while.
    if (checks.hold_kt && h.slowed_to_kt && !h.speed_seen)
        f.push_back(at + "slowed for the approach from its start, its speed " + hold_fmt("%.0f", h.speed_kt) + " never flown");
    if (checks.hold_kt && h.slowed_to_kt && h.slowing_max_kt > h.speed_kt + *checks.hold_kt)
        f.push_back(at + "slowing for the approach at up to " + hold_fmt("%.0f", h.slowing_max_kt) + " kt, its speed " +
                    hold_fmt("%.0f", h.speed_kt));
    return f;
}

std::string hold_line(const HoldFlown& h) {
    std::string l = "hold " + h.fix + ": " + entry_name(h.entry) + " entry";
    if (!h.entered) return l + ", never back at the fix";
    l += ", " + std::to_string(h.laps.size()) + (h.laps.size() == 1 ? " lap" : " laps");
    const HoldLapFlown* widest = nullptr;
    for (const HoldLapFlown& x : h.laps)
        if (!widest || x.width_nm - x.needs_nm > widest->width_nm - widest->needs_nm) widest = &x;
    if (widest) l += " " + hold_fmt("%.1f", widest->width_nm) + " NM wide (turn needs " + hold_fmt("%.1f", widest->needs_nm) + ")";
    l += ", " + hold_fmt("%.0f", h.level_ft) + " ft held within " + hold_fmt("%.0f", h.level_dev_ft) + " ft";
    l += ", " + hold_fmt("%.0f", h.ias_min_kt) + "-" + hold_fmt("%.0f", h.ias_max_kt) + " kt (" + hold_fmt("%.0f", h.speed_kt) + ")";
    if (h.slowed_to_kt) l += ", slowed to " + hold_fmt("%.0f", *h.slowed_to_kt) + " kt for the approach on its last lap";
    l += h.exited ? ", left " + hold_fmt("%.1f", h.exit_nm) + " NM from the fix, turning " + hold_fmt("%.0f", std::fabs(h.exit_turn_deg)) +
                        (h.exit_turn_deg < 0 ? " left " : " right ") + hold_fmt("%.1f", h.exit_turn_nm) + " NM off the next leg (needs " +
                        hold_fmt("%.1f", h.exit_turn_needs_nm) + ")"
                  : std::string(", not left");
    return l;
}

std::vector<Sample> outside_hold(const std::vector<Sample>& samples, const Route& route) {
    std::vector<Sample> out;
    out.reserve(samples.size());
    bool held = false, turning = false, at_fix = false;
    double nearest_nm = 1e9;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        if (s.holding != 0) {
            // The way to the fix (from the hold's arrival, 10 NM before it)
            // is the route's leg into it, until the entry begins at the fix.
            if (route.hold && !held && !at_fix) {
                const RouteHold& h = *route.hold;
                const double to_fix = geo::distance_nm(s.lat, s.lon, h.fix_lat, h.fix_lon);
                at_fix = nearest_nm <= kAtFixNm && to_fix > nearest_nm;
                nearest_nm = std::min(nearest_nm, to_fix);
                if (!at_fix) {
                    out.push_back(s);
                    continue;
                }
            }
            held = turning = true;
            continue;
        }
        if (held && turning && route.hold && !exit_turn_over(i > 0 ? &samples[i - 1] : nullptr, s, *route.hold, route, true)) continue;
        turning = false;
        out.push_back(s);
    }
    return out;
}

}  // namespace fly
