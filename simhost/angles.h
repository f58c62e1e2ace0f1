#pragma once
// Angles in degrees brought into one turn: headings, courses, bearings and
// the differences between them.

#include <cmath>

namespace simhost {

// 0 up to (not including) 360.
inline double wrap360(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d < 0) d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}

// -180 up to 180: the signed difference the short way round.
inline double wrap180(double deg) {
    const double d = wrap360(deg);
    return d > 180.0 ? d - 360.0 : d;
}

// A heading as a selected-heading bug reads it: whole degrees, 1 to 360
// (north is 360, never 0).
inline int heading_bug_of(double deg) {
    const int h = static_cast<int>(std::lround(wrap360(deg))) % 360;
    return h == 0 ? 360 : h;
}

}  // namespace simhost
