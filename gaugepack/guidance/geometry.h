#pragma once
// The guidance's spherical-earth and air-data formulas.  Their constants are
// the guidance's own and differ on purpose from those of nav_helpers.h: the
// results land in the shared blocks, where Navcomputer and the displays read
// them.  Degrees (latitude north, longitude east, -180..180), nautical miles.

#include <cstdint>

namespace gp {

inline constexpr double kGuideDegToRad = 0.01745327777777778;
inline constexpr double kGuideRadToDeg = 57.29582790879778;       // the distance formula's
inline constexpr double kGuidePointRadToDeg = 57.295827908797776;  // the point formulas'
inline constexpr float kGuideSixtieth = 0.01666666753590107f;

// The initial course (degrees true, 0..360) of the latest gc_distance_course.
extern float last_course;

// Great-circle distance from point 1 to point 2; leaves the course in
// last_course.
float gc_distance_course(float lat1, float lon1, float lat2, float lon2);
// The great circle's own course (degrees true, 0 to below 360) at point 1
// toward point 2, in either hemisphere, in its plain form (last_course is
// the same course from the distance formula's half-angle form).
float gc_course(float lat1, float lon1, float lat2, float lon2);
// Latitude of the point distance nm from latitude lat along course.
float gc_point_latitude(float lat, float course, float distance);
// Longitude of that point, given its latitude lat2.  A course whose sine is
// exactly 0 moves no longitude.
float gc_point_longitude(float lat1, float lon1, float course, float lat2, float distance);
// Calibrated airspeed in whole knots of the Mach number at the pressure
// altitude (ft) in the standard atmosphere.
std::int32_t mach_to_cas(float altitude, float mach);

}  // namespace gp
