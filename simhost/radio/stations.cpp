#include "simhost/radio/stations.h"

#include "platform/winsys/file_read.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <mutex>

namespace simhost::radio {

namespace {

void unit_vector(LatLon p, double (&u)[3]) {
    const double la = p.lat * kDeg, lo = p.lon * kDeg;
    u[0] = std::cos(la) * std::cos(lo);
    u[1] = std::cos(la) * std::sin(lo);
    u[2] = std::sin(la);
}

double dot(const double (&a)[3], const double (&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool is_primary(Kind k) { return k == Kind::Vor || k == Kind::Localizer || k == Kind::LocalizerOnly; }
bool is_marker(Kind k) { return k == Kind::OuterMarker || k == Kind::MiddleMarker || k == Kind::InnerMarker; }
bool is_localizer(Kind k) { return k == Kind::Localizer || k == Kind::LocalizerOnly; }

// Whether the aircraft lies behind a localiser's antenna (the side its
// approach flies away from).
bool behind(const Station& s, const AircraftPosition& a) {
    return std::cos((bearing_true(s.pos, a.pos) - s.course - 180.0) * kDeg) < 0;
}

// Whether the aircraft has passed a localiser's glide-path ground point
// along its course: over the runway beyond the touchdown zone, or beyond.
bool past_path(const Station& s, const AircraftPosition& a) {
    if (!s.has_path) return false;
    return std::cos((bearing_true(s.path_origin, a.pos) - s.course - 180.0) * kDeg) < 0;
}

// The least range a localiser serves, its glide slope, nautical miles.
constexpr double kLocalizerRange = 18.0;
constexpr double kGlideRange = 10.0;
// Where the markers stand when the data has none: before the threshold.
constexpr double kOuterMarkerNm = 3.9, kMiddleMarkerNm = 0.55;
// A DME belongs to a station on its frequency this close.
constexpr double kPairedDmeNm = 3.0;

}  // namespace

AircraftPosition AircraftPosition::at(double lat, double lon, double altitude_ft) {
    AircraftPosition a;
    a.pos = {lat, lon};
    a.altitude_ft = altitude_ft;
    unit_vector(a.pos, a.unit);
    return a;
}

StationTable::StationTable(std::span<const FileRecord> records) {
    stations_.reserve(records.size() + records.size() / 4);  // room for the usual markers
    for (const FileRecord& r : records) {
        Station s;
        s.kind = r.kind;
        s.frequency = r.frequency;
        s.pos = {r.lat, r.lon};
        s.elevation_ft = r.elevation_ft;
        s.range_nm = r.range_nm;
        if (is_localizer(s.kind)) s.range_nm = std::max(s.range_nm, kLocalizerRange);
        if (s.kind == Kind::GlideSlope) s.range_nm = std::max(s.range_nm, kGlideRange);
        s.course = r.course;
        s.declination = r.declination;
        s.has_declination = r.has_declination != 0;
        s.glide_angle = r.glide_angle;
        s.dme_bias_nm = r.dme_bias_nm;
        s.has_threshold = r.has_threshold != 0;
        s.threshold = {r.threshold_lat, r.threshold_lon};
        s.threshold_elevation_ft = r.threshold_elevation_ft;
        s.ident = text_of(r.ident);
        s.airport = text_of(r.airport);
        s.runway = text_of(r.runway);
        stations_.push_back(std::move(s));
    }
    for (Station& s : stations_) unit_vector(s.pos, s.unit);
    // Localisers: their glide slope, their DME, their sector and path.
    const auto runway_key = [](const Station& s) { return s.airport + ' ' + s.runway; };
    std::unordered_map<std::string, std::int32_t> glides;
    std::unordered_map<std::string, bool> runway_markers;
    std::unordered_map<std::uint32_t, std::vector<std::int32_t>> dmes;
    for (std::size_t i = 0; i < stations_.size(); ++i) {
        const Station& s = stations_[i];
        const auto k = static_cast<std::int32_t>(i);
        if (s.kind == Kind::GlideSlope) glides.emplace(runway_key(s), k);
        else if (is_marker(s.kind)) runway_markers[runway_key(s)] = true;
        else if (s.kind == Kind::Dme || s.kind == Kind::DmeAlone) dmes[s.frequency].push_back(k);
    }
    const double paired_cos = std::cos(kPairedDmeNm / kEarthRadiusNm);
    std::vector<Station> usual_markers;
    for (std::size_t i = 0; i < stations_.size(); ++i) {
        Station& s = stations_[i];
        if (!is_primary(s.kind)) continue;
        if (const auto d = dmes.find(s.frequency); d != dmes.end()) {
            // The DME of the same runway, else the nearest within a few miles.
            double best = paired_cos;
            for (std::int32_t k : d->second) {
                const Station& m = stations_[static_cast<std::size_t>(k)];
                const bool same_runway = !s.airport.empty() && m.airport == s.airport && m.runway == s.runway;
                const double c = dot(s.unit, m.unit);
                if (same_runway || c > best) {
                    s.dme = k;
                    best = same_runway ? 2.0 : c;
                }
            }
        }
        if (s.kind == Kind::Vor) continue;
        const std::string key = runway_key(s);
        if (const auto g = glides.find(key); g != glides.end()) s.glide = g->second;
        if (s.glide >= 0 && !s.has_threshold) {
            // Without the runway the path starts abeam the glide-slope antenna.
            const Station& g = stations_[static_cast<std::size_t>(s.glide)];
            const double along = distance_nm(s.pos, g.pos) * std::cos((bearing_true(s.pos, g.pos) - s.course - 180.0) * kDeg);
            s.path_origin = destination(s.pos, s.course + 180.0, along);
            s.path_origin_elevation_ft = g.elevation_ft;
            s.has_path = true;
        } else if (s.has_threshold) {
            s.half_width = localizer_half_width(distance_nm(s.pos, s.threshold));
            const double angle = s.glide >= 0 ? stations_[static_cast<std::size_t>(s.glide)].glide_angle : 3.0;
            const double behind_nm = kThresholdCrossingFt / std::tan(std::max(angle, 1.0) * kDeg) / kFeetPerNm;
            s.path_origin = destination(s.threshold, s.course, behind_nm);
            s.path_origin_elevation_ft = s.threshold_elevation_ft;
            s.has_path = true;
        }
        if (s.has_threshold && !runway_markers.count(key)) {
            // The usual outer and middle markers on the approach.
            for (const auto& [kind, nm] : {std::pair{Kind::OuterMarker, kOuterMarkerNm}, std::pair{Kind::MiddleMarker, kMiddleMarkerNm}}) {
                Station m;
                m.kind = kind;
                m.pos = destination(s.threshold, s.course + 180.0, nm);
                m.elevation_ft = s.threshold_elevation_ft;
                m.course = s.course;
                m.airport = s.airport;
                m.runway = s.runway;
                unit_vector(m.pos, m.unit);
                usual_markers.push_back(std::move(m));
            }
            runway_markers[key] = true;
        }
    }
    stations_.insert(stations_.end(), usual_markers.begin(), usual_markers.end());
    for (std::size_t i = 0; i < stations_.size(); ++i) {
        Station& s = stations_[i];
        if (s.has_path) {
            const double along = distance_nm(s.pos, s.path_origin) * std::cos((bearing_true(s.pos, s.path_origin) - s.course - 180.0) * kDeg);
            s.coverage_apex = destination(s.pos, s.course + 180.0, along);
        }
        s.cos_range = std::cos(std::min(s.range_nm / kEarthRadiusNm, kPi));
        const auto k = static_cast<std::int32_t>(i);
        if (is_primary(s.kind) || s.kind == Kind::DmeAlone) vhf_[s.frequency].push_back(k);
        else if (s.kind == Kind::Ndb) ndb_[s.frequency].push_back(k);
        else if (is_marker(s.kind)) marker_cells_[cell(s.pos.lat, s.pos.lon)].push_back(k);
    }
}

std::shared_ptr<const StationTable> StationTable::load(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const StationTable>> loaded;
    const std::lock_guard<std::mutex> hold(lock);
    if (const auto f = loaded.find(path); f != loaded.end()) return f->second;
    std::shared_ptr<const StationTable> table;
    std::string why;
    std::optional<std::vector<FileRecord>> records;
    if (const std::optional<std::string> bytes = ws::read_regular_file(path, &why, kRadioFileLimit)) records = decode_radio_file(*bytes, &why);
    if (records) table = std::make_shared<const StationTable>(*records);
    // A missing file leaves the receivers silent; anything else is reported.
    else if (why != "no such file")
        std::cerr << "simhost: the radio stations are not loaded: " << ws::file_failure(path, why) << "\n";
    loaded.emplace(path, table);
    return table;
}

double StationTable::surface_nm(const Station& s, const AircraftPosition& a) {
    return std::acos(std::clamp(dot(s.unit, a.unit), -1.0, 1.0)) * kEarthRadiusNm;
}

bool StationTable::receives(const Station& s, const AircraftPosition& a, double surface) {
    if (surface > s.range_nm) return false;
    if (s.kind == Kind::Ndb) return true;
    return surface <= line_of_sight_nm(a.altitude_ft - s.elevation_ft);
}

const Station* StationTable::nearest(const std::vector<std::int32_t>* candidates, const AircraftPosition& a,
                                     bool line_of_sight) const {
    if (candidates == nullptr) return nullptr;
    const Station* best = nullptr;
    double best_nm = 0;
    int best_rank = 0;
    bool best_past = false;
    for (std::int32_t k : *candidates) {
        const Station& s = stations_[static_cast<std::size_t>(k)];
        const double c = dot(s.unit, a.unit);
        if (c < s.cos_range) continue;  // beyond its range
        const double nm = std::acos(std::min(c, 1.0)) * kEarthRadiusNm;
        if (line_of_sight && nm > line_of_sight_nm(a.altitude_ft - s.elevation_ft)) continue;
        // A lone DME answers only when no VOR or localiser does, and a
        // localiser seen from behind its antenna only when none on the
        // frequency has the aircraft on its approach side.  Between the two
        // antennas of a runway's ends on one frequency (over the runway) the
        // aircraft is on the approach side of both: of the airport's two,
        // the end whose glide path still lies ahead is the one being flown.
        const int rank = s.kind == Kind::DmeAlone ? 0 : is_localizer(s.kind) && behind(s, a) ? 1 : 2;
        const bool past = is_localizer(s.kind) && past_path(s, a);
        bool better = best == nullptr || rank > best_rank;
        if (!better && rank == best_rank) {
            const bool one_airport = is_localizer(s.kind) && is_localizer(best->kind) && !s.airport.empty() &&
                                     s.airport == best->airport;
            better = one_airport && past != best_past ? !past : nm < best_nm;
        }
        if (better) {
            best = &s;
            best_nm = nm;
            best_rank = rank;
            best_past = past;
        }
    }
    return best;
}

const Station* StationTable::tune_vhf(std::uint32_t frequency, const AircraftPosition& a) const {
    const auto f = vhf_.find(frequency);
    return nearest(f == vhf_.end() ? nullptr : &f->second, a, true);
}

const Station* StationTable::tune_ndb(std::uint32_t frequency, const AircraftPosition& a) const {
    const auto f = ndb_.find(frequency);
    return nearest(f == ndb_.end() ? nullptr : &f->second, a, false);
}

std::int64_t StationTable::cell(double lat, double lon) {
    return static_cast<std::int64_t>(std::floor(lat + 90.0)) * 1000 + static_cast<std::int64_t>(std::floor(lon + 180.0));
}

int StationTable::marker(const AircraftPosition& a) const {
    // The beam is a fan over the beacon: narrow along the approach, wide
    // across it, growing with the height; none above 4000 ft.
    constexpr double kMaxHeightFt = 4000.0, kAlongPerFt = 0.6, kAcrossPerFt = 2.0, kLeastAlongFt = 300.0;
    for (int dlat = -1; dlat <= 1; ++dlat)
        for (int dlon = -1; dlon <= 1; ++dlon) {
            const auto c = marker_cells_.find(cell(a.pos.lat + dlat, a.pos.lon + dlon));
            if (c == marker_cells_.end()) continue;
            for (std::int32_t k : c->second) {
                const Station& m = stations_[static_cast<std::size_t>(k)];
                const double h = a.altitude_ft - m.elevation_ft;
                if (h <= 0 || h > kMaxHeightFt) continue;
                const double nm = surface_nm(m, a);
                if (nm * kFeetPerNm > kAcrossPerFt * h) continue;
                const double rel = (bearing_true(m.pos, a.pos) - m.course) * kDeg;
                const double along = nm * kFeetPerNm * std::cos(rel) / std::max(kAlongPerFt * h, kLeastAlongFt);
                const double across = nm * kFeetPerNm * std::sin(rel) / (kAcrossPerFt * h);
                if (along * along + across * across <= 1.0) return static_cast<int>(m.kind) - static_cast<int>(Kind::OuterMarker) + 1;
            }
        }
    return 0;
}

const Station* StationTable::localizer(std::string_view airport, std::string_view runway) const {
    for (const Station& s : stations_)
        if (is_localizer(s.kind) && s.airport == airport && s.runway == runway)
            return &s;
    return nullptr;
}

}  // namespace simhost::radio
