#include "simhost/airports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "navcomputer/navdata/records.h"
#include "platform/winsys/file_read.h"
#include "platform/winsys/profile.h"
#include "simhost/radio/geometry.h"

namespace simhost {

namespace {

constexpr double kNmPerFoot = 1.0 / 6076.12;

// A database file's bytes, whole records of `record_size`; none when it is
// missing, and none with the file named and the reason when it cannot be
// taken (not a regular file, unreadable, a record cut off).
std::vector<std::uint8_t> read_records(const std::filesystem::path& p, std::size_t record_size) {
    std::string why;
    const std::optional<std::string> bytes = ws::read_regular_file(p, &why, nc::record_file_max_size);
    if (bytes && bytes->empty()) why = "holds no records";
    if (bytes && bytes->size() % record_size != 0) why = "ends in a truncated record";
    if (!why.empty()) {
        if (why != "no such file")
            std::cerr << "simhost: " << ws::file_failure(p, "refused: " + why) << "; no airports to start at\n";
        return {};
    }
    return {bytes->begin(), bytes->end()};
}

// A position on the earth (degrees).
bool on_earth(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::pair<double, double> Runway::far_end() const {
    const radio::LatLon end = radio::destination({lat, lon}, heading, length_ft * kNmPerFoot);
    return {end.lat, end.lon};
}

const Runway* Airport::runway(std::string_view ident) const {
    const auto bare = [](std::string_view s) {
        std::string u = upper(s);
        return u.starts_with("RW") ? u.substr(2) : u;
    };
    const std::string want = bare(ident);
    for (const Runway& r : runways)
        if (bare(r.ident) == want) return &r;
    return nullptr;
}

AirportTable::AirportTable(std::span<const std::uint8_t> airports, std::span<const std::uint8_t> runways) {
    const std::size_t runway_count = runways.size() / nc::RunwayRecord::size;
    for (std::size_t i = 0; i + nc::AirportRecord::size <= airports.size(); i += nc::AirportRecord::size) {
        nc::AirportRecord rec;
        nc::decode_at(airports.data() + i, rec);
        Airport a;
        a.icao = std::string(nc::trimmed(rec.icao));
        a.lat = rec.lat;
        a.lon = rec.lon;
        a.elevation_ft = rec.elevation;
        if (a.icao.empty() || !on_earth(a.lat, a.lon)) {
            ++skipped_;
            continue;
        }
        // The runway table holds the airport's runways from a 1-based byte position.
        const std::int64_t first = (std::int64_t{rec.runway_record} - 1) / static_cast<std::int64_t>(nc::RunwayRecord::size);
        for (std::int64_t k = 0; k < rec.runway_count && first >= 0; ++k) {
            const std::int64_t at = first + k;
            if (at >= static_cast<std::int64_t>(runway_count)) break;
            nc::RunwayRecord r;
            nc::decode_at(runways.data() + static_cast<std::size_t>(at) * nc::RunwayRecord::size, r);
            if (!on_earth(r.lat, r.lon) || !(r.heading >= 0 && r.heading <= 360)) {
                ++skipped_;
                continue;
            }
            Runway rw;
            rw.ident = std::string(nc::trimmed(r.ident));
            rw.lat = r.lat;
            rw.lon = r.lon;
            rw.heading = r.heading;
            rw.length_ft = std::max(0, r.length);
            rw.ils_mhz = std::isfinite(r.ils_freq) && r.ils_freq > 0 ? r.ils_freq : 0.0;
            rw.ils_course = std::isfinite(r.front_course) ? r.front_course : r.heading;
            a.runways.push_back(std::move(rw));
        }
        airports_.push_back(std::move(a));
    }
}

std::shared_ptr<const AirportTable> AirportTable::load(const std::filesystem::path& simroot) {
    static std::mutex lock;
    static std::map<std::filesystem::path, std::shared_ptr<const AirportTable>> loaded;
    const std::lock_guard<std::mutex> hold(lock);
    auto& slot = loaded[simroot];
    if (!slot) {
        const auto a = read_records(airport_file(simroot), nc::AirportRecord::size);
        const auto r = read_records(runway_file(simroot), nc::RunwayRecord::size);
        slot = std::make_shared<const AirportTable>(a, r);
        if (slot->skipped() > 0)
            std::cerr << "simhost: " << ws::file_failure(navdata_folder(simroot), "")
                      << slot->skipped() << " airport or runway records with a position off the earth left out\n";
    }
    return slot;
}

const Airport* AirportTable::find(std::string_view icao) const {
    const std::string want = upper(icao);
    for (const Airport& a : airports_)
        if (a.icao == want) return &a;
    return nullptr;
}

std::vector<const Airport*> AirportTable::near(double lat, double lon, double nm) const {
    std::vector<const Airport*> out;
    const double dlat = nm / 60.0;
    for (const Airport& a : airports_) {
        if (std::fabs(a.lat - lat) > dlat) continue;
        if (radio::distance_nm({lat, lon}, {a.lat, a.lon}) <= nm) out.push_back(&a);
    }
    return out;
}

std::optional<std::string> AirportTable::runway_at(double lat, double lon, double margin_nm) const {
    for (const Airport& a : airports_)
        for (const Runway& r : a.runways) {
            // Flat within a runway's length: north and east of the threshold in NM.
            double dlon = lon - r.lon;
            if (dlon > 180) dlon -= 360;
            if (dlon < -180) dlon += 360;
            const double north = (lat - r.lat) * 60.0;
            const double east = dlon * 60.0 * std::cos(r.lat * radio::kDeg);
            const double h = r.heading * radio::kDeg;
            const double along = north * std::cos(h) + east * std::sin(h);
            const double across = std::fabs(east * std::cos(h) - north * std::sin(h));
            const bool at_threshold = std::hypot(north, east) <= margin_nm;
            const bool on_centre_line = along >= 0 && along <= r.length_ft * kNmPerFoot && across <= margin_nm;
            if (at_threshold || on_centre_line) return a.icao + " " + r.ident;
        }
    return std::nullopt;
}

std::filesystem::path navdata_folder(const std::filesystem::path& simroot) {
    return simroot / "Skyrail Software" / "Waypoint Navigator" / "Data";
}

std::filesystem::path airport_file(const std::filesystem::path& simroot) {
    return navdata_folder(simroot) / std::string(nc::dbfile::airports);
}

std::filesystem::path runway_file(const std::filesystem::path& simroot) {
    return navdata_folder(simroot) / std::string(nc::dbfile::runways);
}

}  // namespace simhost
