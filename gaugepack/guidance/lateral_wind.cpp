// The wind's figures a turn is planned with: the ground speed on a course
// and the crab that holds a course.
#include <cmath>

#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/lateral_route.h"

namespace gp::lateral_route {

double wind_kt() {
  const SimSample& s = sim_sample;
  return fmc_link.fmc_fs2002 != 0 ? s.sim_wind_speed * 0.5 : s.sim_wind_speed;
}

double ground_speed_on(double course_true) {
  const SimSample& s = sim_sample;
  const double wind = wind_kt();
  const double off = (static_cast<double>(s.sim_wind_direction) - course_true) * kGuideDegToRad;
  const double across = wind * std::sin(off), tas = s.sim_tas;
  if (!std::isfinite(across) || !(tas > std::fabs(across))) return 0.0;
  return std::sqrt(tas * tas - across * across) - wind * std::cos(off);
}

double crab_on(double course_true) {
  const SimSample& s = sim_sample;
  const double across = wind_kt() * std::sin((static_cast<double>(s.sim_wind_direction) - course_true) * kGuideDegToRad);
  const double tas = s.sim_tas;
  // On the ground, or a wind near the airspeed: the correction of the
  // moment.  In flight at any airspeed the wind's crab (slowed to an
  // approach speed under 100 kt the crab only grows).
  if (!std::isfinite(across) || !(tas > 2.0 * std::fabs(across)) || !(s.sim_height_agl > kMinHeightAgl))
    return wind_correction();
  return std::asin(across / tas) / kGuideDegToRad;
}

}  // namespace gp::lateral_route
