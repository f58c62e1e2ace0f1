// The LEGS rows' left keys: copy, look-up and insertion, delete with its
// guards, defined fixes from FIX INFO, runway cuts and the lat/lon entry.
#include <gtest/gtest.h>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/route/legs_entries.h"
#include "navcomputer/pages/route/route_helpers.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"

namespace nc::test {
namespace {

using Idents = std::vector<std::string>;

class LegsEntries : public RoutePagesTest {
 protected:
  void SetUp() override {
    RoutePagesTest::SetUp();
    g_frame.latlon_names = {};
    g_fix_copy_text.clear();
    g_fix_copy_row = 0;
    legs_entry_hooks() = {};
    // Entries 1 to 5: FFM ALPHA BRAVO CHARL DELTA, 6 the destination.
    run("route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH");
    g_plan.plan_current_point = 1;
    build_legs_list();
    g_frame.current_page = 200;
  }
  // Types `entry` and presses key kL (1 to 5) on LEGS page `page`.
  void press(const std::string& entry, int key, std::int16_t page = 200) {
    g_frame.current_page = page;
    g_frame.scratchpad = entry;
    g_cdu.saved_scratchpad = "<untouched>";
    static void (*const keys[])() = {legs_lsk_1l, legs_lsk_2l, legs_lsk_3l, legs_lsk_4l, legs_lsk_5l};
    keys[key - 1]();
  }
  void gap_after(int plan_index) {
    g_plan.connected[static_cast<std::size_t>(plan_index)] = kFalse;
    build_legs_list();
  }
};

TEST_F(LegsEntries, EmptyScratchpadCopiesTheRowIdent) {
  press("", 2);
  EXPECT_EQ(g_frame.scratchpad, "ALPHA");
  press("", 1, 201);  // entry 6, the destination: nothing to copy
  EXPECT_EQ(g_frame.scratchpad, "");
  gap_after(2);  // entry 3 is the discontinuity
  press("", 3);
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "ALPHA", "BRAVO", "CHARL", "DELTA", "EDDH"}));
}

TEST_F(LegsEntries, LookupOutcomes) {
  struct Case {
    const char* entry;
    int key;
    std::int16_t page;
    const char* scratchpad;  // after the press
    const char* saved;       // the saved scratchpad after the press
    Idents route;
    std::int16_t page_after;
  };
  const Idents before = {"EDDF", "FFM", "ALPHA", "BRAVO", "CHARL", "DELTA", "EDDH"};
  const Case cases[] = {
      // One candidate: in before the row's point.
      {"HAM", 3, 200, "", "<untouched>", {"EDDF", "FFM", "ALPHA", "HAM", "BRAVO", "CHARL", "DELTA", "EDDH"}, 200},
      // Past the end of the list: before the destination.
      {"HAM", 3, 201, "", "<untouched>", {"EDDF", "FFM", "ALPHA", "BRAVO", "CHARL", "DELTA", "HAM", "EDDH"}, 201},
      // Not found: the entry waits under the message for CLR.
      {"ZZZ", 2, 200, "DATA NOT FOUND", "ZZZ", before, 200},
      // Too long for an ident: refused aloud and kept for correction.
      {"ABCDEF", 2, 200, "INVALID ENTRY", "ABCDEF", before, 200},
      // Fifteen characters are never looked up.
      {"ALPHAALPHAALPHA", 2, 200, "INVALID ENTRY", "ALPHAALPHAALPHA", before, 200},
      // Two candidates open the selection page.
      {"FUL", 4, 200, "", "<untouched>", before, 700},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    press(c.entry, c.key, c.page);
    EXPECT_EQ(g_frame.scratchpad, c.scratchpad) << c.entry;
    EXPECT_EQ(g_cdu.saved_scratchpad, c.saved) << c.entry;
    EXPECT_EQ(idents(), c.route) << c.entry << " on " << c.key << "L";
    EXPECT_EQ(g_frame.current_page, c.page_after) << c.entry;
  }
  // The selection page's words: the last candidate's index, the insertion
  // point (before CHARL, row 4) and the page to return to.
  EXPECT_EQ(g_selection_mode, "Waypoint");
  EXPECT_EQ(g_waypoint_candidates.candidate_count, 1);
  EXPECT_EQ(g_insert_index, 4);
  EXPECT_EQ(g_return_page, 200);
}

TEST_F(LegsEntries, DiscontinuityRowInsertsAfterThePointAbove) {
  gap_after(2);  // entry 3 is the gap after ALPHA
  press("HAM", 3);
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "ALPHA", "HAM", "BRAVO", "CHARL", "DELTA", "EDDH"}));
}

TEST_F(LegsEntries, DeleteOnlyOnRowsThatShowAPoint) {
  press("DELETE", 3);
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "ALPHA", "CHARL", "DELTA", "EDDH"}));
  EXPECT_EQ(g_frame.scratchpad, "");
  const Idents after = idents();
  // With a gap after ALPHA (entry 3): the destination's row (entry 6), a
  // row past the end, the discontinuity row.
  gap_after(2);
  for (auto [key, page] : {std::pair{1, 201}, std::pair{2, 201}, std::pair{3, 200}}) {
    press("DELETE", key, page);
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY") << key << "L on " << page;
    EXPECT_EQ(idents(), after);
  }
}

TEST_F(LegsEntries, LnavGuardComparesThePlanIndexOfTheRow) {
  // Active leg to ALPHA: 1L shows ALPHA, plan point 2.
  g_plan.plan_current_point = 2;
  build_legs_list();
  int panel_reads = 0;
  cdu_services().all_blocks_linked = [] { return true; };
  cdu_services().map_shared_block = [&](std::string_view block, int mode) {
    panel_reads += block == "Panel" && mode == 2;
  };
  g_read.panel.set(blocks::panel::lnav, 1);
  g_read.change.set(blocks::change::current_point, 2);
  press("DELETE", 1);
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(panel_reads, 1);
  // The gauge's point equal to the row number (1) guards nothing.
  g_read.change.set(blocks::change::current_point, 1);
  press("DELETE", 1);
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "BRAVO", "CHARL", "DELTA", "EDDH"}));
  g_read = {};
}

TEST_F(LegsEntries, FixInfoCopyDefinesNumberedFixes) {
  g_fix_info.ident = "ALPHA";
  g_fix_info.row_lat[1] = 51.25f;
  g_fix_info.row_lon[1] = 9.75f;
  g_fix_info.abeam_lat = 52.5f;
  g_fix_info.abeam_lon = 10.25f;
  g_fix_copy_text = "ALPHA090/12";
  g_fix_copy_row = 1;
  press("ALPHA090/12", 3);
  g_fix_copy_row = 3;  // the abeam point, before ALPHA01 (now row 3)
  press("ALPHA090/12", 3);
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "ALPHA", "ALPHA02", "ALPHA01", "BRAVO", "CHARL", "DELTA", "EDDH"}));
  EXPECT_FLOAT_EQ(g_plan.wpt_lat[4], 51.25f);
  EXPECT_FLOAT_EQ(g_plan.wpt_lon[3], 10.25f);
  EXPECT_EQ(g_pilot_waypoint_count, 2);
  // Position 99 is the last.
  g_pilot_waypoint_count = 99;
  press("ALPHA090/12", 3);
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_pilot_waypoint_count, 99);
}

TEST_F(LegsEntries, RunwayEntriesCutTheRouteOrOnlyJoinIt) {
  // DELTA becomes the runway point RW05; CHARL the missed-approach point.
  g_plan.wpt_ident[5] = "RW05";
  g_plan.wpt_type[5] = "RWY";
  g_plan.wpt_ident[4] = "MA-05";
  g_plan.wpt_type[4] = "RWY";
  g_plan.connected[3] = g_plan.connected[4] = kFalse;
  build_legs_list();
  press("MA-05", 2);
  EXPECT_EQ(g_plan.connected[3], kTrue);
  EXPECT_EQ(idents().size(), 7u);
  // RW05 on ALPHA's row: ALPHA to MA-05 go, RW05 takes ALPHA's place.
  press("RW05", 2);
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "RW05", "EDDH"}));
  EXPECT_EQ(g_frame.scratchpad, "");
}

TEST_F(LegsEntries, RunwayEntriesJoinTheRunwayAheadOrAreRefused) {
  // FFM is the departure runway RW18, DELTA the arrival runway RW05.
  struct Case {
    const char* what;
    int gap_after;  // plan index with a discontinuity after it, -1 none
    const char* entry;
    int key;
    Idents route;  // after the entry; empty: refused, nothing changed
  };
  const Case cases[] = {
      {"the departure runway behind the row", -1, "RW18", 3, {}},
      {"the row's own runway", -1, "RW05", 5, {}},
      {"the missed approach joined already", -1, "MA-05", 2, {}},
      {"the boxes of a gap: the runway ahead follows the point above", 3, "RW05", 4,
       {"EDDF", "RW18", "ALPHA", "BRAVO", "RW05", "EDDH"}},
      {"the boxes of a gap right before the runway: joined", 4, "RW05", 5,
       {"EDDF", "RW18", "ALPHA", "BRAVO", "MA-05", "RW05", "EDDH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run("route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH");
    g_plan.plan_current_point = 1;
    g_plan.wpt_ident[1] = "RW18";
    g_plan.wpt_type[1] = "RWY";
    g_plan.wpt_ident[4] = "MA-05";
    g_plan.wpt_type[4] = "RWY";
    g_plan.wpt_ident[5] = "RW05";
    g_plan.wpt_type[5] = "RWY";
    build_legs_list();
    if (c.gap_after >= 0) gap_after(c.gap_after);
    const FlightPlan before = g_plan;
    press(c.entry, c.key);
    if (c.route.empty()) {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
      EXPECT_EQ(g_cdu.saved_scratchpad, c.entry);
      EXPECT_TRUE(g_plan == before);
      continue;
    }
    EXPECT_EQ(g_frame.scratchpad, "");
    EXPECT_EQ(idents(), c.route);
    const std::size_t rwy = c.route.size() - 2;
    EXPECT_EQ(g_plan.connected[rwy - 1], kTrue);  // no discontinuity before the runway
  }
}

TEST_F(LegsEntries, DeleteToFixFromTheOriginEnds) {
  g_plan.wpt_ident[1] = "BRAVO";  // a hit at index 1, scanned from 0
  delete_legs_to_fix("BRAVO", 0);
  EXPECT_EQ(idents().front(), "EDDF");
  EXPECT_EQ(find_intc_point(), 9999);
}

TEST_F(LegsEntries, FullRouteRefusesInsertions) {
  build_long_route();  // 99 points: all the gauge carries
  g_plan.plan_current_point = 1;
  build_legs_list();
  ASSERT_EQ(g_plan.point_count, kLastRouteIndex);
  const Idents full = idents();
  for (const char* entry : {"HAM", "FFM", "N5000.0E00900.0"}) {
    press(entry, 2);
    EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY") << entry;
    EXPECT_EQ(idents(), full);
  }
  EXPECT_TRUE(rt::trim_nul_blank(g_frame.latlon_names[1].view()).empty());
}

// A point typed on LEGS after a point that leaves by an airway breaks the
// airway there: that point now leaves DIRECT for the new one (the RTE rows
// show "DIRECT HLZ", not HLZ reached along the airway), a SID's last fix
// leaving by the airway too; a procedure's own VIA stays, and the legs
// after the new point keep theirs.
TEST_F(LegsEntries, APointTypedAfterAnAirwayPointBreaksTheAirway) {
  struct Case {
    const char* what;
    const char* type;       // ALPHA's type
    const char* via;        // ALPHA's VIA before the entry
    const char* via_after;  // and after it
  };
  for (const Case c : {Case{"an airway", "ISC", "A1", "DIRECT"}, Case{"a SID's last fix on the airway", "SID", "A1", "DIRECT"},
                       Case{"a SID's point", "SID", "TANGO1.TANGO", "TANGO1.TANGO"}}) {
    SCOPED_TRACE(c.what);
    run("route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH");
    for (std::size_t i : {1u, 3u}) g_plan.wpt_via[i] = "A1";  // FFM A1 CHARL
    g_plan.wpt_via[2] = c.via;
    g_plan.wpt_type[2] = c.type;
    g_plan.plan_current_point = 1;
    build_legs_list();
    press("HLZ", 3);  // before BRAVO
    ASSERT_EQ(idents(), (Idents{"EDDF", "FFM", "ALPHA", "HLZ", "BRAVO", "CHARL", "DELTA", "EDDH"}));
    EXPECT_EQ(rt::trim(g_plan.wpt_via[1].view()), "A1");
    EXPECT_EQ(rt::trim(g_plan.wpt_via[2].view()), c.via_after);
    EXPECT_EQ(rt::trim(g_plan.wpt_via[4].view()), "A1") << "BRAVO leaves by A1 as before";
    build_route_rows();
    if (std::string(c.via_after) == "DIRECT") {
      EXPECT_EQ(rt::trim(g_route_rows.row_via[2].view()), "DIRECT");
      EXPECT_EQ(rt::trim(g_route_rows.row_to[2].view()), "HLZ");
    }
  }
}

TEST_F(LegsEntries, LatLonEntries) {
  struct Case {
    const char* entry;
    bool ok;
    float lat = 0, lon = 0;
  };
  const Case cases[] = {
      {"N4730.5E00830.0", true, 47.50833f, 8.5f}, {"N0060.0W18000.0", true, 1.0f, -180.0f},
      {"S3356.4E15110.8", true, -33.94f, 151.18f}, {"N9000.0E00000.0", true, 90.0f, 0.0f},
      {"N9100.0E00000.0", false},                  {"N0000.0E18100.0", false},
      {"N9030.0E00000.0", false},                  {"N0000.0E18000.1", false},
      {"n4730.5E00830.0", false},                  {"N4730.5e00830.0", false},
      {"N4760.1E00830.0", false},                  {"N 730.5E00830.0", false},
      {"N47AB.5E00830.0", false},                  {"X4730.5E00830.0", false},
  };
  for (const Case& c : cases) {
    g_frame.latlon_names = {};
    g_frame.scratchpad = c.entry;
    EXPECT_EQ(parse_latlon_waypoint(), c.ok) << c.entry;
    if (!c.ok) {
      EXPECT_TRUE(rt::trim_nul_blank(g_frame.latlon_names[1].view()).empty()) << c.entry;
      continue;
    }
    EXPECT_NEAR(g_latlon_point.lat, c.lat, 1e-5) << c.entry;
    EXPECT_NEAR(g_latlon_point.lon, c.lon, 1e-5) << c.entry;
    EXPECT_EQ(g_latlon_point.ident.str(), "LTLN1");
    ASSERT_EQ(g_waypoint_candidates.entries.size(), 1u);
    EXPECT_EQ(g_waypoint_candidates.entries[0].candidate_kind, 6);
    EXPECT_EQ(g_waypoint_candidates.candidate_count, 0);
  }
}

TEST_F(LegsEntries, LatLonNamesAreReusedOnlyWhenOutOfTheRoute) {
  for (int i = 0; i < 9; ++i) press("N5" + std::to_string(i) + "00.0E00900.0", 2);
  ASSERT_EQ(g_plan.point_count, 15);
  EXPECT_EQ(rt::trim(g_plan.wpt_ident[2].view()), "LTLN9");
  EXPECT_EQ(rt::trim(g_plan.wpt_type[2].view()), "LLN");
  press("N4000.0E00900.0", 2);
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_plan.point_count, 15);
  // LTLN3 leaves the route: the next point takes its name.
  const std::int16_t at = find_waypoint_index("LTLN3", "");
  ASSERT_LT(at, g_plan.point_count);
  g_plan.plan_current_point = at;
  build_legs_list();
  press("DELETE", 1);  // entry 1 is LTLN3
  ASSERT_EQ(g_frame.scratchpad, "");
  press("N4000.0E00900.0", 2);
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_latlon_point.ident.str(), "LTLN3");
  EXPECT_EQ(g_plan.point_count, 15);
}

TEST_F(LegsEntries, FirstKeyKeepsTheEntryAndRteDataRowsRefuseEntries) {
  g_plan.plan_current_point = 2;
  press("ZZZ", 1);
  EXPECT_EQ(g_route_page_state.legs_entry_text, "ZZZ");
  EXPECT_EQ(g_route_page_state.legs_entry_point, 2);
  g_fmc.legs_rte_data = 1;
  press("HAM", 3);
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_cdu.saved_scratchpad, "HAM");
  EXPECT_EQ(idents().size(), 7u);
  press("", 3);  // nothing typed: nothing to refuse
  EXPECT_EQ(g_frame.scratchpad, "");
}

}  // namespace
}  // namespace nc::test
