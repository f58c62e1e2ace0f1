#pragma once
// The magnetic-variation grid ("magdec.fmc") held in memory: read once,
// then every look-up is an index into the bytes.
//
// The variation at a position is the cell of its truncated whole degrees
// (east longitudes 0..359); a position off the grid, not finite, or whose
// cell the file does not hold reads 0.  A file that is no grid (magvar_grid_fault)
// is not taken.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nc {

// The byte offset of a position's cell in the grid file, nothing off the grid.
std::optional<std::size_t> magvar_cell_offset(float lat, float lon);

class MagvarGrid {
public:
    MagvarGrid() = default;
    // The grid of a file; without one (a missing file, or one that is no
    // grid: `error` then says why) every cell reads 0.
    static MagvarGrid load(const std::filesystem::path& path, std::string* error = nullptr);

    // Degrees, east positive.
    float at(float lat, float lon) const;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace nc
