#include "simhost/fly/gen/flight_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "navcomputer/route/runway_legs.h"
#include "simhost/fly/flight_file.h"
#include "simhost/fly/gen/gen_cruise.h"
#include "simhost/fly/gen/gen_draws.h"
#include "simhost/fly/gen/gen_routes.h"
#include "simhost/fly/geo.h"

namespace fly::gen {

namespace {

double round_to(double v, double step) { return std::round(v / step) * step; }

const Airport* airport_of(const World& w, const std::string& icao) {
    for (const Airport& a : w.airports)
        if (a.icao == icao) return &a;
    return nullptr;
}

const Runway* runway_of(const Airport& a, const std::string& ident) {
    for (const Runway& r : a.runways)
        if (r.ident == ident) return &r;
    return nullptr;
}

const Procedures* procedures_of(const World& w, const std::string& icao) {
    const auto f = w.procedures.find(icao);
    return f == w.procedures.end() ? nullptr : &f->second;
}

// A cruise level for a route of `nm` with room for a climb of about 5 NM
// and a descent of 3 NM a thousand feet and 20 NM between, FL200 at most
// (the ATR's climb is slow up high; a level above it is drawn as one the
// route is too short for).
int cruise_for(double nm, int floor_fl) {
    const int room = static_cast<int>((nm - 20) / 8.0) * 10;
    return std::clamp(room, floor_fl, 200);
}

// The lowest level a route's restrictions leave room for, as the FMC
// judges it: over every "at", "at or above" and window (its top too) of
// its SID and STAR.
int restrictions_floor_fl(const Drawn& d) {
    int ft = 0;
    for (const RoutePoint& p : route_points(d))
        if (p.kind == 'A' || p.kind == 'T' || p.kind == 'M') ft = std::max({ft, p.alt1, p.alt2});
    return (ft + 999) / 1000 * 10;
}

// The kinds of route; every other flight (the even ones) flies a SID or a
// STAR, and about a quarter of the rest as well.
enum class Shape { Star, Sid, SidStar, Join, Hop };

Shape shape_for(int index, Draws& r) {
    const double u = r.unit();
    if (index % 2 == 0) return u < 0.45 ? Shape::Star : u < 0.7 ? Shape::Sid : Shape::SidStar;
    return u < 0.25 ? Shape::Star : u < 0.45 ? Shape::Hop : Shape::Join;
}

bool wants_star(Shape s) { return s == Shape::Star || s == Shape::SidStar; }
bool wants_sid(Shape s) { return s == Shape::Sid || s == Shape::SidStar; }

// The ILS ends a shape can land on: with a STAR serving the runway where it
// needs one.
std::vector<const IlsEnd*> landings(const World& w, Shape shape) {
    std::vector<const IlsEnd*> out;
    for (const IlsEnd& e : w.ils) {
        if (wants_star(shape)) {
            const Procedures* p = procedures_of(w, e.airport);
            if (!p || std::none_of(p->stars.begin(), p->stars.end(), [&](const Procedure& x) { return serves(x, e.runway) && x.legs.size() >= 2; }))
                continue;
        }
        out.push_back(&e);
    }
    return out;
}

// A STAR's last fix to the approach fix: RWY EXT drawn where the leg from
// the fix is kStarLegLeastNm to kStarLegMostNm long, descends from the
// fix's restriction no steeper than kStarLegFtPerNm and turns onto the
// final course no more than kStarTurnMostDeg; none where no extension does.
std::optional<double> star_fix_nm(const Drawn& d, const Runway& threshold, Draws& r) {
    const auto& legs = d.star->procedure.legs;
    const ProcedureLeg& last = legs.back();
    const ProcedureLeg& before = legs[legs.size() - 2];
    std::vector<double> fit;
    for (double ext = kFixLeastNm; ext <= kFixMostNm + 1e-9; ext += 0.5) {
        double lat, lon;
        move_by(threshold.lat, threshold.lon, threshold.heading_true + 180, ext, lat, lon);
        const double leg = geo::distance_nm(last.lat, last.lon, lat, lon);
        if (leg < kStarLegLeastNm || leg > kStarLegMostNm) continue;
        const double fix_ft = nc::three_degree_altitude(static_cast<float>(ext), d.destination.elevation_ft);
        const double from_ft = last.restriction == ' ' ? fix_ft : last.alt1;
        if ((from_ft - fix_ft) / leg > kStarLegFtPerNm) continue;
        if (std::fabs(std::remainder(threshold.heading_true - geo::course_deg(last.lat, last.lon, lat, lon), 360.0)) > kStarTurnMostDeg) continue;
        if (turn_deg(before.lat, before.lon, last.lat, last.lon, lat, lon) > kRouteTurnMostDeg) continue;
        fit.push_back(ext);
    }
    if (fit.empty()) return std::nullopt;
    return fit[r.pick(fit.size())];
}

// The point where the route leaves the departure: the SID's last fix or
// the origin's runway.
void departure_end(const Drawn& d, double& lat, double& lon) {
    if (d.sid) lat = d.sid->procedure.legs.back().lat, lon = d.sid->procedure.legs.back().lon;
    else lat = d.origin_runway.lat, lon = d.origin_runway.lon;
}

}  // namespace

void move_by(double lat, double lon, double bearing_deg, double nm, double& out_lat, double& out_lon) {
    const double d = nm / geo::kEarthNm, b = bearing_deg * geo::kRad, p1 = lat * geo::kRad, l1 = lon * geo::kRad;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    const double l2 = l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    out_lat = p2 / geo::kRad;
    out_lon = std::remainder(l2 / geo::kRad, 360.0);
}

std::string latlon_text(double lat, double lon) {
    const auto part = [](double v, int width) {
        const double tenths = std::round(std::fabs(v) * 600.0);  // tenths of a minute
        const int deg = static_cast<int>(tenths / 600.0);
        const double min = (tenths - deg * 600.0) / 10.0;
        char b[24];
        std::snprintf(b, sizeof b, "%0*d%04.1f", width, deg, min);
        return std::string(b);
    };
    return (lat < 0 ? "S" : "N") + part(lat, 2) + (lon < 0 ? "W" : "E") + part(lon, 3);
}

std::vector<RoutePoint> route_points(const Drawn& d) {
    std::vector<RoutePoint> out;
    out.push_back({"RW" + d.origin_runway.ident, d.origin_runway.lat, d.origin_runway.lon});
    const auto procedure = [&out](const PickedProcedure& p, const char* type) {
        for (const ProcedureLeg& l : p.procedure.legs)
            out.push_back({l.ident, l.lat, l.lon, l.restriction == ' ' ? 'N' : l.restriction, l.alt1, l.alt2, type});
    };
    if (d.sid) procedure(*d.sid, "SID");
    for (const RouteStep& s : d.steps)
        for (const Beacon& b : s.points) out.push_back({b.ident, b.lat, b.lon});
    if (d.star) procedure(*d.star, "STR");
    if (d.has_join) out.push_back({latlon_text(d.join_lat, d.join_lon), d.join_lat, d.join_lon});
    const Runway& landing = d.destination.runways.at(static_cast<std::size_t>(d.runway_row));
    double fix_lat, fix_lon;
    move_by(landing.lat, landing.lon, landing.heading_true + 180, d.fix_nm, fix_lat, fix_lon);
    const int fix_ft = nc::three_degree_altitude(static_cast<float>(d.fix_nm), d.destination.elevation_ft);
    out.push_back({"RX-" + landing.ident, fix_lat, fix_lon, 'T', fix_ft});
    out.push_back({"RW" + landing.ident, landing.lat, landing.lon, 'T', d.destination.elevation_ft});
    return out;
}

bool flies_restricted_procedure(const Drawn& d) {
    const auto restricted = [](const std::optional<PickedProcedure>& p) {
        return p && std::any_of(p->procedure.legs.begin(), p->procedure.legs.end(), [](const ProcedureLeg& l) { return l.restriction != ' '; });
    };
    return restricted(d.sid) || restricted(d.star);
}

std::optional<Drawn> draw(const World& w, std::uint64_t seed, int index, std::vector<LeftOut>* left_out) {
    Draws r(seed, index);
    const Shape first_shape = shape_for(index, r);
    for (int attempt = 0; attempt < 400 && !w.ils.empty(); ++attempt) {
        // Where the shape drawn finds no route, another of its kind is
        // tried: a SID or STAR flight stays one.
        // A world without SIDs and STARs flies the others.
        Shape shape = first_shape;
        if (attempt >= 100 && attempt % 2 == 1) shape = index % 2 == 0 ? (attempt % 4 == 1 ? Shape::Star : Shape::Sid) : Shape::Join;
        if (attempt >= 300) shape = Shape::Join;
        Drawn d;
        d.seed = seed, d.index = index;
        d.name = "gen_" + std::to_string(seed) + "_" + std::to_string(index);
        d.short_hop = shape == Shape::Hop;

        // The departure: a SID's origin and runway, or any airport's longest.
        if (wants_sid(shape)) {
            std::vector<const Airport*> with_sids;
            for (const auto& [icao, p] : w.procedures)
                if (!p.sids.empty())
                    if (const Airport* a = airport_of(w, icao)) with_sids.push_back(a);
            if (with_sids.empty()) continue;
            d.origin = *with_sids[r.pick(with_sids.size())];
            const auto& sids = procedures_of(w, d.origin.icao)->sids;
            const Procedure& sid = sids[r.pick(sids.size())];
            const Runway* rw = runway_of(d.origin, sid.runway);
            if (!rw || sid.legs.empty() || rw->length_ft < 4000) continue;
            d.origin_runway = *rw;
            d.sid = picked(sids, sid, sid.runway);
        }

        auto ends = landings(w, shape);
        if (d.sid) {
            // In reach of the SID's airport.
            const double most = shape == Shape::SidStar ? 300 : kOriginMostNm;
            std::erase_if(ends, [&](const IlsEnd* e) {
                const Airport* a = airport_of(w, e->airport);
                const double nm = a ? geo::distance_nm(d.origin.lat, d.origin.lon, a->lat, a->lon) : 0;
                return nm < kOriginLeastNm || nm > most;
            });
        }
        if (ends.empty()) continue;
        d.ils = *ends[r.pick(ends.size())];
        const Airport* dest = airport_of(w, d.ils.airport);
        if (!dest) continue;
        const Runway* row = runway_of(*dest, d.ils.runway);
        if (!row || dest->icao == d.origin.icao) continue;
        // Localisers offset from their runway as the world lays them (the
        // approach fix typed on the runway's extension: the crew closes on
        // the beam from there).
        if (std::fabs(std::remainder(d.ils.course_true - row->heading_true, 360.0)) > kLocalizerOffsetMostDeg) {
            if (left_out) {
                char why[160];
                std::snprintf(why, sizeof why, "its localiser lies %.1f degrees off its runway (%.0f drawn at most): no straight-in approach",
                              std::fabs(std::remainder(d.ils.course_true - row->heading_true, 360.0)), kLocalizerOffsetMostDeg);
                left_out->push_back({"ILS " + d.ils.airport + " " + d.ils.runway, why});
            }
            continue;
        }
        d.destination = *dest;
        d.runway_row = static_cast<int>(row - dest->runways.data());
        const Runway& threshold = *row;

        // The arrival: a STAR serving the runway, its rows once the runway
        // is picked, and the approach fix close after its last restriction.
        if (wants_star(shape)) {
            const auto& stars = procedures_of(w, dest->icao)->stars;
            std::vector<const Procedure*> serving;
            for (const Procedure& p : stars)
                if (serves(p, threshold.ident) && p.legs.size() >= 2) serving.push_back(&p);
            d.star = picked(stars, *serving[r.pick(serving.size())], threshold.ident);
            d.has_join = false;
            const auto ext = star_fix_nm(d, threshold, r);
            if (!ext) continue;
            d.fix_nm = *ext;
        }

        // The origin, where no SID gave it: an airport in reach, beyond the
        // STAR's first fix where there is one.
        if (!d.sid) {
            const double least = d.short_hop ? kHopLeastNm : kOriginLeastNm, most = d.short_hop ? kHopMostNm : kOriginMostNm;
            std::vector<const Airport*> origins;
            for (const Airport& a : w.airports) {
                if (a.icao == dest->icao || a.runways.empty()) continue;
                const double nm = geo::distance_nm(a.lat, a.lon, dest->lat, dest->lon);
                if (nm < least || nm > most) continue;
                if (d.star) {
                    const ProcedureLeg& entry = d.star->procedure.legs.front();
                    const double to_entry = geo::distance_nm(a.lat, a.lon, entry.lat, entry.lon);
                    if (to_entry < 25 || to_entry + geo::distance_nm(entry.lat, entry.lon, dest->lat, dest->lon) > 1.35 * nm) continue;
                }
                origins.push_back(&a);
            }
            if (origins.empty()) continue;
            d.origin = *origins[r.pick(origins.size())];
            d.origin_runway = *std::max_element(d.origin.runways.begin(), d.origin.runways.end(),
                                                [](const Runway& a, const Runway& b) { return a.length_ft < b.length_ft; });
            if (d.origin_runway.length_ft < 4000) continue;
        }

        // The last leg onto the final course, where no STAR ends the route.
        double fix_lat, fix_lon;
        if (d.has_join) {
            d.fix_nm = round_to(r.between(kFixLeastNm, kFixMostNm), 0.5);
            d.join_deg = std::round(r.between(kJoinLeastDeg, kJoinMostDeg));
            d.join_side = r.unit() < 0.5 ? 1 : -1;
            d.join_leg_nm = round_to(r.between(kJoinLegLeastNm, kJoinLegMostNm), 0.5);
        }
        move_by(threshold.lat, threshold.lon, threshold.heading_true + 180, d.fix_nm, fix_lat, fix_lon);
        if (d.has_join) {
            double jl, jo;
            move_by(fix_lat, fix_lon, threshold.heading_true + 180 - d.join_side * d.join_deg, d.join_leg_nm, jl, jo);
            // As typed: to a tenth of a minute.
            d.join_lat = std::copysign(std::round(std::fabs(jl) * 600.0) / 600.0, jl);
            d.join_lon = std::copysign(std::round(std::fabs(jo) * 600.0) / 600.0, jo);
        }

        // En route: a VOR between the departure's end and the arrival's
        // start, and now and then an airway on from it.
        double from_lat, from_lon;
        departure_end(d, from_lat, from_lon);
        const double to_lat = d.star ? d.star->procedure.legs.front().lat : d.join_lat;
        const double to_lon = d.star ? d.star->procedure.legs.front().lon : d.join_lon;
        const double between_nm = geo::distance_nm(from_lat, from_lon, to_lat, to_lon);
        if (d.sid && (between_nm < 20 || between_nm > geo::distance_nm(d.origin_runway.lat, d.origin_runway.lon, to_lat, to_lon) - 10)) continue;
        // The RTE page wants an entry of its own after the departure to be
        // activated.
        const auto via = via_between(w, from_lat, from_lon, to_lat, to_lon, d.short_hop || between_nm < 40 ? 8 : 15);
        if (!via) continue;
        d.via = *via;
        d.steps.push_back({"", d.via, {d.via}});
        if (!d.short_hop && r.unit() < 0.5)
            if (const auto awy = airway_towards(w, d.via, to_lat, to_lon, r)) {
                d.steps.push_back(*awy);
                d.via = awy->to;
            }
        // No turn past kRouteTurnMostDeg where a procedure or airway begins or ends.
        const auto pts = route_points(d);
        bool turns_ok = true;
        for (std::size_t i = 2; i + 1 < pts.size(); ++i) {
            const bool edge = pts[i].type != pts[i + 1].type || pts[i].type != pts[i - 1].type;
            if (edge && std::string(pts[i].type).size() + std::string(pts[i - 1].type).size() > 0 &&
                turn_deg(pts[i - 1].lat, pts[i - 1].lon, pts[i].lat, pts[i].lon, pts[i + 1].lat, pts[i + 1].lon) > kRouteTurnMostDeg)
                turns_ok = false;
        }
        if (!turns_ok) continue;
        d.route_nm = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) d.route_nm += geo::distance_nm(pts[i - 1].lat, pts[i - 1].lon, pts[i].lat, pts[i].lon);

        d.model = kModels[static_cast<std::size_t>((seed + static_cast<std::uint64_t>(index)) % std::size(kModels))];
        const int elevation_fl = static_cast<int>(std::ceil((std::max(d.origin.elevation_ft, dest->elevation_ft) + 6000) / 1000.0)) * 10;
        const int floor_fl = d.short_hop ? std::max(kHopLowestFl, elevation_fl - 20)
                                         : std::max({kLowestFl, elevation_fl, restrictions_floor_fl(d)});
        d.cruise_fl = cruise_for(d.route_nm, floor_fl);
        d.tod_in_climb = !d.short_hop && r.unit() < kTodInClimbShare;
        if (d.tod_in_climb) d.cruise_fl = std::min(kHighestFl, d.cruise_fl + 40 + 10 * static_cast<int>(r.pick(5)));
        d.wind_from = std::round(r.between(0, 360));
        if (d.has_join)
            d.sharp_deg = turn_deg(d.via.lat, d.via.lon, d.join_lat, d.join_lon, fix_lat, fix_lon);
        d.wind_kt = std::round(r.between(d.sharp_deg >= kSharpTurnDeg ? kSharpWindLeastKt : 0, kWindMostKt));
        if (air_path_deg(d) > kSteepestAirPathDeg) {
            char why[200];
            std::snprintf(why, sizeof why,
                          "the wind drawn from %03.0f at %.0f kt turned round: %.1f kt behind down the %.2f degree glide slope "
                          "steepens the path through the air to %.1f degrees (%.1f flown at most)",
                          d.wind_from, d.wind_kt, landing_tailwind_kt(d), d.ils.glide_angle, air_path_deg(d), kSteepestAirPathDeg);
            d.changes.push_back(why);
            d.wind_from = std::fmod(d.wind_from + 180, 360.0);
        }
        if (d.wind_from == 0) d.wind_from = 360;
        d.fuel_percent = 20 + 10 * static_cast<int>(r.pick(4));
        if (d.short_hop) {
            // A short hop at the highest level the FMC takes for it: its
            // top of climb just before its top of descent.  Right at that
            // edge the FMC's judgement turns on the fuel it reads when the
            // level is typed, which may not yet be the flight's: the level
            // is one it takes at any fuel (with full tanks, the slowest
            // climb).
            const auto takes = [&d](int fl) {
                Drawn full = d;
                full.fuel_percent = 100;
                return fmc_takes_cruise(d, fl) && fmc_takes_cruise(full, fl);
            };
            d.cruise_fl = floor_fl;
            if (!takes(d.cruise_fl)) {
                if (left_out) {
                    char why[200];
                    std::snprintf(why, sizeof why, "a short hop from %s, %.0f NM: the FMC calls its lowest level FL%03d UNABLE at some fuel",
                                  d.origin.icao.c_str(), d.route_nm, floor_fl);
                    left_out->push_back({"ILS " + d.destination.icao + " " + d.ils.runway, why});
                }
                continue;
            }
            while (d.cruise_fl + 10 <= 200 && takes(d.cruise_fl + 10)) d.cruise_fl += 10;
            // The FMC's top of climb lies just before its top of descent;
            // the climb flown (its wind, its weight) meets the top of
            // descent about there, before the level or at it: judged as a
            // top of descent met in the climb.
            d.tod_in_climb = true;
        }
        // A level the FMC calls UNABLE (with this fuel) stops the key
        // script at its entry: the highest level under it that the FMC
        // takes is flown instead (the top of descent then met in the climb
        // or just after it), and the change is listed; where it takes none
        // down to the floor the draw is left out.
        const int drawn_fl = d.cruise_fl;
        while (d.cruise_fl >= floor_fl && !fmc_takes_cruise(d, d.cruise_fl)) d.cruise_fl -= 10;
        if (d.cruise_fl < floor_fl) {
            if (left_out) {
                char why[200];
                std::snprintf(why, sizeof why,
                              "from %s, %.0f NM: the FMC calls every cruise level from FL%03d down to FL%03d UNABLE (its top of "
                              "descent before its top of climb)",
                              d.origin.icao.c_str(), d.route_nm, drawn_fl, floor_fl);
                left_out->push_back({"ILS " + d.destination.icao + " " + d.ils.runway, why});
            }
            continue;
        }
        if (d.cruise_fl != drawn_fl) {
            char why[200];
            std::snprintf(why, sizeof why,
                          "the cruise level drawn, FL%03d, lowered to FL%03d: the FMC calls every level above it UNABLE on this "
                          "%.0f NM route (its top of descent before its top of climb)",
                          drawn_fl, d.cruise_fl, d.route_nm);
            d.changes.push_back(why);
        }
        // A hold at 210 kt where the aircraft flies it: not up where the
        // climb meets the top of descent, nor above the level the model
        // makes 210 kt at; at the STAR's first fix, or at the VOR.
        d.hold = r.unit() < (d.star ? kStarHoldShare : kHoldShare) && !d.tod_in_climb && !d.short_hop &&
                 d.cruise_fl <= d.model.hold_top_fl;
        d.hold_turns = r.unit() < 0.5 ? 'L' : 'R';
        if (d.star) {
            const ProcedureLeg& f = d.star->procedure.legs.front();
            d.hold_fix = {f.ident, f.lat, f.lon};
        } else {
            d.hold_fix = d.steps.front().to;
        }
        // Into the fix: from the point before it on the route.
        double into_lat = d.origin_runway.lat, into_lon = d.origin_runway.lon;
        for (std::size_t i = 1; i < pts.size(); ++i)
            if (pts[i].ident == d.hold_fix.ident) into_lat = pts[i - 1].lat, into_lon = pts[i - 1].lon;
        const double into = geo::course_deg(into_lat, into_lon, d.hold_fix.lat, d.hold_fix.lon);
        // Whole degrees as RTE HOLD's INBD CRS takes them: 0 to 359 (north
        // is typed "000"; "360" is refused there).
        d.hold_inbound = static_cast<int>(std::lround(into + r.between(-180, 180) + 360)) % 360;
        d.hold_laps = 1 + static_cast<int>(r.pick(2));
        // A flight the runner would refuse is not drawn: drawn again, and
        // the reason kept.
        if (const std::string why = refused_by_runner(d); !why.empty()) {
            if (left_out) left_out->push_back({"ILS " + d.destination.icao + " " + d.ils.runway, "the runner refuses it: " + why});
            continue;
        }
        if (left_out)
            for (const std::string& c : d.changes) left_out->push_back({"changed " + d.name, c});
        return d;
    }
    return std::nullopt;
}

double landing_tailwind_kt(const Drawn& d) { return -d.wind_kt * std::cos((d.wind_from - d.ils.course_true) * geo::kRad); }

double air_path_deg(const Drawn& d) {
    const double over_air = (kApproachTasKt + landing_tailwind_kt(d)) / kApproachTasKt;
    return std::atan(std::tan(d.ils.glide_angle * geo::kRad) * over_air) / geo::kRad;
}

std::string refused_by_runner(const Drawn& d) {
    const FlightParse parsed = parse_flight(flight_text(d));
    return parsed.errors.empty() ? std::string() : parsed.errors.front();
}

double localiser_offset_deg(const Drawn& d) {
    const double runway = d.destination.runways.at(static_cast<std::size_t>(d.runway_row)).heading_true;
    return std::remainder(d.ils.course_true - runway, 360.0);
}

}  // namespace fly::gen
