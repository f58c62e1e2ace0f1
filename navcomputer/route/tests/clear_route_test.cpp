// Route clearing: the three modes, what each keeps, and the block writes of
// the full clear while linked.

#include "navcomputer/route/clear_route.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

using Idents = std::vector<std::string>;

class ClearRouteTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    clear_route_hooks() = {};
    clear_route_hooks().load_empty_fmc = [this] {
      ++loads;
      if (!template_ok) return false;
      g_plan = FlightPlan{};
      g_fmc.route_status = -1;
      return true;
    };
    clear_route_hooks().reset_toc_passed = [this] { ++toc_resets; };
    clear_route_hooks().clear_vnav_points = [this] { ++record_clears; };
    clear_route_hooks().reset_rte_offers = [this] { ++offer_resets; };
    g_plan_active = FlightPlan{};
    g_fmc_active = FmcState{};
    g_read = {};
    g_write = {};
  }
  void TearDown() override {
    clear_route_hooks() = {};
    RouteTest::TearDown();
  }

  // EDDF, nine points, EDDH; the entries and texts a route has.
  void long_route() {
    run("route EDDF FFM FUL ALPHA BRAVO CHARL DELTA ECHOS HLZ HAM EDDH");
    g_fmc.route_status = 1;
    g_fmc.co_route = "EDDFEDDH";
    g_fmc.gate = "A12";
    g_fmc.dep_proc_state = 2;
    g_fmc.dep_proc_name = "MARUN7F";
    g_fmc.dep_rwy_state = 2;
    g_fmc.crz_alt = 31000;
    g_fmc.gross_weight = 120.5f;
    g_flags.gate_entered = g_flags.crz_alt_entered = kTrue;
    g_rte_via_column[7] = "N850";
    g_rte_to_column[150] = "NIE";
    g_progress.dest_dtg = 300;
    g_fix_info.ident = "FFM";
    run("addhold 4");
  }

  // Records the frame's block calls; all five blocks linked.
  void link() {
    cdu_services().all_blocks_linked = [] { return true; };
    cdu_services().map_shared_block = [this](std::string_view block, int mode) {
      calls.emplace_back(std::string(block), mode);
      if (block == "Panel" && mode == 2 && calls.size() == 1) {
        g_read.panel.set(blocks::panel::fmc_visible, 1);
        g_read.panel.set(blocks::panel::lts, 2);
      }
      if (block == "Change" && mode == 3) point_written = g_write.change.get(blocks::change::current_point);
    };
    cdu_services().arm_panel_resend = [this](std::int16_t v, std::int16_t l) { resend = {v, l}; };
  }

  int loads = 0, toc_resets = 0, record_clears = 0, offer_resets = 0;
  bool template_ok = true;
  std::vector<std::pair<std::string, int>> calls;
  std::int32_t point_written = 0;
  std::pair<int, int> resend{-1, -1};
};

TEST_F(ClearRouteTest, ModeIsTrimmedAndCaseBlind) {
  const std::pair<const char*, bool> modes[] = {{"dept", true}, {" Dept ", true}, {"DEPT", true},
                                                {"ALL", false}, {"", false},      {"xyz", false}};
  for (const auto& [mode, departure] : modes) {
    run("route EDDF FFM FUL EDDH");
    loads = 0;
    clear_route(mode);
    EXPECT_EQ(loads, departure ? 0 : 1) << mode;
    if (departure) {
      EXPECT_EQ(idents(), Idents{"EDDF"}) << mode;
    }
  }
}

TEST_F(ClearRouteTest, DepartureSideKeepsOnlyTheOriginAndThePerformanceEntries) {
  long_route();
  clear_route("DEPT");
  EXPECT_EQ(g_plan.point_count, 0);
  EXPECT_EQ(idents(), Idents{"EDDF"});
  EXPECT_EQ(g_plan.wpt_kind[0].view(), "T");
  EXPECT_EQ(g_plan.wpt_alt1[0], 364);
  EXPECT_EQ(g_plan.wpt_name[0].view(), std::string(36, '\0'));  // the origin's name is not kept
  EXPECT_EQ(g_plan.wpt_via[0].view(), std::string(12, ' '));
  EXPECT_EQ(g_plan.destination, RouteEnd{});
  EXPECT_EQ(g_fmc.route_status, -1);
  EXPECT_EQ(rt::trim(g_fmc.co_route.view()), "");
  EXPECT_EQ(rt::trim(g_fmc.gate.view()), "");
  EXPECT_EQ(g_fmc.dep_proc_state, 0);
  EXPECT_EQ(g_fmc.dep_rwy_state, 0);
  EXPECT_EQ(rt::trim(g_fmc.dep_proc_name.view()), "MARUN7F");  // names stay
  EXPECT_EQ(g_fmc.crz_alt, 31000);
  EXPECT_FLOAT_EQ(g_fmc.gross_weight, 120.5f);
  EXPECT_EQ(g_flags.gate_entered, 0);
  EXPECT_EQ(g_flags.crz_alt_entered, kTrue);
  EXPECT_EQ(g_hold_count, 0);
  for (std::size_t k = 0; k < kRteColumnSlots; ++k) {
    ASSERT_EQ(rt::trim(g_rte_via_column[k].view()), "") << k;
    ASSERT_EQ(rt::trim(g_rte_to_column[k].view()), "") << k;
  }
  EXPECT_EQ(offer_resets, 1);
  EXPECT_EQ(g_route_rows, RouteRows{});
  EXPECT_EQ(g_legs, LegsList{});
  EXPECT_EQ(record_clears, 1);
  EXPECT_EQ(g_progress, ProgressData{});
  EXPECT_EQ(rt::trim(g_fix_info.ident.view()), std::string(5, '\0'));
  EXPECT_EQ(toc_resets, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ClearRouteTest, ArrivalSideDropsProcedureAndRunwayPoints) {
  // Two STAR points and two runway points, the second runway point last.
  run("route EDDF FFM FUL ALPHA BRAVO CHARL DELTA EDDH");
  g_plan.wpt_type[3] = "STR";
  g_plan.wpt_type[4] = "RWY";
  g_plan.wpt_type[5] = "STR";
  g_plan.wpt_type[6] = "RWY";
  g_fmc.arr_proc_state = 2;
  g_fmc.arr_proc_name = "STAR1";
  g_fmc.arr_rwy_state = 1;
  g_fmc.dep_proc_state = 2;
  g_fmc.crz_alt = 31000;
  g_fmc.max_crz_alt = 37000;
  clear_route("DEST");
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "FUL", "EDDH"}));
  EXPECT_EQ(g_plan.wpt_kind[3].view(), "T");
  EXPECT_EQ(g_plan.wpt_alt1[3], 53);
  EXPECT_EQ(g_fmc.arr_proc_state, 0);
  EXPECT_EQ(rt::trim(g_fmc.arr_proc_name.view()), "");
  EXPECT_EQ(g_fmc.arr_rwy_state, 0);
  EXPECT_EQ(g_fmc.max_crz_alt, 0);
  EXPECT_EQ(g_fmc.dep_proc_state, 2);
  EXPECT_EQ(g_fmc.crz_alt, 31000);
  EXPECT_EQ(toc_resets, 0);
}

TEST_F(ClearRouteTest, FullClearUnlinkedWritesNothingAndSavesTheActiveCopies) {
  long_route();
  link();
  cdu_services().all_blocks_linked = [] { return false; };
  flight_latches().cruise_reached = true;
  clear_route("");
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(flight_latches().cruise_reached);
  EXPECT_EQ(toc_resets, 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(resend, std::make_pair(-1, -1));
  // ERASE after the clear must not bring the old route back.
  EXPECT_EQ(g_plan_active, g_plan);
  EXPECT_EQ(g_fmc_active, g_fmc);
}

TEST_F(ClearRouteTest, FullClearLinkedRewritesTheBlocksInOrder) {
  link();
  clear_route("ALL");
  const std::vector<std::pair<std::string, int>> expected = {
      {"Panel", 2},       {"Change", 3}, {"Performance", 3}, {"Panel", 3}, {"FltPlan", 3},
      {"Change", 2},      {"Performance", 2}, {"Panel", 2},  {"FltPlan", 2}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(point_written, 7777);
  EXPECT_EQ(resend, std::make_pair(1, 2));
}

TEST_F(ClearRouteTest, RefusedTemplateLeavesRouteAndBlocksAlone) {
  long_route();
  link();
  template_ok = false;
  const FlightPlan before = g_plan;
  clear_route("");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(g_plan, before);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(g_plan_active, FlightPlan{});
}

TEST_F(ClearRouteTest, FullClearWithoutATemplateLoaderGoesToTheStartState) {
  long_route();
  g_fmc.trans_alt = 6000;
  clear_route_hooks().load_empty_fmc = nullptr;
  clear_route("");
  EXPECT_EQ(g_plan.point_count, 0);
  EXPECT_EQ(g_plan.origin, RouteEnd{});
  EXPECT_EQ(g_fmc.crz_alt, 0);
  EXPECT_EQ(g_fmc.cost_index, 80);
  EXPECT_EQ(g_fmc.trans_alt, 6000);
  EXPECT_EQ(rt::trim(g_rte_via_column[7].view()), "");
}

}  // namespace
}  // namespace nc::test
