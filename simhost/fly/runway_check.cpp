#include "simhost/fly/runway_check.h"

#include "simhost/airports.h"

namespace fly {

std::optional<std::string> runway_at(std::span<const std::uint8_t> runways, std::span<const std::uint8_t> airports,
                                     double lat, double lon) {
    return simhost::AirportTable(airports, runways).runway_at(lat, lon, kOnRunwayNm);
}

std::filesystem::path runway_file(const std::filesystem::path& simroot) { return simhost::runway_file(simroot); }

std::filesystem::path airport_file(const std::filesystem::path& simroot) { return simhost::airport_file(simroot); }

}  // namespace fly
