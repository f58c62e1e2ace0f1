#include "simhost/fly/gen/gen_world.h"

#include <map>

#include "navcomputer/navdata/fixed_text.h"
#include "navcomputer/navdata/nav_database.h"
#include "simhost/radio/stations.h"

namespace fly::gen {

namespace {

// The steepest glide slope drawn: a steep one in a tailwind asks more than
// the aircraft descends at idle, a limit the shipped table flies already.
constexpr double kSteepestGlideDeg = 3.5;

std::string text(std::string_view v) { return std::string(v); }

}  // namespace

std::optional<World> load_world(const std::filesystem::path& simroot, std::string& error) {
    const std::filesystem::path data = simroot / "Skyrail Software" / "Waypoint Navigator" / "Data";
    nc::NavDatabase db(data);
    db.load_airports();
    db.load_vors();
    db.load_ndbs();
    db.load_intersections();
    const auto runways = nc::read_whole_file(data / nc::dbfile::runways);
    if (db.airports.empty() || !runways) {
        error = "no airports or runways in " + data.string();
        return std::nullopt;
    }
    World w;
    std::map<std::string, int> names;  // how many points of the database share an ident
    for (const auto& a : db.airports) {
        Airport out{text(nc::trimmed(a.icao)), a.lat, a.lon, a.elevation, {}};
        ++names[out.icao];
        std::vector<nc::RunwayRecord> list;
        if (a.runway_count > 0 && nc::decode_runways(*runways, a.runway_record, a.runway_count, list))
            for (const auto& r : list)
                out.runways.push_back({text(nc::trimmed(r.ident)), r.lat, r.lon, r.heading, r.length});
        w.airports.push_back(std::move(out));
    }
    for (const auto& v : db.ndbs) ++names[text(nc::trimmed(v.ident))];
    for (const auto& v : db.intersections) ++names[text(nc::trimmed(v.ident))];
    for (const auto& v : db.vors) ++names[text(nc::trimmed(v.ident))];
    for (const auto& v : db.vors) {
        const std::string ident = text(nc::trimmed(v.ident));
        if (names[ident] == 1) w.beacons.push_back({ident, v.lat, v.lon});
    }
    const auto stations = simhost::radio::StationTable::load((simroot / "SCENERY" / "radios.bin").string());
    if (!stations) {
        error = "no radio stations in " + (simroot / "SCENERY" / "radios.bin").string();
        return std::nullopt;
    }
    for (const auto& s : stations->stations()) {
        if (s.kind != simhost::radio::Kind::Localizer || s.glide < 0 || !s.has_threshold || s.airport.empty() || s.runway.empty())
            continue;
        const double angle = stations->at(s.glide).glide_angle;
        if (angle <= 0 || angle > kSteepestGlideDeg) continue;
        w.ils.push_back({s.airport, s.runway, s.course, angle});
    }
    if (w.ils.empty()) {
        error = "no ILS with a glide slope in the radio stations";
        return std::nullopt;
    }
    return w;
}

}  // namespace fly::gen
