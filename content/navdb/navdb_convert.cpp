// Builds Navcomputer's navigation database from the X-Plane-format world
// data (apt, nav, fix and awy files, gzip-compressed) and the World Magnetic
// Model coefficients:
//
//   navdb_convert --world <folder> --simroot <folder>
//
// writes "Skyrail Software/Waypoint Navigator/Data/" (airports, runways,
// VORs, NDBs, intersections, ident indexes, airways, takeoff tables) and
// "SCENERY/magdec.bgl" and the simulator's radio stations
// "SCENERY/radios.bin" under the simulator root.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/command_line.h"
#include "content/navdb/wmm.h"
#include "content/navdb/world_data.h"
#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/records.h"

namespace fs = std::filesystem;
using namespace nc;
using namespace navdb;

namespace {

// Replaces the whole file and throws Failure if any part of the write fails, which ends the run.
// Files written before that stay in place.
void write_file(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();  // what is still buffered can fail too
    if (out.fail()) throw Failure{"cannot write " + path.string()};
}
void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    write_file(path, bytes.data(), bytes.size());
}

struct Options {
    fs::path world, simroot;
};

// Reads the four world files before writing the first output, so an exception while reading them
// leaves existing database files as they were. The magnetic coefficients are read later, after the
// database files are written. Every failure leaves as an exception, so a return means success.
int run(const Options& o) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const fs::path data = o.simroot / "Skyrail Software" / "Waypoint Navigator" / "Data";
    const fs::path scenery = o.simroot / "SCENERY";
    fs::create_directories(data);
    fs::create_directories(scenery);

    // Kept as text because it is parsed twice: here for the navaids and near the end for the radio
    // stations.
    const std::string nav_text = read_gz(o.world / "nav.dat.gz");
    const Navaids nav = read_navaids(nav_text);
    const auto fixes = read_fixes(read_gz(o.world / "fix.dat.gz"));
    // Needs the navaids as well, so they have to be read before the airports.
    const auto airports = read_airports(read_gz(o.world / "apt-runways.dat.gz"), nav);
    const auto airways = read_airways(read_gz(o.world / "awy.dat.gz"));

    IdentIndexes ids;
    // These cycle names and dates are fixed here and not taken from the input. Other world data
    // needs them changed together with the cycle in the description passed to
    // encode_ident_indexes.
    ids.nav_data_name = "WORLD1310";
    ids.nav_data_year = "13";
    ids.active_from_month = "SEP";
    ids.active_from_day = "19";
    ids.active_to_month = "OCT";
    ids.active_to_day = "16";

    // apt1 collects the airport records and apt3 the runways of all airports, one after another.
    ByteWriter apt1, apt3;
    ids.airport_index.reserve(airports.size() * airport_entry_width);
    for (const Airport& a : airports) {
        AirportRecord r = a.record;
        // A position in bytes, counted from 1, so it must be taken before this airport's runways
        // are added. The first airport gets 1; if it has two runways, the next gets 2 *
        // RunwayRecord::size + 1. An airport without runways gets the position where the next
        // runway will go, with a count of 0.
        r.runway_record = static_cast<std::int32_t>(apt3.size() + 1);
        r.runway_count = static_cast<std::int32_t>(a.runways.size());
        for (const auto& rw : a.runways) encode(apt3, rw);
        encode(apt1, r);
        // One entry of fixed width per record, added in the same order, so the entry at place n
        // belongs to record n. Skipping or sorting one side alone would break that match.
        ids.airport_index += index_entry(trimmed(r.icao), airport_entry_width);
    }
    ByteWriter isc, vor, ndb;
    for (const auto& x : fixes) {
        encode(isc, x);
        // The same pairing of record and index entry as for the airports, here and in the two
        // loops below.
        ids.intersection_index += index_entry(trimmed(x.ident), intersection_entry_width);
    }
    for (const auto& x : nav.vors) {
        encode(vor, x);
        ids.vor_index += index_entry(trimmed(x.ident), navaid_entry_width);
    }
    for (const auto& x : nav.ndbs) {
        encode(ndb, x);
        ids.ndb_index += index_entry(trimmed(x.ident), navaid_entry_width);
    }
    write_file(data / dbfile::airports, apt1.bytes());
    write_file(data / dbfile::runways, apt3.bytes());
    write_file(data / dbfile::intersections, isc.bytes());
    write_file(data / dbfile::vors, vor.bytes());
    write_file(data / dbfile::ndbs, ndb.bytes());
    write_file(data / dbfile::ident_indexes,
               encode_ident_indexes(ids, "Waypoint Navigator navigation data, world cycle 2013.10\r\n"));
    write_file(data / dbfile::airways, encode_airway_file(airways));

    // Both files come from this one set of tables, so the region letters and the speeds have to be
    // written together.
    const VSpeedTables tables = takeoff_tables();
    const std::string letters = encode_region_letters(tables);
    write_file(data / dbfile::region_letters, letters.data(), letters.size());
    write_file(data / dbfile::vspeeds, encode_speed_table(tables));

    const auto model = navdb::MagneticModel::parse(read_text(o.world / "WMM2025.COF"));
    if (!model) throw Failure{"cannot parse WMM2025.COF"};
    // The date for which the declination is worked out. It has to agree with the grid's
    // description below and lie within the model's span of five years from 2025.
    const double year = 2026.0;
    write_file(scenery / "magdec.bgl",
               encode_magvar_grid(
                   [&](int lat, int lon) {
                       // The poles have no direction; take a point just off them.
                       const double la = lat == 90 ? 89.999 : lat == -90 ? -89.999 : lat;
                       // The 0.0 is the height, the sea level that the description names.
                       return model->declination(la, lon, 0.0, year);
                   },
                   "Magnetic variation grid: World Magnetic Model 2025 at sea level for 2026.0"));

    const auto radios = read_radio_stations(nav_text, airports);
    const auto radio_bytes = simhost::radio::encode_radio_file(radios);
    write_file(scenery / "radios.bin", radio_bytes.data(), radio_bytes.size());

    const double seconds = std::chrono::duration<double>(clock::now() - t0).count();
    // apt3.size() counts bytes, so dividing by the record size gives the number of runways.
    std::printf("navdb_convert: %zu airports, %zu runways, %zu VORs, %zu NDBs, %zu intersections, "
                "%zu airway records, %zu radio stations in %.2f s\n",
                airports.size(), apt3.size() / RunwayRecord::size, nav.vors.size(), nav.ndbs.size(), fixes.size(),
                airways.size(), radios.size(), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: %s --world FOLDER --simroot FOLDER\n"
        "Converts the world data in FOLDER into the navigation database and the\n"
        "magnetic-variation grid under the simulator root.\n";
    if (rt::wants_help(argc, argv)) return rt::print_usage(usage, argv[0], true);
    Options o;
    // Arguments go in pairs of flag and value. For "--world A --simroot" the second round has i =
    // 3 and argc = 4, so the missing value is noticed before argv[4] is used as a path. A repeated
    // flag takes its last value.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) return rt::print_usage(usage, argv[0], false);
        if (flag == "--world") o.world = argv[i + 1];
        else if (flag == "--simroot") o.simroot = argv[i + 1];
        else return rt::print_usage(usage, argv[0], false);
    }
    // Catches a flag that was left out as well as one given an empty value.
    if (o.world.empty() || o.simroot.empty()) return rt::print_usage(usage, argv[0], false);
    try {
        return run(o);
    } catch (const Failure& f) {
        std::fprintf(stderr, "navdb_convert: %s\n", f.what.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "navdb_convert: %s\n", e.what());
    }
    return 1;
}
