// Line-select dispatch and page turning.
#include <gtest/gtest.h>

#include <functional>

#include "navcomputer/input/tests/input_fixture.h"
#include "navcomputer/link/change_queue.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

// Drives dispatch_lsk and turn_page directly with page numbers and key or direction names, then
// checks the page, the scratchpad and the service calls that result. The code under test reads its
// input from globals and service hooks, so a test builds Fresh first, then sets page, state and
// lambdas, then makes the call. Fresh resets once, in its constructor, and leaves g_cdu, g_changes
// and the registered handlers as they were. Tests that depend on those clear them by hand.
struct Fresh {
  Fresh() {
    g_frame = {};
    g_fmc = {};
    g_flags = {};
    g_read = {};
    g_page_counts = {};
    g_selection_mode.clear();
    key_services() = {};
    cdu_services() = {};
  }
};

TEST(LskDispatch, HandlersByNameTargetsAndPagesWithoutTheKey) {
  Fresh f;
  std::string called;
  register_lsk_handler("route_lsk_3r", [&] { called += "route_lsk_3r "; });
  register_lsk_handler("climb_lsk_2l", [&] { called += "climb_lsk_2l "; });
  register_lsk_handler("find_nearest_airports", [&] { called += "nearest "; });
  g_frame.current_page = 150;
  dispatch_lsk("3R");
  dispatch_lsk("3r");  // compared exactly
  g_frame.current_page = 901;
  dispatch_lsk("2L");  // CLB keys only on its first page
  g_frame.current_page = 900;
  dispatch_lsk("2L");
  dispatch_lsk("1R");  // not a CLB key
  g_frame.current_page = 1600;
  dispatch_lsk("6R");
  g_frame.current_page = 1601;
  dispatch_lsk("6R");  // the sub-pages' prompt is the list page's
  g_frame.current_page = 1606;
  dispatch_lsk("6R");  // no such page
  // The string records order as well as calls. "nearest" appears twice, from 1600 and 1601, and
  // the presses of "3r", of 2L on 901, of 1R on 900 and of 6R on 1606 leave no trace.
  EXPECT_EQ(called, "route_lsk_3r climb_lsk_2l nearest nearest ");
  g_frame.current_page = 1603;
  dispatch_lsk("6L");
  EXPECT_EQ(g_frame.current_page, 0) << "< INDEX of a sub-page";
  // Registrations outlast the test and these lambdas hold a reference to the local string, so an
  // empty function replaces each one before the string goes away.
  register_lsk_handler("route_lsk_3r", {});
  register_lsk_handler("climb_lsk_2l", {});
  register_lsk_handler("find_nearest_airports", {});
  g_frame.current_page = 100;
  dispatch_lsk("3R");  // unregistered: nothing
  EXPECT_EQ(g_frame.current_page, 100);

  // The scratchpad is empty here, so a key without a target, such as 1L on page 30, just leaves
  // the page as it is.
  const struct {
    std::int16_t page;
    const char* key;
    std::int16_t to;
  } targets[] = {{0, "5L", 80}, {10, "6R", 20}, {40, "6R", 60}, {60, "4R", 100}, {400, "6R", 100},
                 {800, "6L", 100}, {30, "1L", 30}, {600, "6R", 600}, {0, "1R", 0}};
  for (const auto& t : targets) {
    g_frame.current_page = t.page;
    dispatch_lsk(t.key);
    EXPECT_EQ(g_frame.current_page, t.to) << t.page << " " << t.key;
  }
  g_frame.current_page = 800;
  dispatch_lsk("1L");
  EXPECT_EQ(g_frame.current_page, 700);
  EXPECT_EQ(g_selection_mode, "FS2000");
  // The start value tells a call that passes an empty string from no call at all.
  std::string cleared = "none";
  key_services().clear_route = [&](const std::string& what) { cleared = what; };
  g_frame.current_page = 800;
  dispatch_lsk("6R");
  EXPECT_EQ(cleared, "");
  EXPECT_EQ(g_frame.current_page, 100);
  g_frame.scratchpad = "ABC";
  g_frame.current_page = 300;
  dispatch_lsk("1R");
  EXPECT_EQ(g_frame.scratchpad, "KEY FUNCTION INOP");
  // The message takes the place of the typed text, which moves to saved_scratchpad.
  EXPECT_EQ(g_cdu.saved_scratchpad, "ABC");
}

TEST(LskDispatch, AnEntryAKeyHasNoUseForIsRefusedAndKept) {
  // Each row: a page and key with what its handler does; with "ABC" typed,
  // the key refuses it unless something changed or the handler answered.
  static bool probe_changed = false;
  // A static initialiser runs once, so repeating the test in one process does not add the probe
  // again. The outer function hands back an inner one that reads probe_changed when it is called,
  // and so sees what the handler set.
  static const bool registered = [] {
    add_lsk_change_probe([] { return [] { return probe_changed; }; });
    return true;
  }();
  (void)registered;
  const struct {
    const char* what;
    std::int16_t page;
    const char* key;
    std::function<void()> handler;  // registered as route_lsk_2l
    bool refused;
  } cases[] = {
      {"a key the page does not list", 30, "1L", {}, true},
      {"a line that takes nothing", 100, "2L", [] {}, true},
      {"a page prompt: the entry goes along", 0, "5L", {}, false},
      {"a prompt that sets a word of the FMC state", 100, "2L", [] { g_fmc.legs_rte_data = 1; }, false},
      {"a value queued for the gauge", 100, "2L", [] { add_change("CHNG", "route_status"); }, false},
      {"a part's own record changed", 100, "2L", [] { probe_changed = true; }, false},
      {"the handler's own message", 100, "2L", [] { show_fmc_message("NOT IN DATABASE"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh f;
    // Fresh does not empty the queue, and a queued change is one of the things that count as the
    // key having had an effect.
    g_changes.clear();
    probe_changed = false;
    register_lsk_handler("route_lsk_2l", c.handler);
    g_frame.current_page = c.page;
    g_frame.scratchpad = "ABC";
    // Without this, the "ABC" saved by an earlier refused row could satisfy the check of a later
    // one.
    g_cdu.saved_scratchpad.clear();
    dispatch_lsk(c.key);
    if (c.refused) {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
      EXPECT_EQ(g_cdu.saved_scratchpad, "ABC");
    } else {
      // What remains differs by row, the entry itself or the handler's own message, so the check
      // is just that no refusal was shown.
      EXPECT_NE(g_frame.scratchpad, "INVALID ENTRY");
    }
  }
  // Nothing typed, or a message shown: nothing to refuse.
  for (const char* shown : {"", "NOT IN DATABASE"}) {
    Fresh f;
    g_frame.current_page = 30;
    g_frame.scratchpad = shown;
    // A different saved text shows that a press made while a message is up does not overwrite the
    // entry kept beneath it.
    g_cdu.saved_scratchpad = "EDDM";
    dispatch_lsk("1L");
    EXPECT_EQ(g_frame.scratchpad, shown);
    EXPECT_EQ(g_cdu.saved_scratchpad, "EDDM");
  }
  register_lsk_handler("route_lsk_2l", {});
  g_changes.clear();
}

TEST(LskDispatch, PosInitGateWithinTenMiles) {
  // Due north of a gate on the equator, 1/60 degree of latitude a mile
  // (10.0 comes out exactly 10.0 NM).
  const struct {
    float miles;
    bool jumps;
  } cases[] = {{10.0f, true}, {10.01f, false}};
  for (const auto& c : cases) {
    Fresh f;
    int jumps = 0;
    key_services().jump_to_gate = [&] { ++jumps; };
    g_fmc.gate_lat = 0.0f;
    g_fmc.gate_lon = 8.0f;
    g_fmc.gate_confirmed = 0;
    g_read.fs2k.set(blocks::fs2k::sim_latitude, c.miles / 60.0f);
    g_read.fs2k.set(blocks::fs2k::sim_longitude, 8.0f);
    g_frame.current_page = 20;
    dispatch_lsk("3L");
    EXPECT_EQ(jumps, c.jumps ? 1 : 0) << c.miles;
    // The first press confirms the gate at either distance; the ten-mile limit decides just
    // whether the jump is made.
    EXPECT_EQ(g_fmc.gate_confirmed, kTrue);
    dispatch_lsk("3L");  // confirmed, no reference airport: nothing
    EXPECT_EQ(g_frame.current_page, 20);
    // With the gate already confirmed, the reference airport flag turns the same key into a prompt
    // for page 700, and the jump count stays as it was.
    g_flags.ref_airport_entered = kTrue;
    dispatch_lsk("3L");
    EXPECT_EQ(g_frame.current_page, 700);
    EXPECT_EQ(g_selection_mode, "SnapIT");
    EXPECT_EQ(jumps, c.jumps ? 1 : 0);
  }
}

TEST(LskDispatch, TakeoffRefDepartureNeedsBothAirports) {
  Fresh f;
  int sids = 0;
  key_services().get_sids = [&](const std::string&) { ++sids; };
  // Four NUL characters make a string of length 4, so an unset airport cannot be recognised by an
  // empty() test alone.
  cdu_services().route_origin_ident = [] { return std::string(4, '\0'); };
  cdu_services().route_destination_ident = [] { return std::string("EDDF"); };
  g_frame.scratchpad = "X";
  g_frame.current_page = 60;
  dispatch_lsk("5R");
  EXPECT_EQ(g_frame.scratchpad, "AIRPORTS NOT SET");
  EXPECT_EQ(g_frame.current_page, 100);
  cdu_services().route_origin_ident = [] { return std::string("ZZZZ"); };  // not in the (empty) database
  // The first press moved to page 100, so the page is set again. This time the key stays on 60,
  // and get_sids is reached in neither case.
  g_frame.current_page = 60;
  dispatch_lsk("5R");
  EXPECT_EQ(g_frame.scratchpad, "NOT IN DATABASE");
  EXPECT_EQ(g_frame.current_page, 60);
  EXPECT_EQ(sids, 0);
}

TEST(PageTurning, NoWrapAroundAndPageCounts) {
  Fresh f;
  // A count of 3 makes 102 the last page, since numbering starts at 100; in the same way 2
  // departures pages end at 401. Counts left at zero, as for page 200, allow no step forward.
  g_page_counts.rte_page_count = 3;
  g_page_counts.departures_page_count = 2;
  const struct {
    std::int16_t from;
    const char* dir;
    std::int16_t to;
  } cases[] = {
      {100, "Prev", 100}, {101, "Next", 102}, {102, "Next", 102}, {200, "Prev", 200}, {200, "Next", 200},
      {400, "Prev", 400}, {400, "Next", 401}, {401, "Next", 401}, {500, "Prev", 500}, {700, "Prev", 700},
      {1600, "Prev", 1600}, {1601, "Prev", 1600}, {1606, "Prev", 1606}, {20, "Next", 30}, {30, "Prev", 20},
      {30, "Next", 30}, {20, "Prev", 20}, {40, "Next", 50}, {50, "Prev", 40}, {50, "Next", 50},
      {901, "Next", 901}, {102, "next", 102},
  };
  for (const auto& c : cases) {
    g_frame.current_page = c.from;
    turn_page(c.dir);
    EXPECT_EQ(g_frame.current_page, c.to) << c.from << " " << c.dir;
  }
  // Two alternates put the last sub-page at 1602, so the third Next stays there.
  key_services().alternates_count = [] { return 2; };
  g_frame.current_page = 1600;
  for (std::int16_t want : {1601, 1602, 1602}) {
    turn_page("Next");
    EXPECT_EQ(g_frame.current_page, want);
  }
  // In this mode the limit no longer follows the alternates count of 2: five presses from 1602
  // would pass 1605, but stop there.
  g_fmc.nearest_mode = 1;
  for (int i = 0; i < 5; ++i) turn_page("Next");
  EXPECT_EQ(g_frame.current_page, 1605);
}

TEST(PageTurning, LegsMapCentreStep) {
  Fresh f;
  g_frame.plan_map_mode = true;
  g_page_counts.legs_page_count = 3;
  // A turn moves the centre five points, 7 to 12 or 7 to 2. Going back from 4 would give -1, so it
  // is held at 1. The centre can move while the page stays at the end of its range.
  const struct {
    std::int16_t page, centre;
    const char* dir;
    std::int32_t points;
    std::int16_t to_page, to_centre;
  } cases[] = {
      {201, 7, "Next", 20, 202, 12},
      {201, 7, "Next", 12, 202, 11},  // 12 is not below point_count: the last point before the destination
      {201, 7, "Prev", 20, 200, 2},
      {200, 4, "Prev", 20, 200, 1},   // moves on the first page too
      {202, 13, "Next", 20, 202, 18}, // and on the last
      {201, 3, "Next", 20, 202, 3},   // not among the page's rows
  };
  for (const auto& c : cases) {
    key_services().point_count = [n = c.points] { return n; };
    g_frame.current_page = c.page;
    g_fmc.map_ctr_point = c.centre;
    turn_page(c.dir);
    EXPECT_EQ(g_frame.current_page, c.to_page) << c.page << " " << c.centre << " " << c.dir;
    EXPECT_EQ(g_fmc.map_ctr_point, c.to_centre) << c.page << " " << c.centre << " " << c.dir;
  }
  // The same start that moved the centre from 7 to 12 above leaves it at 7 once the plan map is
  // off.
  g_frame.plan_map_mode = false;
  g_frame.current_page = 201;
  g_fmc.map_ctr_point = 7;
  turn_page("Next");
  EXPECT_EQ(g_fmc.map_ctr_point, 7);
}

}  // namespace
}  // namespace nc::test
