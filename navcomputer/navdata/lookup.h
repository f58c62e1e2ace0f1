#pragma once
// Ident lookup, airways and magnetic variation over the navigation database.
// Index strings are matched entry by entry: a key only ever matches a whole
// entry, never a text that straddles two entries.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "navcomputer/navdata/nav_database.h"

namespace nc {

enum CandidateKind : std::int16_t {
    candidate_vor = 0,
    candidate_intersection = 1,
    candidate_ndb = 2,
    candidate_created = 7,  // an entry of the created-waypoint list
    candidate_pilot = 8,    // an entry of the pilot-waypoint list
};

struct WaypointCandidate {
    std::int32_t candidate_record = 0;  // index into the table of the kind
    std::int16_t candidate_kind = 0;
    friend bool operator==(const WaypointCandidate&, const WaypointCandidate&) = default;
};

// The candidate list; the lookup appends behind what it holds.
struct CandidateList {
    std::vector<WaypointCandidate> entries;
    std::int32_t candidate_count = 0;  // -1: the ident was rejected
    void reset() {
        entries.clear();
        candidate_count = 0;
    }
};

// A list of waypoints outside the database (created or pilot-defined):
// how many there are and the ident of entry i.
struct WaypointIdentList {
    std::size_t count = 0;
    std::function<std::string_view(std::size_t)> ident_at;
};

// Every VOR, then NDB (idents of 1 to 3 characters) or intersection (4 or 5)
// of the ident, in index order; failing those the first created waypoint of
// that ident, then the first pilot waypoint. An empty ident or one of more
// than 5 characters sets candidate_count to -1.
void find_waypoint_candidates(const NavDatabase& db, std::string_view ident, CandidateList& list,
                              const WaypointIdentList& created = {}, const WaypointIdentList& pilot = {});

// True when the ident (without surrounding blanks) is a whole entry of the
// airport index.
bool is_known_airport(const NavDatabase& db, std::string_view ident);
// The record index of the first airport of that ident.
std::optional<std::int32_t> find_airport(const NavDatabase& db, std::string_view ident);

inline constexpr std::int32_t airway_not_found = 9999;

struct AirwayResult {
    std::vector<AirwayFixEntry> fixes;  // idents left-justified
    FixedText<5> from_ident;            // set by the caller: entry fix
    FixedText<5> to_ident;              // set by the caller: exit fix
    std::int32_t from_index = airway_not_found;
    std::int32_t to_index = airway_not_found;
    std::int16_t last_fix = 0;          // last-fix value of the record read last
    // Where each record of the airway begins in `fixes`: an airway of one
    // name may be several trails, and two fixes follow each other on the
    // airway only inside one record.
    std::vector<std::int32_t> record_starts;
    std::int32_t fix_count() const noexcept { return static_cast<std::int32_t>(fixes.size()); }
};

// Reads the fixes of every record of the airway, in index order, and finds
// the entry and exit fixes. An airway not in the index (or a name of more
// than 8 characters) leaves no fixes and both indexes 9999. Returns false on
// a database error (a record or fix outside the file): no fixes, indexes
// 9999.
bool load_airway(const NavDatabase& db, std::string_view name, AirwayResult& result);

// Magnetic variation, degrees east, from the grid file at `path` for the
// cell of the truncated whole degrees; 0 when it cannot be read.
float read_magvar(const std::filesystem::path& path, float lat, float lon);
// The same from the database's grid, held in memory since it was loaded.
inline float read_magvar(const NavDatabase& db, float lat, float lon) { return db.magvar().at(lat, lon); }

}  // namespace nc
