#pragma once
// Navcomputer's navigation database: the tables that start-up fills from the
// files of the program's "Data" folder, and the on-demand runway tables.
//
// Every reader checks what it reads: a missing file, a file shorter than its
// header, a count or position pointing outside the file, or a truncated
// record is a database error. The table concerned is left empty and a
// message is added to `errors`; nothing crashes and nothing reads past a
// file or a table.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/magvar_grid.h"
#include "navcomputer/navdata/records.h"

namespace nc {

// The bytes of a whole file, or nothing when it cannot be read or is larger
// than max_size.
std::optional<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                         std::uint64_t max_size = record_file_max_size,
                                                         std::string* why = nullptr);

// Decodes a file of fixed-size records; false (and `out` empty) when the
// length is not a whole number of records.
bool decode_cdu_keys(std::span<const std::uint8_t> bytes, std::vector<CduKeyRecord>& out);
bool decode_airports(std::span<const std::uint8_t> bytes, std::vector<AirportRecord>& out);
bool decode_intersections(std::span<const std::uint8_t> bytes, std::vector<IntersectionRecord>& out);
bool decode_navaids(std::span<const std::uint8_t> bytes, std::vector<NavaidRecord>& out);

// Selection sort of a runway table by ident (character codes, trailing
// blanks included): 09 before 09C, 09L, 09R and 27.
void sort_runways(std::vector<RunwayRecord>& runways);

// Decodes `count` runway records from the 1-based byte position `position`
// of a runway file's bytes and sorts them; false and `out` empty when the
// records do not lie wholly inside the file or count is below 1.
bool decode_runways(std::span<const std::uint8_t> file, std::int64_t position, std::int64_t count,
                    std::vector<RunwayRecord>& out);

class NavDatabase {
public:
    // `data_folder` is the program's "Data" folder.
    explicit NavDatabase(std::filesystem::path data_folder);

    const std::filesystem::path& data_folder() const noexcept { return data_folder_; }
    std::filesystem::path file(std::string_view name) const { return data_folder_ / name; }

    // The start-up readers.
    void load_mouse_list();
    void load_airports();
    void load_intersections();
    void load_vors();
    void load_ndbs();
    void load_ident_indexes();
    void load_vspeed_tables();
    void load_airway_index();
    // The magnetic-variation grid into memory ("magdec.fmc").
    void load_magvar();
    // All of the above in start-up order.
    void load_all();

    // Refill a runway table with `count` records from the 1-based position
    // `position` of "fmcapt3.fmc", sorted by ident.
    void load_departure_runways(std::int32_t position, std::int32_t count);
    void load_arrival_runways(std::int32_t position, std::int32_t count);

    // Tables; the "last" index of each is size() - 1.
    std::vector<CduKeyRecord> cdu_keys;
    std::vector<AirportRecord> airports;
    std::vector<IntersectionRecord> intersections;
    std::vector<NavaidRecord> vors;
    std::vector<NavaidRecord> ndbs;
    std::vector<RunwayRecord> departure_runways;
    std::vector<RunwayRecord> arrival_runways;
    IdentIndexes ids;
    VSpeedTables vspeeds;
    AirwayHeader airway_header;

    std::int32_t cdu_key_last() const noexcept { return last(cdu_keys); }
    std::int32_t airport_last() const noexcept { return last(airports); }
    std::int32_t intersection_last() const noexcept { return last(intersections); }
    std::int32_t vor_last() const noexcept { return last(vors); }
    std::int32_t ndb_last() const noexcept { return last(ndbs); }

    // The magnetic-variation grid as last loaded (loaded on first use when
    // it never was).
    const MagvarGrid& magvar() const;

    // Database errors found by the readers, oldest first.
    std::vector<std::string> errors;

private:
    template <class T>
    static std::int32_t last(const std::vector<T>& v) noexcept {
        return static_cast<std::int32_t>(v.size()) - 1;
    }
    template <class Record>
    void load_records(std::string_view name, std::vector<Record>& table);
    void load_runways(std::vector<RunwayRecord>& table, std::int32_t position, std::int32_t count);
    void load_runway_records(std::vector<RunwayRecord>& table, std::int32_t position, std::int32_t count);
    void report(std::string_view file, std::string_view what);

    std::filesystem::path data_folder_;
    mutable MagvarGrid magvar_;
    mutable bool magvar_loaded_ = false;
};

// Copies the simulator's grid `fs_folder`\SCENERY\magdec.bgl to
// "magdec.fmc" in `data_folder` unless a file of that name (in any letter
// case) is already there. Names under `fs_folder` are matched without regard
// to letter case. Returns false when a needed copy failed.
bool check_magvar_file(const std::filesystem::path& data_folder, const std::filesystem::path& fs_folder);

}  // namespace nc
