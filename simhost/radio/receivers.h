#pragma once
// The simulator's radios: two navigation receivers (VOR, localiser and
// glide slope, DME), the ADF and the marker receiver.  Every frame they
// read the frequencies and courses the radio heads set and the aircraft's
// position, and publish what they receive in the variables the gauges read:
//
//   NAV1: 49 signal, 46 flags, 40 lateral needle, 41 glide-slope needle,
//         43 TO/FROM (1 TO, 2 FROM, 0 none), 44 localiser, 550 relative
//         bearing of the station, 31 DME distance;
//   NAV2: 58 signal, 55 flags, 59 relative bearing, 35 DME distance;
//   ADF:  20 signal, 39 relative bearing;
//   354 marker (1 outer, 2 middle, 3 inner).
//
// Flags: 0x01 DME, 0x04 voice (any station heard), 0x08 no signal,
// 0x40 glide slope, 0x80 localiser.  Without a signal the flags say 0x08,
// bearings and distances keep 0 and the needles lie on their stops (fly
// right, fly down; a localiser's on the aircraft's side): never centred,
// where a mode annunciator reading the needle alone would call a beam
// captured.  A localiser is heard within its sectors (kLocalizerSectors:
// 35 degrees of its course line out to 17 nm, 10 out to 25).  A glide
// slope is heard before its path's ground point, within its range, 8
// degrees of the final approach course (kGlideCoverageDeg, seen from the
// course line abeam the ground point: glide_azimuth_deg) and 1.75 times
// its angle above the ground point (kGlideCoverageTop); elsewhere its
// needle lies on its stop on the aircraft's side of the path, without the
// 0x40 flag.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "simhost/radio/stations.h"
#include "simhost/variables.h"

namespace simhost::radio {

// What one navigation receiver hears.
struct NavReading {
    const Station* station = nullptr;
    double signal = 0;
    std::uint32_t flags = 0x08;
    double radial = 0;            // VOR: magnetic, from the station
    double relative_bearing = 0;  // of the station from the nose
    double deviation = 0;
    double glide = 0;
    bool glide_valid = false;
    bool back_course = false;
    int to_from = 0;
    std::optional<double> dme_nm;
    // For the autopilot: the course line of the beam (VOR: the selected
    // course; localiser: its front course), degrees true; the aircraft's
    // distance from it (nm, positive left of it, as the needle); its
    // height over the glide path (ft) and the path's angle.
    double course_true = 0;
    double cross_track_nm = 0;
    double glide_error_ft = 0;
    double glide_angle = 0;
};

struct AdfReading {
    const Station* station = nullptr;
    double signal = 0;
    double relative_bearing = 0;
};

// The aircraft as the receivers see it.
struct AircraftState {
    AircraftPosition position;
    double heading_true = 0;
    double magnetic_variation = 0;  // degrees east, where a station gives none
};

// A navigation receiver on a frequency (10 kHz units) with a selected course.
NavReading receive_nav(const StationTable& table, std::uint32_t frequency, double course, const AircraftState& a);
// The angle (degrees, either side) of a point off a localiser's final
// approach course as its glide slope's coverage reads it: seen from the
// course line abeam the path's ground point (Station::coverage_apex).
double glide_azimuth_deg(const Station& localizer, LatLon p);
AdfReading receive_adf(const StationTable& table, std::uint32_t frequency, const AircraftState& a);

// BCD words of the radio heads as the receivers' frequencies.
std::uint32_t nav_frequency(std::uint32_t bcd);              // 0x0850 -> 10850
std::uint32_t adf_frequency(std::uint32_t main, std::uint32_t extended);  // 0x0385, 0x0005 -> 3855
// And back: the words a head shows for a frequency.
std::uint32_t nav_word(std::uint32_t frequency);                // 10850 -> 0x0850
std::pair<std::uint32_t, std::uint32_t> adf_words(std::uint32_t frequency);  // 3855 -> 0x0385, 0x0005

class Radios {
public:
    explicit Radios(Variables& vars) : vars_(vars) {}
    void set_stations(std::shared_ptr<const StationTable> table) { table_ = std::move(table); }
    const StationTable* stations() const { return table_.get(); }
    void set_enabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // One frame: every receiver, into the variables.
    void step();

    const NavReading& nav(int n) const { return nav_[n == 2 ? 1 : 0]; }

private:
    AircraftState aircraft() const;
    Variables& vars_;
    std::shared_ptr<const StationTable> table_;
    bool enabled_ = true;
    NavReading nav_[2];
};

}  // namespace simhost::radio
