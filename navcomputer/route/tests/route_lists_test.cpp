// The RTE rows with their display columns, and the LEGS list.

#include "navcomputer/route/route_lists.h"

#include <gtest/gtest.h>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

std::string trim(std::string_view s) { return std::string(rt::trim(s)); }

class RouteListsTest : public RouteTest {
 protected:
  // "VIA>TO@plan_index" per row.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int r = 0; r <= g_route_rows.row_count; ++r) {
      const auto u = static_cast<std::size_t>(r);
      out.push_back(trim(g_route_rows.row_via[u].view()) + ">" + trim(g_route_rows.row_to[u].view()) + "@" +
                    std::to_string(g_route_rows.row_plan_index[u]));
    }
    return out;
  }
  // One text per LEGS entry: the ident, "-" for a gap.
  std::vector<std::string> legs() const {
    std::vector<std::string> out;
    for (int k = 0; k <= g_legs.legs_count; ++k) {
      const std::string id = trim(g_legs.legs_ident[static_cast<std::size_t>(k)].view());
      out.push_back(id.empty() ? "-" : id);
    }
    return out;
  }
  void via(std::size_t from, std::size_t to, const char* v) {
    for (std::size_t i = from; i <= to; ++i) g_plan.wpt_via[i] = v;
  }
};

using Texts = std::vector<std::string>;

TEST_F(RouteListsTest, RowsFollowAirwayRuns) {
  run("route EDDF FUL ALPHA BRAVO EDDH");
  via(0, 2, "J1");
  build_route_rows();
  EXPECT_EQ(rows(), (Texts{"J1>BRAVO@3"}));
  EXPECT_EQ(g_route_rows.row_count, 0);
  EXPECT_EQ(trim(g_rte_via_column[3].view()), "J1");
  EXPECT_EQ(trim(g_rte_to_column[3].view()), "BRAVO");
  EXPECT_EQ(trim(g_rte_to_column[4].view()), "");

  via(0, 4, "DIRECT");
  build_route_rows();
  EXPECT_EQ(rows(), (Texts{"DIRECT>FUL@1", "DIRECT>ALPHA@2", "DIRECT>BRAVO@3"}));

  // A blank VIA is stored and shown as DIRECT; a runway point ends a run.
  via(0, 2, "J1");
  g_plan.wpt_via[1] = "";
  g_plan.wpt_type[3] = "RWY";
  build_route_rows();
  EXPECT_EQ(g_plan.wpt_via[1], rt::FixedString<12>("DIRECT"));
  EXPECT_EQ(rows(), (Texts{"J1>FUL@1", "DIRECT>ALPHA@2", "J1>BRAVO@3"}));
}

TEST_F(RouteListsTest, PposHasNoRowAndViasAreCut) {
  run("route EDDF FUL ALPHA BRAVO EDDH");
  g_plan.wpt_ident[1] = "*PPOS";
  g_plan.wpt_via[1] = "UPPERAIRWAY1";
  g_plan.wpt_via[2] = "UPPERAIRWAY1";
  g_plan.wpt_ident[3] = "LONGFIX";
  g_rte_via_column[10] = "OLD";
  build_route_rows();
  EXPECT_EQ(rows(), (Texts{"UPPERAIRWAY1>LONGFIX@3"}));
  EXPECT_EQ(g_rte_via_column[3], rt::FixedString<8>("UPPERAIR"));
  EXPECT_EQ(g_rte_to_column[3], rt::FixedString<7>("LONGFIX"));  // whole, as the point has it
  EXPECT_EQ(trim(g_rte_via_column[10].view()), "");  // blanked after the last row
}

// The first free row of the RTE pages shows a VIA only while the pilot's
// entry waits there for its TO: one a longer route's row left is blanked,
// for rows ending on every line of a page (one to ten rows, an airway each).
TEST_F(RouteListsTest, TheFreeRowShowsNoViaOfAnEarlierRow) {
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    run_long_route(n, "EDDH");
    for (int i = 1; i <= n; ++i) g_plan.wpt_via[static_cast<std::size_t>(i - 1)] = ("J" + std::to_string(i)).c_str();
    g_plan.plan_current_point = 1;
    build_route_rows();
    ASSERT_EQ(g_route_rows.row_count, n - 1);
    const auto free_slot = [&] { return static_cast<std::size_t>(g_route_rows.row_count + 4); };
    EXPECT_EQ(trim(g_rte_via_column[free_slot() - 1].view()), "J" + std::to_string(n));
    EXPECT_EQ(trim(g_rte_via_column[free_slot()].view()), "");
    // The active point moves on: one row less, its slot free.
    g_plan.plan_current_point = 2;
    build_route_rows();
    EXPECT_EQ(g_route_rows.row_count, n - 2);
    EXPECT_EQ(trim(g_rte_via_column[free_slot()].view()), "") << "a VIA shown for no leg";
    EXPECT_EQ(trim(g_rte_to_column[free_slot()].view()), "");
    // An airway typed on the free row stays there for its TO.
    g_rte_via_column[free_slot()] = "UL607";
    build_route_rows();
    build_route_rows();
    EXPECT_EQ(trim(g_rte_via_column[free_slot()].view()), "UL607");
  }
}

TEST_F(RouteListsTest, ListsStartAtTheActivePart) {
  run("route EDDF FFM FUL ALPHA BRAVO CHARL DELTA EDDH");
  g_plan.plan_current_point = 5;
  build_route_rows();
  build_legs_list();
  EXPECT_EQ(rows(), (Texts{"DIRECT>CHARL@5", "DIRECT>DELTA@6"}));
  EXPECT_EQ(legs(), (Texts{"BRAVO", "CHARL", "DELTA", "EDDH"}));

  g_plan.plan_current_point = 0;
  build_route_rows();
  build_legs_list();
  EXPECT_EQ(g_route_rows.row_plan_index[0], 1);
  EXPECT_EQ(g_legs, LegsList{});

  // Nothing left to walk.
  g_plan.plan_current_point = 7;
  build_route_rows();
  build_legs_list();
  EXPECT_EQ(g_route_rows.row_count, -1);
  EXPECT_EQ(g_legs.legs_count, 1);
  g_plan.plan_current_point = 8;
  build_legs_list();
  EXPECT_EQ(g_legs.legs_count, 0);
  g_plan.plan_current_point = 9;
  build_legs_list();
  EXPECT_EQ(g_legs.legs_count, -1);
}

TEST_F(RouteListsTest, HoldsAndGapsGetEntriesOfTheirOwn) {
  run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
  run("addhold 3 7000");
  g_holds[0].tgt_spd = 212.5f;
  g_plan.plan_current_point = 2;
  g_plan.connected[4] = kFalse;
  set_locale_separators(',', ',');
  build_legs_list();
  set_locale_separators('.', '.');
  // The hold entry stands before a point with a gap: a gap entry follows it too.
  EXPECT_EQ(legs(), (Texts{"FUL", "ALPHA", "BRAVO", "BRAVO", "-", "CHARL", "-", "EDDH"}));
  const std::size_t hold = 3;
  EXPECT_EQ(trim(g_legs.legs_name[hold].view()), "BRAVO - HOLD");
  EXPECT_EQ(g_legs.legs_course[hold], 999.0f);
  EXPECT_EQ(g_legs.legs_distance[hold], 999.0f);
  EXPECT_EQ(g_legs.legs_kind[hold], "T");
  EXPECT_EQ(g_legs.legs_alt1[hold], 7000);
  EXPECT_EQ(g_legs.legs_speed[hold], 212);
  EXPECT_EQ(g_legs.legs_freq[0], "116,70");
  EXPECT_EQ(g_legs.legs_connected[hold], kTrue);
  EXPECT_EQ(g_legs.legs_connected[5], kFalse);
  EXPECT_EQ(g_legs.legs_ident[4], "       ");
  EXPECT_EQ(g_legs.legs_ident[6], "       ");
  EXPECT_EQ(g_legs.legs_alt1[6], 0);
  EXPECT_EQ(legs_first_gap(), 4);

  // A hold at the last point has no entry, and neither has one behind the
  // active point (before the list's first point, or at it, as a direct-to
  // leaves them): entry 1 is the active point the gauge flies to.
  run("route EDDF FUL ALPHA BRAVO EDDH");
  run("addhold 4");
  run("addhold 1");
  run("addhold 2");
  g_plan.plan_current_point = 3;
  build_legs_list();
  EXPECT_EQ(legs(), (Texts{"ALPHA", "BRAVO", "EDDH"}));
  // The hold at the active point follows it.
  g_plan.plan_current_point = 2;
  build_legs_list();
  EXPECT_EQ(legs(), (Texts{"FUL", "ALPHA", "ALPHA", "BRAVO", "EDDH"}));
}

TEST_F(RouteListsTest, MagneticCoursesFoldIntoTheCircle) {
  EXPECT_FLOAT_EQ(magnetic_course(5.0f, 10.0f), 355.0f);
  EXPECT_FLOAT_EQ(magnetic_course(355.0f, -10.0f), 5.0f);
  // From the grid: +10 in the north, -10 in the south.
  run("route EDDF FUL EDDH");
  g_plan.leg_course[1] = 5.0f;
  g_plan.wpt_lat[2] = -20.0f;
  g_plan.leg_course[2] = 355.0f;
  build_legs_list();
  // The grid stores the variation in steps of 0.0055 degrees.
  EXPECT_NEAR(g_legs.legs_course[1], 355.0f, 0.01);
  EXPECT_NEAR(g_legs.legs_course[2], 5.0f, 0.01);
}

TEST_F(RouteListsTest, LegsListEndsAtEntry99AndStillSeesTheGapBeyond) {
  run("route EDDF EDDH");
  for (std::size_t i = 1; i <= 98; ++i) {
    g_plan.wpt_ident[i] = "P" + std::to_string(i);
    g_plan.wpt_lat[i] = 50.0f + static_cast<float>(i) * 0.03f;
  }
  g_plan.wpt_ident[99] = "EDDH";
  g_plan.point_count = 99;
  for (std::int16_t k = 0; k < 5; ++k) run("addhold " + std::to_string(10 + k));
  g_plan.connected[97] = kFalse;
  g_plan.wpt_kind[50] = "A";
  g_plan.wpt_alt1[50] = 30000;
  g_flags.crz_alt_entered = kTrue;
  g_fmc.crz_alt = 20000;
  recompute_route();
  EXPECT_EQ(g_legs.legs_count, 99);
  EXPECT_EQ(trim(g_legs.legs_ident[99].view()), "P94");
  EXPECT_EQ(legs_first_gap(), 97);
  EXPECT_NE(g_frame.scratchpad, kUnableCruiseAltitude);  // the gap keeps the check from running
}

}  // namespace
}  // namespace nc::test

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/route_export.h"

namespace nc::test {
namespace {

TEST_F(RouteListsTest, TheFrameSeesTheRoute) {
  run("route EDDF FUL ALPHA EDDH");
  run("addhold 2");
  g_holds[0].executed = kTrue;
  set_plan_current_point(2);
  EXPECT_EQ(g_plan.plan_current_point, 2);
  EXPECT_EQ(plan_current_point(), 2);
  EXPECT_EQ(cdu_services().route_origin_ident(), "EDDF");
  EXPECT_EQ(cdu_services().route_destination_ident(), "EDDH");
  EXPECT_TRUE(cdu_services().hold_executed(0));
  EXPECT_FALSE(cdu_services().hold_executed(1));
  EXPECT_FALSE(cdu_services().hold_executed(5));
  EXPECT_EQ(free_route_slots(), 95);  // a route holds 99 points

  route_services().vnav_points = [] { return VnavPoints{10.0f, 20.0f, 50.5f, 9.0f, 53.0f, 10.0f}; };
  export_route_points();
  namespace fp = blocks::flight_plan;
  EXPECT_EQ(g_flight_plan_export.get(fp::dept_id), "EDDF");
  EXPECT_EQ(g_flight_plan_export.get(fp::num_wpt), 3);
  EXPECT_EQ(g_flight_plan_export.get(fp::wpt(2).ident), "ALPHA");
  EXPECT_EQ(g_flight_plan_export.get(fp::num_hold_pt), 1);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::vpt[fp::kVptTocLat]), 50.5f);

  // The start values of the parts clear the hold table, after those set before.
  bool earlier = false;
  hooks().init_part_globals = [&] { earlier = true; };
  install_route_hooks();
  hooks().init_part_globals();
  EXPECT_TRUE(earlier);
  EXPECT_EQ(g_hold_count, 0);
  EXPECT_EQ(g_holds[0], HoldRecord{});
}

}  // namespace
}  // namespace nc::test
