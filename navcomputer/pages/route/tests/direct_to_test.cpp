// The intercept point, the on-course window, the direct marker, the map
// step and the undo of a direct-to on a failed look-up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/route/direct_to.h"
#include "navcomputer/pages/route/legs_entries.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/route_lists.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace nc::test {
namespace {

using V = std::array<double, 3>;
constexpr double kR = 3.14159265358979323846 / 180.0;

V cross(const V& a, const V& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V unit(double lat, double lon) {
  return {std::cos(lat * kR) * std::cos(lon * kR), std::cos(lat * kR) * std::sin(lon * kR), std::sin(lat * kR)};
}
V heading(double lat, double lon, double course) {
  const V north{-std::sin(lat * kR) * std::cos(lon * kR), -std::sin(lat * kR) * std::sin(lon * kR),
                std::cos(lat * kR)};
  const V east{-std::sin(lon * kR), std::cos(lon * kR), 0};
  const double c = std::cos(course * kR), s = std::sin(course * kR);
  return {c * north[0] + s * east[0], c * north[1] + s * east[1], c * north[2] + s * east[2]};
}

// The crossing of the two great circles ahead of both starts, from the
// normals of the circles; nothing when it lies behind either.
std::optional<std::array<double, 2>> crossing(double lat1, double lon1, double c1, double lat2, double lon2,
                                              double c2) {
  const V d1 = heading(lat1, lon1, c1), d2 = heading(lat2, lon2, c2);
  V x = cross(cross(unit(lat1, lon1), d1), cross(unit(lat2, lon2), d2));
  const double n = std::sqrt(dot(x, x));
  if (n < 1e-9) return std::nullopt;
  for (double& v : x) v /= n;
  if (dot(x, d1) < 0) for (double& v : x) v = -v;
  if (dot(x, d2) <= 0) return std::nullopt;
  return std::array<double, 2>{std::asin(x[2]) / kR, std::atan2(x[1], x[0]) / kR};
}

TEST(InterceptPoint, MatchesTheCrossingOfTheTwoCircles) {
  struct Case {
    const char* name;
    float lat1, lon1, c1, lat2, lon2, c2;
    bool found;
  };
  const Case cases[] = {
      {"near the equator", 0.5f, 10.0f, 45.0f, 1.0f, 11.0f, 270.0f, true},
      {"across the equator", -1.0f, -20.0f, 30.0f, 1.0f, -18.0f, 240.0f, true},
      {"at 51N", 50.9f, 8.5f, 60.0f, 51.5f, 9.1f, 192.0f, true},
      {"fix due south", 50.0f, 8.0f, 90.0f, 49.0f, 8.0f, 45.0f, true},
      {"along one line", 0.0f, 0.0f, 90.0f, 0.0f, 1.0f, 90.0f, false},
      {"meeting behind", 0.0f, 0.0f, 270.0f, 0.0f, 1.0f, 0.0f, false},
      {"aircraft on the fix", 50.0f, 8.0f, 60.0f, 50.0f, 8.0f, 200.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_direct_to.intercept_lat = g_direct_to.intercept_lon = -999;
    const bool got = calc_intercept_point(c.lat1, c.lon1, c.c1, c.lat2, c.lon2, c.c2);
    ASSERT_EQ(got, c.found);
    if (!got) {
      EXPECT_EQ(g_direct_to.intercept_lat, -999);  // nothing written, no NaN
      continue;
    }
    const auto want = crossing(c.lat1, c.lon1, c.c1, c.lat2, c.lon2, c.c2);
    ASSERT_TRUE(want);
    EXPECT_NEAR(g_direct_to.intercept_lat, (*want)[0], 0.01);
    EXPECT_NEAR(g_direct_to.intercept_lon, (*want)[1], 0.01);
  }
}

class DirectTo : public RoutePagesTest {
 protected:
  void SetUp() override {
    RoutePagesTest::SetUp();
    legs_entry_hooks() = {};
    install_direct_to_hooks();
    run("route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH");
    g_plan.plan_current_point = 1;
    build_legs_list();
    g_frame.current_page = 200;
    g_changes.clear();
  }
  bool queued(std::string_view section, std::string_view field) const {
    for (std::size_t i = 0; i < g_changes.size(); ++i)
      if (g_changes.at(i).section == section && g_changes.at(i).field == field) return true;
    return false;
  }
};

TEST_F(DirectTo, OneDirectMarkerWhateverTheIndex) {
  for (std::int16_t index : {std::int16_t{0}, std::int16_t{3}, std::int16_t{-2}}) {
    SCOPED_TRACE(index);
    for (auto& m : g_plan.wpt_hold) m = 1;
    g_changes.clear();
    mark_route_modified(index);
    const int want = std::max<int>(index, 0);
    for (int i = 0; i <= kLastPlanIndex; ++i) EXPECT_EQ(g_plan.wpt_hold[static_cast<std::size_t>(i)], i == want ? 1 : 0);
    EXPECT_TRUE(queued("FLTP", "ALL"));
    EXPECT_TRUE(queued("CHNG", "fltplan_change"));
  }
}

TEST_F(DirectTo, TheHoldInProgressEndsWithTheExecOfTheDirectTo) {
  // The gauge flies a hold: a direct-to asks for its end, which the gauge
  // is told (hold status 100) only by the EXEC of the route; a hold index
  // outside the table, or no hold flown, is no hold.
  struct Case {
    const char* what;
    std::int32_t cur_hold, hold_status;
    bool ends;
  } cases[] = {{"hold 0 flown", 0, 1, true},
               {"index outside the table", 7, 1, false},
               {"hold 0 announced, not flown", 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_holds[0] = {};
    g_hold_count = 1;
    g_read.flight_plan.set(blocks::flight_plan::cur_hold, c.cur_hold);
    g_read.change.set(blocks::change::hold_status, c.hold_status);
    g_changes.clear();
    mark_route_modified(2);
    EXPECT_FALSE(queued("CHNG", "hold_status"));
    EXPECT_EQ(g_holds[0].exiting, kFalse);
    direct_to_executed();
    EXPECT_EQ(queued("CHNG", "hold_status"), c.ends);
    EXPECT_EQ(g_holds[0].exiting, c.ends ? kTrue : kFalse);
    if (c.ends) {
      EXPECT_EQ(g_change_export.get(blocks::change::hold_status), 100);
    }
    // Executed once: a later EXEC ends nothing more.
    g_changes.clear();
    direct_to_executed();
    EXPECT_FALSE(queued("CHNG", "hold_status"));
  }
  g_holds[0] = {};
  g_hold_count = 0;
  g_read.flight_plan.set(blocks::flight_plan::cur_hold, 99);
  g_read.change.set(blocks::change::hold_status, 0);
}

TEST_F(DirectTo, StepWrapsAtTheLastLegsEntry) {
  // Point 3 active: the list holds fewer entries than the plan has points.
  g_plan.plan_current_point = 3;
  build_legs_list();
  g_frame.plan_map_mode = true;
  g_flags.legs_direct_mode = 0;
  g_fmc.map_ctr_point = static_cast<std::int16_t>(g_legs.legs_count - 1);
  legs_lsk_6r();
  EXPECT_EQ(g_fmc.map_ctr_point, 1);
  EXPECT_TRUE(queued("PANL", "MapCtrPoint"));
  EXPECT_EQ(g_panel_export.get(blocks::panel::MapCtrPoint), 3);
  g_frame.plan_map_mode = false;
}

TEST_F(DirectTo, UnknownIdentDuringADirectToRestoresTheRoute) {
  g_frame.scratchpad = "BRAVO";
  legs_lsk_1l();
  ASSERT_EQ(g_flags.legs_direct_mode, 2);
  ASSERT_EQ(g_plan.plan_current_point, 3);
  g_changes.clear();
  g_frame.scratchpad = "QQQQQ";
  legs_lsk_1l();
  EXPECT_EQ(g_frame.scratchpad, "DATA NOT FOUND");
  EXPECT_EQ(g_flags.legs_direct_mode, 0);
  EXPECT_EQ(g_plan.plan_current_point, 1);
  EXPECT_EQ(g_plan.point_count, 6);
  EXPECT_FALSE(queued("CHNG", "current_point")) << "the gauge was never told otherwise";
}

// A direct-to leaves the gauge on the leg it flies until the EXEC of the
// route: neither the entry, nor the gauge's sequencing meanwhile, nor ERASE
// sends a current point, and the EXEC sends the point the direct-to leads
// to when the gauge flies to another.  To a fix of the route and to one off
// it (put in at the active point), the gauge sequencing meanwhile or not.
TEST_F(DirectTo, TheGaugesPointMovesAtTheExecOnly) {
  struct Case {
    const char* what;
    const char* fix;
    bool sequenced, erased;
    std::int16_t point;  // the working route's active point after the entry
  };
  const Case cases[] = {
      {"BRAVO, on the route", "BRAVO", false, false, 3},      {"BRAVO, the gauge sequencing", "BRAVO", true, false, 3},
      {"BRAVO, erased", "BRAVO", true, true, 3},               {"HLZ, off the route", "HLZ", false, false, 1},
      {"HLZ, the gauge sequencing", "HLZ", true, false, 1},  {"HLZ, erased", "HLZ", false, true, 1},
  };
  namespace ch = blocks::change;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run("route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH");
    g_fmc.route_status = 1;
    g_fmc.route_built = kTrue;
    g_flags.route_executed = kTrue;
    g_flags.legs_direct_mode = 1;  // DIRECT TO shown
    set_plan_current_point(1);
    g_plan_active = g_plan;  // as executed
    g_fmc_active = g_fmc;
    g_flags_active = g_flags;
    g_flags_active.legs_direct_mode = 0;
    g_read.change.set(ch::current_point, 1);
    g_change_export.set(ch::current_point, 1);
    build_legs_list();
    g_frame.current_page = 200;
    g_changes.clear();
    g_frame.scratchpad = c.fix;
    legs_lsk_6l();
    ASSERT_EQ(g_flags.legs_direct_mode, 2);
    ASSERT_EQ(g_fmc.route_status, 2);
    EXPECT_EQ(g_plan.plan_current_point, c.point);
    EXPECT_FALSE(queued("CHNG", "current_point"));
    if (c.sequenced) {
      // The gauge passes FFM: the active route follows it, the direct-to
      // keeps its point.
      g_read.change.set(ch::current_point, 2);
      set_plan_current_point(2);
      EXPECT_EQ(g_plan_active.plan_current_point, 2);
      EXPECT_EQ(g_plan.plan_current_point, c.point);
    }
    const std::int16_t flown = g_plan_active.plan_current_point;
    if (c.erased) {
      legs_lsk_6l();
      EXPECT_EQ(g_fmc.route_status, 1);
      EXPECT_EQ(g_plan.plan_current_point, flown) << "back on the leg the gauge flies";
      EXPECT_FALSE(queued("CHNG", "current_point"));
      continue;
    }
    direct_to_executed();  // what EXEC does for the route
    EXPECT_EQ(queued("CHNG", "current_point"), c.point != flown);
    EXPECT_EQ(g_change_export.get(ch::current_point), c.point);
    EXPECT_EQ(g_flags.legs_direct_mode, 0);
  }
}

}  // namespace
}  // namespace nc::test
