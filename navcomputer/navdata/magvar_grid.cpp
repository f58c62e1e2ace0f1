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
    if (lambda < 0) lambda += 360.0;
    if (phi < -90 || phi > 90 || lambda < 0 || lambda >= magvar_columns) return std::nullopt;
    return magvar_offset(static_cast<int>(phi), static_cast<int>(lambda));
}

MagvarGrid MagvarGrid::load(const std::filesystem::path& path) {
    MagvarGrid grid;
    const InputFile file(path);
    if (!file.is_open()) return grid;
    grid.bytes_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), magvar_file_size)));
    if (!file.read_at(0, grid.bytes_.data(), grid.bytes_.size())) grid.bytes_.clear();
    return grid;
}

float MagvarGrid::at(float lat, float lon) const {
    const auto offset = magvar_cell_offset(lat, lon);
    if (!offset || *offset + 2 > bytes_.size()) return 0.0f;
    return static_cast<float>(le::i16(bytes_.data() + *offset) * magvar_unit);
}

}  // namespace nc
