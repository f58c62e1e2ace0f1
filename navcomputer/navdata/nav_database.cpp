/*
 * Fills the navigation database's tables from the files of its data folder. Each loader clears its
 * own table or structure, reads and checks its file, and on failure adds a message to the shared
 * `errors` list instead of throwing, so the remaining files still load. load_all runs the start-up
 * loaders in turn; runways are read later, per airport, by position and count. The
 * magnetic-variation grid loads on first use if it was not loaded before, and a separate function
 * copies its file into the data folder when it is absent there.
 */
#include "navcomputer/navdata/nav_database.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

#include "navcomputer/navdata/input_file.h"
#include "platform/winsys/file_read.h"

namespace nc {

// An empty file is a success and gives an empty vector, so callers must tell it apart from
// nullopt. `why` is written only on failure and keeps its old text otherwise.
std::optional<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path, std::uint64_t max_size,
                                                         std::string* why) {
    const InputFile file(path, max_size);
    if (!file.is_open()) {
        if (why) *why = file.why();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    if (!file.read_at(0, bytes.data(), bytes.size())) {
        if (why) *why = "unreadable";
        return std::nullopt;
    }
    return bytes;
}

namespace {

// The caller guarantees n whole records at p and room for n at out; nothing is checked here.
template <class Record>
void decode_records(const std::uint8_t* p, std::size_t n, Record* out) noexcept {
    for (std::size_t i = 0; i < n; ++i) decode_at(p + i * Record::size, out[i]);
}

template <class Record>
bool decode_record_file(std::span<const std::uint8_t> bytes, std::vector<Record>& out) {
    out.clear();
    // A remainder means the last record is cut off, so nothing is decoded and the table stays
    // empty. Zero bytes pass and give an empty table. Unlike load_record_file, this path does not
    // run record_fault on the records.
    if (bytes.size() % Record::size != 0) return false;
    out.resize(bytes.size() / Record::size);
    decode_records(bytes.data(), out.size(), out.data());
    return true;
}

// Reads a record file in chunks that stay in the cache and decodes each.
template <class Record>
bool load_record_file(const std::filesystem::path& path, std::vector<Record>& out, std::string& error) {
    out.clear();
    const InputFile file(path, record_file_max_size);
    if (!file.is_open()) {
        error = file.why();
        return false;
    }
    if (file.size() % Record::size != 0) {
        error = "truncated record";
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(file.size() / Record::size);
    out.resize(n);
    // The chunk holds as many whole records as fit into 65536 bytes, so no record is split between
    // two reads. With records of 100 bytes that would be 655 records, or 65500 bytes.
    constexpr std::size_t per_chunk = (std::size_t{1} << 16) / Record::size;
    std::vector<std::uint8_t> chunk(per_chunk * Record::size);
    for (std::size_t i = 0; i < n; i += per_chunk) {
        // The last chunk is usually shorter; asking for a full one there would run past the end of
        // the file and fail.
        const std::size_t k = std::min(per_chunk, n - i);
        if (!file.read_at(static_cast<std::uint64_t>(i) * Record::size, chunk.data(), k * Record::size)) {
            out.clear();
            error = "unreadable";
            return false;
        }
        decode_records(chunk.data(), k, out.data() + i);
        // One bad record discards the whole table, including the chunks already decoded. The
        // message counts records from 1. It is built before the table is cleared because it needs
        // j and the fault text of that record.
        for (std::size_t j = i; j < i + k; ++j)
            if (const std::string_view fault = record_fault(out[j]); !fault.empty()) {
                error = "record " + std::to_string(j + 1) + " " + std::string(fault);
                out.clear();
                return false;
            }
    }
    return true;
}

}  // namespace

bool decode_cdu_keys(std::span<const std::uint8_t> bytes, std::vector<CduKeyRecord>& out) {
    return decode_record_file(bytes, out);
}
bool decode_airports(std::span<const std::uint8_t> bytes, std::vector<AirportRecord>& out) {
    return decode_record_file(bytes, out);
}
bool decode_intersections(std::span<const std::uint8_t> bytes, std::vector<IntersectionRecord>& out) {
    return decode_record_file(bytes, out);
}
bool decode_navaids(std::span<const std::uint8_t> bytes, std::vector<NavaidRecord>& out) {
    return decode_record_file(bytes, out);
}

// Records with equal idents may change their order: with 2a, 2b, 1, where 2a and 2b have the same
// ident, the first swap gives 1, 2b, 2a. A stable sort would give a different result here.
void sort_runways(std::vector<RunwayRecord>& runways) {
    // Selection sort: only a strictly smaller ident replaces the smallest so
    // far, and whole records change places.
    for (std::size_t i = 0; i < runways.size(); ++i) {
        std::size_t smallest = i;
        for (std::size_t j = i + 1; j < runways.size(); ++j)
            if (text_less(runways[j].ident, runways[smallest].ident)) smallest = j;
        if (smallest != i) std::swap(runways[i], runways[smallest]);
    }
}

bool decode_runways(std::span<const std::uint8_t> file, std::int64_t position, std::int64_t count,
                    std::vector<RunwayRecord>& out) {
    out.clear();
    if (count < 1 || position < 1) return false;
    const std::int64_t first = position - 1;
    // The count is checked by division first, which keeps count * size within the file size and
    // out of overflow. The second test then compares the 0-based start with the last start that
    // still leaves room for all the records.
    if (count > static_cast<std::int64_t>(file.size() / RunwayRecord::size) ||
        first > static_cast<std::int64_t>(file.size()) - count * static_cast<std::int64_t>(RunwayRecord::size))
        return false;
    out.resize(static_cast<std::size_t>(count));
    decode_records(file.data() + first, out.size(), out.data());
    sort_runways(out);
    return true;
}

NavDatabase::NavDatabase(std::filesystem::path data_folder) : data_folder_(std::move(data_folder)) {}

// Only collects the message; printing is left to whoever reads the list. The list is not cleared
// by the loaders, so loading again adds to the earlier messages.
void NavDatabase::report(std::string_view file, std::string_view what) {
    std::string msg = "NAV DATABASE ERROR: \\Data\\";
    msg += file;
    msg += ": ";
    msg += what;
    errors.push_back(std::move(msg));
}

// The table is empty after a failure, and the caller learns of it only through `errors`.
template <class Record>
void NavDatabase::load_records(std::string_view name, std::vector<Record>& table) {
    std::string error;
    if (!load_record_file(file(name), table, error)) {
        report(name, error);
    } else if (table.empty()) {
        // A database without a single airport, navaid or fix finds nothing
        // and lets a route take whatever is left: an empty file is named.
        report(name, "holds no records");
    }
}

void NavDatabase::load_mouse_list() { load_records(dbfile::cdu_keys, cdu_keys); }
void NavDatabase::load_airports() { load_records(dbfile::airports, airports); }
void NavDatabase::load_intersections() {
    load_records(dbfile::intersections, intersections);
}
void NavDatabase::load_vors() { load_records(dbfile::vors, vors); }
void NavDatabase::load_ndbs() { load_records(dbfile::ndbs, ndbs); }

void NavDatabase::load_ident_indexes() {
    // Starting from a fresh object keeps entries of an earlier load from mixing with the new ones.
    ids = IdentIndexes{};
    std::string error;
    if (!read_ident_indexes(file(dbfile::ident_indexes), ids, error)) report(dbfile::ident_indexes, error);
}

// Two files fill the same structure. Each is read and reported on its own, so a fault in the
// region letters does not keep the speed table from being read.
void NavDatabase::load_vspeed_tables() {
    vspeeds = VSpeedTables{};
    std::string error;
    std::string why;
    if (const auto text = read_whole_file(file(dbfile::region_letters), letters_max_file_size, &why); !text) {
        report(dbfile::region_letters, why);
    } else if (!decode_region_letters({reinterpret_cast<const char*>(text->data()), text->size()}, vspeeds,
                                      error)) {
        report(dbfile::region_letters, error);
    }
    if (const auto bytes = read_whole_file(file(dbfile::vspeeds), record_file_max_size, &why); !bytes) {
        report(dbfile::vspeeds, why);
    } else if (!decode_speed_table(*bytes, vspeeds, error)) {
        report(dbfile::vspeeds, error);
    }
}

void NavDatabase::load_airway_index() {
    airway_header = AirwayHeader{};
    std::string error;
    if (!read_airway_header(file(dbfile::airways), airway_header, error)) report(dbfile::airways, error);
}

void NavDatabase::load_magvar() {
    std::string error;
    magvar_ = MagvarGrid::load(file(dbfile::magvar), &error);
    // Set even when the load failed, so that magvar() does not read and report a bad file again at
    // each look-up.
    magvar_loaded_ = true;
    if (!error.empty()) report(dbfile::magvar, error);
}

const MagvarGrid& NavDatabase::magvar() const {
    // The first look-up without a loaded grid changes the object although the method is const: it
    // fills the grid and may add to `errors`. Calling load_magvar beforehand avoids this.
    if (!magvar_loaded_) const_cast<NavDatabase*>(this)->load_magvar();
    return magvar_;
}

void NavDatabase::load_all() {
    load_mouse_list();
    load_vspeed_tables();
    load_airports();
    load_vors();
    load_ndbs();
    load_intersections();
    load_ident_indexes();
    load_airway_index();
    load_magvar();
}

void NavDatabase::load_runways(std::vector<RunwayRecord>& table, std::int32_t position, std::int32_t count) {
    // Remembers how many messages were there before, so that only the ones added by this call are
    // printed.
    const std::size_t told = errors.size();
    load_runway_records(table, position, count);
    // Runways are read when a page asks, long after the start-up's list was
    // printed: a refusal is printed as it happens.
    for (std::size_t i = told; i < errors.size(); ++i) std::fprintf(stderr, "%s\n", errors[i].c_str());
}

void NavDatabase::load_runway_records(std::vector<RunwayRecord>& table, std::int32_t position, std::int32_t count) {
    table.clear();
    if (count < 1) return;  // an airport without runways: an empty table
    const InputFile runways(file(dbfile::runways), record_file_max_size);
    if (!runways.is_open()) return report(dbfile::runways, runways.why());
    const std::uint64_t length = static_cast<std::uint64_t>(count) * RunwayRecord::size;
    // The start is checked before it is subtracted from the size, which keeps the unsigned
    // difference from wrapping. In a file of 1000 bytes, position 901 leaves 100 bytes for the
    // runways.
    if (position < 1 || static_cast<std::uint64_t>(position) - 1 > runways.size() ||
        length > runways.size() - (static_cast<std::uint64_t>(position) - 1))
        return report(dbfile::runways, "runway position or count outside the file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!runways.read_at(static_cast<std::uint64_t>(position) - 1, bytes.data(), bytes.size()))
        return report(dbfile::runways, "unreadable");
    // The buffer begins with the first wanted record, so the position inside it is 1, whatever the
    // position in the file. The table comes back sorted by ident.
    decode_runways(bytes, 1, count, table);
    // After the sort a record's index no longer tells its place in the file, so the message gives
    // the position where the airport's runways begin.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (const std::string_view fault = record_fault(table[i]); !fault.empty()) {
            table.clear();
            return report(dbfile::runways, "runway record at " + std::to_string(position) + " " + std::string(fault));
        }
}

void NavDatabase::load_departure_runways(std::int32_t position, std::int32_t count) {
    load_runways(departure_runways, position, count);
}
void NavDatabase::load_arrival_runways(std::int32_t position, std::int32_t count) {
    load_runways(arrival_runways, position, count);
}

namespace {

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The entry of `folder` whose name equals `name` without regard to case.
std::optional<std::filesystem::path> find_entry(const std::filesystem::path& folder, std::string_view name) {
    std::error_code ec;
    const std::string wanted = upper(std::string(name));
    // The error_code forms do not throw on a file system error: a folder that is absent or cannot
    // be read ends the loop and counts as having no such entry.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (upper(it->path().filename().string()) == wanted) return it->path();
    return std::nullopt;
}

}  // namespace

bool check_magvar_file(const std::filesystem::path& data_folder, const std::filesystem::path& fs_folder) {
    // An entry of that name is enough: it is neither read nor replaced.
    if (find_entry(data_folder, dbfile::magvar)) return true;
    const auto scenery = find_entry(fs_folder, "SCENERY");
    const auto source = scenery ? find_entry(*scenery, "magdec.bgl") : std::nullopt;
    if (!source) return false;
    // Read as every file from outside is (a FIFO or a device in its place is
    // refused, never waited on), and written whole or not at all: a part
    // copy would be read as a grid at the next start.
    const std::optional<std::string> bytes = ws::read_regular_file(*source, nullptr, record_file_max_size);
    if (!bytes) return false;
    const std::filesystem::path target = data_folder / dbfile::magvar;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << *bytes;
    // Buffered bytes may reach the disk only at the close, so a full disk can show up as late as
    // here. The state is tested afterwards for that reason, and it also covers a failed open or
    // write.
    out.close();
    if (!out.fail()) return true;
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing; the result is false either way.
    std::filesystem::remove(target, ec);
    return false;
}

}  // namespace nc
