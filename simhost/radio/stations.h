#pragma once
// The radio stations of the world, indexed for the receivers: by frequency
// for the tuned receivers (VOR and localiser, NDB), by position for the
// marker beacons.  Each VOR and localiser knows its DME, each localiser its
// glide slope and its runway threshold.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "simhost/radio/geometry.h"
#include "simhost/radio/radio_file.h"

namespace simhost::radio {

struct Station {
    Kind kind = Kind::Vor;
    std::uint32_t frequency = 0;  // as in the file
    LatLon pos;
    double unit[3] = {0, 0, 0};   // position on the unit sphere
    double elevation_ft = 0;
    double range_nm = 0;
    double cos_range = 1;         // cosine of the range's angle at the earth's centre
    double course = 0;            // localiser, glide slope, marker: true
    double declination = 0;       // VOR, degrees east
    bool has_declination = false;
    double glide_angle = 0;
    double dme_bias_nm = 0;
    // A localiser's runway: the threshold, where its glide path touches
    // down (kThresholdCrossingFt over the threshold), its sector.
    bool has_threshold = false;
    LatLon threshold;
    double threshold_elevation_ft = 0;
    bool has_path = false;        // path_origin is known (a threshold or a glide slope)
    LatLon path_origin;           // the glide path's ground point
    double path_origin_elevation_ft = 0;
    // Where the glide slope's azimuth coverage is measured from: the point
    // of the localiser's course line abeam the path's ground point.  The
    // glide path's centre line is the course line, and its sectors lie
    // either side of that line, so an antenna standing beside the runway
    // (or a beam laid beside the threshold) keeps the path heard down the
    // beam to the runway.
    LatLon coverage_apex;
    double half_width = kLocalizerFullScale;
    std::int32_t glide = -1, dme = -1;  // linked stations
    std::string ident, airport, runway;
};

// What the aircraft's position gives the receivers.
struct AircraftPosition {
    LatLon pos;
    double altitude_ft = 0;  // true altitude above sea level
    double unit[3] = {0, 0, 0};
    static AircraftPosition at(double lat, double lon, double altitude_ft);
};

class StationTable {
public:
    explicit StationTable(std::span<const FileRecord> records);
    // The stations of "SCENERY\radios.bin" under the simulator root (the path
    // as the host resolves it); none when missing or unreadable.  The table
    // is read once a process.
    static std::shared_ptr<const StationTable> load(const std::string& path);

    const std::vector<Station>& stations() const { return stations_; }
    const Station& at(std::int32_t i) const { return stations_[static_cast<std::size_t>(i)]; }

    // The VOR or localiser on a VHF frequency (10 kHz units) that the
    // aircraft receives: the nearest within its range and the line of sight,
    // a localiser with the aircraft on its approach side before one seen
    // from behind its antenna, and of an airport's two with the aircraft on
    // the approach side of both (over the runway) the one whose glide path
    // still lies ahead: of the two ends of a runway on one frequency, the
    // end being flown, also on either threshold.
    const Station* tune_vhf(std::uint32_t frequency, const AircraftPosition& a) const;
    // The NDB on a frequency (0.1 kHz units): the nearest within its range
    // (the ground wave follows the earth: no line of sight).
    const Station* tune_ndb(std::uint32_t frequency, const AircraftPosition& a) const;
    // The marker beacon whose beam the aircraft is in: 1 outer, 2 middle,
    // 3 inner, 0 none.
    int marker(const AircraftPosition& a) const;
    // A localiser by airport and runway ("EDDM", "08L").
    const Station* localizer(std::string_view airport, std::string_view runway) const;

    // Distance (nm) along the surface from the station to the aircraft.
    static double surface_nm(const Station& s, const AircraftPosition& a);
    // Whether the aircraft receives the station at that surface distance.
    static bool receives(const Station& s, const AircraftPosition& a, double surface_nm);

private:
    const Station* nearest(const std::vector<std::int32_t>* candidates, const AircraftPosition& a, bool line_of_sight) const;
    static std::int64_t cell(double lat, double lon);

    std::vector<Station> stations_;
    std::unordered_map<std::uint32_t, std::vector<std::int32_t>> vhf_, ndb_;
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> marker_cells_;
};

}  // namespace simhost::radio
