// VIA and TO entries on the RTE rows: direct fixes, airways forwards and
// backwards, the choice among several fixes of one ident, and the limits
// of the route and the created waypoints.

#include "navcomputer/pages/route/route_entry.h"

#include <gtest/gtest.h>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/pages/route/tests/route_entry_fixture.h"

namespace nc::test {
namespace {

using Idents = std::vector<std::string>;

std::string via_of(int i) { return std::string(rt::trim(g_plan.wpt_via[static_cast<std::size_t>(i)].view())); }
std::string column_via(int k) { return std::string(rt::trim(g_rte_via_column[static_cast<std::size_t>(k)].view())); }
std::string column_to(int k) { return std::string(rt::trim(g_rte_to_column[static_cast<std::size_t>(k)].view())); }
bool offers() { return g_route_page_state.erase_offered != 0 && g_page_states.rte_to_pending; }

TEST_F(RouteEntryTest, AirwayForwardsInsertsEachFixOnceAfterTheEntryPoint) {
  frankfurt_hamburg("FFM");
  press("A1", "5L");
  EXPECT_EQ(column_via(4), "A1");
  EXPECT_TRUE(g_route_page_state.erase_offered);
  press("ECHOS", "5R");
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "FUL", "ALPHA", "BRAVO", "CHARL", "NEWFX", "DELTA", "ECHOS", "EDDH"}));
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(via_of(i), "A1") << i;
  EXPECT_EQ(via_of(8), "DIRECT");
  // FUL: the FULDA VOR, nearer to the airway's place than the other FUL.
  EXPECT_FLOAT_EQ(g_plan.wpt_lat[2], 50.5f);
  // NEWFX, unknown to the database, became a created waypoint.
  EXPECT_EQ(g_created_waypoint_count, 1);
  EXPECT_EQ(rt::trim(g_created_waypoints[0].ident.view()), "NEWFX");
  EXPECT_FLOAT_EQ(g_plan.wpt_lat[6], 52.5f);
  EXPECT_EQ(g_route_rows.row_count, 1);
  EXPECT_EQ(column_via(3) + " " + column_to(3), "DIRECT FFM");
  EXPECT_EQ(column_via(4) + " " + column_to(4), "A1 ECHOS");
  EXPECT_TRUE(offers());
  EXPECT_EQ(loaded_airway().from_index, airway_not_found);
}

TEST_F(RouteEntryTest, AirwayBackwardsReusesACreatedFix) {
  ASSERT_TRUE(add_created_waypoint("NEWFX", 52.5f, 10.5f));
  press("EDDH", "1L");
  press("EDDF", "1R");
  press("ECHOS", "4R");
  press("A1", "5L");
  press("FFM", "5R");
  EXPECT_EQ(idents(), (Idents{"EDDH", "ECHOS", "DELTA", "NEWFX", "CHARL", "BRAVO", "ALPHA", "FUL", "FFM", "EDDF"}));
  EXPECT_EQ(g_created_waypoint_count, 1);
  EXPECT_EQ(column_via(4) + " " + column_to(4), "A1 FFM");
}

TEST_F(RouteEntryTest, AFixAtTheAirwaysExactPlaceIsTaken) {
  frankfurt_hamburg("ALPHA");
  press("B2", "5L");
  press("HLZ", "5R");
  EXPECT_EQ(idents(), (Idents{"EDDF", "ALPHA", "FUL", "HLZ", "EDDH"}));
  EXPECT_FLOAT_EQ(g_plan.wpt_lat[2], 10.0f);
}

TEST_F(RouteEntryTest, ANamesakeFarFromTheAirwayIsNotTakenForIt) {
  // The database's FFM lies 170 NM from C3's: the airway's own place is
  // taken, as a created waypoint, and taken again on the next expansion.
  for (int run = 0; run < 2; ++run) {
    reset_route();
    frankfurt_hamburg("ALPHA");
    press("C3", "5L");
    press("FFM", "5R");
    EXPECT_EQ(idents(), (Idents{"EDDF", "ALPHA", "HLZ", "FFM", "EDDH"}));
    EXPECT_FLOAT_EQ(g_plan.wpt_lat[3], 52.8f);
    EXPECT_FLOAT_EQ(g_plan.wpt_lon[3], 11.2f);
    EXPECT_EQ(g_created_waypoint_count, 1);
  }
}

TEST_F(RouteEntryTest, DirectAsViaEntersTheFixDirect) {
  frankfurt_hamburg("FFM");
  press("DIRECT", "5L");
  press("HLZ", "5R");
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "HLZ", "EDDH"}));
  EXPECT_EQ(column_via(4) + " " + column_to(4), "DIRECT HLZ");
  EXPECT_TRUE(offers());
}

// An airway is taken only where it passes the point before it, and only to
// a fix it leads to from there: an unknown name, an airway elsewhere (also
// one that lists a namesake of the point far away, as an airway on another
// continent may), or an exit it does not reach from the point are refused
// with the route as it was and the entry kept for CLR.
TEST_F(RouteEntryTest, AnAirwayIsTakenOnlyFromThePointBeforeIt) {
  struct Case {
    Idents points;        // typed as TO entries on rows 1, 2, ...
    const char* airway;   // VIA on the entry row
    const char* exit;     // TO on the entry row; nullptr: the VIA is refused
    const char* message;
  };
  const Case cases[] = {
      {{"FFM"}, "NOWAY", nullptr, "NOT IN DATABASE"},
      {{"HLZ"}, "A1", nullptr, "INVALID ENTRY"},        // A1 does not pass HLZ
      {{"FFM"}, "C3", nullptr, "INVALID ENTRY"},        // C3's FFM lies 170 NM from this one
      {{"FFM"}, "A1", "HLZ", "INVALID ENTRY"},          // A1 does not lead to HLZ
      {{"ALPHA"}, "C3", "ECHOS", "INVALID ENTRY"},      // ECHOS is on A1 only
      {{"HLZ", "ALPHA"}, "A1", "FUL", nullptr},         // after several points, backwards
      {{"HLZ", "FFM"}, "A1", "ECHOS", nullptr},         // across A1's two records
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.airway) + " after " + c.points.back();
    reset_route();
    press("EDDF", "1L");
    press("EDDH", "1R");
    // Display position k: RTE page k / 5 + 1, line k % 5 + 1.
    const auto at = [](int k, const char* side, const std::string& text, RouteEntryTest& t) {
      t.press(text, std::to_string(k % 5 + 1) + side, static_cast<std::int16_t>(100 + k / 5));
    };
    int k = 3;
    for (const std::string& p : c.points) at(k++, "R", p, *this);
    const FlightPlan plan = g_plan;
    at(k, "L", c.airway, *this);
    if (!c.exit) {
      EXPECT_EQ(g_frame.scratchpad, c.message) << name;
      EXPECT_EQ(g_cdu.saved_scratchpad, c.airway) << name;
      EXPECT_EQ(column_via(k), "") << name;
      EXPECT_EQ(g_plan, plan) << name;
      continue;
    }
    EXPECT_EQ(column_via(k), c.airway) << name;
    at(k, "R", c.exit, *this);
    if (c.message) {
      EXPECT_EQ(g_frame.scratchpad, c.message) << name;
      EXPECT_EQ(g_cdu.saved_scratchpad, c.exit) << name;
      EXPECT_EQ(g_plan, plan) << name;
      EXPECT_EQ(column_to(k), "") << name;
      EXPECT_FALSE(offers()) << name;
      continue;
    }
    EXPECT_TRUE(offers()) << name;
    EXPECT_EQ(column_via(k) + " " + column_to(k), std::string(c.airway) + " " + c.exit) << name;
  }
  // After several points and backwards: ALPHA FUL; across the records: each
  // fix once, the joining CHARL included.
  EXPECT_EQ(idents(), (Idents{"EDDF", "HLZ", "FFM", "FUL", "ALPHA", "BRAVO", "CHARL", "NEWFX", "DELTA", "ECHOS",
                              "EDDH"}));
}

TEST_F(RouteEntryTest, SeveralFixesOfOneIdentOpenTheSelection) {
  press("EDDF", "1L");
  press("EDDH", "1R");
  g_frame.current_page = 100;
  g_frame.scratchpad = "FUL";
  dispatch_lsk("4R");
  EXPECT_EQ(g_frame.current_page, 700);
  EXPECT_EQ(g_selection_mode, "Waypoint");
  EXPECT_EQ(g_insert_index, 1);  // before the destination
  EXPECT_EQ(g_return_page, 100);
  EXPECT_EQ(g_waypoint_candidates.entries.size(), 2u);
  EXPECT_TRUE(offers());
  EXPECT_EQ(idents(), (Idents{"EDDF", "EDDH"}));
}

// An airway that passes the route's 99 points, or the created waypoints'
// 1000 records part of the way, is refused whole.
TEST_F(RouteEntryTest, AirwayBeyondTheLimitsLeavesTheRouteAsItWas) {
  struct Case {
    const char* airway;
    std::int32_t created_before;
  };
  for (const Case c : {Case{"LONG", 0}, Case{"SHORT", 995}}) {
    reset_route();
    frankfurt_hamburg("FFM");
    g_created_waypoint_count = c.created_before;
    press(c.airway, "5L");
    const FlightPlan plan = g_plan;
    const RouteRows rows = g_route_rows;
    press("HAM", "5R");
    EXPECT_EQ(g_plan, plan) << c.airway;
    EXPECT_EQ(g_route_rows, rows) << c.airway;
    EXPECT_EQ(g_created_waypoint_count, c.created_before) << c.airway;
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY") << c.airway;
    EXPECT_EQ(g_cdu.saved_scratchpad, "HAM") << c.airway;
    EXPECT_EQ(column_to(4), "") << c.airway;
    EXPECT_FALSE(g_route_page_state.erase_offered || g_page_states.rte_to_pending) << c.airway;
  }
}

TEST_F(RouteEntryTest, AFullRouteTakesNoFurtherFix) {
  build_long_route();
  draw(100);
  // 99 points, all the gauge carries: no room for another.
  for (const int expected : {98, 98}) {
    const int entry = g_route_rows.row_count + 4;
    const std::string key = std::to_string(entry % 5 + 1) + "R";
    press("HLZ", key, static_cast<std::int16_t>(100 + entry / 5));
    EXPECT_EQ(g_plan.point_count, expected);
  }
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_FALSE(offers());
}

}  // namespace
}  // namespace nc::test
