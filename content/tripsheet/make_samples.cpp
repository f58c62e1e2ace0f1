// Writes the flight planner's sample files from the world data: the airport
// file with the airports of the samples and their alternates (names and
// elevations from the airport rows), and two flight-log files whose fixes,
// frequencies, courses and distances come from the navaid and fix rows.
//
//   tripsheet_samples --world DIR --out DIR

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "content/navdb/world_data.h"
#include "tools/tripsheet/log_files.h"
#include "tools/tripsheet/log_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace tripsheet;

// One record type serves all three tables. Only airports fill in name and elevation, and only
// navaids have a frequency. For an airport, a latitude of 0 means that no runway row has given its
// position yet.
struct Place {
    std::string ident;
    int type = 0;  // 0 airport, 1 VOR, 2 NDB, 3 intersection
    double lat = 0, lon = 0;
    std::string frequency;
    std::string name;
    int elevation = 0;
};

// Idents of navaids and fixes repeat around the world, so those tables keep every row and fix()
// picks among them. An airport code has one entry, and a later row replaces an earlier one.
struct World {
    std::map<std::string, Place> airports;
    std::multimap<std::string, Place> navaids;  // VORs and NDBs
    std::multimap<std::string, Place> fixes;
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Airport rows (1) with the first runway end (100) as the position.
void read_airports(const std::string& text, World& world) {
    std::istringstream in(text);
    // The airport that the following runway rows belong to. The pointer stays valid while more
    // airports are added, because std::map does not move its elements.
    Place* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        const auto w = words(line);
        if (w.empty()) continue;
        if (w[0] == "1" && w.size() >= 5) {
            Place p;
            p.ident = w[4];
            p.elevation = std::atoi(w[1].c_str());
            // The name is the rest of the row, joined with single spaces, so runs of blanks in the
            // source collapse.
            for (std::size_t i = 5; i < w.size(); ++i) p.name += (i > 5 ? " " : "") + w[i];
            current = &(world.airports[p.ident] = p);
        } else if (w[0] == "100" && w.size() >= 11 && current != nullptr && current->lat == 0) {
            // The test for latitude 0 lets in only the first runway end; further 100 rows of the
            // same airport change nothing.
            current->lat = std::atof(w[9].c_str());
            current->lon = std::atof(w[10].c_str());
        } else if (w[0] != "100") {
            // Closes the airport at a row 16 or 17, or at a row 1 too short to use, so that the
            // runway rows after it are not credited to the airport before. Other row codes leave
            // it open.
            if (w[0] == "1" || w[0] == "16" || w[0] == "17") current = nullptr;
        }
    }
}

void read_navaids(const std::string& text, World& world) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto w = words(line);
        // Nine words are the least accepted, which covers the ident at index 7; other row codes
        // are skipped.
        if (w.size() < 9 || (w[0] != "2" && w[0] != "3")) continue;
        Place p;
        p.ident = w[7];
        p.type = w[0] == "3" ? 1 : 2;
        p.lat = std::atof(w[1].c_str());
        p.lon = std::atof(w[2].c_str());
        // A VOR's number is in hundredths, so 11390 becomes "113.90"; the %02d keeps the zero in
        // "113.05". An NDB's number is written as it stands.
        const int f = std::atoi(w[4].c_str());
        if (p.type == 1) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d.%02d", f / 100, f % 100);
            p.frequency = buf;
        } else {
            p.frequency = std::to_string(f);
        }
        world.navaids.emplace(p.ident, p);
    }
}

void read_fixes(const std::string& text, World& world) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto w = words(line);
        // Exactly three words mark a fix row, which passes over blank lines and longer header
        // lines.
        if (w.size() != 3) continue;
        Place p;
        p.ident = w[2];
        p.type = 3;
        p.lat = std::atof(w[0].c_str());
        p.lon = std::atof(w[1].c_str());
        world.fixes.emplace(p.ident, p);
    }
}

constexpr double kPi = 3.14159265358979323846;
double rad(double d) { return d * kPi / 180.0; }

double distance_nm(const Place& a, const Place& b) {
    const double dlat = rad(b.lat - a.lat), dlon = rad(b.lon - a.lon);
    // Haversine formula, which stays accurate for the short legs between neighbouring fixes.
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(rad(a.lat)) * std::cos(rad(b.lat)) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // The arc in degrees times 60: one degree of latitude along a meridian gives 60 NM.
    return 2 * std::asin(std::sqrt(h)) * 180.0 / kPi * 60.0;
}

// True course from a to b in whole degrees, -179 to 180.
int course(const Place& a, const Place& b) {
    // With the east part first, atan2 counts clockwise from north: due east gives 90 and due west
    // -90, not 270.
    const double y = std::sin(rad(b.lon - a.lon)) * std::cos(rad(b.lat));
    const double x = std::cos(rad(a.lat)) * std::sin(rad(b.lat)) -
                     std::sin(rad(a.lat)) * std::cos(rad(b.lat)) * std::cos(rad(b.lon - a.lon));
    int c = static_cast<int>(std::lround(std::atan2(y, x) * 180.0 / kPi));
    // Rounding can reach -180, as from -179.7; it becomes 180 so that south has a single value.
    if (c <= -180) c += 360;
    return c;
}

// Because this never returns, airport() and fix() may use their result right after the check that
// calls it.
[[noreturn]] void fail(const std::string& why) {
    std::cerr << "tripsheet_samples: " << why << "\n";
    std::exit(1);
}

const Place& airport(const World& world, const std::string& icao) {
    const auto it = world.airports.find(icao);
    if (it == world.airports.end() || it->second.lat == 0) fail("no airport " + icao + " in the world data");
    return it->second;
}

// The fix of that ident and type nearest to `near`.
Place fix(const World& world, const std::string& ident, int type, const Place& near) {
    // VORs and NDBs share one table and may share an ident, so the loop must still compare the
    // type.
    const auto& table = type == 3 ? world.fixes : world.navaids;
    std::optional<Place> best;
    for (auto [it, end] = table.equal_range(ident); it != end; ++it)
        if (it->second.type == type && (!best || distance_nm(near, it->second) < distance_nm(near, *best)))
            best = it->second;
    // The nearest match can still be a namesake far away, so anything beyond 400 NM counts as not
    // found.
    if (!best || distance_nm(near, *best) > 400) fail("no fix " + ident + " near " + near.ident);
    return *best;
}

// The routes in main fill this by position, so a change in the order of members must be made there
// too. The legs and the fixes are separate lists, and nothing checks one against the other.
struct Route {
    std::string dep, arr, aircraft, sid, star;
    int level;
    std::vector<std::pair<std::string, std::string>> legs;  // airway, fix
    std::vector<std::pair<std::string, int>> fixes;        // waypoints between the airports
    std::vector<std::string> alternates;
};

TFlightLog make_log(const World& world, const Route& r) {
    TFlightLog log;
    const Place& dep = airport(world, r.dep);
    const Place& arr = airport(world, r.arr);
    log.departure.icao = r.dep;
    log.arrival.icao = r.arr;
    log.departure_elevation = dep.elevation;
    log.arrival_elevation = arr.elevation;
    log.aircraft = r.aircraft;
    log.sid = r.sid;
    log.star = r.star;
    log.flight_level = r.level;
    log.reserve_fuel = 1000;
    log.reserve_time = 45;
    log.taxi_fuel = 100;

    std::vector<Place> points = {dep};
    // Each fix is looked up near the point before it, so the list must be in flying order; a wrong
    // order could pick a namesake or fail.
    for (const auto& [ident, type] : r.fixes) points.push_back(fix(world, ident, type, points.back()));
    points.push_back(arr);
    // Summed from unrounded legs, so the whole-mile distances of the waypoints may not add up
    // exactly to it.
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += distance_nm(points[i - 1], points[i]);
    // The rfind from position 0 is a prefix test: "CRJ-200LR" gets 420 knots, the ATR types 270.
    const int tas = r.aircraft.rfind("CRJ", 0) == 0 ? 420 : 270;
    double flown = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        TWaypoint w;
        w.ident = points[i].ident;
        w.fix_type = static_cast<std::uint8_t>(points[i].type);
        w.frequency = points[i].frequency;
        const double leg = i == 0 ? 0 : distance_nm(points[i - 1], points[i]);
        flown += leg;
        // The departure has no leg behind it, so it shows the course to the first point.
        w.heading = i == 0 ? course(points[0], points[1]) : course(points[i - 1], points[i]);
        w.distance = static_cast<int>(std::lround(leg));
        w.distance_to_go = static_cast<int>(std::lround(total - flown));
        w.true_airspeed = i == 0 || i + 1 == points.size() ? 0 : tas;
        log.waypoints.push_back(w);
    }
    for (const auto& [airway, ident] : r.legs) log.route_legs.push_back({ident, airway, 0, 0});

    // At 270 knots, 270 NM give 60 minutes plus the fixed 12, so 72.
    const int minutes = static_cast<int>(std::lround(total / tas * 60.0)) + 12;
    const int trip_fuel = static_cast<int>(std::lround(total * 4.2)) + 150;
    log.trips[3].values = {static_cast<int>(std::lround(total)), minutes, r.level, trip_fuel, 0, 0};

    for (std::size_t i = 0; i < 4 && i < r.alternates.size(); ++i) {
        const Place& alt = airport(world, r.alternates[i]);
        TAlternate& a = log.alternates[i];
        a.airport.icao = alt.ident;
        a.heading = course(arr, alt);
        a.distance = static_cast<int>(std::lround(distance_nm(arr, alt)));
        // Whole-number arithmetic that rounds down: 100 NM give 27 + 8 = 35 minutes, and from
        // those 35 * 12 + 150 = 570 fuel.
        a.time = a.distance * 60 / 220 + 8;
        a.fuel = a.time * 12 + 150;
    }
    return log;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path world_dir, out;
    // Arguments are taken in pairs: an unknown option is skipped with its value, and a last one
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--world") world_dir = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
    }
    if (world_dir.empty() || out.empty()) {
        std::cerr << "usage: tripsheet_samples --world DIR --out DIR\n";
        return 2;
    }
    World world;
    try {
        read_airports(navdb::read_gz(world_dir / "apt-runways.dat.gz"), world);
        read_navaids(navdb::read_gz(world_dir / "nav.dat.gz"), world);
        read_fixes(navdb::read_gz(world_dir / "fix.dat.gz"), world);
    } catch (const navdb::Failure& f) {
        fail(f.what);
    }

    // Alternates are grouped by destination, since make_log measures them from the arrival
    // airport; both return flights share the home group.
    const std::vector<std::string> north = {"EDDW", "EDDV", "EDHL", "EDDB"};
    const std::vector<std::string> south = {"EDDN", "EDMA", "EDJA", "EDDS"};
    const std::vector<std::string> home = {"EDDL", "EDDK", "EDDG", "EDLP"};
    // All logs are built before anything is written, so an unknown airport or fix ends the program
    // with no output files.
    const std::vector<TFlightLog> hamburg = {
        make_log(world, {"EDLW", "EDDH", "ATR 72-500", "HMM1K", "LBE1A", 180,
                         {{"R15", "OSN"}, {"DCT", "WSR"}, {"G10", "LBE"}},
                         {{"DOR", 1}, {"HMM", 1}, {"OSN", 1}, {"WSR", 1}, {"LBE", 1}}, north}),
        make_log(world, {"EDDH", "EDLW", "ATR 72-210 Freighter", "LBE5G", "DOR1H", 170,
                         {{"G10", "WSR"}, {"DCT", "OSN"}, {"R15", "HMM"}},
                         {{"LBE", 1}, {"WSR", 1}, {"OSN", 1}, {"HMM", 1}, {"DWI", 2}}, home}),
    };
    const std::vector<TFlightLog> munich = {
        make_log(world, {"EDLW", "EDDM", "ATR 42-500", "", "DCT", 220,
                         {{"DCT", "WRB"}, {"DCT", "ERL"}, {"DCT", "MUN"}},
                         {{"DOR", 1}, {"WRB", 1}, {"ERL", 1}, {"MUN", 1}}, south}),
        make_log(world, {"EDDM", "EDLW", "CRJ-200LR", "", "DCT", 310,
                         {{"DCT", "ERL"}, {"DCT", "WRB"}, {"DCT", "DOR"}},
                         {{"MUN", 1}, {"ERL", 1}, {"WRB", 1}, {"DOR", 1}}, home}),
    };

    // Keyed by code, so EDLW, which is in every log, is listed once and the file comes out in code
    // order.
    std::map<std::string, TAirport> airports;
    for (const auto* logs : {&hamburg, &munich})
        for (const TFlightLog& log : *logs)
            for (const std::string& icao : {log.departure.icao, log.arrival.icao, log.alternates[0].airport.icao,
                                            log.alternates[1].airport.icao, log.alternates[2].airport.icao,
                                            log.alternates[3].airport.icao}) {
                const Place& p = airport(world, icao);
                airports[icao] = {icao.substr(0, 2), icao, std::to_string(p.elevation) + " ft", p.name};
            }
    std::vector<TAirport> list;
    for (const auto& [icao, a] : airports) list.push_back(a);

    // The error code is not looked at here, since a directory that could not be made shows up as a
    // failed save below.
    std::error_code ec;
    fs::create_directories(out, ec);
    // The first failed save stops the chain; files saved before it stay on disk.
    if (!SaveBytes(out / kAirportFileName, AirportFileBytes(list)) ||
        !SaveBytes(out / "EDLW-EDDH.flg", FlightLogFileBytes(hamburg)) ||
        !SaveBytes(out / "EDLW-EDDM.flg", FlightLogFileBytes(munich)))
        fail("cannot write into " + out.string());
    std::cout << "tripsheet_samples: " << list.size() << " airports, "
              << hamburg.size() + munich.size() << " flight logs in " << out.string() << "\n";
    return 0;
}
