// A fly-by turn flown over the ground, and the wind's figures it is planned
// with (the ground speed and the crab on a course).  The turn is planned as an arc
// tangent to the leg in and the leg out, its radius the one the bank flown
// where the aircraft is gives at the greatest ground speed the wind makes
// on any course of the turn; the aircraft is then steered along that arc,
// not held on the new course's heading: slower than the plan (slowing in
// the turn, or the wind ahead for part of it), a turn onto the new course
// at full bank rolled out early, beside the leg, and closed on it at an
// intercept, cutting the corner by most of a mile; faster, it swung through
// the leg.  Steered by the arc, the aircraft turns as fast as the arc
// bends, whatever its speed and the wind.
#include <algorithm>
#include <cmath>
#include <optional>

#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/lateral_route.h"

namespace gp::lateral_route {

namespace {

// Degrees of heading error per degree of bank the autopilot's heading hold
// banks at (2.5 degrees of bank per degree of error): the target leads the
// arc's tangent by the bank the arc needs, over this gain, so that the
// autopilot flies the arc's bank rather than lagging it.
constexpr double kLagPerBankDeg = 0.4;
// An arc's course toward it: a radian per three quarters of a radius off
// it, at most 30 degrees either way.
constexpr double kArcConvergeRadii = 0.75;
constexpr double kArcMostOffDeg = 30.0;
constexpr double kGravityNmH2 = 68625.0;

struct Local {
  double east, north;  // nm from the arc's route point
};
Local local(Point p) {
  const double k = kGuideDegToRad;
  return {std::remainder(static_cast<double>(p.lon) - lateral.arc_at[1], 360.0) * 60.0 *
              std::cos(static_cast<double>(lateral.arc_at[0]) * k),
          (static_cast<double>(p.lat) - lateral.arc_at[0]) * 60.0};
}

// The wind's speed (kt) as the simulator reports it.
double wind_kt() {
  const SimSample& s = sim_sample;
  return fmc_link.fmc_fs2002 != 0 ? s.sim_wind_speed * 0.5 : s.sim_wind_speed;
}

}  // namespace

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
  if (!std::isfinite(across) || !(tas > 2.0 * std::fabs(across)) || s.sim_airspeed < 100.0f) return wind_correction();
  return std::asin(across / tas) / kGuideDegToRad;
}

double turn_radius_over(double from, double to, int side) {
  const double turn = std::fabs(std::remainder(to - from, 360.0));
  double fastest = sim_sample.sim_tas;
  for (double d = 0.0;; d = std::min(d + 5.0, turn)) {
    fastest = std::fmax(fastest, ground_speed_on(from + side * d));
    if (d >= turn) break;
  }
  return radius_at(fastest);
}

void begin_arc(std::int32_t point, Point p, double in, double out) {
  const int side = std::remainder(out - in, 360.0) < 0.0 ? -1 : 1;
  const double r = turn_radius_over(in, out, side);
  if (!p.finite() || !std::isfinite(in) || !std::isfinite(out) || !(r > 0.0)) return end_arc();
  lateral.arc_point = point;
  lateral.arc_at[0] = p.lat;
  lateral.arc_at[1] = p.lon;
  lateral.arc_in = in;
  lateral.arc_out = out;
  lateral.arc_radius = r;
  lateral.arc_side = side;
}

void end_arc() { lateral.arc_point = -1; }

std::optional<double> arc_track(std::int32_t current) {
  if (lateral.arc_point < 0) return std::nullopt;
  if (current != lateral.arc_point && current != lateral.arc_point + 1) {
    end_arc();
    return std::nullopt;
  }
  const double k = kGuideDegToRad, r = lateral.arc_radius, in = lateral.arc_in, out = lateral.arc_out;
  const double s = lateral.arc_side;
  const double turn = std::fabs(std::remainder(out - in, 360.0));
  const double t = r * std::tan(turn * 0.5 * k);
  const Local a = local(aircraft());
  // The arc's end on the leg out: past it, the leg's own steering.
  const double past = (a.east - t * std::sin(out * k)) * std::sin(out * k) + (a.north - t * std::cos(out * k)) * std::cos(out * k);
  if (!std::isfinite(past) || past >= 0.0) {
    end_arc();
    return std::nullopt;
  }
  // The centre, a radius to the turn's side of the arc's start on the leg in.
  const double ce = -t * std::sin(in * k) + s * r * std::cos(in * k);
  const double cn = -t * std::cos(in * k) - s * r * std::sin(in * k);
  const double ve = a.east - ce, vn = a.north - cn;
  const double rho = std::hypot(ve, vn);
  const double bearing = std::atan2(ve, vn) / k;
  // How far round the arc the aircraft is (degrees from its start).
  const double round = std::clamp(s * std::remainder(bearing - (in - s * 90.0), 360.0), 0.0, turn);
  const double gs = std::fmax(static_cast<double>(sim_sample.sim_ground_speed), 1.0);
  const double bank = std::atan(gs * gs / (kGravityNmH2 * r)) / k;
  const double lead = std::min(round + bank * kLagPerBankDeg, turn);
  const double off = std::clamp((rho - r) / (kArcConvergeRadii * r) / k, -kArcMostOffDeg, kArcMostOffDeg);
  const double track = wrap_360(in + s * (lead + off));
  if (!std::isfinite(track)) {
    end_arc();
    return std::nullopt;
  }
  return track;
}

}  // namespace gp::lateral_route
