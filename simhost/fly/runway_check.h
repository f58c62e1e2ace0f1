#pragma once
// Where a flight may start: on a runway of the navigation database, within
// 0.1 NM of a threshold or of the centre line between the threshold and
// the runway's far end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace fly {

inline constexpr double kOnRunwayNm = 0.1;

// The runway ("EDDH RW05") a position lies on, from the bytes of the
// runway file and the airport file (which names the runways' airports);
// nullopt on none.
std::optional<std::string> runway_at(std::span<const std::uint8_t> runways, std::span<const std::uint8_t> airports,
                                     double lat, double lon);

// The runway and airport files of a laid-out simulator root.
std::filesystem::path runway_file(const std::filesystem::path& simroot);
std::filesystem::path airport_file(const std::filesystem::path& simroot);

}  // namespace fly
