#include "simhost/fly/runway_check.h"

#include <algorithm>
#include <cmath>

#include "navcomputer/navdata/records.h"
#include "simhost/fly/geo.h"

namespace fly {

namespace {

constexpr double kNmPerFoot = 1.0 / 6076.12;

std::filesystem::path data_folder(const std::filesystem::path& simroot) {
    return simroot / "Skyrail Software" / "Waypoint Navigator" / "Data";
}

// The airport whose runway table holds the record at a 1-based position.
std::string airport_of(std::span<const std::uint8_t> airports, std::int64_t position) {
    for (std::size_t i = 0; i + nc::AirportRecord::size <= airports.size(); i += nc::AirportRecord::size) {
        nc::AirportRecord a;
        nc::decode_at(airports.data() + i, a);
        const std::int64_t end = a.runway_record + std::int64_t{a.runway_count} * nc::RunwayRecord::size;
        if (position >= a.runway_record && position < end) return std::string(nc::trimmed(a.icao));
    }
    return "?";
}

}  // namespace

std::optional<std::string> runway_at(std::span<const std::uint8_t> file, std::span<const std::uint8_t> airports,
                                     double lat, double lon) {
    const std::size_t count = file.size() / nc::RunwayRecord::size;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = file.data() + i * nc::RunwayRecord::size;
        nc::RunwayRecord r;
        nc::decode_at(p, r);
        if (!std::isfinite(r.lat) || !std::isfinite(r.lon) || !std::isfinite(r.heading)) continue;
        // Flat within a runway's length: north and east of the threshold in NM.
        double dlon = lon - r.lon;
        if (dlon > 180) dlon -= 360;
        if (dlon < -180) dlon += 360;
        const double north = (lat - r.lat) * 60.0;
        const double east = dlon * 60.0 * std::cos(r.lat * geo::kRad);
        const double h = r.heading * geo::kRad;
        const double along = north * std::cos(h) + east * std::sin(h);
        const double across = std::fabs(east * std::cos(h) - north * std::sin(h));
        const double length = std::max(0, r.length) * kNmPerFoot;
        const bool at_threshold = std::hypot(north, east) <= kOnRunwayNm;
        const bool on_centre_line = along >= 0 && along <= length && across <= kOnRunwayNm;
        if (at_threshold || on_centre_line)
            return airport_of(airports, static_cast<std::int64_t>(i * nc::RunwayRecord::size) + 1) + " " +
                   std::string(nc::trimmed(r.ident));
    }
    return std::nullopt;
}

std::filesystem::path runway_file(const std::filesystem::path& simroot) {
    return data_folder(simroot) / std::string(nc::dbfile::runways);
}

std::filesystem::path airport_file(const std::filesystem::path& simroot) {
    return data_folder(simroot) / std::string(nc::dbfile::airports);
}

}  // namespace fly
