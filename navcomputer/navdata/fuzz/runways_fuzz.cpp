// The runway reader on arbitrary bytes with a position and count taken from
// the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "navcomputer/navdata/nav_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::int32_t position, count;
    std::memcpy(&position, data, 4);
    std::memcpy(&count, data + 4, 4);
    std::vector<nc::RunwayRecord> runways;
    if (nc::decode_runways(std::span<const std::uint8_t>(data + 8, size - 8), position, count, runways)) {
        for (std::size_t i = 1; i < runways.size(); ++i)
            if (nc::text_less(runways[i].ident, runways[i - 1].ident)) __builtin_trap();
    }
    return 0;
}
