// The RTE HOLD page: its lines, its keys, NEXT HOLD, ERASE, EXIT HOLD and
// EXEC.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/pc_keyboard.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/pages/terminal/rte_hold_page.h"
#include "navcomputer/route/holds.h"
#include "sharedblocks/change.h"
#include "sharedblocks/performance.h"

namespace nc::test {
namespace {

// Gives the page a route of EDDF 0, FFM 1, FUL 2, HLZ 3 and EDDH 4, the point numbers that holds()
// passes to addhold. Page 1500 shows hold 0 and page 1501 hold 1, and the keys take their hold
// from the page, so a test sets g_frame.current_page before it presses one.
class RteHoldPageTest : public RoutePagesTest {
 protected:
  void SetUp() override {
    RoutePagesTest::SetUp();
    register_hold_pages();
    // The key services are global and outlive the fixture, so TearDown sets this hook and
    // build_hold back to null. The index is used as it comes and is not compared with
    // g_hold_count.
    key_services().set_hold_executed = [](int i) { g_holds[static_cast<std::size_t>(i)].executed = kTrue; };
    g_cdu.exec_pending = 0;
    g_flags.legs_hold_at_mode = 0;
    run("route EDDF FFM FUL HLZ EDDH");
  }
  void TearDown() override {
    key_services().set_hold_executed = nullptr;
    key_services().build_hold = nullptr;
    RoutePagesTest::TearDown();
  }
  // `n` holds at FUL, HLZ, FFM, FUL, HLZ in turn, all executed or not.
  void holds(int n, bool executed) {
    // FUL and HLZ come twice, so the fourth and fifth holds share a fix with an earlier one. The
    // five entries bound n. Record k is taken to be the hold just added, so the list must be empty
    // on entry; tests that loop over cases reset g_hold_count first.
    const int points[] = {2, 3, 1, 2, 3};
    for (int k = 0; k < n; ++k) {
      run("addhold " + std::to_string(points[k]) + " 10000");
      g_holds[static_cast<std::size_t>(k)].executed = executed ? kTrue : kFalse;
    }
  }
  void show(std::int16_t page) {
    g_frame.current_page = page;
    cdu().text.clear_records();
    draw_rte_hold_page();
  }
  void key(void (*handler)(), const std::string& entry) {
    g_frame.scratchpad = entry;
    handler();
  }
  bool refused() const { return g_frame.scratchpad == "INVALID ENTRY"; }
};

TEST_F(RteHoldPageTest, KeysTakeOrRefuseTheirEntries) {
  struct Case {
    void (*handler)();
    const char* entry;
    bool taken;
    const char* field;  // which field to compare
    double value;
    // The upper limit is the lower of 335 and max_des_spd: with 400 here 336 is refused, with 250
    // already 260 is. The lower limit follows min_des_spd, so 215 fails against 220.
    std::int16_t min_des_spd = 210, max_des_spd = 400;  // the descent row of PERF LIMITS
  };
  // Course and speed lose their fraction: 359.9 becomes 359, and 335.7 is taken as 335 while 336
  // is refused. Leg time is typed in minutes and kept in seconds, so 1.5 gives 90. Distance gets
  // no such cut before its check: 99.5 fails against 99. The turn may have blanks around its
  // letter but not be in lower case.
  const Case cases[] = {
      {rte_hold_lsk_2l, "R", true, "turn", 'R'},     {rte_hold_lsk_2l, " L ", true, "turn", 'L'},
      {rte_hold_lsk_2l, "r", false, "", 0},          {rte_hold_lsk_2l, "", false, "", 0},
      {rte_hold_lsk_3l, "359.9", true, "crs", 359},  {rte_hold_lsk_3l, "0", true, "crs", 0},
      {rte_hold_lsk_3l, "360", false, "", 0},        {rte_hold_lsk_3l, "", false, "", 0},
      {rte_hold_lsk_3l, "ABC", false, "", 0},        {rte_hold_lsk_4l, "1", true, "time", 60},
      {rte_hold_lsk_4l, "10", true, "time", 600},    {rte_hold_lsk_4l, "1.5", true, "time", 90},
      {rte_hold_lsk_4l, "0.99", false, "", 0},       {rte_hold_lsk_4l, "10.1", false, "", 0},
      {rte_hold_lsk_5l, "1", true, "dist", 1},       {rte_hold_lsk_5l, "99", true, "dist", 99},
      {rte_hold_lsk_5l, "0.9", false, "", 0},        {rte_hold_lsk_5l, "99.5", false, "", 0},
      {rte_hold_lsk_1r, "210", true, "spd", 210},    {rte_hold_lsk_1r, "335", true, "spd", 335},
      {rte_hold_lsk_1r, "335.7", true, "spd", 335},  {rte_hold_lsk_1r, "209.9", false, "", 0},
      {rte_hold_lsk_1r, "336", false, "", 0},        {rte_hold_lsk_1r, "", false, "", 0},
      // The hold is flown within the descent limits: a speed outside them is
      // refused, not sent to the gauge.
      {rte_hold_lsk_1r, "250", true, "spd", 250, 210, 250},
      {rte_hold_lsk_1r, "260", false, "", 0, 210, 250},
      {rte_hold_lsk_1r, "215", false, "", 0, 220, 320},
      // The fix cannot be changed: an entry is refused, not dropped.
      {rte_hold_lsk_1l, "FFM", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("entry \"") + c.entry + "\"");
    // Cleared so that holds(1, true) lands in record 0, and so that a value taken in one case
    // cannot make the next one pass.
    g_holds = {};
    g_hold_count = 0;
    holds(1, true);
    g_frame.current_page = 1500;
    g_fmc.min_des_spd = c.min_des_spd;
    g_fmc.max_des_spd = c.max_des_spd;
    // The whole record is copied because a refused entry must leave the executed flag alone as
    // well as the fields; otherwise a typing slip would turn an executed hold into a modification.
    const HoldRecord before = g_holds[0];
    key(c.handler, c.entry);
    const HoldRecord& h = g_holds[0];
    if (!c.taken) {
      EXPECT_TRUE(refused());
      // The message takes the entry's place in the scratchpad, and the typed text is kept here.
      EXPECT_EQ(g_cdu.saved_scratchpad, c.entry);
      EXPECT_EQ(h, before);
      continue;
    }
    EXPECT_EQ(g_frame.scratchpad, "");
    EXPECT_EQ(h.executed, kFalse);  // an edit is a modification
    const std::string f = c.field;
    if (f == "turn") {
      // The table's value is a double, so for the turn it carries the character code, which is
      // cast back to a letter here.
      EXPECT_EQ(h.turn_dir.view(), std::string(1, static_cast<char>(c.value)));
    }
    if (f == "crs") {
      EXPECT_EQ(h.inbd_crs, c.value);
    }
    if (f == "time") {
      EXPECT_EQ(h.leg_time, c.value);
    }
    if (f == "dist") {
      EXPECT_EQ(h.leg_dist, c.value);
    }
    if (f == "spd") {
      EXPECT_EQ(h.tgt_spd, c.value);
    }
  }
}

TEST_F(RteHoldPageTest, LegTimeAndDistanceFollowEachOther) {
  holds(1, false);
  g_frame.current_page = 1500;
  // Time and distance convert through true airspeed, which depends on speed and level, so both are
  // fixed first. One minute then gives 260.5 * 60 / 3600 = 4.34 NM.
  g_holds[0].tgt_spd = 230;
  g_holds[0].hold_alt = 10000;  // TAS 260.5 kt
  key(rte_hold_lsk_4l, "1");
  EXPECT_NEAR(g_holds[0].leg_dist, 4.34, 0.005);
  key(rte_hold_lsk_5l, "8.6825");  // 120 s at 260.5 kt
  EXPECT_EQ(g_holds[0].leg_time, 120);
  // The distance stays as typed. Working it back from 120 s would give 260.5 * 120 / 3600 =
  // 8.6833, which the exact comparison would catch.
  EXPECT_EQ(g_holds[0].leg_dist, 8.6825f);
}

TEST_F(RteHoldPageTest, TargetSpeedGoesToTheHoldShown) {
  holds(2, true);
  // The index names hold 0 while page 1501 shows hold 1. The edit must land in hold 1 and leave
  // hold 0 executed with its own speed.
  g_current_hold_index = 0;
  g_frame.current_page = 1501;
  key(rte_hold_lsk_1r, "250");
  EXPECT_EQ(g_holds[1].tgt_spd, 250);
  EXPECT_EQ(g_holds[1].executed, kFalse);
  EXPECT_NE(g_holds[0].tgt_spd, 250);
  EXPECT_EQ(g_holds[0].executed, kTrue);
}

TEST_F(RteHoldPageTest, LinesAndTheirFormats) {
  holds(1, true);
  HoldRecord& h = g_holds[0];
  // 30 s reads ".5 MIN" with no leading zero, while the distance is padded to two digits before
  // the point and the course to three.
  h.leg_time = 30;
  h.leg_dist = 5;
  h.inbd_crs = 7;
  h.in_hold = kTrue;
  h.fix_lat = 0, h.fix_lon = 0;  // no pattern: the progress finds no side
  g_read.fs2k.set(blocks::fs2k::sim_hour, 9);
  g_read.fs2k.set(blocks::fs2k::sim_minute, 5);
  show(1500);
  EXPECT_EQ(text(line_pos::title), "ACT RTE HOLD");
  EXPECT_EQ(text(line_pos::page_number), "1 / 1");
  EXPECT_EQ(text(line_pos::data_left(1)), "FUL");
  EXPECT_EQ(text(line_pos::data_left(2)), "R");
  EXPECT_EQ(text(line_pos::data_left(3)), "007\xB0");
  EXPECT_EQ(text(line_pos::data_left(4)), ".5 MIN");
  EXPECT_EQ(text(line_pos::data_left(5)), "05.0 NM");
  EXPECT_EQ(text(line_pos::data_left(6)), "< NEXT HOLD");
  EXPECT_EQ(text(line_pos::data_right(1)), "210 KT");
  EXPECT_EQ(text(line_pos::data_right(2)), "0905 Z");
  EXPECT_EQ(text(line_pos::data_right(3)), "- - - - Z");
  EXPECT_EQ(text(line_pos::data_right(4)), "- - -");  // no fuel
  EXPECT_EQ(text(line_pos::data_right(6)), "EXIT HOLD >");
  EXPECT_TRUE(item(line_pos::data_right(6))->transparent);

  // Endurance is fuel over flow: 5.0 / 2.0 = 2.5 hours, shown as "2 +30". Before these values are
  // set the line shows dashes.
  g_read.fs2k.set(blocks::fs2k::sim_fuel_weight, 5.0f);
  g_read.fs2k.set(blocks::fs2k::sim_fuel_flow, 2.0f);
  h.leg_time = 90;
  show(1500);
  EXPECT_EQ(text(line_pos::data_right(4)), "2 +30");
  EXPECT_EQ(text(line_pos::data_left(4)), "1.5 MIN");

  h.exit_armed = kTrue;
  show(1500);
  EXPECT_EQ(text(line_pos::data_right(6)), "EXIT ARMED");
  EXPECT_FALSE(item(line_pos::data_right(6))->transparent);

  // With the hold no longer flown the title loses ACT, the time line goes back to dashes although
  // the clock still says 09:05, and the exit line is not drawn at all.
  h.in_hold = kFalse, h.exit_armed = kFalse;
  show(1500);
  EXPECT_EQ(text(line_pos::title), "RTE HOLD");
  EXPECT_EQ(text(line_pos::data_right(2)), "- - - - Z");
  EXPECT_EQ(text(line_pos::data_right(6)), "<none>");
}

TEST_F(RteHoldPageTest, EditOfAnExecutedHoldAndItsExec) {
  holds(1, true);
  show(1500);
  EXPECT_EQ(g_cdu.exec_pending & kHoldExecBit, 0);
  key(rte_hold_lsk_2l, "L");
  show(1500);
  EXPECT_EQ(text(line_pos::title), "MOD RTE HOLD");
  EXPECT_EQ(text(line_pos::data_left(6)), "< ERASE");
  EXPECT_NE(g_cdu.exec_pending & kHoldExecBit, 0);
  EXPECT_TRUE(cdu_services().hold_executed);
  EXPECT_FALSE(cdu_services().hold_executed(0));  // the lamp is lit

  // The queue is emptied so that the list compared below holds just what EXEC sends, and
  // holds_exist is lowered so that EXEC has to raise it itself.
  g_changes.clear();
  g_flags.holds_exist = kFalse;
  handle_exec_key();
  EXPECT_EQ(g_holds[0].executed, kTrue);
  EXPECT_EQ(g_flags.holds_exist, kTrue);
  EXPECT_EQ(g_cdu.exec_pending & kHoldExecBit, 0);
  EXPECT_NE(g_holds[0].c1_lat, 0.0f);
  // The route goes to the gauge whole (its top of descent placed with the
  // hold's level), then the hold's own records.
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP ALL", "CHNG fltplan_change", "FLTP hold_pt", "FLTP num_hold_pt"}));
  show(1500);
  EXPECT_EQ(text(line_pos::title), "RTE HOLD");
}

TEST_F(RteHoldPageTest, NextHoldWalksTheHolds) {
  struct Case {
    int count;
    std::int16_t page;
    std::int16_t next_page;
    std::int16_t next_index;
    bool hold_at;
  };
  const Case cases[] = {
      {3, 1502, 200, 0, true},    // the last of three: a further hold on LEGS
      {5, 1504, 1500, 0, false},  // the last of five: back to the first
      {3, 1500, 1501, 1, false},
      {5, 1502, 1503, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    g_holds = {};
    g_hold_count = 0;
    holds(c.count, true);
    g_flags.legs_hold_at_mode = 0;
    // In the last case, page 1502 with five holds must lead to page 1503 and index 3. A step taken
    // from this 4 would wrap round to 0 instead.
    g_current_hold_index = 4;  // the index the HOLD key left, not the page's
    g_frame.current_page = c.page;
    // NEXT HOLD takes no entry, so the typed text passes through. ERASE, on the same key, empties
    // the scratchpad.
    key(rte_hold_lsk_6l, "KEEP");
    EXPECT_EQ(g_frame.current_page, c.next_page);
    EXPECT_EQ(g_current_hold_index, c.next_index);
    EXPECT_EQ(g_flags.legs_hold_at_mode != 0, c.hold_at);
    EXPECT_EQ(g_frame.scratchpad, "KEEP");
  }
}

TEST_F(RteHoldPageTest, PcHoldKeyOpensTheHoldShownLast) {
  holds(3, true);
  g_flags.holds_exist = kTrue;
  // Page 200 names no hold, so here the index decides: 1500 + 2 opens page 1502.
  g_current_hold_index = 2;
  g_frame.current_page = 200;
  handle_key_down(67, 1);  // Shift+F9: HOLD
  EXPECT_EQ(g_frame.current_page, 1502);
}

// ERASE of a hold not yet executed takes out that hold alone: a hold at the
// same fix that was executed earlier is still flown, and the gauge keeps it.
TEST_F(RteHoldPageTest, EraseOfANewHoldKeepsTheHoldsExecutedAtItsFix) {
  struct Case {
    int holds;                         // FUL, HLZ, FFM, FUL, HLZ; the last one new
    std::vector<std::string> left;     // the fixes kept, in order
  };
  const Case cases[] = {
      {4, {"FUL", "HLZ", "FFM"}},
      {5, {"FUL", "HLZ", "FFM", "FUL"}},
      {1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holds);
    g_hold_count = 0;
    for (auto& h : g_holds) h = HoldRecord{};
    holds(c.holds, true);
    const auto last = static_cast<std::size_t>(c.holds - 1);
    // holds() gives one flag to the whole run, so the last hold is made new by hand. In the case
    // of four it is at FUL like record 0, and an erase that matched by fix would take both.
    g_holds[last].executed = kFalse;
    const auto kept = g_holds;
    g_cdu.exec_pending = kHoldExecBit;
    g_frame.current_page = static_cast<std::int16_t>(1500 + last);
    key(rte_hold_lsk_6l, "X");
    ASSERT_EQ(g_hold_count, static_cast<std::int16_t>(c.left.size()));
    for (std::size_t k = 0; k < c.left.size(); ++k) {
      EXPECT_EQ(rt::trim(g_holds[k].hold_fix.view()), c.left[k]);
      EXPECT_EQ(g_holds[k], kept[k]);
      EXPECT_EQ(g_holds[k].executed, kTrue);
    }
    // The freed record is back at its defaults. The hold bit was the one bit set in exec_pending,
    // so the whole word must be 0, and holds_exist drops just in the case that leaves no hold.
    EXPECT_EQ(g_holds[last], HoldRecord{});
    EXPECT_EQ(g_frame.current_page, 200);
    EXPECT_EQ(g_frame.scratchpad, "");
    EXPECT_EQ(g_cdu.exec_pending, 0);
    EXPECT_EQ(g_flags.holds_exist, c.left.empty() ? kFalse : kTrue);
  }
}

TEST_F(RteHoldPageTest, ExitHoldOnlyFromTheHoldFlown) {
  holds(1, true);
  g_frame.current_page = 1500;
  // The queue is emptied first, so an empty list afterwards proves that the key sent nothing for a
  // hold that is not being flown.
  g_changes.clear();
  rte_hold_lsk_6r();
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(g_performance_export.get(blocks::performance::holding), 0);

  g_holds[0].in_hold = kTrue;
  rte_hold_lsk_6r();
  EXPECT_EQ(g_performance_export.get(blocks::performance::holding), 2);
  EXPECT_EQ(g_change_export.get(blocks::change::perf_change), 2);
  // Order matters in this comparison: the holding value is queued ahead of the notice that it
  // changed.
  EXPECT_EQ(queued(), (std::vector<std::string>{"PERF holding", "CHNG perf_change"}));
}

}  // namespace
}  // namespace nc::test
