// The magnetic-variation reader on a grid file of arbitrary bytes, at a
// position taken from the input.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "navcomputer/navdata/lookup.h"

// The first 8 bytes of input become the position and the rest becomes the grid file, so shorter
// inputs are skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    struct Scratch {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("navdata-magvar-fuzz-" + std::to_string(::getpid()));
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    };
    static const Scratch scratch;
    float lat, lon;
    // Copying raw bytes allows every float pattern, including NaN, infinities and positions far
    // off the globe.
    std::memcpy(&lat, data, 4);
    std::memcpy(&lon, data + 4, 4);
    {
        std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 8), static_cast<std::streamsize>(size - 8));
    }
    const float v = nc::read_magvar(scratch.path, lat, lon);
    // A 16-bit count reaches at most 32768 in size, which is 180.224 degrees at 0.0055 each; the
    // extra 1 leaves room for rounding.
    if (!std::isfinite(v) || std::fabs(v) > 32768 * 0.0055 + 1) __builtin_trap();
    return 0;
}
