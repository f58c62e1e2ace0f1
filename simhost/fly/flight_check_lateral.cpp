#include "simhost/fly/flight_check_lateral.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "simhost/flight_model.h"
#include "simhost/fly/geo.h"
#include "simhost/sim_autopilot.h"
#include "sharedblocks/route_turn.h"

namespace fly {

namespace {

using simhost::FlightModel;
using simhost::SimAutopilot;

constexpr double kGravityNmH2 = 68625.0;  // g in nautical miles per hour squared
// A leg is captured once the aircraft is this close to it, heading along
// it (within a right angle), once it has flown straight since it became
// the active leg (steady() below), or rolling out of a fly-by onto it from
// the leg before, captured, its heading within kRollOutDeg of the leg's
// (not crossing it on the way round).
constexpr double kCaptureNm = 0.1;
constexpr double kSteadyDeg = 5, kSteadyS = 5;
constexpr double kRollOutDeg = 30;
// The flight a capture takes beyond the turns at a leg's ends: the heading
// settled on it.
constexpr double kSettleS = 30;
// Back to a leg after a turn flown from its point: at this intercept.
constexpr double kInterceptDeg = 45;
// A turn goes round at most its angle and the intercept back to its leg:
// a right angle more is a loop.
constexpr double kLoopMarginDeg = 90;
// Within this distance a point abeam or behind the aircraft counts as
// reached (the approach fix, the approach hold flying before it).
constexpr double kAbeamWithinNm = 5;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double bank_limit_deg(const Sample& x) {
    return x.height_ft < SimAutopilot::kLowBankHeight ? SimAutopilot::kLowBankLimit : SimAutopilot::kBankLimit;
}

// The radius of a turn at the bank limit over the ground: the air's turn
// rate (g tan bank / true airspeed) at the ground speed, or at the true
// airspeed where that is the larger.
double ground_radius_nm(const Sample& x) {
    const double tas = std::max(x.tas_kt, 1.0), v = std::max(x.gs_kt, x.tas_kt);
    return tas * v / (kGravityNmH2 * std::tan(bank_limit_deg(x) * geo::kRad));
}

// The way flown while the bank rolls in, at half of it: a turn's circle
// begins that much later than its first second.
double roll_in_nm(const Sample& x) {
    const double seconds = bank_limit_deg(x) / FlightModel::kRollRate;
    return std::max(x.gs_kt, x.tas_kt) * seconds / 2 / 3600.0;
}

double course(const Route& r, int from, int to) {
    const RoutePoint &a = r.points[static_cast<std::size_t>(from)], &b = r.points[static_cast<std::size_t>(to)];
    return geo::course_deg(a.lat, a.lon, b.lat, b.lon);
}

double leg_length(const Route& r, int to) {
    const RoutePoint &a = r.points[static_cast<std::size_t>(to - 1)], &b = r.points[static_cast<std::size_t>(to)];
    return geo::distance_nm(a.lat, a.lon, b.lat, b.lon);
}

// The course change at route point p, positive right: from the course the
// leg to it arrives on to the course the next leg leaves on, the figure the
// gauge flies it as a fly-by or from the point by, judged with the gauge's
// rule (route_turn::fly_by), so that a turn it anticipates is judged as
// one.  A leg of no length turns nothing.
double turn_angle(const Route& r, int p) {
    const RoutePoint &a = r.points[static_cast<std::size_t>(p - 1)], &b = r.points[static_cast<std::size_t>(p)],
                     &c = r.points[static_cast<std::size_t>(p + 1)];
    const double turn = route_turn::turn_deg(a.lat, a.lon, b.lat, b.lon, c.lat, c.lon);
    return std::isnan(turn) ? 0.0 : turn;
}


// Flying straight: the heading turned less than kSteadyDeg in all, either
// way, over the next kSteadyS (the top of an S-turn, where it comes back,
// is no straight flight).
bool steady(const std::vector<Sample>& samples, std::size_t i) {
    double turned = 0;
    for (std::size_t j = i + 1; j < samples.size() && samples[j].t - samples[i].t <= kSteadyS; ++j)
        turned += std::fabs(std::remainder(samples[j].hdg_true - samples[j - 1].hdg_true, 360.0));
    return turned < kSteadyDeg;
}

// Where the turn at the end of a leg may begin, before its point: a fly-by
// that far before it (r tan(angle / 2)) and the roll into it; a turn flown
// from the point, the roll alone.
double turn_begins_nm(double angle_deg, const Sample& x) {
    const double a = std::fabs(angle_deg);
    const double lead = route_turn::fly_by(a) ? ground_radius_nm(x) * std::tan(a / 2 * geo::kRad) : 0.0;
    return lead + roll_in_nm(x);
}

// Along a leg, the way a turn onto it takes before the aircraft is on it:
// a fly-by rolls out r tan(angle / 2) after the point; a turn flown from
// the point swings r sin(angle) on and r (1 - cos(angle)) off it, and the
// intercept back closes that at kInterceptDeg, with a turn in and out.
double turn_onto_nm(double angle_deg, double r) {
    const double a = std::fabs(angle_deg) * geo::kRad;
    if (route_turn::fly_by(angle_deg)) return r * std::tan(a / 2);
    const double i = kInterceptDeg * geo::kRad;
    return r * (std::sin(a) + (1 - std::cos(a)) / std::tan(i) + 2 * std::tan(i / 2));
}

// The excursion from the route a turn needs: a fly-by's r (1 - cos(angle /
// 2)) at its middle; a turn flown from the point r (1 - cos(angle)) at its
// end; and the roll into it.
double needed_nm(double angle_deg, double r, double roll) {
    const double a = std::fabs(angle_deg) * geo::kRad;
    return (route_turn::fly_by(angle_deg) ? r * (1 - std::cos(a / 2)) : r * (1 - std::cos(a))) + roll;
}

// A local plane about a point, in nautical miles east and north.
struct Plane {
    double lat0, lon0;
    Plane(double lat, double lon) : lat0(lat), lon0(lon) {}
    void at(double lat, double lon, double& e, double& n) const {
        const geo::EastNorth p = geo::east_north_nm(lat0, lon0, lat, lon);
        e = p.east, n = p.north;
    }
};

double off_segment_nm(const Plane& p, const RoutePoint& a, const RoutePoint& b, double e, double n) {
    double ae, an, be, bn;
    p.at(a.lat, a.lon, ae, an);
    p.at(b.lat, b.lon, be, bn);
    const double de = be - ae, dn = bn - an, len2 = de * de + dn * dn;
    const double t = len2 > 0 ? std::clamp(((e - ae) * de + (n - an) * dn) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(e - ae - t * de, n - an - t * dn);
}

// Where the approach hold, having the localiser on the leg into the fix
// with the aircraft at `x`, joins its beam: the beam's crossing with that
// leg, ahead of the aircraft and more than kCaptureNm short of the fix
// (else the beam meets the route at the fix, or behind the aircraft, and
// the route's legs are flown as they are).  The beam is drawn inbound to
// its antenna.
struct BeamJoin {
    RoutePoint join, antenna;
    double angle_deg = 0;          // the change of course there, the leg's onto the beam's, positive right
    double before_fix_nm = 0;
};

std::optional<BeamJoin> beam_join(const Route& r, int fix, const Sample& x) {
    if (!r.final_beam || fix < 1) return std::nullopt;
    const RoutePoint &a = r.points[static_cast<std::size_t>(fix - 1)], &f = r.points[static_cast<std::size_t>(fix)];
    const Route::Beam& beam = *r.final_beam;
    const Plane plane(f.lat, f.lon);
    double ae, an, be, bn, xe, xn;
    plane.at(a.lat, a.lon, ae, an);
    plane.at(beam.lat, beam.lon, be, bn);
    plane.at(x.lat, x.lon, xe, xn);
    // The leg a + s (f - a), f at the plane's origin; the beam b + t u
    // inbound (t < 0 out from the antenna).
    const double de = -ae, dn = -an, ue = std::sin(beam.course_true * geo::kRad), un = std::cos(beam.course_true * geo::kRad);
    const double len = std::hypot(de, dn), across = de * un - dn * ue;
    if (len <= 0 || std::fabs(across) < 1e-9 * len) return std::nullopt;  // along the leg: no crossing
    const double s = ((be - ae) * un - (bn - an) * ue) / across, t = ((be - ae) * dn - (bn - an) * de) / across;
    const double s_aircraft = ((xe - ae) * de + (xn - an) * dn) / (len * len);
    if (t >= 0 || s <= s_aircraft || s >= 1 || (1 - s) * len <= kCaptureNm) return std::nullopt;
    const double angle = std::remainder(beam.course_true - course(r, fix - 1, fix), 360.0);
    if (!route_turn::fly_by(angle)) return std::nullopt;
    const geo::LatLon j = geo::along_great_circle(a.lat, a.lon, f.lat, f.lon, s);
    BeamJoin out;
    out.join = f, out.join.lat = j.lat, out.join.lon = j.lon;
    out.antenna = f, out.antenna.lat = beam.lat, out.antenna.lon = beam.lon;
    out.angle_deg = angle;
    out.before_fix_nm = (1 - s) * len;
    return out;
}

// What a turn gathers from its seconds.
struct TurnSeconds {
    double radius = 0, roll = 0, run = 0, last_hdg = kNaN;
};

}  // namespace

LateralSummary summarize_lateral(const std::vector<Sample>& samples, const Route& route, int last, bool final_turn) {
    LateralSummary out;
    const int n = static_cast<int>(route.points.size());
    last = std::min(last, n - 1);
    // The turn at the goal onto the route's leg after it (the final
    // approach course), judged like any other.
    final_turn = final_turn && last >= 1 && last + 1 < n;
    const int turns_to = final_turn ? last : last - 1;
    const auto flown = [&](const Sample& x) { return !x.on_ground && x.lnav && x.active >= 1 && x.active <= last; };
    int first = -1;
    std::size_t first_sample = 0;
    for (std::size_t i = 0; i < samples.size() && first < 0; ++i)
        if (flown(samples[i])) first = samples[i].active, first_sample = i;
    if (first < 0) return out;

    for (int to = first; to <= last; ++to) out.legs.push_back({to, leg_length(route, to)});
    for (int p = first; p <= turns_to && p + 1 < n; ++p) {
        TurnFlown t{route.points[static_cast<std::size_t>(p)].ident, p, turn_angle(route, p)};
        t.fly_by = route_turn::fly_by(t.angle_deg);
        t.final = final_turn && p == last;
        out.turns.push_back(t);
    }
    std::vector<TurnSeconds> seconds(out.turns.size());
    std::vector<double> leg_radius(out.legs.size(), 0.0), leg_roll(out.legs.size(), 0.0), leg_speed(out.legs.size(), 0.0),
        leg_along(out.legs.size(), 0.0);
    std::vector<bool> left_with_lnav(out.legs.size(), false);
    // A leg's cross-track error counts once the aircraft, captured, has
    // stopped closing on it (the capture's 0.1 NM is no error of the leg).
    std::vector<bool> converging(out.legs.size(), true);
    std::vector<double> last_xtk(out.legs.size(), 0.0);

    // The localiser's beam joined before the fix (beam_join), once the
    // approach hold has the localiser on the leg into it.
    std::optional<BeamJoin> joined;
    bool capture_seen = false;

    // One second of a turn: how far off the route near its point, and how
    // far round one way.
    const auto in_turn = [&](int p, const Sample& x) {
        if (p < first || p - first >= static_cast<int>(out.turns.size())) return;
        TurnFlown& t = out.turns[static_cast<std::size_t>(p - first)];
        TurnSeconds& s = seconds[static_cast<std::size_t>(p - first)];
        const RoutePoint& at = route.points[static_cast<std::size_t>(p)];
        const Plane plane(at.lat, at.lon);
        double e, nn;
        plane.at(x.lat, x.lon, e, nn);
        // Onto a beam joined before the fix: the leg up to the crossing,
        // then the beam.
        const bool onto_beam = joined && p == last;
        const double off = onto_beam ? std::min(off_segment_nm(plane, route.points[static_cast<std::size_t>(p - 1)], joined->join, e, nn),
                                                off_segment_nm(plane, joined->join, joined->antenna, e, nn))
                                     : std::min(off_segment_nm(plane, route.points[static_cast<std::size_t>(p - 1)], at, e, nn),
                                                off_segment_nm(plane, at, route.points[static_cast<std::size_t>(p + 1)], e, nn));
        t.flown = true;
        t.excursion_nm = std::max(t.excursion_nm, off);
        s.radius = std::max(s.radius, ground_radius_nm(x));
        s.roll = std::max(s.roll, roll_in_nm(x));
        if (!std::isnan(s.last_hdg)) {
            const double d = std::remainder(x.hdg_true - s.last_hdg, 360.0);
            if (d * s.run < 0) s.run = 0;
            s.run += d;
            t.turned_deg = std::max(t.turned_deg, std::fabs(s.run));
        }
        s.last_hdg = x.hdg_true;
    };

    // The turn onto the final course goes on past the goal, whoever flies
    // it (LNAV, or the approach hold once APP is armed), until the aircraft
    // is on that course: within the capture's 0.1 NM, the heading within
    // 30 degrees of it and flying straight.
    const std::size_t final_index = static_cast<std::size_t>(last - first);
    bool final_begun = false, final_done = false;
    const auto final_second = [&](std::size_t i) {
        const Sample& x = samples[i];
        const RoutePoint &fix = joined ? joined->join : route.points[static_cast<std::size_t>(last)],
                         &rw = joined ? joined->antenna : route.points[static_cast<std::size_t>(last + 1)];
        const double xtk = geo::cross_track_nm(fix.lat, fix.lon, rw.lat, rw.lon, x.lat, x.lon);
        const double off = std::fabs(std::remainder(x.hdg_true - geo::course_deg(fix.lat, fix.lon, rw.lat, rw.lon), 360.0));
        if (std::fabs(xtk) <= kCaptureNm && off < kRollOutDeg && steady(samples, i)) {
            final_done = true;
            return;
        }
        in_turn(last, x);
    };

    int active = -1;
    bool settled = false, rolling_out = false;
    for (std::size_t i = first_sample; i < samples.size(); ++i) {
        const Sample& x = samples[i];
        // The approach hold's first second with the localiser, on the leg
        // into the fix: where its beam crosses that leg ahead, the turn
        // judged is the one onto the beam, begun here.
        if (final_turn && !final_done && !capture_seen && x.ap_localizer && !x.on_ground && final_index < out.turns.size()) {
            capture_seen = true;
            if (x.active == last) joined = beam_join(route, last, x);
            if (joined) {
                TurnFlown& t = out.turns[final_index];
                t.fix_angle_deg = t.angle_deg;
                t.angle_deg = joined->angle_deg;
                t.fly_by = true;
                t.beam_joined_nm = joined->before_fix_nm;
                final_begun = true;
            }
        }
        if (final_turn && !final_done && !x.on_ground && final_index < out.turns.size() && x.active == last && !x.lnav &&
            !final_begun) {
            // The approach hold flying before the fix: the turn begins as
            // it would under LNAV, or where the fix lies abeam.
            const RoutePoint& fix = route.points[static_cast<std::size_t>(last)];
            const double to_go = geo::distance_nm(x.lat, x.lon, fix.lat, fix.lon);
            final_begun = to_go <= turn_begins_nm(turn_angle(route, last), x) ||
                          (to_go <= kAbeamWithinNm && geo::abeam_or_behind(x.lat, x.lon, x.hdg_true, fix.lat, fix.lon));
        }
        if (final_turn && !final_done && !x.on_ground && final_index < out.turns.size() &&
            (x.active > last || (x.active == last && (!x.lnav || joined) && final_begun))) {
            final_second(i);
            continue;
        }
        if (x.on_ground || !x.lnav || x.active < 1) continue;
        const int a = x.active;
        if (a != active) {
            // The legs behind, left with LNAV flying: flown to their ends.
            if (active >= first && a > active)
                for (int k = active; k < a && k <= last; ++k) left_with_lnav[static_cast<std::size_t>(k - first)] = true;
            // Out of a fly-by from a captured leg the next is met rolling out.
            settled = false;
            rolling_out = active >= first && a == active + 1 && a <= last &&
                      out.legs[static_cast<std::size_t>(active - first)].captured &&
                      out.turns[static_cast<std::size_t>(active - first)].fly_by;
            active = a;
        }
        if (!flown(x)) continue;
        const std::size_t li = static_cast<std::size_t>(a - first);
        LegFlown& leg = out.legs[li];
        const RoutePoint &from = route.points[static_cast<std::size_t>(a - 1)], &to = route.points[static_cast<std::size_t>(a)];
        leg_radius[li] = std::max(leg_radius[li], ground_radius_nm(x));
        leg_roll[li] = std::max(leg_roll[li], roll_in_nm(x));
        leg_speed[li] = std::max(leg_speed[li], std::max(x.gs_kt, x.tas_kt));
        leg_along[li] = std::clamp(geo::along_track_nm(from.lat, from.lon, to.lat, to.lon, x.lat, x.lon), 0.0, leg.length_nm);
        if (!leg.captured) {
            settled = settled || steady(samples, i);
            const double off = std::fabs(std::remainder(x.hdg_true - course(route, a - 1, a), 360.0));
            leg.captured = std::fabs(x.xtk_nm) <= kCaptureNm && off < 90 && (settled || (rolling_out && off < kRollOutDeg));
            if (leg.captured) last_xtk[li] = std::fabs(x.xtk_nm);
            if (!leg.captured) {
                // Still in the turn onto the leg, or on a leg too short for
                // a capture already in the turn at its end.
                const double to_go = geo::distance_nm(x.lat, x.lon, to.lat, to.lon);
                const bool next = a <= turns_to && to_go <= turn_begins_nm(turn_angle(route, a), x) &&
                                  to_go < geo::distance_nm(x.lat, x.lon, from.lat, from.lon);
                if (next && a == last) final_begun = true;
                in_turn(next ? a : a - 1, x);
            }
            continue;
        }
        const double to_go = geo::distance_nm(x.lat, x.lon, to.lat, to.lon);
        if (a <= turns_to && to_go <= turn_begins_nm(turn_angle(route, a), x)) {
            if (a == last) final_begun = true;
            in_turn(a, x);
        } else if (converging[li] && std::fabs(x.xtk_nm) < last_xtk[li]) {
            last_xtk[li] = std::fabs(x.xtk_nm);  // still closing on the leg after its capture
        } else {
            converging[li] = false;
            leg.xtk_max_nm = std::max(leg.xtk_max_nm, std::fabs(x.xtk_nm));
            out.xtk_max_nm = std::max(out.xtk_max_nm, leg.xtk_max_nm);
        }
    }

    for (std::size_t k = 0; k < out.turns.size(); ++k) {
        TurnFlown& t = out.turns[k];
        t.radius_nm = seconds[k].radius;
        if (t.flown) t.needed_nm = needed_nm(t.angle_deg, t.radius_nm, seconds[k].roll);
    }
    // A leg as far as LNAV flew it, and what a capture on it takes: the
    // turn onto it (from the heading LNAV took over on, for the first), the
    // turn at its end and a settled half-minute.
    for (std::size_t k = 0; k < out.legs.size(); ++k) {
        LegFlown& l = out.legs[k];
        if (!left_with_lnav[k]) l.length_nm = leg_along[k];
        const double r = leg_radius[k];
        double onto;
        if (k == 0) {
            const Sample& x = samples[first_sample];
            onto = turn_onto_nm(std::max(std::fabs(std::remainder(x.hdg_true - course(route, l.to - 1, l.to), 360.0)),
                                         route_turn::kFlyByMostDeg + 1),
                                r) +
                   std::fabs(x.xtk_nm);
        } else {
            onto = turn_onto_nm(out.turns[k - 1].angle_deg, r);
        }
        double off = 0;
        if (k < out.turns.size() && left_with_lnav[k]) {
            const double a = std::fabs(out.turns[k].angle_deg);
            off = (route_turn::fly_by(a) ? r * std::tan(a / 2 * geo::kRad) : 0.0) + leg_roll[k];
        }
        l.needs_nm = onto + off + leg_speed[k] * kSettleS / 3600.0;
    }
    return out;
}

bool turn_kept(const TurnFlown& t, double tolerance_nm) {
    return !t.flown ||
           (t.excursion_nm <= t.needed_nm + tolerance_nm && t.turned_deg <= std::fabs(t.angle_deg) + kLoopMarginDeg);
}

std::string turn_line(const TurnFlown& t) {
    char b[300];
    const int angle = static_cast<int>(std::lround(std::fabs(t.angle_deg)));
    const char* side = t.angle_deg < 0 ? "left" : "right";
    if (t.beam_joined_nm >= 0) {
        // The turn onto the beam in the place of the route's at the fix.
        std::snprintf(b, sizeof b, "%s %d %s, the localiser's beam joined %.1f NM before it: %d %s (fly-by, radius %.1f NM): %.1f NM off the route, needs %.1f; turned %.0f one way",
                      t.ident.c_str(), static_cast<int>(std::lround(std::fabs(t.fix_angle_deg))), t.fix_angle_deg < 0 ? "left" : "right",
                      t.beam_joined_nm, angle, side, t.radius_nm, t.excursion_nm, t.needed_nm, t.turned_deg);
    } else if (!t.flown) {
        std::snprintf(b, sizeof b, "%s %d %s: %s", t.ident.c_str(), angle, side,
                      t.final ? "on the final course before it" : "not flown with LNAV");
    } else {
        std::snprintf(b, sizeof b, "%s %d %s (%s, radius %.1f NM): %.1f NM off the route, needs %.1f; turned %.0f one way",
                      t.ident.c_str(), angle, side, t.fly_by ? "fly-by" : "from the point", t.radius_nm, t.excursion_nm,
                      t.needed_nm, t.turned_deg);
    }
    return b;
}

std::string leg_line(const LegFlown& l, const Route& route) {
    char b[200];
    const std::string& ident = route.points[static_cast<std::size_t>(l.to)].ident;
    if (l.captured)
        std::snprintf(b, sizeof b, "%s %.1f NM: captured, xtk max %.2f NM", ident.c_str(), l.length_nm, l.xtk_max_nm);
    else
        std::snprintf(b, sizeof b, "%s %.1f NM: not captured (a capture takes %.1f)", ident.c_str(), l.length_nm, l.needs_nm);
    return b;
}

}  // namespace fly
