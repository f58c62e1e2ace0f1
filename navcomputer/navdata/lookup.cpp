/*
 * Resolves idents by scanning the database's index strings, where the number of an entry is also
 * the number of its record in the matching table. Waypoint and airport look-ups end with that
 * number. The airway look-up goes on to read the records and their fixes from the airways file,
 * then marks the entry and exit fixes the caller has set. Results gather in objects owned by the
 * caller, so what a candidate list holds before a call matters.
 */
#include "navcomputer/navdata/lookup.h"

#include <cmath>
#include <cstring>

#include "navcomputer/navdata/input_file.h"
#include "navcomputer/navdata/magvar_grid.h"

namespace nc {

namespace {

// Calls f(entry number) for every whole entry of `index` equal to `key`,
// whose length is the entry width: entry by entry, so that a text spanning
// two entries never counts.
template <std::size_t W, class F>
void for_each_entry_of(std::string_view index, const char* key, F& f) {
    const std::size_t n = index.size() / W;
    const char* p = index.data();
    for (std::size_t i = 0; i < n; ++i, p += W)
        if (std::memcmp(p, key, W) == 0) f(i);
}

// The key's length selects the entry width, so callers build the key with index_entry first; a key
// of some other length matches nothing. The scan has no early stop: f runs for each match, and a
// caller that wants just one must ignore the rest.
template <class F>
void for_each_entry(std::string_view index, std::string_view key, F&& f) {
    switch (key.size()) {
        case navaid_entry_width: return for_each_entry_of<navaid_entry_width>(index, key.data(), f);
        case airport_entry_width: return for_each_entry_of<airport_entry_width>(index, key.data(), f);
        case intersection_entry_width: return for_each_entry_of<intersection_entry_width>(index, key.data(), f);
        case airway_entry_width: return for_each_entry_of<airway_entry_width>(index, key.data(), f);
        default: break;
    }
}

// Appends the matches of `key` in `index` whose record exists in a table of
// `table_size` records.
void append_matches(std::string_view index, std::string_view key, std::size_t table_size, CandidateKind kind,
                    CandidateList& list) {
    for_each_entry(index, key, [&](std::size_t record) {
        // An index entry beyond the end of the table has no record to point at and is passed over.
        if (record >= table_size) return;
        list.entries.push_back({static_cast<std::int32_t>(record), kind});
        ++list.candidate_count;
    });
}

bool append_first_of(const WaypointIdentList& ids, std::string_view t, CandidateKind kind, CandidateList& list) {
    // A default WaypointIdentList holds an empty function, and calling that would throw.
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
    // A list left at -1 by a rejected ident starts again at 0. The resize then makes the entries
    // agree with the count before new matches go behind them.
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
    // Only matches added by this call count: with 2 candidates held before and none found here,
    // the count still equals `before` and the created list is searched.
    if (list.candidate_count != before) return;
    if (append_first_of(created, t, candidate_created, list)) return;
    append_first_of(pilot, t, candidate_pilot, list);
}

std::optional<std::int32_t> find_airport(const NavDatabase& db, std::string_view ident) {
    const std::string_view t = trim_blanks(ident);
    if (t.empty() || t.size() >= airport_entry_width) return std::nullopt;
    std::optional<std::int32_t> found;
    // The scan runs on after a hit, so !found keeps the lowest entry number that has a record in
    // the table.
    for_each_entry(db.ids.airport_index, index_entry(t, airport_entry_width), [&](std::size_t record) {
        if (!found && record < db.airports.size()) found = static_cast<std::int32_t>(record);
    });
    return found;
}

bool is_known_airport(const NavDatabase& db, std::string_view ident) { return find_airport(db, ident).has_value(); }

namespace {

// Reads n bytes at a 1-based position; false when they are not all inside
// the file.
bool read_at(const InputFile& file, std::int64_t position, std::size_t n, std::vector<std::uint8_t>& out) {
    // n is compared with the size first so that the subtraction cannot wrap. In a 100-byte file,
    // 10 bytes can start at position 91 at the latest: 90 > 90 is false, 91 > 90 is true.
    if (position < 1 || n > file.size() || static_cast<std::uint64_t>(position - 1) > file.size() - n) return false;
    out.resize(n);
    return file.read_at(static_cast<std::uint64_t>(position - 1), out.data(), n);
}

void find_from_to(AirwayResult& r) {
    r.from_index = airway_not_found;
    r.to_index = airway_not_found;
    r.from_ident = FixedText<5>(trimmed(r.from_ident));
    r.to_ident = FixedText<5>(trimmed(r.to_ident));
    const std::string_view from = trimmed(r.from_ident);
    const std::string_view to = trimmed(r.to_ident);
    // Until both ends are found, a later match replaces an earlier one. With the fixes A, B, A, C,
    // going from A to C gives 2 and 3, not 0 and 3. Equal entry and exit idents both get the first
    // match.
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
    result.record_starts.clear();
    const std::string_view t = trim_blanks(name);
    std::vector<std::size_t> records;
    if (!t.empty() && t.size() < airway_entry_width)
        for_each_entry(db.airway_header.airway_index, index_entry(t, airway_entry_width),
                       [&](std::size_t k) { records.push_back(k); });
    if (records.empty()) {
        find_from_to(result);
        return true;
    }
    const InputFile file(db.file(dbfile::airways), record_file_max_size);
    auto fail = [&] {
        result.fixes.clear();
        result.record_starts.clear();
        result.from_index = result.to_index = airway_not_found;
        return false;
    };
    if (!file.is_open()) return fail();
    std::vector<std::uint8_t> bytes;
    for (std::size_t k : records) {
        const std::int64_t position =
            static_cast<std::int64_t>(k) * AirwayRecord::size + db.airway_header.airway_record_base;
        if (!read_at(file, position, AirwayRecord::size, bytes)) return fail();
        AirwayRecord rec;
        decode_at(bytes.data(), rec);
        if (trimmed(rec.name) != t) return true;  // ends at once, indexes unchanged
        result.last_fix = rec.last_fix;
        // last_fix is the index of the last fix, so 4 means 5 fixes and -1 a record without fixes.
        // A smaller value would turn into a huge unsigned count.
        if (rec.last_fix < -1) return fail();
        const std::size_t count = static_cast<std::size_t>(rec.last_fix + 1);
        if (count == 0) continue;
        if (!read_at(file, rec.fix_position, count * AirwayFixEntry::size, bytes)) return fail();
        const std::size_t first = result.fixes.size();
        // Noted before the fixes are appended: after a first record of 5 fixes the next one starts
        // at 5. A record without fixes gets no start.
        result.record_starts.push_back(static_cast<std::int32_t>(first));
        result.fixes.resize(first + count);
        for (std::size_t j = 0; j < count; ++j) decode_at(bytes.data() + j * AirwayFixEntry::size, result.fixes[first + j]);
    }
    find_from_to(result);
    return true;
}

float read_magvar(const std::filesystem::path& path, float lat, float lon) {
    const auto offset = magvar_cell_offset(lat, lon);
    if (!offset) return 0.0f;
    const InputFile file(path, magvar_max_file_size);
    std::uint8_t bytes[2];
    if (!file.read_at(*offset, bytes, 2)) return 0.0f;
    return static_cast<float>(le::i16(bytes) * magvar_unit);
}

}  // namespace nc
