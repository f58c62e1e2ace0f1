#include "navcomputer/pages/terminal/fix_info/fix_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/clock_time.h"
#include "navcomputer/route/runway_legs.h"

namespace nc {

namespace {

constexpr float kNoRow = kFixExportUnused;
// Longest climb the prediction simulates, in one-second steps (ten hours).
constexpr int kMaxClimbSteps = 36000;

double rad(double deg) { return deg / 180.0 * kFixPi; }
double deg(double r) { return r * 180.0 / kFixPi; }

float normalise_360(double a) {
  if (a < 0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return static_cast<float>(a);
}

bool finite(double v) { return std::isfinite(v); }

std::size_t at(int index) { return static_cast<std::size_t>(index); }

bool valid_leg(const FlightPlan& plan, int i) {
  return i >= 0 && i + 1 < static_cast<int>(kPlanPoints) && i + 1 <= plan.point_count;
}

float point_lat(const FlightPlan& plan, int p) { return plan.wpt_lat[at(p)]; }
float point_lon(const FlightPlan& plan, int p) { return plan.wpt_lon[at(p)]; }

double point_altitude(const FlightPlan& plan, int p) {
  const double a1 = plan.wpt_alt1[at(p)];
  if (plan.wpt_kind[at(p)][0] == 'M') {
    const double a2 = plan.wpt_alt2[at(p)];
    return (a1 - a2) / 2.0 + a2;
  }
  return a1;
}

// Distance to go of a point found on leg i (the active leg is c - 1).
double distance_to_go(const FlightPlan& plan, int i, int c, double d0, const FixAircraft& ac, float lat, float lon) {
  if (i == c - 1) return dist_course(ac.lat, ac.lon, lat, lon).distance;
  return d0 + (plan.cum_distance[at(i)] - plan.cum_distance[at(c)]) +
         dist_course(point_lat(plan, i), point_lon(plan, i), lat, lon).distance;
}

bool passes_leg_checks(const FlightPlan& plan, const FixSearch& s, int i, float lat, float lon) {
  return is_within_leg_box(plan, lat, lon, i, i + 1) && is_crossing_ahead(plan, s.active_point, s.aircraft, i + 1, lat, lon);
}

struct Found {
  float lat = 0, lon = 0;
};

// The mode's crossing on leg i, if any.
bool crossing_on_leg(const FlightPlan& plan, const FixInfo& fix, const FixSearch& s, int i, Found& out,
                     bool* emptied) {
  const float k = plan.leg_course[at(i + 1)];
  const float lat_i = point_lat(plan, i), lon_i = point_lon(plan, i);
  switch (s.mode) {
    case 0: {
      const float w = normalise_360(static_cast<double>(s.magvar) + s.entered_radial);
      const RadialCrossing p = find_radial_crossing(lat_i, lon_i, k, fix.lat, fix.lon, w);
      if (!p.found || !is_within_leg_box(plan, p.lat, p.lon, i, i + 1) ||
          !is_on_course(fix.lat, fix.lon, p.lat, p.lon, w) ||
          !is_crossing_ahead(plan, s.active_point, s.aircraft, i + 1, p.lat, p.lon))
        return false;
      out = {p.lat, p.lon};
      return true;
    }
    case 1: {
      const CircleCrossings m = find_distance_crossings(lon_i, point_lon(plan, i + 1), fix.lon, lat_i,
                                                        point_lat(plan, i + 1), fix.lat, s.entered_distance);
      if (m.count == 0) {
        if (emptied) *emptied = true;
        return false;
      }
      const bool v0 = passes_leg_checks(plan, s, i, m.lat[0], m.lon[0]);
      const bool v1 = m.count == 2 && passes_leg_checks(plan, s, i, m.lat[1], m.lon[1]);
      if (v0 && v1) {
        const float d0 = dist_course(lat_i, lon_i, m.lat[0], m.lon[0]).distance;
        const float d1 = dist_course(lat_i, lon_i, m.lat[1], m.lon[1]).distance;
        if (d0 == d1) return false;
        const int pick = d0 < d1 ? 0 : 1;
        out = {m.lat[at(pick)], m.lon[at(pick)]};
        return true;
      }
      if (!v0 && !v1) return false;
      const int pick = v0 ? 0 : 1;
      out = {m.lat[at(pick)], m.lon[at(pick)]};
      return true;
    }
    default: {
      const float w1 = normalise_360(static_cast<double>(k) + 90.0);
      const float w2 = normalise_360(static_cast<double>(k) - 90.0);
      const RadialCrossing p1 = find_radial_crossing(lat_i, lon_i, k, fix.lat, fix.lon, w1);
      const RadialCrossing p2 = find_radial_crossing(lat_i, lon_i, k, fix.lat, fix.lon, w2);
      RadialCrossing p;
      if (p1.found && p2.found) {
        const float d1 = dist_course(p1.lat, p1.lon, fix.lat, fix.lon).distance;
        const float d2 = dist_course(p2.lat, p2.lon, fix.lat, fix.lon).distance;
        p = d1 < d2 ? p1 : p2;
      } else if (p1.found) {
        p = p1;
      } else if (p2.found) {
        p = p2;
      } else {
        return false;
      }
      if (!passes_leg_checks(plan, s, i, p.lat, p.lon)) return false;
      out = {p.lat, p.lon};
      return true;
    }
  }
}

// Everything computed for a crossing before anything is stored, so a
// failure leaves the record untouched.
struct Stored {
  float distance = 0, true_course = 0, dtg = 0, eta = 0, altitude = 0;
};

bool finish(const FlightPlan& plan, const FixInfo& fix, const FixSearch& s, int i, double d0, const Found& p,
            Stored& out) {
  const DistCourse from_fix = dist_course(fix.lat, fix.lon, p.lat, p.lon);
  out.distance = from_fix.distance;
  out.true_course = normalise_360(from_fix.course);
  const double dtg = distance_to_go(plan, i, s.active_point, d0, s.aircraft, p.lat, p.lon);
  out.dtg = static_cast<float>(dtg);
  out.eta = route_crossing_eta(plan, s.active_point, i, s.aircraft, p.lat, p.lon);
  out.altitude = calc_crossing_altitude(plan, i, i + 1, p.lat, p.lon, s.aircraft, s.climb);
  return finite(out.distance) && finite(out.true_course) && finite(dtg);
}

}  // namespace

RadialCrossing find_radial_crossing(float lat1d, float lon1d, float course, float fix_lat, float fix_lon,
                                    float bearing) {
  const double lat1 = rad(lat1d), lon1 = -rad(lon1d);
  const double lat2 = rad(fix_lat), lon2 = -rad(fix_lon);
  const double crs13 = rad(course), crs23 = rad(bearing);
  const double d12 = gc_distance(static_cast<float>(lat1), static_cast<float>(lon1), static_cast<float>(lat2),
                                 static_cast<float>(lon2));
  if (!(d12 != 0.0) || !finite(d12)) return {};
  double crs12 = calc_arccos((std::sin(lat2) - std::cos(d12) * std::sin(lat1)) / (std::cos(lat1) * std::sin(d12)));
  if (!(std::sin(lon2 - lon1) < 0)) crs12 = kFixTwoPi - crs12;
  double crs21 = calc_arccos((std::sin(lat1) - std::cos(d12) * std::sin(lat2)) / (std::cos(lat2) * std::sin(d12)));
  if (!(std::sin(lon1 - lon2) < 0)) crs21 = kFixTwoPi - crs21;
  double a1 = mod_real(crs13 - crs12 + kFixPi, kFixTwoPi) - kFixPi;
  double a2 = mod_real(crs21 - crs23 + kFixPi, kFixTwoPi) - kFixPi;
  if (!(std::sin(a1) * std::sin(a2) > std::sqrt(1e-15))) return {};
  a1 = std::fabs(a1);
  a2 = std::fabs(a2);
  const double a3 = calc_arccos(std::sin(a2) * std::sin(a1) * std::cos(d12) - std::cos(a1) * std::cos(a2));
  const double d13 = calc_arcsin(std::sin(d12) * std::sin(a2) / std::sin(a3));
  const double lat3 = calc_arcsin(std::sin(d13) * std::cos(lat1) * std::cos(crs13) + std::cos(d13) * std::sin(lat1));
  const double dlon = calc_arcsin(std::sin(d13) * std::sin(crs13) / std::cos(lat3));
  const double lon3 = mod_real(lon1 - dlon + kFixPi, kFixTwoPi) - kFixPi;
  if (!finite(lat3) || !finite(lon3)) return {};
  return {true, static_cast<float>(deg(lat3)), static_cast<float>(-deg(lon3))};
}

std::pair<float, float> polar_to_xy(float distance, float angle) {
  const double a = rad(angle);
  return {static_cast<float>(distance * std::sin(a)), static_cast<float>(distance * std::cos(a))};
}

CrossingRoots calc_distance_crossing(float x1, float x2, float h, float y1, float y2, float k, float r) {
  if (x2 == x1) return {};
  const double s = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
  const double qa = s * s + 1;
  const double qb = -2 * (s * s * x1 + h - s * y1 + k * s);
  const double qc = static_cast<double>(h) * h + static_cast<double>(k) * k + static_cast<double>(y1) * y1 +
                    s * s * x1 * x1 - static_cast<double>(r) * r - 2 * s * x1 * y1 + 2 * k * s * x1 - 2.0 * y1 * k;
  const double d = qb * qb - 4 * qa * qc;
  if (!finite(d) || d < 0) return {};
  auto y_of = [&](double x) { return static_cast<float>(s * x - s * x1 + y1); };
  CrossingRoots out;
  if (d == 0) {
    const double x = -qb / (2 * qa);
    out = {1, static_cast<float>(x), y_of(x), 0, 0};
  } else {
    const double xa = (-qb + std::sqrt(d)) / (2 * qa), xb = (-qb - std::sqrt(d)) / (2 * qa);
    out = {2, static_cast<float>(xa), y_of(xa), static_cast<float>(xb), y_of(xb)};
  }
  if (!finite(out.x1) || !finite(out.y1) || !finite(out.x2) || !finite(out.y2)) return {};
  return out;
}

CircleCrossings find_distance_crossings(float lon_a, float lon_b, float fix_lon, float lat_a, float lat_b,
                                        float fix_lat, float radius) {
  const DistCourse a = dist_course(fix_lat, fix_lon, lat_a, lon_a);
  const DistCourse b = dist_course(fix_lat, fix_lon, lat_b, lon_b);
  const auto [xa, ya] = polar_to_xy(a.distance, a.course);
  const auto [xb, yb] = polar_to_xy(b.distance, b.course);
  const CrossingRoots roots = calc_distance_crossing(xa, xb, 0, ya, yb, 0, radius);
  if (roots.count == 0) return {};
  const bool use_b = xa == 0 || ya == 0;
  const double xp = use_b ? xb : xa, yp = use_b ? yb : ya;
  const double lat_p = use_b ? lat_b : lat_a, lon_p = use_b ? lon_b : lon_a;
  if (xp == 0 || yp == 0) return {};  // no ratio to scale by
  CircleCrossings out;
  const float xs[2] = {roots.x1, roots.x2}, ys[2] = {roots.y1, roots.y2};
  for (int n = 0; n < roots.count; ++n) {
    const double lat = fix_lat - (fix_lat - lat_p) * ys[n] / yp;
    const double lon = fix_lon - (fix_lon - lon_p) * xs[n] / xp;
    if (!finite(lat) || !finite(lon)) return {};
    out.lat[at(n)] = static_cast<float>(lat);
    out.lon[at(n)] = static_cast<float>(lon);
  }
  out.count = roots.count;
  return out;
}

bool is_within_leg_box(const FlightPlan& plan, float lat, float lon, int i, int j) {
  if (i < 0 || j < 0 || i >= static_cast<int>(kPlanPoints) || j >= static_cast<int>(kPlanPoints)) return false;
  const float la = point_lat(plan, i), lb = point_lat(plan, j);
  const float oa = point_lon(plan, i), ob = point_lon(plan, j);
  return lat >= std::min(la, lb) && lat <= std::max(la, lb) && lon >= std::min(oa, ob) && lon <= std::max(oa, ob);
}

bool is_crossing_ahead(const FlightPlan& plan, std::int16_t active_point, const FixAircraft& ac, int j, float lat,
                       float lon) {
  if (j > active_point) return true;
  if (j < active_point || j < 0 || j >= static_cast<int>(kPlanPoints)) return false;
  const float pj_lat = point_lat(plan, j), pj_lon = point_lon(plan, j);
  return dist_course(ac.lat, ac.lon, pj_lat, pj_lon).distance >= dist_course(lat, lon, pj_lat, pj_lon).distance;
}

float calc_crossing_eta(float dtg, const FixAircraft& ac) {
  const double gs = ac.ground_speed > 0 ? ac.ground_speed : 300.0;
  const double total = dtg / gs * 60.0 + ac.minute;
  if (!finite(total)) return 0;
  if (total >= 60) {
    const double whole = std::floor(total / 60);
    const auto hours = hour_of_day(ac.hour + whole);
    if (!hours) return 0;
    return static_cast<float>(*hours * 100 + (total - whole * 60));
  }
  return static_cast<float>(ac.hour * 100.0 + total);
}

namespace {

// An ETA (hours x 100 + minutes) as minutes of the day; none when it is no
// time of day.
std::optional<double> day_minutes(float eta) {
  if (!(eta >= 0 && eta < 2400)) return std::nullopt;
  const double h = std::trunc(eta / 100.0);
  const double m = eta - 100.0 * h;
  if (!(m < 60)) return std::nullopt;
  return 60 * h + m;
}

float eta_of_day_minutes(double m) {
  m = std::fmod(m, 1440.0);
  if (m < 0) m += 1440.0;
  const double h = std::trunc(m / 60);
  return static_cast<float>(100 * h + (m - 60 * h));
}

}  // namespace

float route_crossing_eta(const FlightPlan& plan, int c, int leg, const FixAircraft& ac, float lat, float lon) {
  // A route not yet flown (current point 0) is on its first leg, as the FMC
  // takes it: the origin carries no ETA, the clock is the leg's start.
  if (c == 0) c = 1;
  // The route's ETAs are reckoned from its own current point: a point the
  // route has passed before the gauge reports it keeps an ETA of the past,
  // and is no leg's start.
  if (plan.plan_current_point > c && plan.plan_current_point <= plan.point_count) c = plan.plan_current_point;
  const float by_speed = calc_crossing_eta(
      leg == c - 1 ? dist_course(ac.lat, ac.lon, lat, lon).distance
                   : static_cast<float>(dist_course(ac.lat, ac.lon, point_lat(plan, c), point_lon(plan, c)).distance +
                                        (plan.cum_distance[at(std::max(leg, c))] - plan.cum_distance[at(c)]) +
                                        dist_course(point_lat(plan, leg), point_lon(plan, leg), lat, lon).distance),
      ac);
  if (c < 0 || leg < c - 1 || !valid_leg(plan, leg)) return by_speed;
  const int end = leg + 1;
  const std::optional<double> at_end = day_minutes(plan.wpt_eta[at(end)]);
  if (!at_end) return by_speed;
  // From the leg's start (the aircraft on the active leg) to its end point,
  // the time shared by the distance flown along it.
  std::optional<double> at_start;
  double whole = 0, part = 0;
  if (leg == c - 1) {
    at_start = 60.0 * ac.hour + ac.minute;
    whole = dist_course(ac.lat, ac.lon, point_lat(plan, end), point_lon(plan, end)).distance;
    part = dist_course(ac.lat, ac.lon, lat, lon).distance;
  } else {
    at_start = day_minutes(plan.wpt_eta[at(leg)]);
    whole = dist_course(point_lat(plan, leg), point_lon(plan, leg), point_lat(plan, end), point_lon(plan, end)).distance;
    part = dist_course(point_lat(plan, leg), point_lon(plan, leg), lat, lon).distance;
  }
  if (!at_start || !finite(whole) || !finite(part)) return by_speed;
  double span = *at_end - *at_start;
  if (span < 0) span += 1440.0;  // past midnight
  const double share = whole > 0 ? std::clamp(part / whole, 0.0, 1.0) : 1.0;
  return eta_of_day_minutes(*at_start + span * share);
}

float calc_crossing_altitude(const FlightPlan& plan, int i, int j, float lat, float lon, const FixAircraft& ac,
                             const ClimbModel& climb) {
  if (i < 0 || j < 0 || i >= static_cast<int>(kPlanPoints) || j >= static_cast<int>(kPlanPoints)) return 0;
  const double hi = point_altitude(plan, i), hj = point_altitude(plan, j);
  if (hj == hi) return static_cast<float>(hi);
  if (hi > hj) {
    const double d = dist_course(point_lat(plan, j), point_lon(plan, j), lat, lon).distance;
    const double h = hj + d * kFeetPerNm * std::tan(kFixPi / 180 * 3);
    return static_cast<float>(h > hi ? hi : h);
  }
  // A climb simulated second by second from point i.
  const double d = dist_course(point_lat(plan, i), point_lon(plan, i), lat, lon).distance;
  const auto tas = [&](double ias, double h) {
    const auto alt = static_cast<std::int32_t>(std::lround(h));
    return climb.tas_from_ias ? climb.tas_from_ias(static_cast<float>(ias), alt)
                              : calc_tas_from_ias(static_cast<float>(ias), alt);
  };
  const auto rate = [&](double h, std::int16_t v) -> double {
    if (!climb.vertical_rate) return 0;
    return climb.vertical_rate(ac.climb_weight, static_cast<std::int32_t>(std::lround(h)), 0, v);
  };
  const float wind_speed = plan.wpt_wind_speed[at(i)], wind_dir = plan.wpt_wind_dir[at(i)];
  const float track = plan.leg_course[at(j)];
  const auto ground = [&](double ias, double h) {
    return calc_cosine_side(wind_speed, wind_dir, static_cast<float>(tas(ias, h)), track);
  };
  const std::int16_t v = climb.tgt_clb_spd < 250 ? climb.tgt_clb_spd : std::int16_t{250};
  double h = hi, flown = 0, g = ground(v, h);
  int steps = 0;
  auto step = [&](std::int16_t speed) {
    h += rate(h, speed) / 60.0;
    const double g2 = ground(speed, h);
    flown += (g + g2) / 7200.0;
    g = g2;
    ++steps;
  };
  while (h < hj && h <= 10000 && flown <= d && steps < kMaxClimbSteps) step(v);
  g = ground(climb.tgt_clb_spd, h);
  while (h < hj && flown <= d && steps < kMaxClimbSteps) step(climb.tgt_clb_spd);
  return finite(h) ? static_cast<float>(h) : 0.0f;
}

FixSearchResult search_fix_crossing(const FlightPlan& plan, FixInfo& fix, const FixSearch& s, bool* emptied) {
  const int c = s.active_point;
  const int n = plan.point_count;
  if (c < 0 || c >= static_cast<int>(kPlanPoints) || (s.mode != 2 && (s.row < 0 || s.row > 2)))
    return FixSearchResult::not_available;
  const double d0 = dist_course(s.aircraft.lat, s.aircraft.lon, point_lat(plan, c), point_lon(plan, c)).distance;
  // The route flown ends at the destination's runway: its legs beyond (the
  // missed approach, the way on to the airport's reference point) hold no
  // crossing and no abeam point.
  const int last = std::min(n, landing_point(plan));
  for (int i = std::max(c - 1, 0); i <= last - 1; ++i) {
    if (!valid_leg(plan, i)) break;
    Found p;
    if (!crossing_on_leg(plan, fix, s, i, p, emptied)) continue;
    Stored v;
    if (!finish(plan, fix, s, i, d0, p, v)) continue;  // a leg that fails counts as one without a crossing
    const float magnetic = normalise_360(static_cast<double>(v.true_course) - s.magvar);
    if (s.mode == 2) {
      fix.abeam_lat = p.lat;
      fix.abeam_lon = p.lon;
      fix.abeam_distance = v.distance;
      fix.abeam_radial = magnetic;
      fix.abeam_dtg = v.dtg;
      fix.abeam_eta = v.eta;
      fix.abeam_altitude = v.altitude;
      fix.abeam_valid = -1;
      return FixSearchResult::stored;
    }
    const std::size_t r = at(s.row);
    fix.row_lat[r] = p.lat;
    fix.row_lon[r] = p.lon;
    fix.row_distance[r] = v.distance;
    fix.row_dtg[r] = v.dtg;
    fix.row_leg[r] = static_cast<std::int16_t>(i);
    fix.row_eta[r] = v.eta;
    fix.row_altitude[r] = v.altitude;
    if (s.mode == 0) {
      fix.row_radial[r] = s.entered_radial;
      fix.export_radial[r] = v.true_course;
      fix.export_distance[r] = kNoRow;
    } else {
      fix.row_radial[r] = magnetic;
      fix.export_radial[r] = kNoRow;
      fix.export_distance[r] = s.entered_distance;
    }
    if (fix.row_count < s.row + 1) fix.row_count = static_cast<std::int16_t>(s.row + 1);
    return FixSearchResult::stored;
  }
  return FixSearchResult::not_available;
}

bool remove_fix_row(FixInfo& fix, int row) {
  if (row < 0 || row > 2) return false;
  for (int k = row + 1; k <= 2; ++k) {
    const std::size_t to = at(k - 1), from = at(k);
    fix.row_altitude[to] = fix.row_altitude[from];
    fix.row_distance[to] = fix.row_distance[from];
    fix.row_dtg[to] = fix.row_dtg[from];
    fix.row_eta[to] = fix.row_eta[from];
    fix.row_lat[to] = fix.row_lat[from];
    fix.row_lon[to] = fix.row_lon[from];
    fix.row_radial[to] = fix.row_radial[from];
    fix.export_radial[to] = fix.export_radial[from];
    fix.export_distance[to] = fix.export_distance[from];
  }
  fix.row_altitude[2] = fix.row_distance[2] = fix.row_dtg[2] = fix.row_eta[2] = 0;
  fix.row_lat[2] = fix.row_lon[2] = fix.row_radial[2] = 0;
  fix.export_radial[2] = fix.export_distance[2] = kNoRow;
  if (fix.row_count >= row + 1) --fix.row_count;
  return true;
}

namespace {

// The DTG of a position along the route ahead; false when no leg holds it.
// `leg` is the leg found (a route point: the leg ending at it).
bool route_dtg(const FlightPlan& plan, int c, const FixAircraft& ac, float lat, float lon, double& dtg, int& leg) {
  const double d0 = dist_course(ac.lat, ac.lon, point_lat(plan, c), point_lon(plan, c)).distance;
  const int n = plan.point_count;
  for (int j = std::max(c - 1, 0); j <= n - 1 && valid_leg(plan, j); ++j) {
    const double to_j = static_cast<double>(plan.cum_distance[at(j)]) - plan.cum_distance[at(c)];
    if (lat == point_lat(plan, j) && lon == point_lon(plan, j)) {
      dtg = d0 + to_j;
      leg = std::max(j - 1, c - 1);
      return finite(dtg);
    }
    if (is_within_leg_box(plan, lat, lon, j, j + 1)) {
      dtg = dist_course(point_lat(plan, j), point_lon(plan, j), lat, lon).distance + d0 + to_j;
      leg = j;
      return finite(dtg);
    }
  }
  return false;
}

}  // namespace

void refresh_fix_crossings(const FlightPlan& plan, FixInfo& fix, std::int16_t current_point,
                           const FixAircraft& ac, const std::function<void(int row)>& remove_row) {
  // A route not yet flown (current point 0) is on its first leg.
  const int c = current_point == 0 ? 1 : current_point;
  if (c < 0 || c >= static_cast<int>(kPlanPoints)) return;
  const int rows = std::clamp<int>(fix.row_count, 0, 3);
  for (int r = 0; r < rows; ++r) {
    // Only rows still in use that hold a crossing or a fixed point.
    if (r >= fix.row_count) break;
    const std::size_t k = at(r);
    if (fix.row_radial[k] == 0 && fix.row_distance[k] == 0) continue;
    double dtg = 0;
    int leg = 0;
    if (!route_dtg(plan, c, ac, fix.row_lat[k], fix.row_lon[k], dtg, leg)) continue;
    fix.row_dtg[k] = static_cast<float>(dtg);
    if (dtg <= 0) {
      if (remove_row) remove_row(r);
    } else {
      fix.row_eta[k] = route_crossing_eta(plan, c, leg, ac, fix.row_lat[k], fix.row_lon[k]);
    }
  }
  if (fix.abeam_valid == -1) {
    double dtg = 0;
    int leg = 0;
    if (route_dtg(plan, c, ac, fix.abeam_lat, fix.abeam_lon, dtg, leg)) {
      fix.abeam_dtg = static_cast<float>(dtg);
      if (dtg <= 0)
        fix.abeam_valid = 0;
      else
        fix.abeam_eta = route_crossing_eta(plan, c, leg, ac, fix.abeam_lat, fix.abeam_lon);
    }
  }
}

}  // namespace nc
