// The racetrack, its entry and its export to the gauge.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/terminal/hold_build.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

namespace fp = blocks::flight_plan;

struct Pt {
  float lat, lon;
};

// Distance and true course from one point to another.
DistCourse from(Pt a, Pt b) { return dist_course(a.lat, a.lon, b.lat, b.lon); }

// The point lies `distance` NM from `origin` on `course`, within 0.15 NM
// either way (the point formulas keep a point due north or south of its
// start about 0.1 NM off the meridian).
void expect_at(Pt origin, Pt p, double distance, double course, const char* what) {
  SCOPED_TRACE(what);
  constexpr double kOff = 0.15;
  const DistCourse dc = from(origin, p);
  EXPECT_NEAR(dc.distance, distance, kOff);
  if (distance > 2 * kOff) {
    double diff = std::fmod(std::fabs(dc.course - course), 360.0);
    EXPECT_LT(std::min(diff, 360.0 - diff), std::asin(kOff / distance) * 180 / 3.14159265) << dc.course;
  }
}

TEST(HoldPatternFactor, CurvesBetweenTheReferenceAltitudes) {
  struct Case {
    float speed;
    std::int32_t altitude;
    float factor;
  };
  const Case cases[] = {{210, 5000, 3.2f},  {250, 10000, 4.9f},  {210, 0, 2.8f},       {210, 15000, 4.0f},
                        {210, 30000, 6.15f}, {210, 100000, 0.0f}, {210, -10000, 0.0f}, {210, 99999, 0.0f}};
  for (const Case& c : cases) {
    const float f = calc_hold_pattern_factor(c.speed, c.altitude);
    if (c.altitude == 99999) {
      EXPECT_GT(f, 6.0f);  // the last curve goes on above 30000 ft
      continue;
    }
    EXPECT_NEAR(f, c.factor, 1e-3) << c.speed << " kt " << c.altitude << " ft";
  }
}

TEST(HoldEntry, SectorsOfTheCourseToTheFix) {
  struct Case {
    const char* turn;
    float inbound;
    float from, to;  // every whole course in [from, to]
    std::int16_t entry;
  };
  const Case cases[] = {
      {"R", 0, 0, 109, kEntryDirect},    {"R", 0, 110, 179, kEntryTeardrop}, {"R", 0, 180, 289, kEntryParallel},
      {"R", 0, 290, 359, kEntryDirect},  {"L", 0, 0, 69, kEntryDirect},      {"L", 0, 70, 179, kEntryParallel},
      {"L", 0, 180, 249, kEntryTeardrop}, {"L", 0, 250, 359, kEntryDirect},   {"R", 70, 250, 359, kEntryParallel},
      {"R", 70, 0, 0, kEntryDirect},     {"R", 70, 360, 360, kEntryDirect},  {"X", 0, 0, 359, kEntryNone},
  };
  for (const Case& c : cases)
    for (float crs = c.from; crs <= c.to; ++crs)
      EXPECT_EQ(calc_hold_entry(crs, c.inbound, c.turn), c.entry) << c.turn << " I " << c.inbound << " C " << crs;
  EXPECT_EQ(calc_hold_entry(359.5f, 70, "R"), kEntryParallel);  // up to but not including 360
}

TEST(HoldHeading, NormalisesOnceEachWay) {
  for (auto [in, out] : {std::pair{-90.0f, 270.0f}, {360.0f, 360.0f}, {450.0f, 90.0f}, {0.0f, 0.0f}}) {
    float c = in;
    EXPECT_EQ(normalize_heading(c), out);
    EXPECT_EQ(c, out);
  }
}

class HoldBuildTest : public RouteTest {
 protected:
  // A hold at route point 2 (FUL, in the +10 variation of the fixture's
  // north), with its true inbound course `true_inbound` and the route's true
  // course into the fix `true_course_in`.
  HoldRecord& hold_at_ful(float true_inbound, float true_course_in, const char* turn = "R") {
    run("route EDDF FFM FUL HLZ EDDH");
    run("addhold 2 5000");
    HoldRecord& h = g_holds[0];
    h.turn_dir = turn;
    h.inbd_crs = std::fmod(true_inbound - kNorthVariation + 360.0f, 360.0f);
    h.leg_dist = 4.0f;
    g_plan.leg_course[2] = true_course_in;
    return h;
  }
  void build(std::int16_t index) { build_hold(index); }
  static Pt fix(const HoldRecord& h) { return {h.fix_lat, h.fix_lon}; }
  static Pt entry(const HoldRecord& h, std::size_t k) { return {h.entry_lat[k], h.entry_lon[k]}; }
  static Pt guide(const HoldRecord& h, std::size_t k) { return {h.guide_pts[k], h.guide_pts[3 + k]}; }
};

TEST_F(HoldBuildTest, RightHandRacetrackNorthbound) {
  HoldRecord& h = hold_at_ful(0, 0);
  build(0);
  const double w = 3.2 + 0.75;  // 210 kt at 5000 ft
  const Pt c1{h.c1_lat, h.c1_lon}, c2{h.c2_lat, h.c2_lon}, c3{h.c3_lat, h.c3_lon};
  expect_at(fix(h), c1, w, 90, "corner 1 abeam the fix");
  expect_at(c1, c2, 4.0, 180, "corner 2 at the end of the outbound leg");
  expect_at(c2, c3, w, 270, "corner 3 on the inbound line");
  expect_at(fix(h), c3, 4.0, 180, "corner 3 one leg before the fix");
  expect_at(fix(h), guide(h, 0), 10, 0, "guide point 0");
  expect_at(c1, guide(h, 1), 14, 180, "guide point 1");
  EXPECT_EQ(h.entry_type, kEntryDirect);
}

TEST_F(HoldBuildTest, TeardropEntryAndItsRebuildAsDirect) {
  HoldRecord& h = hold_at_ful(0, 150);
  build(0);
  ASSERT_EQ(h.entry_type, kEntryTeardrop);
  const double w = 3.95;
  EXPECT_EQ(h.entry_last, 2.0f);
  expect_at(fix(h), entry(h, 0), 0, 0, "entry 0 on the fix");
  expect_at(fix(h), entry(h, 1), 2 * w, 150, "entry 1");
  expect_at(fix(h), guide(h, 2), 2 * w + 10, 150, "guide 2");
  expect_at(fix(h), entry(h, 2), 2 * w, 180, "entry 2");

  // Arriving from the south now: straight in, nothing left of the teardrop.
  g_plan.leg_course[2] = 10;
  build(0);
  EXPECT_EQ(h.entry_type, kEntryDirect);
  EXPECT_EQ(h.entry_last, 0.0f);
  const auto r = fp::hold_pt(0);
  EXPECT_EQ(g_flight_plan_export.get(r.entry_last), 0.0f);
  EXPECT_EQ(g_flight_plan_export.get(r.entry_lat[0]), h.fix_lat);
  EXPECT_EQ(g_flight_plan_export.get(r.guide_lat[2]), h.fix_lat);
  EXPECT_EQ(g_flight_plan_export.get(r.guide_lon[2]), h.fix_lon);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(h.entry_lat[k], h.fix_lat);
}

TEST_F(HoldBuildTest, EntryComparesTheTrueCourses) {
  // True inbound 0, arriving on true 105: direct (teardrop from 110).  Taken
  // as magnetic (95) against the true inbound it would still be direct, but
  // arriving on true 115 is a teardrop however the variation falls.
  hold_at_ful(0, 105);
  build(0);
  EXPECT_EQ(g_holds[0].entry_type, kEntryDirect);
  g_plan.leg_course[2] = 115;
  build(0);
  EXPECT_EQ(g_holds[0].entry_type, kEntryTeardrop);
  // Magnetic against true would make 185 true (175 magnetic) a teardrop.
  g_plan.leg_course[2] = 185;
  build(0);
  EXPECT_EQ(g_holds[0].entry_type, kEntryParallel);
}

TEST_F(HoldBuildTest, ParallelEntryArrivingOnTheOutboundCourse) {
  HoldRecord& h = hold_at_ful(0, 180);
  build(0);
  ASSERT_EQ(h.entry_type, kEntryParallel);
  EXPECT_EQ(h.entry_last, 5.0f);
  expect_at(fix(h), entry(h, 1), 0, 0, "entry 1 on the fix");
  const double s = calc_tas_from_ias(210, 5000) / 3600.0 * 15;
  expect_at(fix(h), entry(h, 5), s, 180, "entry 5 15 seconds before the fix");
  // The roll-out point lies on the intercept course (inbound - 45) to entry 4.
  const DistCourse leg = from(entry(h, 3), entry(h, 4));
  double diff = std::fmod(std::fabs(leg.course - 315.0), 360.0);
  EXPECT_LT(std::min(diff, 360.0 - diff), 5.0);
  expect_at(entry(h, 1), guide(h, 2), from(entry(h, 1), entry(h, 2)).distance + 10, 180, "guide 2");
}

TEST_F(HoldBuildTest, ParallelSearchEndsForEveryArrivalAndWidth) {
  // Every arrival course of the parallel sector, at the holding speed's
  // widths from a light aircraft up to hundreds of knots: the search ends
  // with finite points, within 5 degrees where the geometry allows.
  for (float speed : {210.0f, 335.0f, 600.0f, 900.0f}) {
    for (float c = 180; c < 290; c += 1) {
      HoldRecord& h = hold_at_ful(0, c);
      h.tgt_spd = speed;
      h.hold_alt = 30000;
      build(0);
      ASSERT_EQ(h.entry_type, kEntryParallel) << c;
      for (std::size_t k = 0; k < 6; ++k)
        ASSERT_TRUE(std::isfinite(h.entry_lat[k]) && std::isfinite(h.entry_lon[k])) << speed << " " << c;
      ASSERT_TRUE(std::isfinite(h.guide_pts[2]) && std::isfinite(h.guide_pts[5]));
      ASSERT_LE(from(entry(h, 1), entry(h, 2)).distance, kParallelSearchSteps * kParallelSearchStep + 0.5);
    }
  }
}

TEST_F(HoldBuildTest, ParallelSearchThatNeverClosesKeepsItsClosestLength) {
  // Near the parallel/direct boundary at 210 kt and 5000 ft no outbound
  // length brings the intercept within 5 degrees: the search runs to its
  // limit and keeps the closest length, the path ending on the intercept.
  HoldRecord& h = hold_at_ful(0, 288);
  build(0);
  ASSERT_EQ(h.entry_type, kEntryParallel);
  const DistCourse intercept = from(entry(h, 3), entry(h, 4));
  double diff = std::fmod(std::fabs(intercept.course - 315.0), 360.0);
  EXPECT_GE(std::min(diff, 360.0 - diff), 5.0);
  const double outbound = from(entry(h, 1), entry(h, 2)).distance;
  EXPECT_LT(outbound, kParallelSearchSteps * kParallelSearchStep);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(h.entry_lat[k]) && std::isfinite(h.entry_lon[k]));
  expect_at(entry(h, 1), guide(h, 2), outbound + 10, 180, "guide 2 beyond the outbound leg");
}

TEST_F(HoldBuildTest, ExportOfEveryHold) {
  run("route EDDF FFM FUL HLZ EDDH");
  run("addhold 2 5000");
  run("addhold 3 5000");
  g_holds[0].inbd_crs = 100;  // 110 true
  g_holds[0].tgt_spd = 210.5f;
  g_holds[0].turn_dir = "L";
  g_holds[0].leg_dist = 4;
  g_holds[1].tgt_spd = 211.5f;
  g_holds[0].executed = kTrue;
  g_changes.clear();
  build(0);

  EXPECT_EQ(export_sources().hold_count(), 2);
  EXPECT_EQ(g_flight_plan_export.get(fp::num_hold_pt), 2);
  const auto r0 = fp::hold_pt(0), r1 = fp::hold_pt(1);
  EXPECT_NEAR(g_flight_plan_export.get(r0.inbound_course), 110.0f, 0.01);  // true
  EXPECT_EQ(g_flight_plan_export.get(r0.turn_dir), 1);
  EXPECT_EQ(g_flight_plan_export.get(r0.speed), 210);  // ties to even
  EXPECT_EQ(g_flight_plan_export.get(r1.speed), 212);
  EXPECT_EQ(g_flight_plan_export.get(r1.turn_dir), 0);
  EXPECT_EQ(g_flight_plan_export.get(r0.corner_lat[1]), g_holds[0].c1_lat);
  EXPECT_NE(g_holds[0].c1_lat, 0.0f);
  EXPECT_EQ(g_flight_plan_export.get(r1.corner_lat[0]), g_holds[1].fix_lat);
  EXPECT_EQ(g_flight_plan_export.get(r1.corner_lon[0]), g_holds[1].fix_lon);
  for (std::size_t c = 1; c < 4; ++c) {
    EXPECT_EQ(g_flight_plan_export.get(r1.corner_lat[c]), 0.0f);
    EXPECT_EQ(g_flight_plan_export.get(r1.corner_lon[c]), 0.0f);
  }
  EXPECT_EQ(g_change_export.get(blocks::change::fltplan_change), 2);
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP hold_pt", "FLTP num_hold_pt", "CHNG fltplan_change"}));
}

}  // namespace
}  // namespace nc::test
