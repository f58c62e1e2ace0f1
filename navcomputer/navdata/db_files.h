#pragma once
// The whole-file formats of the navigation database besides the plain
// record files: the ident index file, the takeoff tables, the airway file
// and the magnetic-variation grid. Each has an encoder (used by the database
// converter and by tests) and a bounds-checked decoder (used by the readers).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "navcomputer/navdata/fixed_text.h"
#include "navcomputer/navdata/records.h"

namespace nc {

// An index entry: the ident left-justified in width - 1 characters, then "*".
std::string index_entry(std::string_view ident, std::size_t width);

// Entry widths of the ident index strings.
inline constexpr std::size_t airport_entry_width = 5;
inline constexpr std::size_t intersection_entry_width = 6;
inline constexpr std::size_t navaid_entry_width = 4;
inline constexpr std::size_t airway_entry_width = 9;

// "fmcids.fmc": name and validity of the data and the four ident indexes.
struct IdentIndexes {
    FixedText<10> nav_data_name;
    FixedText<2> nav_data_year;
    FixedText<3> active_from_month;
    FixedText<2> active_from_day;
    FixedText<3> active_to_month;
    FixedText<2> active_to_day;
    std::string airport_index;       // 5 characters an entry
    std::string intersection_index;  // 6
    std::string vor_index;           // 4
    std::string ndb_index;           // 4
};

// The IDENT page's texts: NAV DATA is the name in capitals without blanks
// around it; ACTIVE runs the period together ("JAN15FEB12/04").
std::string nav_data_display_name(const IdentIndexes& ids);
std::string nav_data_active_period(const IdentIndexes& ids);

// `skipped` is the free text before the name (at most 32767 bytes).
std::vector<std::uint8_t> encode_ident_indexes(const IdentIndexes& ids, std::string_view skipped);
// Fills `out`; on a damaged file returns false with `error` set and `out`
// left empty.
bool decode_ident_indexes(std::span<const std::uint8_t> bytes, IdentIndexes& out, std::string& error);
// The same straight from the file (no copy of the whole file).
bool read_ident_indexes(const std::filesystem::path& path, IdentIndexes& out, std::string& error);

// The takeoff tables.
struct VSpeedTables {
    static constexpr int rows = 10, columns = 14, regions = 6, weight_columns = 7;
    // region_table[row][column]: region code 0..5 (letters A..F).
    std::array<std::array<std::int16_t, columns>, rows> region_table{};
    // speed_table[region][weight column]: four speeds in knots (V1, VR, V2,
    // and a fourth that nothing reads).
    std::array<std::array<std::array<std::int16_t, 4>, weight_columns>, regions> speed_table{};
};

// "letters.txt": 140 items separated by commas or line ends; text (no
// control characters but tabs and line ends), of at most
// letters_max_file_size bytes.
inline constexpr std::size_t letters_max_file_size = 64 * 1024;
std::string encode_region_letters(const VSpeedTables& t);
bool decode_region_letters(std::string_view text, VSpeedTables& t, std::string& error);
// "fmcvspd.fmc": exactly 336 bytes, whose V1, VR and V2 lie within 0 to
// vspeed_max_kt.
inline constexpr std::size_t speed_table_size = 336;
inline constexpr int vspeed_max_kt = 400;
std::vector<std::uint8_t> encode_speed_table(const VSpeedTables& t);
bool decode_speed_table(std::span<const std::uint8_t> bytes, VSpeedTables& t, std::string& error);

// "fmcrte.fmc": header, index, airway records, fix entries.
struct AirwayHeader {
    std::int32_t airway_index_length = 0;
    std::int32_t airway_record_base = 0;  // 1-based position of record 0
    std::int32_t reserved = 0;
    std::string airway_index;             // 9 characters an entry
};
struct AirwayFileRecord {
    std::string name;  // at most 8 characters
    std::vector<AirwayFixEntry> fixes;
};
std::vector<std::uint8_t> encode_airway_file(std::span<const AirwayFileRecord> records);
bool decode_airway_header(std::span<const std::uint8_t> bytes, AirwayHeader& out, std::string& error);
// Reads only the header and the index from the file.
bool read_airway_header(const std::filesystem::path& path, AirwayHeader& out, std::string& error);

// Magnetic-variation grid ("magdec.bgl" / "magdec.fmc").
inline constexpr std::size_t magvar_header_size = 136;
inline constexpr int magvar_rows = 181;     // latitudes -90..90
inline constexpr int magvar_columns = 360;  // east longitudes 0..359
inline constexpr double magvar_unit = 0.0055;  // degrees per count
inline constexpr std::size_t magvar_file_size =
    magvar_header_size + 2u * magvar_rows * magvar_columns;
inline constexpr std::size_t magvar_offset(int lat, int lon_east) {
    return magvar_header_size + 2u * static_cast<std::size_t>(lon_east * magvar_rows + lat + 90);
}
// A grid file no larger than this (the grid and room for a trailer).
inline constexpr std::size_t magvar_max_file_size = std::size_t{1} << 20;

// Why the bytes of a grid file are no variation grid; empty when they are
// one.  A grid is at least magvar_file_size bytes and at most
// magvar_max_file_size, and the earth's variation changes smoothly: between
// the latitudes 60 S and 60 N neighbouring cells differ by more than 20
// degrees only in the rare cell (random bytes differ almost everywhere).
inline std::string magvar_grid_fault(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < magvar_file_size)
        return "is " + std::to_string(bytes.size()) + " bytes, shorter than a grid (" +
               std::to_string(magvar_file_size) + ")";
    if (bytes.size() > magvar_max_file_size)
        return "is larger than " + std::to_string(magvar_max_file_size) + " bytes";
    const auto cell = [&](int lat, int lon) {
        const std::uint8_t* p = bytes.data() + magvar_offset(lat, lon);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))) * magvar_unit;
    };
    const auto jump = [](double a, double b) {
        const double d = std::fabs(a - b);
        return std::min(d, 360.0 - d) > 20.0;
    };
    int pairs = 0, jumps = 0;
    for (int lon = 0; lon < magvar_columns; ++lon)
        for (int lat = -60; lat < 60; ++lat) {
            const double here = cell(lat, lon);
            jumps += jump(here, cell(lat + 1, lon)) + jump(here, cell(lat, (lon + 1) % magvar_columns));
            pairs += 2;
        }
    if (jumps * 100 > pairs) return "holds no variation grid (its values jump from cell to cell)";
    return {};
}

// variation(lat, lon_east) in degrees east, for whole degrees.
std::vector<std::uint8_t> encode_magvar_grid(const std::function<double(int, int)>& variation,
                                             std::string_view header_text);

}  // namespace nc
