/*
 * Builds the World the flights are drawn from, out of the FMC's navigation files and the
 * simulator's radio stations. load_world first reads procedures and airways, then airports with
 * their runways and the VORs whose ident is unique, and last the ILS runways, which it checks
 * against the airports already read. Runways turned down for their angle, elevations or frequency
 * go to left_out with the reason. Missing airports, runways or stations, or no usable ILS, end the
 * load with an error, while unreadable procedure or airway files only leave the world poorer.
 */
#include "simhost/fly/gen/gen_world.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>

#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/fixed_text.h"
#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/navdata/records.h"
#include "navcomputer/pages/terminal/procedure_file.h"
#include "simhost/radio/stations.h"

namespace fly::gen {

namespace {

std::string text(std::string_view v) { return std::string(v); }

std::string trimmed(std::string_view v) {
    // Only spaces are cut; a text of nothing but spaces comes back empty.
    const auto a = v.find_first_not_of(' '), b = v.find_last_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(v.substr(a, b - a + 1));
}

// Every airport's SIDs and STARs, as the FMC reads their files.
std::map<std::string, Procedures> read_procedures(const std::filesystem::path& data) {
    std::map<std::string, Procedures> out;
    for (const auto kind : {nc::ProcedureKind::Sid, nc::ProcedureKind::Star}) {
        const std::filesystem::path folder = data / (kind == nc::ProcedureKind::Sid ? "SID" : "STAR");
        std::error_code ec;
        // With the error code given, a folder that cannot be opened yields an empty loop, not an
        // exception: the world then has no procedures of that kind.
        for (const auto& f : std::filesystem::directory_iterator(folder, ec)) {
            if (f.path().extension() != ".fmc") continue;
            const std::string icao = f.path().stem().string();
            const auto bytes = nc::read_procedure_file(data, kind, icao);
            if (!bytes) continue;
            std::vector<Procedure> list;
            try {
                nc::ProcedureWalker walk(*bytes);
                for (nc::ProcedureRecordHeader h; walk.next(h);) {
                    // Trimmed because serves() and picked() compare these strings whole: a blank
                    // left after "ALL" would match no runway.
                    Procedure p{trimmed(h.name), trimmed(h.transition), trimmed(h.runway), {}};
                    for (std::int16_t i = 0; i < h.leg_count; ++i) {
                        const nc::ProcedureFileLeg l = walk.leg(h, i);
                        p.legs.push_back({trimmed(l.ident), l.lat, l.lon, l.restriction, l.alt1, l.alt2});
                    }
                    list.push_back(std::move(p));
                }
            } catch (...) {
                continue;  // a damaged file: the FMC lists nothing of it either
            }
            // Reached only when the whole file was walked, so no half-read list is kept. The SID
            // and STAR passes fill the same airport's entry, each its own half.
            auto& procs = out[icao];
            (kind == nc::ProcedureKind::Sid ? procs.sids : procs.stars) = std::move(list);
        }
    }
    return out;
}

// Every trail of every airway of the FMC's airway file.
std::vector<Airway> read_airways(const std::filesystem::path& data) {
    std::vector<Airway> out;
    const auto bytes = nc::read_whole_file(data / nc::dbfile::airways);
    nc::AirwayHeader header;
    std::string why;
    // An unusable header gives no airways and no error; flights can still be drawn without them.
    if (!bytes || !nc::decode_airway_header(*bytes, header, why) || header.airway_record_base < 1) return out;
    const std::size_t records = header.airway_index.size() / nc::airway_entry_width;
    for (std::size_t k = 0; k < records; ++k) {
        // The file's positions count from 1, so a base of 1 is offset 0, and record k lies k
        // record sizes further on.
        const std::size_t at = static_cast<std::size_t>(header.airway_record_base - 1) + k * nc::AirwayRecord::size;
        // Later records lie further still, so the first one past the end stops the loop. A bad
        // trail below skips only its own record, as each record gives its trail's own position.
        if (at + nc::AirwayRecord::size > bytes->size()) break;
        nc::AirwayRecord rec;
        nc::decode_at(bytes->data() + at, rec);
        // Checked before the casts: a negative number made unsigned would become a huge offset or
        // count.
        if (rec.last_fix < 0 || rec.fix_position < 1) continue;
        const std::size_t first = static_cast<std::size_t>(rec.fix_position - 1);
        // last_fix is an index, not a count: 4 means five fixes.
        const std::size_t count = static_cast<std::size_t>(rec.last_fix) + 1;
        if (first + count * nc::AirwayFixEntry::size > bytes->size()) continue;
        Airway a{trimmed(rec.name.view()), {}};
        for (std::size_t j = 0; j < count; ++j) {
            nc::AirwayFixEntry f;
            nc::decode_at(bytes->data() + first + j * nc::AirwayFixEntry::size, f);
            a.fixes.push_back({trimmed(f.ident.view()), f.lat, f.lon});
        }
        out.push_back(std::move(a));
    }
    return out;
}

// The steepest glide slope drawn: the ATR's steep approach (London City's
// 5.5 degrees); every angle up to it the stations give is drawn.
constexpr double kSteepestGlideDeg = 5.5;

}  // namespace

// Walks out from the threshold (or from the localiser, if no threshold is known) against the
// landing course in half-mile steps. The first step at which another localiser on the frequency is
// in range, in front and nearer gives the reason; none means no such station was met at the steps
// tried.
std::optional<std::string> frequency_shared(const simhost::radio::Station& ils, const std::vector<simhost::radio::Station>& all) {
    namespace radio = simhost::radio;
    constexpr double kStepNm = 0.5, kSameAntennaNm = 0.05, kSameCourseDeg = 1;
    const radio::LatLon start = ils.has_threshold ? ils.threshold : ils.pos;
    for (const radio::Station& o : all) {
        if (&o == &ils || o.frequency != ils.frequency || (o.kind != radio::Kind::Localizer && o.kind != radio::Kind::LocalizerOnly))
            continue;
        // Another record for this very runway is no rival.
        if (o.airport == ils.airport && o.runway == ils.runway) continue;
        // The same antenna listed again (for the runway's other end, say)
        // gives the same beam: whichever is tuned, the needle is the same.
        if (radio::distance_nm(o.pos, ils.pos) <= kSameAntennaNm && std::fabs(std::remainder(o.course - ils.course, 360.0)) <= kSameCourseDeg)
            continue;
        for (double d = kSharedFromNm; d <= kSharedApproachNm; d += kStepNm) {
            const radio::LatLon p = radio::destination(start, ils.course + 180.0, d);
            const double to_other = radio::distance_nm(o.pos, p);
            // The front is the half circle facing the arriving aircraft. For a course of 090 it
            // centres on 270: a point bearing 300 from the antenna is 30 off and in front, one
            // bearing 100 is 170 off and behind.
            const bool in_front = std::fabs(std::remainder(radio::bearing_true(o.pos, p) - (o.course + 180.0), 360.0)) < 90.0;
            // At equal distance the other station does not count as nearer.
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

std::optional<World> load_world(const std::filesystem::path& simroot, std::string& error) {
    const std::filesystem::path data = simroot / "Skyrail Software" / "Waypoint Navigator" / "Data";
    nc::NavDatabase db(data);
    db.load_airports();
    db.load_vors();
    db.load_ndbs();
    db.load_intersections();
    const auto runways = nc::read_whole_file(data / nc::dbfile::runways);
    // Only airports and the runway file are required here; empty lists of VORs, NDBs or
    // intersections are no error.
    if (db.airports.empty() || !runways) {
        error = "no airports or runways in " + data.string();
        return std::nullopt;
    }
    World w;
    w.procedures = read_procedures(data);
    w.airways = read_airways(data);
    std::map<std::string, int> names;  // how many points of the database share an ident
    for (const auto& a : db.airports) {
        Airport out{text(nc::trimmed(a.icao)), a.lat, a.lon, a.elevation, {}};
        ++names[out.icao];
        std::vector<nc::RunwayRecord> list;
        // An airport whose runways cannot be decoded stays in the world with none, so its
        // elevation can still be checked against an ILS below.
        if (a.runway_count > 0 && nc::decode_runways(*runways, a.runway_record, a.runway_count, list))
            for (const auto& r : list)
                out.runways.push_back({text(nc::trimmed(r.ident)), r.lat, r.lon, r.heading, r.length});
        w.airports.push_back(std::move(out));
    }
    // Every kind of point must be counted before the first VOR is judged, or an ident shared with
    // a later one would still look unique.
    for (const auto& v : db.ndbs) ++names[text(nc::trimmed(v.ident))];
    for (const auto& v : db.intersections) ++names[text(nc::trimmed(v.ident))];
    for (const auto& v : db.vors) ++names[text(nc::trimmed(v.ident))];
    for (const auto& v : db.vors) {
        const std::string ident = text(nc::trimmed(v.ident));
        // A count of 1 is the VOR itself. An ident that anything else bears would not say which
        // point is meant when it is typed.
        if (names[ident] == 1) w.beacons.push_back({ident, v.lat, v.lon});
    }
    const auto stations = simhost::radio::StationTable::load((simroot / "SCENERY" / "radios.bin").string());
    if (!stations) {
        error = "no radio stations in " + (simroot / "SCENERY" / "radios.bin").string();
        return std::nullopt;
    }
    // Points into w.airports, which must not grow from here on, or the pointers would dangle.
    // Where an ICAO code occurs twice, the first airport is kept.
    std::map<std::string, const Airport*> airports;
    for (const Airport& a : w.airports) airports.emplace(a.icao, &a);
    for (const auto& s : stations->stations()) {
        // A negative glide index means no glide slope. These stations are not ILS runways to draw,
        // so they are passed over without a line in left_out.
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
        // Airport and antenna are each compared with the threshold, not with each other, so the
        // two may differ by up to twice the allowance. An airport the database lacks skips only
        // its own half of the test.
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
        // Runs last, as it may step along the approach for many stations; runways already turned
        // down never reach it.
        if (const auto shared = frequency_shared(s, stations->stations())) {
            w.left_out.push_back({"ILS " + s.airport + " " + s.runway, *shared});
            continue;
        }
        w.ils.push_back({s.airport, s.runway, s.course, angle});
    }
    // Also reached when each ILS was turned down above: without one there is no approach to draw.
    if (w.ils.empty()) {
        error = "no ILS with a glide slope in the radio stations";
        return std::nullopt;
    }
    return w;
}

}  // namespace fly::gen
