#pragma once
// A small navigation database written by the database writers into a
// temporary "Data" folder.

#include <filesystem>
#include <string>
#include <vector>

#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/records.h"

namespace nc::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void write_text(const std::filesystem::path& path, const std::string& text);

RunwayRecord runway(std::string_view ident, std::string_view ils = {}, float heading = 0);

// The fixture's contents.
struct FixtureData {
    std::vector<AirportRecord> airports;
    std::vector<RunwayRecord> runways;  // file order
    std::vector<NavaidRecord> vors, ndbs;
    std::vector<IntersectionRecord> intersections;
    std::vector<CduKeyRecord> keys;
    std::vector<AirwayFileRecord> airways;
    IdentIndexes ids;
    VSpeedTables vspeeds;
};

// The grid value of the fixture's magnetic-variation file, in counts.
std::int16_t fixture_magvar_counts(int lat, int lon_east);

FixtureData fixture_data();
// Writes every database file of `data` into `folder` (created).
void write_database(const std::filesystem::path& folder, const FixtureData& data);

// The fixture written into a "Data" folder of the process's own (removed at
// its end) and read whole into nav_database(): a fuzz target's start.
void load_fixture_database();

}  // namespace nc::test
