// The turn at a route point, one rule for the gauge and the flight verdict:
// the gauge flies a turn as a fly-by (begun before its point, cut inside
// it) or from its point by this rule, and the verdict judges it by the same
// rule, so that a turn is never anticipated by the one and charged as
// cross-track by the other.
//
// The turn is the change of course at the point itself, from the great
// circle of the leg that arrives there (its course where it reaches the
// point) to that of the leg that leaves it: after a long leg the arriving
// course lies off the leg's course at its start by the meridians'
// convergence (a degree and a half over 120 NM at 40 N).  Both readers take
// it from the route block's own positions, in double precision.
#pragma once

#include <cmath>

namespace route_turn {

// The largest course change flown as a fly-by: the most instrument
// procedures design as one.  A sharper turn is flown from its point.
inline constexpr double kFlyByMostDeg = 120.0;

namespace detail {
inline constexpr double kRad = 3.14159265358979323846 / 180.0;
// The initial great-circle course from 1 to 2, degrees true (-180..180].
inline double course_deg(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kRad, p2 = lat2 * kRad, dl = (lon2 - lon1) * kRad;
  return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
         kRad;
}
}  // namespace detail

// The change of course at point b between the leg from a and the leg on to
// c (degrees, positive right, -180..180): from the course the leg a-b
// arrives at b on (the reverse of the course from b back to a) to the
// course the leg b-c leaves b on.  NaN where a leg has no course (a point
// on the one before it) or a position is not finite.
inline double turn_deg(double alat, double alon, double blat, double blon, double clat, double clon) {
  if (!(std::isfinite(alat) && std::isfinite(alon) && std::isfinite(blat) && std::isfinite(blon) && std::isfinite(clat) &&
        std::isfinite(clon)))
    return std::nan("");
  if ((alat == blat && alon == blon) || (blat == clat && blon == clon)) return std::nan("");
  const double arrive = detail::course_deg(blat, blon, alat, alon) + 180.0;
  const double leave = detail::course_deg(blat, blon, clat, clon);
  return std::remainder(leave - arrive, 360.0);
}

// Whether a course change (degrees, either way) is flown as a fly-by.
inline bool fly_by(double turn) { return std::fabs(turn) <= kFlyByMostDeg; }

}  // namespace route_turn
