#include "navcomputer/navdata/lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace nc {

namespace {

// Calls f(entry number) for every entry of `index` equal to `key`, whose
// length is the entry width.
template <class F>
void for_each_entry(std::string_view index, std::string_view key, F&& f) {
    const std::size_t width = key.size();
    std::size_t p = index.find(key);
    while (p != std::string_view::npos) {
        if (p % width == 0) {
            f(p / width);
            p = index.find(key, p + width);
        } else {
            p = index.find(key, p + 1);
        }
    }
}

// Appends the matches of `key` in `index` whose record exists in a table of
// `table_size` records.
void append_matches(std::string_view index, std::string_view key, std::size_t table_size, CandidateKind kind,
                    CandidateList& list) {
    for_each_entry(index, key, [&](std::size_t record) {
        if (record >= table_size) return;
        list.entries.push_back({static_cast<std::int32_t>(record), kind});
        ++list.candidate_count;
    });
}

bool append_first_of(const WaypointIdentList& ids, std::string_view t, CandidateKind kind, CandidateList& list) {
    if (!ids.ident_at) return false;
    for (std::size_t i = 0; i < ids.count; ++i) {
        if (trim_blanks(ids.ident_at(i)) == t) {
            list.entries.push_back({static_cast<std::int32_t>(i), kind});
            ++list.candidate_count;
            return true;
        }
    }
    return false;
}

}  // namespace

void find_waypoint_candidates(const NavDatabase& db, std::string_view ident, CandidateList& list,
                              const WaypointIdentList& created, const WaypointIdentList& pilot) {
    const std::string_view t = trim_blanks(ident);
    if (t.empty() || t.size() > 5) {
        list.candidate_count = -1;
        return;
    }
    if (list.candidate_count < 0) list.candidate_count = 0;
    list.entries.resize(static_cast<std::size_t>(list.candidate_count));
    const std::int32_t before = list.candidate_count;
    if (t.size() <= 3) {
        const std::string key = index_entry(t, navaid_entry_width);
        append_matches(db.ids.vor_index, key, db.vors.size(), candidate_vor, list);
        append_matches(db.ids.ndb_index, key, db.ndbs.size(), candidate_ndb, list);
    } else {
        const std::string key = index_entry(t, intersection_entry_width);
        append_matches(db.ids.intersection_index, key, db.intersections.size(), candidate_intersection, list);
    }
    if (list.candidate_count != before) return;
    if (append_first_of(created, t, candidate_created, list)) return;
    append_first_of(pilot, t, candidate_pilot, list);
}

std::optional<std::int32_t> find_airport(const NavDatabase& db, std::string_view ident) {
    const std::string_view t = trim_blanks(ident);
    if (t.empty() || t.size() >= airport_entry_width) return std::nullopt;
    std::optional<std::int32_t> found;
    for_each_entry(db.ids.airport_index, index_entry(t, airport_entry_width), [&](std::size_t record) {
        if (!found && record < db.airports.size()) found = static_cast<std::int32_t>(record);
    });
    return found;
}

bool is_known_airport(const NavDatabase& db, std::string_view ident) { return find_airport(db, ident).has_value(); }

namespace {

class File {
public:
    explicit File(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = st.st_size;
    }
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool open() const noexcept { return fd_ >= 0; }
    // Reads n bytes at the 1-based position; false when they are not all
    // inside the file.
    bool read_at(std::int64_t position, std::size_t n, std::vector<std::uint8_t>& out) const {
        if (fd_ < 0 || position < 1 || position - 1 > size_ - static_cast<std::int64_t>(n)) return false;
        out.resize(n);
        return ::pread(fd_, out.data(), n, static_cast<off_t>(position - 1)) == static_cast<ssize_t>(n);
    }

private:
    int fd_;
    std::int64_t size_ = 0;
};

void find_from_to(AirwayResult& r) {
    r.from_index = airway_not_found;
    r.to_index = airway_not_found;
    r.from_ident = FixedText<5>(trimmed(r.from_ident));
    r.to_ident = FixedText<5>(trimmed(r.to_ident));
    const std::string_view from = trimmed(r.from_ident);
    const std::string_view to = trimmed(r.to_ident);
    for (std::size_t i = 0; i < r.fixes.size(); ++i) {
        auto& fix = r.fixes[i].ident;
        fix = FixedText<5>(trimmed(fix));
        if (trimmed(fix) == from) {
            r.from_index = static_cast<std::int32_t>(i);
            if (r.to_index != airway_not_found) return;
        }
        if (trimmed(fix) == to) {
            r.to_index = static_cast<std::int32_t>(i);
            if (r.from_index != airway_not_found) return;
        }
    }
}

}  // namespace

bool load_airway(const NavDatabase& db, std::string_view name, AirwayResult& result) {
    result.fixes.clear();
    const std::string_view t = trim_blanks(name);
    std::vector<std::size_t> records;
    if (!t.empty() && t.size() < airway_entry_width)
        for_each_entry(db.airway_header.airway_index, index_entry(t, airway_entry_width),
                       [&](std::size_t k) { records.push_back(k); });
    if (records.empty()) {
        find_from_to(result);
        return true;
    }
    const File file(db.file(dbfile::airways));
    auto fail = [&] {
        result.fixes.clear();
        result.from_index = result.to_index = airway_not_found;
        return false;
    };
    if (!file.open()) return fail();
    std::vector<std::uint8_t> bytes;
    for (std::size_t k : records) {
        const std::int64_t position =
            static_cast<std::int64_t>(k) * AirwayRecord::size + db.airway_header.airway_record_base;
        if (!file.read_at(position, AirwayRecord::size, bytes)) return fail();
        ByteReader r(bytes);
        const AirwayRecord rec = decode_airway_record(r);
        if (trimmed(rec.name) != t) return true;  // ends at once, indexes unchanged
        result.last_fix = rec.last_fix;
        if (rec.last_fix < -1) return fail();
        const std::size_t count = static_cast<std::size_t>(rec.last_fix + 1);
        if (count == 0) continue;
        if (!file.read_at(rec.fix_position, count * AirwayFixEntry::size, bytes)) return fail();
        ByteReader fr(bytes);
        for (std::size_t j = 0; j < count; ++j) result.fixes.push_back(decode_airway_fix(fr));
    }
    find_from_to(result);
    return true;
}

float read_magvar(const std::filesystem::path& path, float lat, float lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) return 0.0f;
    const double phi = std::trunc(static_cast<double>(lat));
    double lambda = std::trunc(static_cast<double>(lon));
    if (lambda < 0) lambda += 360.0;
    if (phi < -90 || phi > 90 || lambda < 0 || lambda >= magvar_columns) return 0.0f;
    const File file(path);
    std::vector<std::uint8_t> bytes;
    const auto offset = magvar_offset(static_cast<int>(phi), static_cast<int>(lambda));
    if (!file.read_at(static_cast<std::int64_t>(offset) + 1, 2, bytes)) return 0.0f;
    const auto v = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    return static_cast<float>(v * magvar_unit);
}

}  // namespace nc
