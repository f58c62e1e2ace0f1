#pragma once
// The geometry of radio signals on a spherical earth: distances and
// bearings, the line of sight, and the needles of the receivers.
//
// Needles are in the simulator's units: 127 at full scale either way.
// The lateral needle is positive when the course lies to the right (the
// aircraft is left of it: fly right); the glide-slope needle is positive
// when the aircraft is above the path (fly down).

#include "simhost/angles.h"

namespace simhost::radio {

using simhost::wrap180;
using simhost::wrap360;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = kPi / 180.0;
inline constexpr double kEarthRadiusNm = 3440.065;
inline constexpr double kFeetPerNm = 6076.11549;

inline constexpr double kNeedleFull = 127.0;
inline constexpr double kVorFullScale = 10.0;    // degrees off the course at full scale
inline constexpr double kGlideFullScale = 0.7;   // degrees off the path at full scale
inline constexpr double kLocalizerFullScale = 2.5;  // half the course sector, without a runway to size it
inline constexpr double kSectorHalfWidthFt = 350.0; // the course sector is 700 ft wide at the threshold
// The glide slope is received this far either side of the final approach
// course, seen from the course line abeam the path's ground point (and
// within its range), in
// front of that point, and up to this many times its angle above it
// (under the path it reads fly-up down to the ground).
inline constexpr double kGlideCoverageDeg = 8.0;
inline constexpr double kGlideCoverageTop = 1.75;
// The localiser is received out to these distances from its antenna
// within these angles of its course line (front and back): 35 degrees
// out to 17 nm, 10 degrees out to 25 nm (and within the station's range).
struct LocalizerSector {
    double half_angle_deg, range_nm;
};
inline constexpr LocalizerSector kLocalizerSectors[] = {{35.0, 17.0}, {10.0, 25.0}};
bool localizer_covers(double degrees_off_course_line, double distance_nm);

struct LatLon {
    double lat = 0, lon = 0;
};

double distance_nm(LatLon a, LatLon b);
// Initial great-circle course from a to b, degrees true 0..360.
double bearing_true(LatLon from, LatLon to);
// The point at a distance and course from a point.
LatLon destination(LatLon from, double course_true, double distance_nm);

// How far a station is seen from a height above it (feet), nautical miles:
// the radio horizon of both antennas, each with a mast of a few feet.
double line_of_sight_nm(double height_above_station_ft);

// Clamped to full scale.
double needle(double degrees_off, double full_scale_degrees);
// A needle without a beam to read: on its stop on the side given (the
// mode annunciator reads a centred needle as a beam captured).
inline double needle_on_stop(double side) { return side < 0 ? -kNeedleFull : kNeedleFull; }

// A VOR seen on a radial (magnetic, from the station) against the selected
// course: the needle and the flag (1 TO, 2 FROM).
struct CourseReading {
    double deviation = 0;
    int to_from = 0;
};
CourseReading vor_course(double radial_magnetic, double selected_course);

// A localiser at its antenna, front course `course_true` (the inbound
// approach course), seen from the bearing (true) of the aircraft from the
// antenna.  On the back course (behind the antenna, where the front course
// points) the needle keeps the side of the front course, so a pilot flying
// the back course inbound sees it reversed.
struct LocalizerReading {
    double deviation = 0;
    bool back_course = false;
};
LocalizerReading localizer(double bearing_from_antenna_true, double course_true, double half_width_deg);

// The half width of the course sector: 350 ft either side at the threshold,
// 1.5 to 3 degrees; kLocalizerFullScale without a threshold (distance 0).
double localizer_half_width(double antenna_to_threshold_nm);

// The glide slope: the path rises at `angle` from the point where it
// touches the runway (the threshold crossing height behind the threshold).
// `along_nm` is the distance of the aircraft from that point along the
// approach (positive before it), `height_ft` its height above that point.
double glide_slope(double along_nm, double height_ft, double angle_deg);

// Threshold crossing height of the path, feet.
inline constexpr double kThresholdCrossingFt = 50.0;

}  // namespace simhost::radio
