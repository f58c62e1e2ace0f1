#include "simhost/fly/gen/flight_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "simhost/fly/flight_file.h"
#include "simhost/fly/gen/gen_cruise.h"
#include "simhost/fly/geo.h"

namespace fly::gen {

namespace {

// SplitMix64 over the seed and the flight's index: the same draws on every
// machine and library (no standard distribution, whose results the
// libraries may differ in).
class Draws {
public:
    Draws(std::uint64_t seed, int index) : state_(seed * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(index) + 1) * 0xD1B54A32D192ED03ull) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double between(double a, double b) { return a + (b - a) * unit(); }
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(unit() * static_cast<double>(n)); }

private:
    std::uint64_t state_;
};

double round_to(double v, double step) { return std::round(v / step) * step; }

const Airport* airport_of(const World& w, const std::string& icao) {
    for (const Airport& a : w.airports)
        if (a.icao == icao) return &a;
    return nullptr;
}

// The VOR nearest the middle of the way, at least 15 NM from either end and
// no more than a third of the way off the straight line.
std::optional<Beacon> via_between(const World& w, double alat, double alon, double blat, double blon) {
    const double length = geo::distance_nm(alat, alon, blat, blon);
    std::optional<Beacon> best;
    double best_off = 1e9;
    for (const Beacon& b : w.beacons) {
        const double along = geo::along_track_nm(alat, alon, blat, blon, b.lat, b.lon);
        const double across = std::fabs(geo::cross_track_nm(alat, alon, blat, blon, b.lat, b.lon));
        if (along < 15 || along > length - 15 || across > length / 3) continue;
        if (geo::distance_nm(b.lat, b.lon, blat, blon) < 15) continue;
        const double off = std::fabs(along - length / 2) + 2 * across;
        if (off < best_off) best = b, best_off = off;
    }
    return best;
}

// A cruise level for a route of `nm` with room for a climb of about 5 NM
// and a descent of 3 NM a thousand feet and 20 NM between, FL200 at most
// (the ATR's climb is slow up high; a level above it is drawn as one the
// route is too short for).
int cruise_for(double nm, int floor_fl) {
    const int room = static_cast<int>((nm - 20) / 8.0) * 10;
    return std::clamp(room, floor_fl, 200);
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

std::optional<Drawn> draw(const World& w, std::uint64_t seed, int index, std::vector<LeftOut>* left_out) {
    Draws r(seed, index);
    for (int attempt = 0; attempt < 200 && !w.ils.empty(); ++attempt) {
        Drawn d;
        d.seed = seed, d.index = index;
        d.name = "gen_" + std::to_string(seed) + "_" + std::to_string(index);
        d.ils = w.ils[r.pick(w.ils.size())];
        const Airport* dest = airport_of(w, d.ils.airport);
        if (!dest) continue;
        const auto row = std::find_if(dest->runways.begin(), dest->runways.end(), [&](const Runway& x) { return x.ident == d.ils.runway; });
        if (row == dest->runways.end()) continue;
        // Localisers up to 3 degrees off their runway (the approach fix then
        // typed on the localiser's own course: fix_on_localiser).
        if (std::fabs(std::remainder(d.ils.course_true - row->heading_true, 360.0)) > kLocalizerOffsetMostDeg) continue;
        d.destination = *dest;
        d.runway_row = static_cast<int>(row - dest->runways.begin());
        const Runway& threshold = *row;

        std::vector<const Airport*> origins;
        for (const Airport& a : w.airports) {
            if (a.icao == dest->icao || a.runways.empty()) continue;
            const double nm = geo::distance_nm(a.lat, a.lon, dest->lat, dest->lon);
            if (nm >= kOriginLeastNm && nm <= kOriginMostNm) origins.push_back(&a);
        }
        if (origins.empty()) continue;
        d.origin = *origins[r.pick(origins.size())];
        d.origin_runway = *std::max_element(d.origin.runways.begin(), d.origin.runways.end(),
                                            [](const Runway& a, const Runway& b) { return a.length_ft < b.length_ft; });
        if (d.origin_runway.length_ft < 4000) continue;

        // The approach fix on the final course, the last leg's start beside it.
        d.fix_nm = round_to(r.between(kFixLeastNm, kFixMostNm), 0.5);
        d.join_deg = std::round(r.between(kJoinLeastDeg, kJoinMostDeg));
        d.join_side = r.unit() < 0.5 ? 1 : -1;
        d.join_leg_nm = round_to(r.between(kJoinLegLeastNm, kJoinLegMostNm), 0.5);
        // The fix lies where RWY EXT puts it, on the runway's extension,
        // and the final course the route flies is the runway's: an offset
        // localiser's course crosses it, its needle alive beside it or on
        // its stop, and the crew closes on it from there.
        double fix_lat, fix_lon;
        move_by(threshold.lat, threshold.lon, threshold.heading_true + 180, d.fix_nm, fix_lat, fix_lon);
        double jl, jo;
        move_by(fix_lat, fix_lon, threshold.heading_true + 180 - d.join_side * d.join_deg, d.join_leg_nm, jl, jo);
        // As typed: to a tenth of a minute.
        d.join_lat = std::copysign(std::round(std::fabs(jl) * 600.0) / 600.0, jl);
        d.join_lon = std::copysign(std::round(std::fabs(jo) * 600.0) / 600.0, jo);

        const auto via = via_between(w, d.origin_runway.lat, d.origin_runway.lon, d.join_lat, d.join_lon);
        if (!via) continue;
        d.via = *via;
        d.route_nm = geo::distance_nm(d.origin_runway.lat, d.origin_runway.lon, d.via.lat, d.via.lon) +
                     geo::distance_nm(d.via.lat, d.via.lon, d.join_lat, d.join_lon) + d.join_leg_nm + d.fix_nm;

        d.model = kModels[static_cast<std::size_t>((seed + static_cast<std::uint64_t>(index)) % std::size(kModels))];
        const int floor_fl =
            std::max(kLowestFl, static_cast<int>(std::ceil((std::max(d.origin.elevation_ft, dest->elevation_ft) + 6000) / 1000.0)) * 10);
        d.cruise_fl = cruise_for(d.route_nm, floor_fl);
        d.tod_in_climb = r.unit() < kTodInClimbShare;
        if (d.tod_in_climb) d.cruise_fl = std::min(kHighestFl, d.cruise_fl + 40 + 10 * static_cast<int>(r.pick(5)));
        d.wind_from = std::round(r.between(0, 360));
        d.sharp_deg = std::fabs(std::remainder(geo::course_deg(d.join_lat, d.join_lon, fix_lat, fix_lon) -
                                                   geo::course_deg(d.via.lat, d.via.lon, d.join_lat, d.join_lon),
                                               360.0));
        d.wind_kt = std::round(r.between(d.sharp_deg >= kSharpTurnDeg ? kSharpWindLeastKt : 0, kWindMostKt));
        if (air_path_deg(d) > kSteepestAirPathDeg) d.wind_from = std::fmod(d.wind_from + 180, 360.0);
        if (d.wind_from == 0) d.wind_from = 360;
        d.fuel_percent = 20 + 10 * static_cast<int>(r.pick(4));
        // A level the FMC calls UNABLE (with this fuel) stops the key
        // script at its entry: the highest level under it that the FMC
        // takes is flown instead (the top of descent then met in the climb
        // or just after it), and where it takes none down to the floor the
        // draw is left out.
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
        // A hold at 210 kt where the aircraft flies it: not up where the
        // climb meets the top of descent, nor above the level the model
        // makes 210 kt at.
        d.hold = r.unit() < kHoldShare && !d.tod_in_climb && d.cruise_fl <= d.model.hold_top_fl;
        d.hold_turns = r.unit() < 0.5 ? 'L' : 'R';
        const double into = geo::course_deg(d.origin_runway.lat, d.origin_runway.lon, d.via.lat, d.via.lon);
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

std::string flight_text(const Drawn& d) {
    char b[4096];
    std::string hold_note;
    if (d.hold) {
        char h[160];
        std::snprintf(h, sizeof h, "\n# A hold at %s: %s turns, inbound %03d, a minute's legs at 210 kt, %d lap%s.", d.via.ident.c_str(),
                      d.hold_turns == 'L' ? "left" : "right", d.hold_inbound, d.hold_laps, d.hold_laps == 1 ? "" : "s");
        hold_note = h;
    }
    std::snprintf(
        b, sizeof b,
        "# Generated (seed %llu, flight %d): %s %s to %s %s in the ATR %s, FL%03d%s, %d %% fuel, a wind of\n"
        "# %.0f kt from %03.0f; direct %s, then a point %.1f NM before the approach fix (%.1f NM out) from\n"
        "# which the last leg meets the final course at %.0f degrees from the %s; about %.0f NM.%s\n"
        "# The ILS: its glide slope at %.2f degrees, its localiser %.1f degrees off the runway's course.\n"
        "aircraft \"%s\"\n"
        "keys %s.cdu\n"
        "start %.8f %.8f %.1f %d\n"
        "fuel %d\n"
        "wind 0 %d %03.0f %.0f\n"
        "autopilot 400\n"
        "approach ILS %s %s\n"
        "limit 7200\n"
        "%s"
        "stall 300\n"
        "expect sequenced ALL\n"
        "expect xtk 0.3\n"
        "%s"
        "expect tod 2\n"
        "expect constraints 100 10\n"
        "expect floors 100\n"
        "expect vfe 10\n"
        "%s",
        static_cast<unsigned long long>(d.seed), d.index, d.origin.icao.c_str(), d.origin_runway.ident.c_str(),
        d.destination.icao.c_str(), d.ils.runway.c_str(), d.model.name, d.cruise_fl,
        d.tod_in_climb ? " (the top of descent met in the climb)" : "", d.fuel_percent, d.wind_kt, d.wind_from, d.via.ident.c_str(),
        d.join_leg_nm, d.fix_nm, d.join_deg, d.join_side > 0 ? "right" : "left", d.route_nm, hold_note.c_str(), d.ils.glide_angle,
        localiser_offset_deg(d), d.model.folder, d.name.c_str(),
        d.origin_runway.lat, d.origin_runway.lon, d.origin_runway.heading_true, d.origin.elevation_ft, d.fuel_percent,
        d.cruise_fl * 100 + 2000, d.wind_from, d.wind_kt, d.destination.icao.c_str(), d.ils.runway.c_str(),
        // The top of descent met in the climb: the cruise level is not held,
        // the climb's end and the descent are measured from the point.
        d.hold ? ("hold laps " + std::to_string(d.hold_laps) + "\n").c_str() : "",
        d.tod_in_climb ? "" : "expect cruise 100\n", d.hold ? "expect hold 100 10\n" : "");
    return b;
}

std::string cdu_text(const Drawn& d) {
    std::string s;
    const auto line = [&s](const std::string& l) { s += l + "\n"; };
    const auto lines = [&line](std::initializer_list<const char*> ls) {
        for (const char* l : ls) line(l);
    };
    // An entry: typed, put in with its key, and taken: a refusal would
    // leave its message in the scratchpad, where every entry after it is
    // lost, so the script stops on the line that was refused.
    const auto enter = [&line](const std::string& text, const char* key) {
        line("type " + text);
        line(key);
        line(std::string(kEntryTaken));
    };
    char b[160];
    std::snprintf(b, sizeof b, "# %s (%s) to %s, runway %s: direct %s, the point the last leg starts at, FL%03d.", d.origin.icao.c_str(),
                  d.origin_runway.ident.c_str(), d.destination.icao.c_str(), d.ils.runway.c_str(), d.via.ident.c_str(), d.cruise_fl);
    line(b);
    line("# Every entry is followed by \"" + std::string(kEntryTaken) + "\": the FMC took it.");
    lines({"cycles 2", "INITREF", "6L", "2L"});
    enter(d.origin.icao, "2L");
    line("expect pos_init_complete -1");
    line("RTE");
    enter(d.origin.icao, "1L");
    enter(d.destination.icao, "1R");
    enter("RW" + d.origin_runway.ident, "3L");
    enter(d.via.ident, "4R");
    lines({"6R", "EXEC", "expect route_executed -1"});
    std::snprintf(b, sizeof b, "# ARRIVALS: no arrival, runway %s (row %d of the list) with the approach fix %.1f NM out.",
                  d.ils.runway.c_str(), d.runway_row + 1, d.fix_nm);
    line(b);
    line("DEPARR");
    line("2R");
    for (int p = 0; p < d.runway_row / 5; ++p) line("NEXT");
    line(std::to_string(d.runway_row % 5 + 1) + "R");
    std::snprintf(b, sizeof b, "%g", d.fix_nm);
    enter(b, "3R");
    lines({"EXEC", "screen arrival"});
    line("# LEGS: the point the last leg starts at into the first discontinuity, the");
    line("# approach fix copied into the second.");
    line("LEGS");
    enter(latlon_text(d.join_lat, d.join_lon), "2L");
    lines({"5L", "4L", kEntryTaken, "EXEC", "screen legs 1", "INITREF", "6L", "3L"});
    enter(d.model.zfw, "3L");
    enter("1.2", "4L");
    std::snprintf(b, sizeof b, "%03d", d.cruise_fl);
    enter(b, "1R");
    // The standard atmosphere's temperature at the cruise level.
    const int isa = static_cast<int>(std::lround(15 - 2.0 * d.cruise_fl / 10.0));
    std::snprintf(b, sizeof b, "state scratchpad %s%02d", isa < 0 ? "-" : "", std::abs(isa));
    line(b);
    lines({"4R", kEntryTaken, "EXEC", "expect perf_init_complete -1", "expect crz_alt_entered -1", "screen perf init"});
    line("# PERF LIMITS: the ATR's speed limits (VMO 250 kt, MMO 0.55).");
    line("NEXT");
    for (const char* row : {"2", "3", "4"}) {
        enter("180/.40", (std::string(row) + "L").c_str());
        enter("250/.55", (std::string(row) + "R").c_str());
    }
    lines({"screen perf limits", "PREV", "6R"});
    enter("15", "1L");
    line("expect oat_entered -1");
    line("# APPROACH REF: the flaps picked and no VREF typed: the crew flies its book's.");
    lines({"INITREF", "6L", "5L", "2R", "screen approach ref"});
    line("# The ATR's speeds: climb at 180 kt, cruise at 210 kt, descend at 240 kt.");
    line("CLB");
    enter("180", "2L");
    lines({"EXEC", "screen climb", "CRZ"});
    enter("210", "2L");
    lines({"EXEC", "screen cruise", "DES"});
    enter("/240", "2L");
    line("EXEC");
    enter("240/9000", "3L");
    line("screen descent");
    if (d.hold) {
        std::snprintf(b, sizeof b, "# HOLD AT %s: %s turns, inbound %03d, 1 minute, 210 kt, executed.", d.via.ident.c_str(),
                      d.hold_turns == 'L' ? "left" : "right", d.hold_inbound);
        line(b);
        lines({"LEGS", "HOLD"});
        enter(d.via.ident, "6L");
        enter(std::string(1, d.hold_turns), "2L");
        std::snprintf(b, sizeof b, "%03d", d.hold_inbound);
        enter(b, "3L");
        enter("1", "4L");
        enter("210", "1R");
        lines({"EXEC", "screen rte hold"});
    }
    lines({"cycles 4", "PROG", "screen progress"});
    return s;
}

}  // namespace fly::gen
