#include "simhost/radio/geometry.h"

#include <algorithm>
#include <cmath>

namespace simhost::radio {

double distance_nm(LatLon a, LatLon b) {
    const double s1 = std::sin((b.lat - a.lat) * kDeg / 2), s2 = std::sin((b.lon - a.lon) * kDeg / 2);
    const double h = s1 * s1 + std::cos(a.lat * kDeg) * std::cos(b.lat * kDeg) * s2 * s2;
    return 2 * kEarthRadiusNm * std::asin(std::min(1.0, std::sqrt(h)));
}

double bearing_true(LatLon from, LatLon to) {
    const double dl = (to.lon - from.lon) * kDeg;
    const double y = std::sin(dl) * std::cos(to.lat * kDeg);
    const double x = std::cos(from.lat * kDeg) * std::sin(to.lat * kDeg) -
                     std::sin(from.lat * kDeg) * std::cos(to.lat * kDeg) * std::cos(dl);
    if (x == 0 && y == 0) return 0;
    return wrap360(std::atan2(y, x) / kDeg);
}

LatLon destination(LatLon from, double course_true, double distance) {
    const double d = distance / kEarthRadiusNm, b = course_true * kDeg, la = from.lat * kDeg;
    const double lat2 = std::asin(std::sin(la) * std::cos(d) + std::cos(la) * std::sin(d) * std::cos(b));
    const double lon2 =
        from.lon * kDeg + std::atan2(std::sin(b) * std::sin(d) * std::cos(la), std::cos(d) - std::sin(la) * std::sin(lat2));
    return {lat2 / kDeg, wrap180(lon2 / kDeg)};
}

double line_of_sight_nm(double height_above_station_ft) {
    constexpr double kMastFt = 20.0;
    return 1.23 * (std::sqrt(std::max(height_above_station_ft, 0.0) + kMastFt) + std::sqrt(kMastFt));
}

double needle(double degrees_off, double full_scale_degrees) {
    return std::clamp(degrees_off / full_scale_degrees * kNeedleFull, -kNeedleFull, kNeedleFull);
}

bool localizer_covers(double degrees_off_course_line, double distance_nm) {
    for (const LocalizerSector& s : kLocalizerSectors)
        if (std::fabs(degrees_off_course_line) <= s.half_angle_deg && distance_nm <= s.range_nm) return true;
    return false;
}

CourseReading vor_course(double radial_magnetic, double selected_course) {
    const double off = wrap180(radial_magnetic - selected_course);
    // Within 90 degrees of the course the aircraft is on the FROM side:
    // right of the course line when the radial is clockwise of it.
    if (std::fabs(off) <= 90.0) return {needle(-off, kVorFullScale), 2};
    return {needle(wrap180(radial_magnetic - 180.0 - selected_course), kVorFullScale), 1};
}

LocalizerReading localizer(double bearing_from_antenna_true, double course_true, double half_width_deg) {
    // The front course is flown toward the antenna: the aircraft lies at
    // the reciprocal of the course from it.
    const double front = wrap180(bearing_from_antenna_true - course_true - 180.0);
    if (std::fabs(front) <= 90.0) return {needle(front, half_width_deg), false};
    return {needle(-wrap180(bearing_from_antenna_true - course_true), half_width_deg), true};
}

double localizer_half_width(double antenna_to_threshold_nm) {
    if (antenna_to_threshold_nm <= 0) return kLocalizerFullScale;
    const double w = std::atan(kSectorHalfWidthFt / (antenna_to_threshold_nm * kFeetPerNm)) / kDeg;
    return std::clamp(w, 1.5, 3.0);
}

double glide_slope(double along_nm, double height_ft, double angle_deg) {
    const double elevation = std::atan2(height_ft, along_nm * kFeetPerNm) / kDeg;
    return needle(elevation - angle_deg, kGlideFullScale);
}

}  // namespace simhost::radio
