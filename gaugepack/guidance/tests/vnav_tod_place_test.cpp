// Where the gauge places its top of descent on routes away from the
// equator: on the leg it falls on (the great circle from the point before to
// the point after), the active leg or one already sequenced, at the distance
// before the reference point the descent's path needs, as the FMC places its
// own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/tests/vnav_fixture.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "sharedblocks/change.h"
#include "sharedblocks/descent_path.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/performance.h"

namespace gp::test {
namespace {

namespace fp = blocks::flight_plan;
namespace prf = blocks::performance;

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kNmPerRad = 60.0 / kRad;  // both programs' sphere: 60 nm a degree

using Vec = std::array<double, 3>;
struct LatLon {
  double lat, lon;
};

Vec unit(LatLon p) {
  return {std::cos(p.lat * kRad) * std::cos(p.lon * kRad), std::cos(p.lat * kRad) * std::sin(p.lon * kRad),
          std::sin(p.lat * kRad)};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
double nm_between(const Vec& a, const Vec& b) { return std::atan2(norm(cross(a, b)), dot(a, b)) * kNmPerRad; }

// The point `nm` from a toward b along their great circle (beyond b too).
Vec toward(const Vec& a, const Vec& b, double nm) {
  Vec n = cross(a, b);
  const double l = norm(n);
  for (double& v : n) v /= l;
  const Vec t = cross(n, a);  // the unit tangent at a toward b
  const double s = nm / kNmPerRad;
  return {a[0] * std::cos(s) + t[0] * std::sin(s), a[1] * std::cos(s) + t[1] * std::sin(s),
          a[2] * std::cos(s) + t[2] * std::sin(s)};
}

// Distance of p off the great circle through a and b, nm.
double off_leg_nm(const Vec& a, const Vec& b, const Vec& p) {
  Vec n = cross(a, b);
  const double l = norm(n);
  for (double& v : n) v /= l;
  return std::fabs(std::asin(std::clamp(dot(n, p), -1.0, 1.0))) * kNmPerRad;
}

struct Case {
  const char* what;
  std::vector<LatLon> points;  // the origin first
  std::int32_t current, reference;
  int cruise_ft, target_ft;
  int point_leg;  // the leg (its end point) the top of descent falls on
};

// Short legs westward at 45 south: 13 points about 8 nm apart, zigzagging.
std::vector<LatLon> short_legs() {
  std::vector<LatLon> p;
  for (int i = 0; i < 13; ++i) p.push_back({-45.0 - 0.06 * (i % 2), 170.0 - 0.18 * i});
  return p;
}

TEST_F(Vnav, TopOfDescentOnTheFlownLegAwayFromTheEquator) {
  const Case cases[] = {
      {"34 S westward, 150 nm, on the active leg", {{-34.0, 21.5}, {-34.2, 18.5}, {-34.2, 18.3}}, 1, 2, 20000, 1500, 1},
      {"34 S westward, 150 nm, on a later leg",
       {{-33.5, 24.0}, {-34.0, 21.5}, {-34.2, 18.5}, {-34.2, 18.3}}, 1, 3, 20000, 1500, 2},
      {"55 N eastward, 140 nm, on the active leg", {{55.0, -5.0}, {55.3, -1.0}, {55.3, -0.8}}, 1, 2, 20000, 1500, 1},
      {"55 N westward, on a later leg", {{55.5, 2.0}, {55.3, -1.0}, {55.0, -5.0}, {55.0, -5.2}}, 1, 3, 25000, 1500, 2},
      {"60 S southward, 155 nm, on the active leg", {{-58.0, 10.0}, {-60.5, 11.5}, {-60.6, 11.5}}, 1, 2, 20000, 1500,
       1},
      {"60 S northward, on a later leg", {{-63.0, -40.0}, {-62.0, -41.0}, {-59.5, -42.5}, {-59.4, -42.5}}, 1, 3, 20000,
       1500, 2},
      {"60 N southward, on the active leg", {{62.5, 20.0}, {60.0, 21.5}, {59.9, 21.5}}, 1, 2, 20000, 1500, 1},
      {"40 S across the date line", {{-40.0, 178.5}, {-40.5, -178.0}, {-40.5, -177.8}}, 1, 2, 17000, 1500, 1},
      {"45 S short legs, a later one", short_legs(), 1, 12, 15000, 1500, 6},
      {"45 S short legs, the active one", short_legs(), 6, 12, 15000, 1500, 6},
      // The point on a leg the aircraft has sequenced past: a fly-by's
      // point is passed as its turn begins, up to a few miles early, and
      // the point still lies on the leg into it, where the FMC has it, not
      // on the active leg drawn back beyond its start.
      {"45 S short legs, one leg behind the active one", short_legs(), 7, 12, 15000, 1500, 6},
      {"45 S short legs, two legs behind the active one", short_legs(), 8, 12, 15000, 1500, 6},
      {"37 N, a 53-degree right turn sequenced early",
       {{36.26611, 120.37444}, {37.38667, 121.35667}, {37.41, 122.16666}, {37.33274, 122.28986}}, 2, 3, 14000, 2400, 1},
      {"18 N, a 75-degree right turn sequenced early",
       {{18.2048, -63.05386}, {17.73444, -64.70072}, {18.45, -65.16333}, {18.33086, -65.12375}}, 2, 3, 17000, 2200, 1},
      {"55 N westward, two legs behind the active one",
       {{55.5, 2.0}, {55.3, -1.0}, {55.2, -3.0}, {55.0, -3.3}, {55.0, -3.5}}, 3, 4, 20000, 1500, 2},
  };
  auto plan = view<blocks::BlockId::FlightPlan>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vnav_data = VnavData{};
    std::vector<Vec> u;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      plan.set(fp::wpt(i).lat, static_cast<float>(c.points[i].lat));
      plan.set(fp::wpt(i).lon, static_cast<float>(c.points[i].lon));
      u.push_back(unit({static_cast<float>(c.points[i].lat), static_cast<float>(c.points[i].lon)}));
    }
    plan.set(fp::num_wpt, static_cast<std::int32_t>(c.points.size()) - 1);
    plan.set(fp::current_point, c.current);
    plan.set(fp::dest_alt, 500);
    view<blocks::BlockId::Change>().set(blocks::change::current_point, c.current);
    perf().set(prf::descent_pt, c.reference);
    perf().set(prf::crz_altitude, static_cast<float>(c.cruise_ft));
    perf().set(prf::tgt_altitude, static_cast<float>(c.target_ft));
    perf().set(prf::desspd, 240);
    // The aircraft 3 nm north of the active leg's start: the point keeps
    // to the leg wherever the aircraft stands.
    const LatLon from = c.points[static_cast<std::size_t>(c.current - 1)];
    sim_sample.sim_latitude = static_cast<float>(from.lat + 0.05);
    sim_sample.sim_longitude = static_cast<float>(from.lon);
    sim_sample.sim_altitude = static_cast<float>(c.cruise_ft);
    plan.set(fp::vpt[fp::kVptTodLat], -90.0f);
    top_of_descent_point(c.current);

    // The path's length, then back from the reference point leg by leg.
    const double D = (c.cruise_ft - c.target_ft) / (5280.0 * std::tan(3.0 * kRad)) +
                     descent_path::end_before_reference_nm(240, c.cruise_ft, c.target_ft);
    double left = D;
    int k = c.reference;
    while (k > 1 && left >= nm_between(u[static_cast<std::size_t>(k)], u[static_cast<std::size_t>(k - 1)])) {
      left -= nm_between(u[static_cast<std::size_t>(k)], u[static_cast<std::size_t>(k - 1)]);
      --k;
    }
    ASSERT_EQ(k, c.point_leg);
    const Vec end = u[static_cast<std::size_t>(k)], start = u[static_cast<std::size_t>(k - 1)];
    const Vec want = toward(end, start, left);
    const Vec got = unit({plan.get(fp::vpt[fp::kVptTodLat]), plan.get(fp::vpt[fp::kVptTodLon])});
    EXPECT_LT(off_leg_nm(start, end, got), 0.05);
    EXPECT_NEAR(nm_between(end, got), left, 0.05);
    EXPECT_LT(nm_between(want, got), 0.05);
  }
}

// The cruise begins within kNearCruiseFt of the cruise level, the level
// still being captured: the point is the one reckoned from the cruise
// level (the FMC's) wherever in that band the aircraft stands; a level
// held further from it is reckoned from the altitude flown.  Before the
// FMC hands its descent's target (the climb's, the cruise level, in the
// cruise's first cycles) the point shown stays.
TEST_F(Vnav, TopOfDescentFromTheCruiseLevelWhileItIsCaptured) {
  const std::vector<LatLon> route = {{55.0, -5.0}, {55.3, -1.0}, {55.3, -0.8}};
  constexpr int kCruise = 20000, kTarget = 1500;
  auto plan = view<blocks::BlockId::FlightPlan>();
  for (std::size_t i = 0; i < route.size(); ++i) {
    plan.set(fp::wpt(i).lat, static_cast<float>(route[i].lat));
    plan.set(fp::wpt(i).lon, static_cast<float>(route[i].lon));
  }
  plan.set(fp::num_wpt, 2);
  plan.set(fp::current_point, 1);
  plan.set(fp::dest_alt, 500);
  view<blocks::BlockId::Change>().set(blocks::change::current_point, 1);
  perf().set(prf::descent_pt, 2);
  perf().set(prf::crz_altitude, static_cast<float>(kCruise));
  perf().set(prf::desspd, 240);
  sim_sample.sim_latitude = 55.05f;
  sim_sample.sim_longitude = -5.0f;
  const auto place = [&](float altitude, float target) {
    vnav_data = VnavData{};
    sim_sample.sim_altitude = altitude;
    perf().set(prf::tgt_altitude, target);
    plan.set(fp::vpt[fp::kVptTodLat], -90.0f);
    plan.set(fp::vpt[fp::kVptTodLon], 0.0f);
    top_of_descent_point(1);
    return LatLon{plan.get(fp::vpt[fp::kVptTodLat]), plan.get(fp::vpt[fp::kVptTodLon])};
  };
  const Vec level = unit(place(kCruise, kTarget));
  const Vec end = unit(route[2]);
  const double level_nm = nm_between(end, level);
  ASSERT_GT(level_nm, 50.0);
  const struct {
    float off_ft;
    double later_nm;  // how much nearer the reference point than from the cruise level
  } rows[] = {
      {-250.0f, 0.0}, {-227.0f, 0.0}, {-120.0f, 0.0}, {-30.0f, 0.0}, {60.0f, 0.0}, {250.0f, 0.0},
      // A level held outside the band: from the altitude flown.
      {-400.0f, 400.0 / 5280.0 / std::tan(3.0 * kRad)},
      {-3000.0f, 3000.0 / 5280.0 / std::tan(3.0 * kRad)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.off_ft);
    const Vec got = unit(place(kCruise + r.off_ft, kTarget));
    EXPECT_NEAR(level_nm - nm_between(end, got), r.later_nm, 0.02);
  }
  // The climb's target still handed (the cruise level, or above the
  // aircraft capturing it from below): no point placed, the FMC's stays.
  for (const float off : {-250.0f, -100.0f, 0.0f, 200.0f}) {
    SCOPED_TRACE(off);
    const LatLon kept = place(kCruise + off, kCruise);
    EXPECT_EQ(kept.lat, -90.0f);
    EXPECT_EQ(kept.lon, 0.0f);
  }
}

}  // namespace
}  // namespace gp::test
