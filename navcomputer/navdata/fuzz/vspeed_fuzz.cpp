// The takeoff tables on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "navcomputer/navdata/db_files.h"

// Runs both table decoders on the same bytes. The region codes are checked even when the letters
// are refused, because each must remain a valid index into the six speed regions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nc::VSpeedTables t;
    std::string error;
    nc::decode_region_letters(std::string_view(reinterpret_cast<const char*>(data), size), t, error);
    for (const auto& row : t.region_table)
        for (auto v : row)
            if (v < 0 || v > 5) __builtin_trap();
    nc::decode_speed_table(std::span<const std::uint8_t>(data, size), t, error);
    return 0;
}
