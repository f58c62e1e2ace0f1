#pragma once
// Reading the X-Plane-format world data (apt, nav, fix and awy files) into
// the records of the navigation database, and the takeoff tables that ship
// with it.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/records.h"
#include "simhost/radio/radio_file.h"

namespace navdb {

struct Failure {
    std::string what;
};

// The text of a gzip-compressed file, of a plain file (Failure when unreadable).
std::string read_gz(const std::filesystem::path& path);
std::string read_text(const std::filesystem::path& path);

// nav.dat: VORs (row 3) and NDBs (row 2) whose idents fit the records, and
// the ILS localisers (row 4) by "AIRPORT RUNWAY".
struct Ils {
    std::string ident;
    double freq_mhz;
    double course;
};

struct Navaids {
    std::vector<nc::NavaidRecord> vors, ndbs;
    std::unordered_map<std::string, Ils> ils;  // "ICAO RWY"
};

Navaids read_navaids(std::string_view text);

// fix.dat: the named intersections, in file order.
std::vector<nc::IntersectionRecord> read_fixes(std::string_view text);

// apt.dat: land airports (row 1) with an ident of up to 4 letters and digits
// and at least one land runway (row 100); both ends of each runway become
// runway records (threshold, true heading to the other end, length, the ILS
// serving that end). The reference point is the mean of the runway ends.
// One airport per ident, in ident order.
struct Airport {
    nc::AirportRecord record;
    std::vector<nc::RunwayRecord> runways;
    double end_lat_sum = 0, end_lon_sum = 0;  // runway ends, for the reference point
};

std::vector<Airport> read_airports(std::string_view text, const Navaids& nav);

// awy.dat: the segments of each airway name (names of up to 8 characters),
// chained into records of consecutive fixes; an airway that branches or is
// broken becomes several records of the same name.
std::vector<nc::AirwayFileRecord> read_airways(std::string_view text);

// nav.dat for the simulator's radios: every station with a frequency or a
// position the receivers use (rows 2 to 9, 12 and 13).  Localisers and
// glide slopes carry the threshold of their runway from the airports (its
// elevation: the glide slope's, else the airport's).
std::vector<simhost::radio::FileRecord> read_radio_stations(std::string_view nav_text,
                                                           const std::vector<Airport>& airports);

// The takeoff region and speed tables.
nc::VSpeedTables takeoff_tables();

}  // namespace navdb
