// The crossing geometry on small hand-built routes: radials, distance
// circles, the abeam point, what lies behind the aircraft, ETAs, predicted
// altitudes, and the refresh of distances to go.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/terminal/fix_info/fix_geometry.h"

namespace nc {
namespace {

FlightPlan make_plan(const std::vector<std::pair<float, float>>& points) {
  FlightPlan p;
  float cum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    p.wpt_lat[i] = points[i].first;
    p.wpt_lon[i] = points[i].second;
    p.wpt_kind[i] = "N";
    if (i > 0) {
      const DistCourse dc = dist_course(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second);
      p.leg_course[i] = dc.course;
      cum += dc.distance;
    }
    p.cum_distance[i] = cum;
  }
  p.point_count = static_cast<std::int16_t>(points.size() - 1);
  return p;
}

FixInfo fix_at(float lat, float lon) {
  FixInfo f;
  f.ident = "ABC";
  f.lat = lat;
  f.lon = lon;
  return f;
}

FixSearch search(std::int16_t mode, float radial, float distance, std::int16_t active, FixAircraft ac) {
  FixSearch s;
  s.mode = mode;
  s.entered_radial = radial;
  s.entered_distance = distance;
  s.active_point = active;
  s.aircraft = ac;
  return s;
}

// A route along 51N from 8E to 14E, the fix on it at 10E.
const FlightPlan kEastbound = make_plan({{51.0f, 8.0f}, {51.0f, 12.0f}, {51.0f, 14.0f}});
// A route climbing north-east (a leg of constant latitude takes only
// positions exactly on it, which a great-circle crossing rarely is).
const FlightPlan kSlanted = make_plan({{50.6f, 8.0f}, {51.4f, 12.0f}, {51.9f, 14.0f}});

TEST(FixRadialCrossing, TakesOnlyTheRadialsPointingAtTheRoute) {
  // The fix one degree south of the eastbound route: radials near north
  // reach it (the +-3 degree window wraps through north), the reverse not.
  struct Case {
    float radial;
    bool found;
  } cases[] = {{0.0f, true}, {359.0f, true}, {20.0f, true}, {180.0f, false}, {90.0f, false}};
  for (const Case& c : cases) {
    FixInfo f = fix_at(50.0f, 10.0f);
    const FixSearchResult r = search_fix_crossing(kSlanted, f, search(0, c.radial, 0, 1, {50.6f, 8.0f}));
    EXPECT_EQ(r == FixSearchResult::stored, c.found) << c.radial;
    if (!c.found) {
      EXPECT_EQ(f.row_count, 0) << c.radial;
      continue;
    }
    EXPECT_EQ(f.row_count, 1);
    EXPECT_FLOAT_EQ(f.row_radial[0], c.radial);
    EXPECT_FLOAT_EQ(f.export_distance[0], kFixExportUnused);
    EXPECT_NEAR(f.row_distance[0], 67.0f, 12.0f) << c.radial;
    EXPECT_NEAR(std::fmod(f.export_radial[0] - c.radial + 540.0f, 360.0f) - 180.0f, 0.0f, 3.0f);
  }
}

TEST(FixRadialCrossing, VariationTurnsTheEnteredRadialIntoATrueBearing) {
  FixInfo f = fix_at(50.0f, 10.0f);
  FixSearch s = search(0, 350.0f, 0, 1, {50.6f, 8.0f});
  s.magvar = 10.0f;  // magnetic 350 is true 0
  ASSERT_EQ(search_fix_crossing(kSlanted, f, s), FixSearchResult::stored);
  EXPECT_NEAR(f.row_lon[0], 10.0f, 0.02f);
  EXPECT_FLOAT_EQ(f.row_radial[0], 350.0f);
}

TEST(FixRadialCrossing, LegEndOnTheFixGivesNone) {
  EXPECT_FALSE(find_radial_crossing(51.0f, 10.0f, 90.0f, 51.0f, 10.0f, 0.0f).found);
}

TEST(FixDistanceCrossing, LineAgainstCircle) {
  struct Case {
    float x1, x2, y1, y2, r;
    int count;
    float first_x, first_y;
  } cases[] = {
      {-10, 10, 0, 0, 5, 2, 5, 0},   // secant: the larger root first
      {-10, 10, 5, 5, 5, 1, 0, 5},   // tangent
      {-10, 10, 6, 6, 5, 0, 0, 0},   // miss
      {3, 3, -10, 10, 5, 0, 0, 0},   // equal x: no slope
  };
  for (const Case& c : cases) {
    const CrossingRoots r = calc_distance_crossing(c.x1, c.x2, 0, c.y1, c.y2, 0, c.r);
    EXPECT_EQ(r.count, c.count) << c.y1 << " " << c.r;
    if (c.count > 0) {
      EXPECT_NEAR(r.x1, c.first_x, 1e-4);
      EXPECT_NEAR(r.y1, c.first_y, 1e-4);
    }
  }
  EXPECT_EQ(polar_to_xy(10, 90), std::make_pair(10.0f, static_cast<float>(10 * std::cos(3.14159265358979 / 2))));
}

TEST(FixDistanceCrossing, TakesTheCrossingNearerTheLegStartAndSkipsOnesBehind) {
  const float half = 30.0f / (60.0f * std::cos(51.0f * 3.14159265f / 180));  // degrees of longitude
  // Aircraft before the circle: the western crossing, nearer the leg start.
  FixInfo f = fix_at(51.0f, 10.0f);
  ASSERT_EQ(search_fix_crossing(kEastbound, f, search(1, 0, 30, 1, {51.0f, 8.5f})), FixSearchResult::stored);
  EXPECT_NEAR(f.row_lon[0], 10.0f - half, 0.01f);
  EXPECT_FLOAT_EQ(f.export_distance[0], 30.0f);
  EXPECT_FLOAT_EQ(f.export_radial[0], kFixExportUnused);
  EXPECT_NEAR(f.row_radial[0], 270.0f, 1.0f);
  EXPECT_NEAR(f.row_dtg[0], (10.0f - half - 8.5f) * 60 * std::cos(51.0f * 3.14159265f / 180), 0.5f);
  // Aircraft inside the circle: the western crossing is behind it.
  f = fix_at(51.0f, 10.0f);
  ASSERT_EQ(search_fix_crossing(kEastbound, f, search(1, 0, 30, 1, {51.0f, 9.8f})), FixSearchResult::stored);
  EXPECT_NEAR(f.row_lon[0], 10.0f + half, 0.01f);
  EXPECT_EQ(f.row_leg[0], 0);
}

TEST(FixAbeam, FindsTheFootOfThePerpendicular) {
  FixInfo f = fix_at(51.0f, 13.0f);
  ASSERT_EQ(search_fix_crossing(kSlanted, f, search(2, 0, 0, 2, {51.5f, 12.2f})), FixSearchResult::stored);
  EXPECT_EQ(f.abeam_valid, -1);
  EXPECT_EQ(f.row_count, 0);
  // The leg runs about 068 true: the foot lies on 338 from the fix, nearer
  // than either leg end.
  EXPECT_NEAR(f.abeam_radial, 338.0f, 4.0f);
  EXPECT_LT(f.abeam_distance, dist_course(51.0f, 13.0f, 51.4f, 12.0f).distance);
  EXPECT_LT(f.abeam_distance, dist_course(51.0f, 13.0f, 51.9f, 14.0f).distance);
  EXPECT_GT(f.abeam_dtg, 0.0f);
}

TEST(FixSearch, TheRouteFlownEndsAtTheDestinationsRunway) {
  // Origin, a fix, the arrival runway, the missed approach point beyond it
  // and the airport's reference point back beside the runway.  The fix
  // lies beside the leg from the runway to the missed approach point: every
  // crossing of it (radial, distance, abeam) lies past the runway, where
  // the route is not flown.  With no runway point the same legs are flown.
  FlightPlan plan = make_plan({{50.6f, 8.0f}, {51.4f, 12.0f}, {51.9f, 14.0f}, {52.4f, 16.0f}, {51.9f, 14.1f}});
  const auto name = [&](int i, const char* ident, const char* type) {
    plan.wpt_ident[static_cast<std::size_t>(i)] = ident;
    plan.wpt_type[static_cast<std::size_t>(i)] = type;
  };
  name(1, "ALPHA", "ISC");
  name(3, "MA-14L", "RWY");
  struct Case {
    const char* what;
    std::int16_t mode;
    float radial, distance;
  } cases[] = {{"radial", 0, 338, 0}, {"distance", 1, 0, 20}, {"abeam", 2, 0, 0}};
  for (const bool runway : {true, false}) {
    name(2, "RW14L", runway ? "RWY" : "ISC");
    for (const Case& c : cases) {
      FixInfo f = fix_at(51.92f, 15.16f);
      const FixSearchResult r = search_fix_crossing(plan, f, search(c.mode, c.radial, c.distance, 1, {50.7f, 8.5f}));
      EXPECT_EQ(r, runway ? FixSearchResult::not_available : FixSearchResult::stored) << c.what << " runway " << runway;
    }
  }
}

TEST(FixSearch, ActivePointZeroSearchesFromTheFirstLeg) {
  // The aircraft at the origin before the route is flown.
  FixInfo f = fix_at(50.0f, 10.0f);
  ASSERT_EQ(search_fix_crossing(kSlanted, f, search(0, 0, 0, 0, {50.6f, 8.0f})), FixSearchResult::stored);
  EXPECT_EQ(f.row_leg[0], 0);
  EXPECT_NEAR(f.row_dtg[0], dist_course(50.6f, 8.0f, f.row_lat[0], f.row_lon[0]).distance, 0.1f);
}

TEST(FixSearch, NothingAheadOrABadActivePointStoresNothing) {
  for (std::int16_t active : {std::int16_t{2}, std::int16_t{-1}, std::int16_t{100}}) {
    FixInfo f = fix_at(50.0f, 10.0f);
    // Active leg 1-2 lies east of the fix's north radial.
    EXPECT_EQ(search_fix_crossing(kSlanted, f, search(0, 0, 0, active, {51.6f, 12.5f})),
              FixSearchResult::not_available)
        << active;
    EXPECT_EQ(f.row_count, 0);
  }
}

TEST(FixEta, ClockArithmetic) {
  struct Case {
    float dtg, gs;
    int hour, minute;
    float eta;
  } cases[] = {
      {100, 300, 23, 50, 10.0f},    // past midnight
      {150, 0, 12, 0, 1230.0f},     // standing: 300 kt assumed
      {5, 400, 14, 32, 1432.75f},   // the minute's fraction kept
      {600, 300, 10, 30, 1230.0f},  // whole hours carried
      {12, 0.25f, 12, 0, 1200.0f},             // two days ahead: the same clock time
      {12, 0.0009765625f, 12, 0, 1200.0f},     // 512 days ahead, wrapped in one step
      // So slow that the hours leave 32 bits: no figure, at once.
      {10, 1e-10f, 12, 0, 0.0f},
      {3e38f, 1e-30f, 12, 0, 0.0f},
  };
  for (const Case& c : cases) {
    FixAircraft ac;
    ac.ground_speed = c.gs;
    ac.hour = c.hour;
    ac.minute = c.minute;
    EXPECT_NEAR(calc_crossing_eta(c.dtg, ac), c.eta, 1e-3) << c.dtg;
  }
}

TEST(FixAltitude, DescentClimbAndWindow) {
  FlightPlan p = make_plan({{51.0f, 8.0f}, {51.0f, 9.0f}});
  const float nm_per_deg = 60.0f * std::cos(51.0f * 3.14159265f / 180);
  const float ten_nm_before_end = 9.0f - 10.0f / nm_per_deg;
  const FixAircraft ac;
  ClimbModel climb;
  climb.tgt_clb_spd = 250;
  // Descending 12000 -> 4000: 10 NM before the lower point on 3 degrees.
  p.wpt_alt1[0] = 12000;
  p.wpt_alt1[1] = 4000;
  EXPECT_NEAR(calc_crossing_altitude(p, 0, 1, 51.0f, ten_nm_before_end, ac, climb), 6767.0f, 2.0f);
  // Far from the lower point the path is capped at the upper altitude.
  EXPECT_FLOAT_EQ(calc_crossing_altitude(p, 0, 1, 51.0f, 8.0f, ac, climb), 12000.0f);
  // A window 5000-7000 counts as 6000.
  p.wpt_kind[0] = "M";
  p.wpt_alt1[0] = 5000;
  p.wpt_alt2[0] = 7000;
  p.wpt_alt1[1] = 6000;
  EXPECT_FLOAT_EQ(calc_crossing_altitude(p, 0, 1, 51.0f, 8.5f, ac, climb), 6000.0f);
  // Climbing 2000 -> 8000 at 1200 ft/min and 250 kt still air: 10 NM take
  // 144 s, 2880 ft.
  p.wpt_kind[0] = "N";
  p.wpt_alt1[0] = 2000;
  p.wpt_alt1[1] = 8000;
  climb.vertical_rate = [](float, std::int32_t, std::int16_t, std::int16_t) { return 1200; };
  climb.tas_from_ias = [](float ias, std::int32_t) { return ias; };
  EXPECT_NEAR(calc_crossing_altitude(p, 0, 1, 51.0f, 8.0f + 10.0f / nm_per_deg, ac, climb), 4880.0f, 25.0f);
  // No climb model: the prediction still ends.
  climb.vertical_rate = nullptr;
  EXPECT_FLOAT_EQ(calc_crossing_altitude(p, 0, 1, 51.0f, 8.5f, ac, climb), 2000.0f);
}

class FixRefresh : public ::testing::Test {
 protected:
  // Three crossings on the eastbound route at 9E, 10E, 11E; the aircraft flies leg 0.
  void SetUp() override {
    f = fix_at(51.0f, 10.0f);
    const float lons[] = {9.0f, 10.0f, 11.0f};
    for (std::size_t r = 0; r < 3; ++r) {
      f.row_lat[r] = 51.0f;
      f.row_lon[r] = lons[r];
      f.row_radial[r] = 90.0f + static_cast<float>(r);
      f.row_distance[r] = 10.0f;
      f.export_radial[r] = 100.0f + static_cast<float>(r);
      f.export_distance[r] = kFixExportUnused;
    }
    f.row_count = 3;
  }
  void refresh(float aircraft_lon, std::int16_t current = 1) {
    FixAircraft ac{51.0f, aircraft_lon, 300, 12, 0, 0};
    refresh_fix_crossings(plan, f, current, ac, [this](int r) {
      removed.push_back(r);
      remove_fix_row(f, r);
    });
  }
  // The route's predictions: 12:30 at point 1, 12:45 at point 2 (a
  // headwind: later than the present ground speed would give).
  FlightPlan plan = [] {
    FlightPlan p = kEastbound;
    p.wpt_eta[1] = 1230.0f;
    p.wpt_eta[2] = 1245.0f;
    return p;
  }();
  FixInfo f;
  std::vector<int> removed;
};

TEST_F(FixRefresh, DistancesToGoAlongTheRoute) {
  refresh(8.5f);
  const float nm = 60.0f * std::cos(51.0f * 3.14159265f / 180);
  EXPECT_NEAR(f.row_dtg[0], 0.5f * nm, 0.3f);
  EXPECT_NEAR(f.row_dtg[2], 2.5f * nm, 0.3f);
  EXPECT_TRUE(removed.empty());
  // A crossing exactly on a route point takes the route's distance to it.
  f.row_lon[1] = 12.0f;
  refresh(8.5f);
  EXPECT_NEAR(f.row_dtg[1], 3.5f * nm, 0.3f);
}

// A crossing's ETA is the route's: shared along its leg by distance from the
// ETAs the other pages show (from the clock on the active leg), a route
// point's own at the point, across midnight; the present ground speed only
// where the route has no prediction.
TEST_F(FixRefresh, CrossingEtasAreTheRoutesPredictions) {
  struct Case {
    float row_lon, eta1, eta2, eta;
  } cases[] = {
      {9.0f, 1230.0f, 1245.0f, 1204.2857f},   // a seventh of the active leg's 30 minutes
      {10.0f, 1230.0f, 1245.0f, 1212.8571f},
      {12.0f, 1230.0f, 1245.0f, 1230.0f},     // the point itself: its own ETA
      {13.0f, 1230.0f, 1245.0f, 1237.5f},     // half the next leg's 15 minutes
      {13.0f, 2355.0f, 5.0f, 0.0f},           // across midnight
      {13.0f, 1230.0f, 2400.0f, 1245.0f},     // no prediction at the leg's end: by speed
  };
  // The gauge's current point 0 (a route not yet flown) is its first leg.
  for (const std::int16_t current : {std::int16_t{1}, std::int16_t{0}})
  for (const Case& c : cases) {
    plan.wpt_eta[1] = c.eta1;
    plan.wpt_eta[2] = c.eta2;
    f = fix_at(51.0f, 10.0f);
    f.row_lat[0] = 51.0f;
    f.row_lon[0] = c.row_lon;
    f.row_radial[0] = 90.0f;
    f.row_count = 1;
    refresh(8.5f, current);
    if (c.eta2 >= 2400.0f) {
      FixAircraft ac{51.0f, 8.5f, 300, 12, 0, 0};
      EXPECT_NEAR(f.row_eta[0], calc_crossing_eta(f.row_dtg[0], ac), 1e-3f);
    } else {
      EXPECT_NEAR(f.row_eta[0], c.eta, 0.05f) << c.row_lon << " current point " << current;
    }
  }
  // The abeam point likewise.
  plan.wpt_eta[1] = 1230.0f;
  plan.wpt_eta[2] = 1245.0f;
  f.abeam_valid = -1;
  f.abeam_lat = 51.0f;
  f.abeam_lon = 12.0f;
  refresh(8.5f);
  EXPECT_NEAR(f.abeam_eta, 1230.0f, 1e-3f);
}

// The route has passed a point the gauge still reports as its current one:
// the passed point's ETA (of the past, or of a prediction since renewed) is
// no leg's start; the crossing's ETA runs from the clock to the route's
// current point, never through midnight the other way round.
TEST_F(FixRefresh, APointPassedBeforeTheGaugeReportsItStartsNoLeg) {
  struct Case {
    float stale_eta1, eta2, eta;
  } cases[] = {
      {1230.0f, 1215.0f, 1205.0f},  // point 1 predicted for later than point 2
      {1150.0f, 1215.0f, 1205.0f},  // point 1 passed ten minutes ago
  };
  for (const Case& c : cases) {
    plan.plan_current_point = 2;
    plan.wpt_eta[1] = c.stale_eta1;
    plan.wpt_eta[2] = c.eta2;
    f = fix_at(51.0f, 10.0f);
    f.row_lat[0] = 51.0f;
    f.row_lon[0] = 13.0f;
    f.row_radial[0] = 90.0f;
    f.row_count = 1;
    refresh(12.5f, 1);
    EXPECT_NEAR(f.row_eta[0], c.eta, 0.1f) << c.stale_eta1;
  }
}

TEST_F(FixRefresh, PassedRowIsRemovedAndTheOthersMoveUp) {
  refresh(9.2f);
  EXPECT_EQ(removed, std::vector<int>{0});
  EXPECT_EQ(f.row_count, 2);
  EXPECT_FLOAT_EQ(f.row_lon[0], 10.0f);
  EXPECT_FLOAT_EQ(f.export_radial[1], 102.0f);
  EXPECT_FLOAT_EQ(f.row_lat[2], 0.0f);
  EXPECT_FLOAT_EQ(f.export_radial[2], kFixExportUnused);
  EXPECT_FLOAT_EQ(f.export_distance[2], kFixExportUnused);
}

TEST_F(FixRefresh, RowEmptiedByARemovalIsNotRefreshed) {
  // A leg box around 0/0, where the row emptied by the removal lies.
  const FlightPlan around_zero = make_plan({{-1.0f, -1.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}});
  const float pos[] = {-0.9f, 1.5f, 1.8f};
  for (std::size_t r = 0; r < 3; ++r) f.row_lat[r] = f.row_lon[r] = pos[r];
  refresh_fix_crossings(around_zero, f, 1, {-0.5f, -0.5f, 300, 12, 0, 0}, [this](int r) {
    removed.push_back(r);
    remove_fix_row(f, r);
  });
  EXPECT_EQ(removed, std::vector<int>{0});
  EXPECT_EQ(f.row_count, 2);
  EXPECT_GT(f.row_dtg[1], 0.0f);
  EXPECT_FLOAT_EQ(f.row_dtg[2], 0.0f);
  EXPECT_FLOAT_EQ(f.row_eta[2], 0.0f);
}

TEST_F(FixRefresh, RefreshFromTheFirstPointAndTheAbeamPoint) {
  f.abeam_valid = -1;
  f.abeam_lat = 51.0f;
  f.abeam_lon = 12.5f;
  refresh(8.2f, 0);  // current point 0: the legs from the origin
  EXPECT_GT(f.row_dtg[0], 0.0f);
  EXPECT_GT(f.abeam_dtg, f.row_dtg[2]);
  EXPECT_EQ(f.abeam_valid, -1);
  refresh(12.7f, 2);
  EXPECT_EQ(f.abeam_valid, 0);
}

TEST(FixRecord, PackedFormRoundTrips) {
  FixInfo f = fix_at(51.0f, 10.0f);
  f.row_count = 2;
  f.row_leg[1] = 7;
  f.abeam_valid = -1;
  f.export_distance[2] = 12.5f;
  const auto bytes = pack(f);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 5), "ABC  ");
  EXPECT_EQ(unpack_fix_info(bytes), f);
  EXPECT_EQ(std::to_integer<int>(bytes[kFixInfoFileSize - 1]), 0x41);  // 12.5f ends the record
}

}  // namespace
}  // namespace nc
