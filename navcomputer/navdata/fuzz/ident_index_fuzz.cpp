// The ident index file on arbitrary bytes, then lookups over what it gave
// against tables that may be shorter than the indexes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "navcomputer/navdata/lookup.h"

// Decodes the indexes straight into a database object, sizes the record tables to suit and runs
// each key through both lookups. A lookup that returns a record number outside its table traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nc::NavDatabase db("/nonexistent");
    std::string error;
    if (!nc::decode_ident_indexes(std::span<const std::uint8_t>(data, size), db.ids, error)) return 0;
    // VOR entries are 4 characters and airport entries 5, so dividing by 8 and 10 leaves those
    // tables half as long as their indexes: 32 characters name 8 VORs, but only 4 records exist.
    // The NDB and intersection tables match their indexes.
    db.vors.resize(db.ids.vor_index.size() / 8);
    db.ndbs.resize(db.ids.ndb_index.size() / 4);
    db.intersections.resize(db.ids.intersection_index.size() / 6);
    db.airports.resize(db.ids.airport_index.size() / 10);
    nc::CandidateList list;
    for (const char* key : {"A", "AB", "ABC", "ABCD", "ABCDE", "*", " * "}) {
        list.reset();
        nc::find_waypoint_candidates(db, key, list);
        for (const auto& c : list.entries) {
            const std::size_t limit = c.candidate_kind == nc::candidate_vor ? db.vors.size()
                                      : c.candidate_kind == nc::candidate_ndb ? db.ndbs.size()
                                                                              : db.intersections.size();
            // The cast turns a negative record number into a huge one, so this one comparison
            // catches both ends of the range.
            if (static_cast<std::size_t>(c.candidate_record) >= limit) __builtin_trap();
        }
        if (const auto a = nc::find_airport(db, key); a && static_cast<std::size_t>(*a) >= db.airports.size())
            __builtin_trap();
    }
    return 0;
}
