/*
 * Loads the magnetic-variation grid into memory and reads single cells from it. One function
 * computes the cell offsets, and the file-based read_magvar uses it too, so both address the same
 * bytes. A grid that failed to load stays empty, and the bounds check of the look-up then gives 0.
 */
#include "navcomputer/navdata/magvar_grid.h"

#include <algorithm>
#include <cmath>

#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/input_file.h"
#include "navcomputer/navdata/records.h"

namespace nc {

std::optional<std::size_t> magvar_cell_offset(float lat, float lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) return std::nullopt;
    const double phi = std::trunc(static_cast<double>(lat));
    double lambda = std::trunc(static_cast<double>(lon));
    // Truncation goes toward zero: -8.6 becomes -8 and then 352, while -0.5 shares cell 0 with
    // 0.5.
    if (lambda < 0) lambda += 360.0;
    if (phi < -90 || phi > 90 || lambda < 0 || lambda >= magvar_columns) return std::nullopt;
    return magvar_offset(static_cast<int>(phi), static_cast<int>(lambda));
}

MagvarGrid MagvarGrid::load(const std::filesystem::path& path, std::string* error) {
    MagvarGrid grid;
    const InputFile file(path, magvar_max_file_size);
    std::string why;
    if (!file.is_open()) {
        if (file.why() != "no such file") why = file.why();  // no grid copied: no variation, as before
    } else {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
        if (!file.read_at(0, bytes.data(), bytes.size())) why = "unreadable";
        else if (why = magvar_grid_fault(bytes); why.empty()) {
            // Gives a grid kept in memory one fixed length, whatever the file's.
            bytes.resize(magvar_file_size);
            grid.bytes_ = std::move(bytes);
        }
    }
    if (error != nullptr) *error = why;
    return grid;
}

float MagvarGrid::at(float lat, float lon) const {
    const auto offset = magvar_cell_offset(lat, lon);
    if (!offset || *offset + 2 > bytes_.size()) return 0.0f;
    return static_cast<float>(le::i16(bytes_.data() + *offset) * magvar_unit);
}

}  // namespace nc
