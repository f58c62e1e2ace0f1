#pragma once
// Spherical-earth helpers of the flight runner's log and checks (nautical
// miles, degrees true).

#include <cmath>

namespace fly::geo {

inline constexpr double kEarthNm = 3440.065;
inline constexpr double kRad = 3.14159265358979323846 / 180.0;

// The difference of two longitudes, `to` less `from`, the short way round
// (-180 to 180 degrees): across 180 as anywhere else.
inline double lon_diff_deg(double from, double to) { return std::remainder(to - from, 360.0); }

// A place in nautical miles east and north of an origin, on the plane that
// touches the earth there (for the few tens of miles a hold, a turn or a
// beam spans).
struct EastNorth {
    double east = 0, north = 0;
};
inline EastNorth east_north_nm(double lat0, double lon0, double lat, double lon) {
    return {lon_diff_deg(lon0, lon) * 60.0 * std::cos(lat0 * kRad), (lat - lat0) * 60.0};
}

inline double distance_nm(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kRad, p2 = lat2 * kRad;
    const double dp = p2 - p1, dl = (lon2 - lon1) * kRad;
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * kEarthNm * std::asin(std::sqrt(std::fmin(1.0, a)));
}

// Initial true course from 1 to 2, 0 to 360.
inline double course_deg(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kRad, p2 = lat2 * kRad, dl = (lon2 - lon1) * kRad;
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    const double c = std::atan2(y, x) / kRad;
    return c < 0 ? c + 360 : c;
}

// The track over the ground from one place to the next (a sample a second
// before to this one), or `heading` where the two lie so close that their
// course says nothing (the aircraft hardly moved).
inline constexpr double kTrackFromNm = 0.005;
inline double track_deg(double lat1, double lon1, double lat2, double lon2, double heading) {
    return distance_nm(lat1, lon1, lat2, lon2) > kTrackFromNm ? course_deg(lat1, lon1, lat2, lon2) : heading;
}

// Signed distance of a point from the great circle through a and b
// (positive right of the course).
inline double cross_track_nm(double alat, double alon, double blat, double blon, double plat, double plon) {
    const double d13 = distance_nm(alat, alon, plat, plon) / kEarthNm;
    const double t13 = course_deg(alat, alon, plat, plon) * kRad;
    const double t12 = course_deg(alat, alon, blat, blon) * kRad;
    return std::asin(std::sin(d13) * std::sin(t13 - t12)) * kEarthNm;
}

// Distance flown along the course from a towards b (negative behind a).
inline double along_track_nm(double alat, double alon, double blat, double blon, double plat, double plon) {
    const double d13 = distance_nm(alat, alon, plat, plon) / kEarthNm;
    const double xt = cross_track_nm(alat, alon, blat, blon, plat, plon) / kEarthNm;
    const double t13 = course_deg(alat, alon, plat, plon) * kRad;
    const double t12 = course_deg(alat, alon, blat, blon) * kRad;
    const double at = std::acos(std::fmax(-1.0, std::fmin(1.0, std::cos(d13) / std::cos(xt)))) * kEarthNm;
    return std::cos(t13 - t12) < 0 ? -at : at;
}

// The point a fraction `f` (0 to 1) of the way from 1 to 2 along the great
// circle through them, its longitude -180 to 180.
struct LatLon {
    double lat = 0, lon = 0;
};
inline LatLon along_great_circle(double lat1, double lon1, double lat2, double lon2, double f) {
    const double d = distance_nm(lat1, lon1, lat2, lon2) / kEarthNm;
    if (d < 1e-12) return {lat1, lon1};
    const double a = std::sin((1 - f) * d) / std::sin(d), b = std::sin(f * d) / std::sin(d);
    const double p1 = lat1 * kRad, p2 = lat2 * kRad, l1 = lon1 * kRad, l2 = lon2 * kRad;
    const double x = a * std::cos(p1) * std::cos(l1) + b * std::cos(p2) * std::cos(l2);
    const double y = a * std::cos(p1) * std::sin(l1) + b * std::cos(p2) * std::sin(l2);
    const double z = a * std::sin(p1) + b * std::sin(p2);
    return {std::atan2(z, std::hypot(x, y)) / kRad, std::atan2(y, x) / kRad};
}

// Whether a point lies abeam or behind an aircraft at (alat, alon) heading
// `heading_true`: its bearing 90 degrees or more off the nose.  A fly-by
// point is abeam half-way round the turn at it.
inline bool abeam_or_behind(double alat, double alon, double heading_true, double plat, double plon) {
    const double off = std::fabs(std::remainder(course_deg(alat, alon, plat, plon) - heading_true, 360.0));
    return off >= 90.0;
}

}  // namespace fly::geo
