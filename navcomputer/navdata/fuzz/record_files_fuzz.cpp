// The whole-file record readers on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "navcomputer/navdata/nav_database.h"

// Gives the same bytes to four decoders. The last three only have to return without crashing,
// while an airport file that is accepted must also account for every input byte, with no partial
// record left over.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::vector<nc::AirportRecord> airports;
    std::vector<nc::IntersectionRecord> intersections;
    std::vector<nc::NavaidRecord> navaids;
    std::vector<nc::CduKeyRecord> keys;
    if (nc::decode_airports(bytes, airports) && airports.size() * nc::AirportRecord::size != size) __builtin_trap();
    nc::decode_intersections(bytes, intersections);
    nc::decode_navaids(bytes, navaids);
    nc::decode_cdu_keys(bytes, keys);
    return 0;
}
