#include "simhost/fly/gen/gen_world.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>

#include "navcomputer/navdata/fixed_text.h"
#include "navcomputer/navdata/nav_database.h"
#include "simhost/radio/stations.h"

namespace fly::gen {

namespace {

std::string text(std::string_view v) { return std::string(v); }

// The steepest glide slope drawn: the ATR's steep approach (London City's
// 5.5 degrees); every angle up to it the stations give is drawn.
constexpr double kSteepestGlideDeg = 5.5;

}  // namespace

std::optional<std::string> frequency_shared(const simhost::radio::Station& ils, const std::vector<simhost::radio::Station>& all) {
    namespace radio = simhost::radio;
    constexpr double kStepNm = 0.5, kSameAntennaNm = 0.05, kSameCourseDeg = 1;
    const radio::LatLon start = ils.has_threshold ? ils.threshold : ils.pos;
    for (const radio::Station& o : all) {
        if (&o == &ils || o.frequency != ils.frequency || (o.kind != radio::Kind::Localizer && o.kind != radio::Kind::LocalizerOnly))
            continue;
        if (o.airport == ils.airport && o.runway == ils.runway) continue;
        // The same antenna listed again (for the runway's other end, say)
        // gives the same beam: whichever is tuned, the needle is the same.
        if (radio::distance_nm(o.pos, ils.pos) <= kSameAntennaNm && std::fabs(std::remainder(o.course - ils.course, 360.0)) <= kSameCourseDeg)
            continue;
        for (double d = kSharedFromNm; d <= kSharedApproachNm; d += kStepNm) {
            const radio::LatLon p = radio::destination(start, ils.course + 180.0, d);
            const double to_other = radio::distance_nm(o.pos, p);
            const bool in_front = std::fabs(std::remainder(radio::bearing_true(o.pos, p) - (o.course + 180.0), 360.0)) < 90.0;
            if (to_other > o.range_nm || !in_front || to_other >= radio::distance_nm(ils.pos, p)) continue;
            char b[220];
            std::snprintf(b, sizeof b,
                          "its localiser shares %.2f MHz with %s %s's (%s), nearer and heard from its front %.1f NM out on the approach: "
                          "the receiver tunes that one",
                          ils.frequency / 100.0, o.airport.c_str(), o.runway.c_str(), o.ident.c_str(), d);
            return std::string(b);
        }
    }
    return std::nullopt;
}

std::optional<std::string> glide_off_beam(const simhost::radio::Station& ils, const simhost::radio::Station& glide) {
    namespace radio = simhost::radio;
    if (!ils.has_path || glide.glide_angle <= 0) return std::nullopt;
    constexpr double kStepNm = 0.05;
    const double from_nm = kGlideNeededFromFt / (std::tan(glide.glide_angle * radio::kDeg) * radio::kFeetPerNm);
    // Down the beam from the antenna (it points along the course, so the
    // approach lies on its reciprocal), read as the receiver reads the
    // glide slope: the bearing from the path's origin against the course.
    const double to_origin = radio::distance_nm(ils.pos, ils.path_origin);
    // From out on the approach inward: the first place lost is where a crew
    // flying the beam loses it.
    for (double s = to_origin + kGlideOnBeamNm + 1; s >= 0; s -= kStepNm) {
        const radio::LatLon p = radio::destination(ils.pos, ils.course + 180.0, s);
        const double azimuth = radio::wrap180(radio::bearing_true(ils.path_origin, p) - ils.course - 180.0);
        const double along = radio::distance_nm(ils.path_origin, p) * std::cos(azimuth * radio::kDeg);
        if (along < from_nm || along > kGlideOnBeamNm || std::fabs(azimuth) <= radio::kGlideCoverageDeg) continue;
        char b[260];
        std::snprintf(b, sizeof b,
                      "its localiser's beam passes %.2f NM beside the glide path's origin %.1f NM out (%.0f ft up the path), "
                      "%.1f degrees off the glide slope's course (%.0f covered): the glide slope is lost on the way down",
                      radio::distance_nm(ils.path_origin, p) * std::fabs(std::sin(azimuth * radio::kDeg)), along,
                      along * radio::kFeetPerNm * std::tan(glide.glide_angle * radio::kDeg), std::fabs(azimuth), radio::kGlideCoverageDeg);
        return std::string(b);
    }
    return std::nullopt;
}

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
    std::map<std::string, const Airport*> airports;
    for (const Airport& a : w.airports) airports.emplace(a.icao, &a);
    for (const auto& s : stations->stations()) {
        if (s.kind != simhost::radio::Kind::Localizer || s.glide < 0 || !s.has_threshold || s.airport.empty() || s.runway.empty())
            continue;
        const double angle = stations->at(s.glide).glide_angle;
        if (angle <= 0) continue;
        // Steeper than an ATR's steep approach: a station's figure no crew
        // flies (the world holds one of 20 degrees).
        if (angle > kSteepestGlideDeg) {
            char b[120];
            std::snprintf(b, sizeof b, "a glide slope of %.2f degrees, steeper than the %.1f an ATR flies", angle, kSteepestGlideDeg);
            w.left_out.push_back({"ILS " + s.airport + " " + s.runway, b});
            continue;
        }
        // Every glide slope angle and localiser the world holds, but those
        // whose data disagree: the FMC builds the approach on the airport's
        // elevation, the radios the glide path on the threshold's, and the
        // glide slope's antenna stands about that high.
        const auto a = airports.find(s.airport);
        const double glide_ft = stations->at(s.glide).elevation_ft;
        const bool airport_off = a != airports.end() && std::fabs(a->second->elevation_ft - s.threshold_elevation_ft) > kElevationAgreesFt;
        if (airport_off || std::fabs(glide_ft - s.threshold_elevation_ft) > kElevationAgreesFt) {
            char b[200];
            std::snprintf(b, sizeof b,
                          "the airport's elevation of %d ft and its ILS threshold's of %.0f ft disagree with its glide slope's "
                          "antenna at %.0f ft (%.0f ft allowed)",
                          a != airports.end() ? a->second->elevation_ft : 0, s.threshold_elevation_ft, glide_ft, kElevationAgreesFt);
            w.left_out.push_back({"ILS " + s.airport + " " + s.runway, b});
            continue;
        }
        if (const auto off = glide_off_beam(s, stations->at(s.glide))) {
            w.left_out.push_back({"ILS " + s.airport + " " + s.runway, *off});
            continue;
        }
        if (const auto shared = frequency_shared(s, stations->stations())) {
            w.left_out.push_back({"ILS " + s.airport + " " + s.runway, *shared});
            continue;
        }
        w.ils.push_back({s.airport, s.runway, s.course, angle});
    }
    if (w.ils.empty()) {
        error = "no ILS with a glide slope in the radio stations";
        return std::nullopt;
    }
    return w;
}

}  // namespace fly::gen
