#include "gaugepack/guidance/geometry.h"

#include <cmath>

#include "gaugepack/core/sim_link.h"
#include "platform/runtime/recent_results.h"

namespace gp {

float last_course = 0.0f;

namespace {

constexpr double kHalfDegree = 0.00872663888888889;  // radians
constexpr double kNearZero = 0.0002777;
constexpr double kNearZeroOffset = 0.0005554;
constexpr double kDistanceFactor = 6875.499349055734;

// Keeps the divisions of the distance formula away from zero.
double off_zero(double v) { return v >= -kNearZero && v <= kNearZero ? v + kNearZeroOffset : v; }

}  // namespace

// Napier's analogies in the triangle of the two points and the nearer pole.
// South of the equator the leg is taken mirrored into the north (the
// latitudes' sum and difference both turned about) and its course mirrored
// back: the sum alone turned about gave the course at the leg's far end,
// reversed, off the leg's own by the meridians' convergence.  The distance
// is the same either way.
namespace {

float gc_distance_course_reckoned(float lat1, float lon1, float lat2, float lon2) {
  const double sum = static_cast<double>(lat1) + lat2;
  const bool south = sum < 0.0;
  const double s = off_zero(std::fabs(sum));
  const double dlat = off_zero(south ? static_cast<double>(lat1) - lat2 : static_cast<double>(lat2) - lat1);
  const double dlon = off_zero(static_cast<double>(lon2) - lon1);
  const double a = s * kHalfDegree, b = dlat * kHalfDegree, c = dlon * kHalfDegree;
  const double x = std::atan(std::cos(b) / std::sin(a) * (1.0 / std::tan(c))) * kGuideRadToDeg;
  const double y = std::atan(std::sin(b) / std::cos(a) * (1.0 / std::tan(c))) * kGuideRadToDeg;
  double course = south ? 180.0 - (x - y) : x - y;
  if (course < 0.0) course += 360.0;
  else if (course > 360.0) course -= 360.0;
  last_course = static_cast<float>(course);
  const double k = kGuideDegToRad;
  return static_cast<float>(kDistanceFactor * std::atan(std::sin(x * k) * std::tan(b) / std::sin(y * k)));
}

// One guidance step asks for the same few legs' distances and courses many
// times over (the active leg's, the next one's, the aircraft's to their
// ends): the last few reckoned are kept, with the course each left.
struct Reckoned {
  float distance = 0.0f, course = 0.0f;
};
using ReckonedKept = rt::RecentResults<4, Reckoned, 8>;
thread_local ReckonedKept reckoned;

}  // namespace

float gc_distance_course(float lat1, float lon1, float lat2, float lon2) {
  const ReckonedKept::Key key = ReckonedKept::key(lat1, lon1, lat2, lon2);
  if (const Reckoned* r = reckoned.find(key)) {
    last_course = r->course;
    return r->distance;
  }
  const float distance = gc_distance_course_reckoned(lat1, lon1, lat2, lon2);
  return reckoned.keep(key, {distance, last_course}).distance;
}

float gc_course(float lat1, float lon1, float lat2, float lon2) {
  const double k = kGuideDegToRad;
  const double p1 = lat1 * k, p2 = lat2 * k, dl = (static_cast<double>(lon2) - lon1) * k;
  double c = std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
             k;
  if (c < 0.0) c += 360.0;
  const float f = static_cast<float>(c);
  return f >= 360.0f ? 0.0f : f;
}

float gc_point_latitude(float lat, float course, float distance) {
  const double k = kGuideDegToRad;
  const double p = (90.0 - lat) * k;
  const double d = static_cast<double>(distance) * kGuideSixtieth * k;
  const double cr = static_cast<double>(course) * k;
  return static_cast<float>(
      90.0 - std::acos(std::cos(cr) * std::sin(p) * std::sin(d) + std::cos(p) * std::cos(d)) * kGuidePointRadToDeg);
}

float gc_point_longitude(float lat1, float lon1, float course, float lat2, float distance) {
  const double k = kGuideDegToRad;
  const double p1 = (90.0 - lat1) * k, p2 = (90.0 - lat2) * k;
  const double d = static_cast<double>(distance) * kGuideSixtieth * k;
  // The longitude difference from the spherical triangle with the pole, in
  // its tangent form: sine and cosine of the difference both stay well
  // conditioned, so a leg close to the meridian keeps its small sideways
  // step (the arc-cosine of the cosine form loses it near 1).  A course
  // without a sine (0) moves the point along the meridian.
  const double sine = std::sin(static_cast<double>(course) * k);
  const double east = sine * std::sin(d) * std::sin(p1);
  const double north = std::cos(d) - std::cos(p1) * std::cos(p2);
  double lon2 = lon1 + std::atan2(east, north) * kGuidePointRadToDeg;
  if (lon2 <= -180.0) lon2 += 360.0;
  else if (lon2 > 180.0) lon2 -= 360.0;
  return static_cast<float>(lon2);
}

std::int32_t mach_to_cas(float altitude, float mach) {
  const double r = std::pow(1.0 - 6.875586e-06 * altitude, 5.2558797);
  const double m = mach;
  const double q = r * (std::pow(1.0 + 0.2 * m * m, 3.5) - 1.0);
  return saturate_i32(661.4786 * std::sqrt(5.0 * (std::pow(q + 1.0, 0.2857142857) - 1.0)));
}

}  // namespace gp
