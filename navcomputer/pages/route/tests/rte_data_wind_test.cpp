// Winds typed on the RTE DATA rows.
#include <gtest/gtest.h>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/route_lists.h"

namespace nc::test {
namespace {

class RteDataWind : public RoutePagesTest {
 protected:
  void SetUp() override {
    RoutePagesTest::SetUp();
    // FUL twice: a wind goes to the first of them.
    run("route EDDF FFM FUL HLZ HAM EDDH");
    g_plan.wpt_ident[4] = "FUL";
    for (int i = 1; i <= 4; ++i) g_plan.wpt_alt1[static_cast<std::size_t>(i)] = 24000;
    g_plan.wpt_alt1[3] = 23900;  // HLZ: below the cruise altitude
    g_fmc.crz_alt = 24000;
    g_fmc.legs_rte_data = 1;
    g_frame.current_page = 200;
    build_legs_list();
  }
  // Types `entry` and presses row key `row`.
  void press(int row, const std::string& entry) {
    g_frame.scratchpad = entry;
    g_cdu.saved_scratchpad.clear();
    static void (*const keys[])() = {legs_lsk_1r, legs_lsk_2r, legs_lsk_3r, legs_lsk_4r, legs_lsk_5r};
    keys[row - 1]();
  }
};

TEST_F(RteDataWind, EntriesStoreDirectionSpeedOrBoth) {
  struct Case {
    int row;
    const char* entry;
    bool valid;
    float dir, speed;  // point of the row afterwards (starting at 10/20)
  };
  const Case cases[] = {
      {2, "270/45", true, 270, 45},  {3, "270/45", false, 10, 20},  // HLZ: 100 ft below CRZ ALT
      {1, "359.9", true, 359, 20},   {1, "360", false, 10, 20},     {1, "-0.5", true, 0, 20},
      {1, "/120", true, 10, 120},    {1, "/1000", false, 10, 20},   {1, "090", true, 90, 20},
      {1, "270/", false, 10, 20},    {1, "ABC", false, 10, 20},     {1, "", false, 10, 20},
      {4, "180/30", true, 180, 30},  // the second FUL: stored on the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " entry '" << c.entry << "'");
    const std::int16_t p = find_waypoint_index(g_legs.legs_ident[static_cast<std::size_t>(c.row)].view(), "");
    g_plan.wpt_wind_dir[static_cast<std::size_t>(p)] = 10;
    g_plan.wpt_wind_speed[static_cast<std::size_t>(p)] = 20;
    press(c.row, c.entry);
    EXPECT_EQ(g_plan.wpt_wind_dir[static_cast<std::size_t>(p)], c.dir);
    EXPECT_EQ(g_plan.wpt_wind_speed[static_cast<std::size_t>(p)], c.speed);
    EXPECT_FALSE(std::signbit(g_plan.wpt_wind_dir[static_cast<std::size_t>(p)]));
    if (c.valid) {
      EXPECT_EQ(g_frame.scratchpad, "");
    } else {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
      EXPECT_EQ(g_cdu.saved_scratchpad, c.entry);
    }
  }
  EXPECT_EQ(g_plan.wpt_wind_dir[4], 0);  // the second FUL never changed
  EXPECT_EQ(g_plan.wpt_wind_speed[4], 0);
}

TEST_F(RteDataWind, RowsWithoutAPointRefuseEvenWithoutCruiseAltitude) {
  g_fmc.crz_alt = 0;  // never entered: every row without a point reads altitude 0
  g_plan.connected[2] = kFalse;
  build_legs_list();
  const FlightPlan before = g_plan;
  // Row 3 is the gap's blank entry, page 2 row 1 the end mark, page 2 row 5 past the list.
  for (auto [page, row] : {std::pair{200, 3}, {201, 1}, {201, 5}}) {
    SCOPED_TRACE(::testing::Message() << page << " row " << row);
    g_frame.current_page = static_cast<std::int16_t>(page);
    press(row, "270/45");
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  }
  EXPECT_TRUE(g_plan == before);
}

TEST_F(RteDataWind, LegsViewIgnoresTheKeysAndOtherModesRefuse) {
  g_fmc.legs_rte_data = 0;
  press(1, "270/45");
  EXPECT_EQ(g_frame.scratchpad, "270/45");
  g_fmc.legs_rte_data = 2;
  press(1, "270/45");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  g_fmc.legs_rte_data = 1;
  g_frame.current_page = 219;  // entries 96 to 100: past the list's 100 entries
  press(5, "270/45");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
}

}  // namespace
}  // namespace nc::test
