// The RTE page drawn from the working route: fixed lines, rows by count,
// a waiting VIA, the prompts of line 6 and the EXEC bit on a gap.
#include <gtest/gtest.h>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/route_lists.h"

namespace nc::test {
namespace {

using namespace line_pos;

class RoutePage : public RoutePagesTest {};

TEST_F(RoutePage, EmptyPlanShowsPlaceholdersAndNoRows) {
  draw(100);
  EXPECT_EQ(text(title), "RTE");
  EXPECT_EQ(text(page_number), "1 / 1");
  EXPECT_EQ(text(data_left(1)), "    ");  // never-assigned idents read as blanks
  EXPECT_EQ(text(data_right(1)), "    ");
  EXPECT_EQ(text(data_left(2)), "- - - - - - - -");
  EXPECT_EQ(item(data_left(2))->font_size, cdu().text.font_large.size_pt);
  EXPECT_EQ(text(data_left(3)), "---");
  EXPECT_EQ(text(data_right(2)), "- - - -");
  EXPECT_EQ(text(data_right(3)), "FLTPLAN >");
  EXPECT_EQ(text(label_left(4)), "");
  EXPECT_EQ(text(data_left(4)), "");
  EXPECT_EQ(text(data_right(6)), "POS INIT >");
  EXPECT_EQ(g_fmc.route_built, 0);
  ASSERT_EQ(cdu().text.lines().size(), 1u);  // the divider on label line 6
}

TEST_F(RoutePage, RowsAndPageCountsFollowTheRowCount) {
  struct Case {
    const char* route;
    int row_count, pages;
    // Page 1 lines 4 and 5, then line 1 of the last page, as "VIA TO".
    const char* line4;
    const char* line5;
    const char* last_page_line1;
  };
  const Case cases[] = {
      {"route EDDF EDDH", -1, 1, "----- -----", " ", nullptr},
      {"route EDDF FFM EDDH", 0, 1, "DIRECT FFM", "----- -----", nullptr},
      {"route EDDF FFM FUL EDDH", 1, 2, "DIRECT FFM", "DIRECT FUL", "----- -----"},
      {"route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH", 4, 2, "DIRECT FFM", "DIRECT ALPHA", "DIRECT BRAVO"},
      {"route EDDF FFM ALPHA BRAVO CHARL DELTA ECHOS EDDH", 5, 2, "DIRECT FFM", "DIRECT ALPHA", "DIRECT BRAVO"},
      {"route EDDF FFM ALPHA BRAVO CHARL DELTA ECHOS HLZ EDDH", 6, 3, "DIRECT FFM", "DIRECT ALPHA", "----- -----"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    run(c.route);
    draw(100);
    draw(100);  // built from the draw after the destination exists
    ASSERT_EQ(g_route_rows.row_count, c.row_count);
    EXPECT_EQ(g_page_counts.rte_page_count, c.pages);
    EXPECT_EQ(text(page_number), "1 / " + std::to_string(c.pages));
    EXPECT_EQ(text(label_left(4)), "VIA");
    EXPECT_EQ(text(label_right(4)), "TO");
    EXPECT_EQ(text(data_left(4)) + " " + text(data_right(4)), c.line4);
    EXPECT_EQ(text(data_left(5)) + " " + text(data_right(5)), c.line5);
    if (c.last_page_line1) {
      draw(static_cast<std::int16_t>(99 + c.pages));
      EXPECT_EQ(text(label_left(1)), "VIA");
      EXPECT_EQ(text(data_left(1)) + " " + text(data_right(1)), c.last_page_line1);
    }
  }
}

TEST_F(RoutePage, AViaWaitingOnTheEntryRowShowsDashesBesideAndBelow) {
  run("route EDDF FFM FUL EDDH");
  draw(100);
  g_rte_via_column[5] = "J1";  // the entry row: page 2, line 1
  draw(101);
  EXPECT_EQ(text(data_left(1)), "J1");
  EXPECT_EQ(text(data_right(1)), "-----");
  EXPECT_EQ(text(data_left(2)), "-----");
  EXPECT_EQ(text(data_right(2)), "");
}

TEST_F(RoutePage, LineSixTakesTheFirstMatchingPrompt) {
  struct Case {
    bool to_pending, pos, perf;
    std::int16_t status;
    bool crz, activated, gap;
    const char* prompt;
  };
  const Case cases[] = {
      {true, false, false, 1, false, true, true, "ACTIVATE >"},
      {false, false, true, -1, true, false, false, "POS INIT >"},
      {false, true, false, -1, true, false, false, "PERF INIT >"},
      {false, true, true, -1, true, false, false, "ACTIVATE >"},
      // A modification of the active route is executed without ACTIVATE.
      {false, true, true, 2, true, false, false, ""},
      {true, true, true, 2, true, false, false, ""},
      {false, true, true, 0, true, false, false, ""},
      {false, true, true, 1, true, false, false, ""},
      {false, true, true, 2, false, false, false, ""},
      {false, true, true, 2, true, true, false, ""},
      {false, true, true, 2, true, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.prompt << " status " << c.status << " gap " << c.gap);
    run("route EDDF FFM FUL EDDH");
    if (c.gap) g_plan.connected[2] = kFalse;
    g_page_states.rte_to_pending = c.to_pending;
    g_fmc.pos_init_complete = c.pos ? kTrue : kFalse;
    g_fmc.perf_init_complete = c.perf ? kTrue : kFalse;
    g_fmc.route_status = c.status;
    g_flags.crz_alt_entered = c.crz ? kTrue : kFalse;
    g_activate_pressed = c.activated ? kTrue : kFalse;
    draw(100);
    EXPECT_EQ(text(data_right(6)), c.prompt);
  }
}

TEST_F(RoutePage, ADiscontinuityWithdrawsTheRouteExecRequestOnly) {
  run("route EDDF FFM FUL EDDH");
  g_route_page_state.erase_offered = kTrue;
  g_cdu.exec_pending = 2 | 4;
  g_activate_pressed = kTrue;
  draw(100);
  EXPECT_EQ(g_cdu.exec_pending, 2 | 4);  // no gap: the page never touches the bit
  EXPECT_EQ(text(data_left(6)), "< ERASE");
  g_plan.connected[2] = kFalse;
  draw(100);
  EXPECT_EQ(g_cdu.exec_pending, 4);
  EXPECT_EQ(g_activate_pressed, kFalse);
}

TEST_F(RoutePage, FixedLinesShowEnteredValues) {
  run("route EDDF FFM EDDH");
  g_flags.flight_no_entered = kTrue;
  g_fmc.flight_no = 0;
  g_fmc.co_route = "EDDFEDDH1";
  g_fmc.route_status = 1;
  draw(100);
  EXPECT_EQ(text(title), "ACT RTE");
  EXPECT_EQ(text(data_left(1)), "EDDF");
  EXPECT_EQ(text(data_right(1)), "EDDH");
  EXPECT_EQ(text(data_right(2)), "0");
  EXPECT_EQ(text(data_left(2)), "EDDFEDDH1");
  EXPECT_EQ(item(data_left(2))->font_size, cdu().text.font_small.size_pt);
  g_fmc.route_status = 2;
  g_flags.flight_no_entered = kFalse;
  draw(100);
  EXPECT_EQ(text(title), "MOD RTE");
  EXPECT_EQ(text(data_right(2)), "- - - -");
}

}  // namespace
}  // namespace nc::test
