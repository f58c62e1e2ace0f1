// The descent's ceilings aimed at over the distance flown to their points'
// passage, fly-by turns cut as LNAV cuts them.
#include "gaugepack/guidance/vnav_ceilings.h"

#include <algorithm>
#include <cmath>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/lateral_route.h"
#include "gaugepack/guidance/vnav_descent_rate.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/route_turn.h"

namespace gp {

namespace {

namespace fp = blocks::flight_plan;
using Plan = blocks::View<blocks::BlockId::FlightPlan>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// A ceiling less than this far ahead (nm flown) is met or missed already:
// no dive for its last few seconds.
constexpr double kLeastAheadNm = 0.5;

struct LatLon {
  double lat, lon;
};

// Plane coordinates (nm east, nm north) about a point: the turns' few
// miles are flat.
struct Xy {
  double east, north;
};
Xy about(LatLon o, LatLon p) {
  return {std::remainder(p.lon - o.lon, 360.0) * 60.0 * std::cos(o.lat * kRad), (p.lat - o.lat) * 60.0};
}

double great_circle_nm(LatLon a, LatLon b) {
  const double p1 = a.lat * kRad, p2 = b.lat * kRad, dl = (b.lon - a.lon) * kRad;
  const double h = std::sin((p2 - p1) / 2) * std::sin((p2 - p1) / 2) +
                   std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2.0 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))) / kRad * 60.0;
}

// A fly-by turn as LNAV flies it: begun r tan(angle / 2) before its point,
// on the radius onto the next leg, its middle (the passage) half the arc on.
struct FlyBy {
  double r = 0, half = 0;  // the radius and half the angle (radians)
  double start() const { return r * std::tan(half); }
  // How much shorter half the turn is than the leg's part it replaces.
  double cut() const { return start() - r * half; }
};

class Route {
 public:
  Route(const Plan& plan, std::int32_t last) : plan_(plan), last_(last) {}
  LatLon point(std::int32_t i) const {
    const auto w = fp::wpt(static_cast<std::size_t>(i));
    return {plan_.get(w.lat), plan_.get(w.lon)};
  }
  double leg(std::int32_t i) const { return great_circle_nm(point(i - 1), point(i)); }
  // The fly-by at point i: none at the ends of the route, at a turn flown
  // from its point, or where a leg beside it is too short for half its
  // anticipation (its legs are then flown otherwise; the legs' own length
  // counts there, as before).
  std::optional<FlyBy> fly_by(std::int32_t i) const {
    if (i < 1 || i + 1 > last_) return std::nullopt;
    const LatLon a = point(i - 1), b = point(i), c = point(i + 1);
    const double turn = std::fabs(route_turn::turn_deg(a.lat, a.lon, b.lat, b.lon, c.lat, c.lon));
    if (!std::isfinite(turn) || !route_turn::fly_by(turn) || turn < 0.5) return std::nullopt;
    const double out = route_turn::detail::course_deg(b.lat, b.lon, c.lat, c.lon);
    const FlyBy f{lateral_route::turn_radius_onto(out < 0 ? out + 360.0 : out), turn * 0.5 * kRad};
    if (!(f.r > 0.0) || !std::isfinite(f.r)) return std::nullopt;
    if (f.start() > 0.5 * std::min(leg(i), leg(i + 1))) return std::nullopt;
    return f;
  }
  double cut_at(std::int32_t i) const {
    const auto f = fly_by(i);
    return f ? f->cut() : 0.0;
  }

 private:
  const Plan& plan_;
  std::int32_t last_;
};

// The distance flown from the aircraft to the passage of the active point
// c: on the leg to it, less the second half of the turn at the point before
// while still in it; in c's own turn, the arc left to its middle.
double flown_to_active(const Route& route, std::int32_t c) {
  const LatLon to = route.point(c), from = route.point(c - 1);
  const Xy a = about(to, {sim_sample.sim_latitude, sim_sample.sim_longitude});
  const Xy p = about(to, from);
  const double leg = std::hypot(p.east, p.north);
  if (!(leg > 0.0)) return std::hypot(a.east, a.north);
  // Along the leg to go to c: the aircraft's place projected on it.
  const double along = (a.east * p.east + a.north * p.north) / leg;
  const auto own = route.fly_by(c);
  if (own && along < own->start()) {
    const double in = std::clamp((own->start() - along) / own->r, 0.0, std::sin(own->half));
    return own->r * (own->half - std::asin(in));
  }
  double d = std::hypot(a.east, a.north);
  if (const auto before = route.fly_by(c - 1)) {
    // Still coming round from the point before: along the leg short of the
    // turn's end, the arc left, the leg after it.
    const double into = before->start() - (leg - along);
    if (into > 0.0) {
      const double x = std::min(into, before->r * std::sin(before->half));
      d = along - (x - before->r * std::asin(x / before->r));
    }
  }
  return d - (own ? own->cut() : 0.0);
}

struct Ahead {
  std::int32_t active, last;
};
std::optional<Ahead> ahead(const Plan& plan) {
  const std::optional<int> c = fmc_active_point();
  const std::int32_t n = plan.get(fp::num_wpt);
  const std::int32_t last = std::clamp<std::int32_t>(n, 0, 98);
  if (!c || *c < 1 || *c > last) return std::nullopt;
  return Ahead{*c, last};
}

// The lowest altitude a restriction lets its point be passed at: at or
// below, at, a window's upper altitude.
std::optional<float> ceiling_at(const Plan& plan, std::int32_t i) {
  const auto w = fp::wpt(static_cast<std::size_t>(i));
  const std::int32_t kind = plan.get(w.restriction);
  const float alt1 = static_cast<float>(plan.get(w.alt1)), alt2 = static_cast<float>(plan.get(w.alt2));
  if (kind == 2 || kind == 3) return alt1;
  if (kind == 4) return std::max(alt1, alt2);
  return std::nullopt;
}

}  // namespace

std::optional<float> flown_distance_to_passage(std::int32_t k) {
  const auto plan = block_view<blocks::BlockId::FlightPlan>();
  if (!plan) return std::nullopt;
  const auto at = ahead(*plan);
  if (!at || k < at->active || k > at->last) return std::nullopt;
  const Route route(*plan, at->last);
  double d = flown_to_active(route, at->active);
  for (std::int32_t i = at->active + 1; i <= k; ++i) d += route.leg(i) - route.cut_at(i - 1) - route.cut_at(i);
  return static_cast<float>(d);
}

float ceilings_met(float V, float a, float tgt) {
  const float gs = sim_sample.sim_ground_speed;
  const auto plan = block_view<blocks::BlockId::FlightPlan>();
  if (!plan || !(gs > 0.0f) || !std::isfinite(a)) return V;
  const auto at = ahead(*plan);
  if (!at) return V;
  const std::int32_t reference = std::min(descent_reference_point(), at->last);
  const Route route(*plan, at->last);
  double d = 0.0;
  for (std::int32_t k = at->active; k <= reference; ++k) {
    d = k == at->active ? flown_to_active(route, k) : d + route.leg(k) - route.cut_at(k - 1) - route.cut_at(k);
    const auto ceiling = ceiling_at(*plan, k);
    if (!ceiling || *ceiling < tgt || !(a > *ceiling) || !(d > kLeastAheadNm)) continue;
    const float need = static_cast<float>((*ceiling - a) / (d / gs * 60.0));
    V = std::min(V, std::max(need, -kSteepestPathFpm));
  }
  return V;
}

}  // namespace gp
