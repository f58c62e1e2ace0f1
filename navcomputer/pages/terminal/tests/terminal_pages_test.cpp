// The DEP/ARR INDEX, DEPARTURES and ARRIVALS pages on a recording CDU:
// page counts and rows, the runway picks with their records, the restore of
// the departures copy, RWY EXT, and the chart loader.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/terminal/chart_loader.h"
#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/pages/terminal/procedure_page.h"
#include "navcomputer/pages/terminal/runway_record.h"
#include "navcomputer/pages/terminal/terminal_pages.h"
#include "navcomputer/pages/terminal/tests/terminal_fixture.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"

namespace nc::test {
namespace {

using K = ProcedureKind;
namespace fp = blocks::flight_plan;

// The CDU is made before the base SetUp and released after the base TearDown, so it exists while
// the base runs its commands. Tests write their procedure files before open(), which reads them,
// and then press keys and draw.
class TerminalPagesTest : public TerminalTest {
 protected:
  void SetUp() override {
    cdu_ = std::make_unique<Cdu>();
    TerminalTest::SetUp();
  }
  void TearDown() override {
    TerminalTest::TearDown();
    cdu_.reset();
  }
  void draw(std::int16_t page) {
    g_frame.current_page = page;
    // The records are emptied so that rows of a page drawn before cannot pass for rows of this
    // one.
    cdu_->text.clear_records();
    if (page == 300) draw_dep_arr_index_page();
    else if (page < 500) draw_departures_page();
    else draw_arrivals_page();
  }
  std::string text(int position) const { return cdu_->text_at(position); }
  void open(K kind) {
    g_frame.procedure_side = kind == K::Sid ? "Dept" : "Dest";
    g_frame.current_page = kind == K::Sid ? 400 : 500;
    // This is the copy that deselecting a transition restores the route from, so it must be taken
    // before a pick changes g_plan.
    g_plan_departures = g_plan;
    if (kind == K::Sid) get_sids("EDDF");
    else get_stars("EDDH");
  }
  std::unique_ptr<Cdu> cdu_;
};

std::vector<ProcedureFileRecord> numbered(std::string_view prefix, int count, std::string_view runway = "ALL") {
  std::vector<ProcedureFileRecord> out;
  // Names and transitions both carry the number, so no two records fall together and the count of
  // records is also the count of rows on the page.
  for (int i = 1; i <= count; ++i) out.push_back(prec(std::string(prefix) + std::to_string(i), "T" + std::to_string(i), runway, {pleg("ALPHA", 51, 9.9f)}));
  return out;
}

TEST(OppositeRunway, IdentsAndLetterPairs) {
  // The number turns by 18 within 1 to 36, so 27 gives 09 with its zero and a bare 9 gives 27. L
  // and R change places and C stays. A compass pair swaps around its slash, while a lone "N" has
  // no opposite.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"09L", "27R"}, {"27R", "09L"}, {"04C", "22C"}, {"18", "36"},         {"36", "18"},
      {"01", "19"},   {"27", "09"},   {"9", "27"},    {"NE/SW", "SW/NE"}, {"SW/NE", "NE/SW"}};
  for (const auto& [a, b] : cases) EXPECT_EQ(opposite_runway_ident(a), b) << a;
  EXPECT_EQ(opposite_runway_ident("N"), std::nullopt);
}

TEST_F(TerminalPagesTest, DepartureRunwayPickFillsRecordZeroAndMovesTheOrigin) {
  open(K::Sid);
  g_changes.clear();
  departures_lsk_1r();  // 09L, first of the sorted list
  ASSERT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fmc.dep_rwy_state, 1);
  EXPECT_EQ(g_fmc.dep_rwy_ident, "09L  ");
  const auto r = fp::rwy(0);
  const auto& bytes = g_flight_plan_export.bytes;
  // The gauge's ident is eight bytes filled with NULs, while g_fmc keeps the same ident filled
  // with blanks. The raw compare pins both the filling and the byte position of record 0.
  EXPECT_EQ(std::memcmp(bytes.data() + 5200, "09L\0\0\0\0\0", 8), 0);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(r.lat), 50.03f);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(r.lon), 8.53f);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(r.heading), 70);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(r.opp_lat), 50.04f);  // 27R
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(r.opp_lon), 8.58f);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(r.opp_heading), 250);
  // The origin moves to the far end of the runway, the position of 27R, and point 0 of the route
  // must move with it.
  EXPECT_FLOAT_EQ(g_plan.origin.lat, 50.04f);
  EXPECT_FLOAT_EQ(g_plan.wpt_lon[0], 8.58f);
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP rwy", "CHNG fltplan_change"}));
  EXPECT_EQ(g_change_export.get(blocks::change::fltplan_change), 1);
  EXPECT_EQ(g_frame.current_page, 400);
  draw(400);
  EXPECT_EQ(text(line_pos::data_right(1)), "<SEL> 09L");
}

// A departure runway typed on RTE for a route with a SID: the SID's
// transition for the new runway, or no SID where it does not serve it; on
// the active route a modification whose runway the gauge gets at EXEC, and
// ERASE leaves the gauge the runway it had.
TEST_F(TerminalPagesTest, TheSidFollowsARunwayChangeAndTheGaugeGetsItWithTheRoute) {
  // SID1 serves both runways through different first points, so ALPHA or BRAVO tells which record
  // is in the route. SID2 has no record for 27R, so a change to that runway has to drop it.
  write_file(K::Sid, "EDDF", {prec("SID1", "FUL", "09L", {pleg("ALPHA", 51.0f, 9.9f, 'A', 3000), pleg("FUL", 50.5f, 9.6f)}),
                              prec("SID1", "FUL", "27R", {pleg("BRAVO", 51.5f, 10.1f, 'A', 4000), pleg("FUL", 50.5f, 9.6f)}),
                              prec("SID2", "FUL", "09L", {pleg("CHARL", 52.0f, 10.4f), pleg("FUL", 50.5f, 9.6f)})});
  struct Case {
    const char* sid;
    const char* to;          // the new runway
    bool active;
    const char* first;       // the route's first point after the change
    std::int16_t sid_state;  // after the change
  };
  const Case cases[] = {
      {"SID1", "27R", false, "BRAVO", 1}, {"SID1", "27R", true, "BRAVO", 1},
      {"SID2", "27R", false, "FUL", 0},   {"SID2", "27R", true, "FUL", 0},
  };
  const auto gauge_runway = [] { return std::string(rt::trim_nul_blank(g_flight_plan_export.get(fp::rwy(0).ident))); };
  // The runway's entry in the airport's whole list.
  const auto whole_list_index = [](std::string_view ident) {
    reload_runways(K::Sid);
    for (std::size_t i = 0; i < runway_list(K::Sid).size(); ++i)
      if (rt::trim(runway_list(K::Sid)[i].ident.view()) == ident) return static_cast<int>(i);
    return -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sid) + " to " + c.to + (c.active ? ", active" : ""));
    run("route EDDF FUL EDDH");
    g_fmc.route_status = -1;
    // Selections left by the case before would turn the same key presses into deselections, so the
    // three states start at 0.
    g_fmc.dep_rwy_state = g_fmc.dep_proc_state = g_fmc.dep_trans_state = 0;
    g_flight_plan_export = {};
    open(K::Sid);
    reload_runways(K::Sid);
    departures_lsk_1r();  // 09L
    const int sid_row = std::string(c.sid) == "SID1" ? 1 : 2;
    if (sid_row == 1) departures_lsk_1l();
    else departures_lsk_2l();
    departures_lsk_2l();  // its transition
    ASSERT_EQ(g_fmc.dep_trans_state, 1);
    // Makes the route active as it stands: the plan is assigned here and copy_working_to_active()
    // is called next to it. The ERASE part below goes back by the same two steps in the other
    // direction.
    if (c.active) {
      g_fmc.route_status = 1;
      g_plan_active = g_plan;
      copy_working_to_active();
    }
    const int index = whole_list_index(c.to);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(change_departure_runway(index));
    EXPECT_EQ(rt::trim(g_plan.wpt_ident[1].view()), c.first);
    EXPECT_EQ(g_fmc.dep_proc_state, c.sid_state);
    EXPECT_EQ(rt::trim(g_fmc.dep_rwy_ident.view()), c.to);
    // The change turns an active route (1) into a modified one (2), while a route not yet active
    // keeps its -1.
    EXPECT_EQ(g_fmc.route_status, c.active ? 2 : -1);
    // Not active: at once; active: the gauge keeps 09L until EXEC.
    EXPECT_EQ(gauge_runway(), c.active ? "09L" : c.to);
    procedures_follow_route();  // as EXEC ends
    EXPECT_EQ(gauge_runway(), c.to);
  }
  // ERASE of the change: the route, the SID and 09L back, for the pages and
  // the gauge.
  run("route EDDF FUL EDDH");
  g_fmc.route_status = -1;
  g_fmc.dep_rwy_state = g_fmc.dep_proc_state = g_fmc.dep_trans_state = 0;
  open(K::Sid);
  reload_runways(K::Sid);
  departures_lsk_1r();
  departures_lsk_1l();
  departures_lsk_2l();
  g_fmc.route_status = 1;
  g_plan_active = g_plan;
  copy_working_to_active();
  ASSERT_TRUE(change_departure_runway(whole_list_index("27R")));
  g_plan = g_plan_active;
  restore_route_from_active();
  procedures_follow_route();  // as ERASE ends
  EXPECT_EQ(gauge_runway(), "09L");
  EXPECT_EQ(rt::trim(g_plan.wpt_ident[1].view()), "ALPHA");
  EXPECT_EQ(selected_procedure_name(K::Sid), "SID1");
  // Both SID1 records have the transition name FUL, so the name alone would not show a wrong
  // index. The runway of the indexed entry does.
  EXPECT_EQ(rt::trim(transition_list(K::Sid).at(static_cast<std::size_t>(g_fmc.dep_trans_index)).runway.view()), "09L");
}

TEST_F(TerminalPagesTest, RunwayWithoutOppositeIsRefusedAndWithoutPairKeepsTheOrigin) {
  open(K::Sid);
  // The list is replaced by hand, so runways_listed has to be set to its new length as well.
  nav_database().departure_runways = {runway("N"), runway("15")};
  g_plan.origin.runways_listed = 2;
  const float lat = g_plan.origin.lat;
  g_changes.clear();
  departures_lsk_1r();
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_fmc.dep_rwy_state, 0);
  EXPECT_TRUE(queued().empty());
  // The refusal message is still in the scratchpad, so it is cleared before the next pick.
  g_frame.scratchpad.clear();
  departures_lsk_2r();  // 15: no 33 at the airport
  EXPECT_EQ(g_fmc.dep_rwy_state, 1);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::rwy(0).opp_heading), 180);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::rwy(0).opp_lat), 50.0f);
  // The opposite ident 33 can be worked out, but no such runway is listed to give a position. The
  // pick is taken and the origin stays where it was, unlike the move to 27R after a pick of 09L.
  EXPECT_FLOAT_EQ(g_plan.origin.lat, lat);
}

TEST_F(TerminalPagesTest, TransitionDeselectRestoresTheRouteAndKeepsTheHold) {
  write_file(K::Sid, "EDDF", {prec("SID1", "TRN", "ALL", {pleg("ALPHA", 51.0f, 9.9f), pleg("BRAVO", 51.5f, 10.1f)})});
  run("addhold 2");  // at FUL
  open(K::Sid);
  const FlightPlan before = g_plan;
  departures_lsk_1l();  // SID1
  departures_lsk_2l();  // TRN
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "ALPHA", "BRAVO", "FFM", "FUL", "EDDH"}));
  // The hold follows its fix: FUL was point 2, and the two points put in ahead of it make it 4.
  // Taking them out again must bring it back to 2.
  EXPECT_EQ(g_holds[0].plan_index, 4);
  // The copy restored by the deselect dates from before this pick, so the origin goes back to its
  // old position, yet the runway itself stays selected.
  departures_lsk_1r();  // a runway after the SID: the origin moves
  departures_lsk_2l();  // deselect the transition
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FFM", "FUL", "EDDH"}));
  EXPECT_FLOAT_EQ(g_plan.origin.lat, before.origin.lat);
  ASSERT_EQ(g_hold_count, 1);
  EXPECT_EQ(g_holds[0].plan_index, 2);
  EXPECT_EQ(g_fmc.dep_trans_state, 0);
  EXPECT_EQ(g_fmc.dep_proc_state, 1);
  EXPECT_EQ(g_fmc.dep_rwy_state, 1);
}

TEST_F(TerminalPagesTest, PageCountsAndRows) {
  // Twelve SIDs and MANY1 make 13 names, at five a page three pages. The nine records of MANY1
  // count as one row because they differ just in their transition.
  auto sids = numbered("SID", 12);
  std::vector<ProcedureFileLeg> legs{pleg("ALPHA", 51, 9.9f)};
  for (int i = 1; i <= 9; ++i) sids.push_back(prec("MANY1", "TR" + std::to_string(i), "ALL", legs));
  write_file(K::Sid, "EDDF", sids);
  open(K::Sid);
  // Three runways fit on the first page, so the right side of page 402 must be blank.
  nav_database().departure_runways.resize(3);
  g_plan.origin.runways_listed = 3;
  draw(400);
  EXPECT_EQ(text(line_pos::title), "EDDF DEPARTURES");
  EXPECT_EQ(text(line_pos::page_number), "1 / 3");
  draw(402);
  EXPECT_EQ(text(line_pos::data_left(1)), "SID11");
  EXPECT_EQ(text(line_pos::data_left(2)), "SID12");
  EXPECT_EQ(text(line_pos::data_left(3)), "MANY1");
  EXPECT_EQ(text(line_pos::data_right(1)), "");

  g_frame.current_page = 402;
  departures_lsk_3l();  // MANY1, entry 12
  EXPECT_EQ(g_frame.current_page, 400);
  EXPECT_EQ(g_fmc.dep_proc_name.view().substr(0, 5), "MANY1");
  draw(401);
  EXPECT_EQ(text(line_pos::label_left(2)), "TRANS");
  EXPECT_EQ(text(line_pos::data_left(1)), "MANY1 <SEL>");
  EXPECT_EQ(text(line_pos::data_left(2)), "TR5");
  EXPECT_EQ(text(line_pos::data_left(5)), "TR8");

  // Five STARs fill one page exactly and the sixth opens a second. The count of 6 comes last
  // because the check of page 501 below needs it.
  for (int count : {5, 6}) {
    write_file(K::Star, "EDDH", numbered("STAR", count));
    open(K::Star);
    draw(500);
    EXPECT_EQ(text(line_pos::page_number), count == 5 ? "1 / 1" : "1 / 2");
  }
  draw(501);
  EXPECT_EQ(text(line_pos::data_left(1)), "STAR6");
}

TEST_F(TerminalPagesTest, ArrivalRunwayPointsExtensionAndDeselect) {
  write_file(K::Star, "EDDH", {prec("STAR1", "HLZ", "ALL", {pleg("HLZ", 52.36f, 10.79f), pleg("DELTA", 53.0f, 10.5f)})});
  open(K::Star);
  arrivals_lsk_1l();  // STAR1
  arrivals_lsk_2l();  // HLZ
  arrivals_lsk_2r();  // runway 23
  EXPECT_EQ(g_frame.scratchpad, "");
  // The STAR joins at HLZ, which is already in the route and so appears once. The runway adds
  // three points of its own between DELTA and the airport.
  EXPECT_EQ(idents(),
            (std::vector<std::string>{"EDDF", "FFM", "FUL", "HLZ", "DELTA", "RX-23", "RW23", "MA-23", "EDDH"}));
  EXPECT_EQ(g_flight_plan_export.get(fp::rwy(1).ident), "23");
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::rwy(1).opp_lat), 53.62f);  // 05
  draw(500);
  EXPECT_EQ(text(line_pos::label_right(3)), "RWY EXT");
  EXPECT_EQ(text(line_pos::data_right(3)), "12.0 NM");

  struct Entry {
    std::string typed, shown, scratchpad;
  };
  // The entries run in order on one selection: 25 and 1 are taken, and the refused ones after them
  // must leave 01.0 showing. 25.5 and 0.5 lie just outside the range of 1 to 25.
  for (const Entry& e : {Entry{"25", "25.0 NM", ""}, Entry{"1", "01.0 NM", ""}, Entry{"25.5", "01.0 NM", "INVALID ENTRY"},
                         Entry{"0.5", "01.0 NM", "INVALID ENTRY"}, Entry{"", "01.0 NM", "INVALID ENTRY"},
                         Entry{"X", "01.0 NM", "INVALID ENTRY"}}) {
    g_frame.scratchpad = e.typed;
    arrivals_lsk_3r();
    EXPECT_EQ(g_frame.scratchpad, e.scratchpad) << e.typed;
    draw(500);
    EXPECT_EQ(text(line_pos::data_right(3)), e.shown) << e.typed;
  }
  g_frame.scratchpad.clear();
  arrivals_lsk_1r();
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FFM", "FUL", "HLZ", "DELTA", "EDDH"}));
  EXPECT_EQ(g_fmc.arr_proc_state, 1);
  EXPECT_EQ(g_fmc.arr_trans_state, 1);
  EXPECT_EQ(g_flags.rwy_ext_shown, 0);
}

TEST_F(TerminalPagesTest, ArrivalRunwayPickNeedsRoomForItsThreePoints) {
  open(K::Star);
  const FlightPlan before = g_plan;
  // Just the count is raised and no points are added, so it has to be put back at the end to match
  // the plan again.
  g_plan.point_count = 96;  // 96 + 3 passes point 98, the last the gauge carries
  g_changes.clear();
  arrivals_lsk_1r();
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_fmc.arr_rwy_state, 0);
  EXPECT_EQ(g_flags.rwy_ext_shown, 0);
  EXPECT_TRUE(queued().empty());
  g_plan.point_count = before.point_count;
}

TEST_F(TerminalPagesTest, IndexPromptsFollowTheFiles) {
  // No file exists yet, so the prompt is missing. It appears on the next draw once the files are
  // written, with no call in between to read them.
  draw(300);
  EXPECT_EQ(text(line_pos::data_left(4)), "<none>");
  write_file(K::Sid, "EDDF", numbered("SID", 1));
  write_file(K::Star, "EDDH", numbered("STAR", 1));
  draw(300);
  EXPECT_EQ(text(line_pos::data_left(4)), "< EDDF");
  EXPECT_EQ(text(line_pos::data_right(4)), "EDDH >");
  EXPECT_EQ(text(line_pos::label_left(4)), "VIEW SID CHARTS");
  EXPECT_EQ(text(line_pos::label_right(4)), "VIEW STAR CHARTS");
}

TEST_F(TerminalPagesTest, ChartLoaderOpensTheViewOnlyWithRecords) {
  g_frame.scratchpad = "TYPED";
  load_sid_charts();  // no file: nothing at all
  EXPECT_FALSE(g_cdu.chart_view_shown);
  EXPECT_EQ(g_frame.scratchpad, "TYPED");
  auto none = encode_procedure_file(std::vector{prec("A", "T", "ALL")});
  // The count is the first two bytes of the file, and 0xff in both makes it negative. The record
  // behind it is still whole, so the count alone keeps the view closed.
  none[0] = 0xff, none[1] = 0xff;  // count -1
  write_raw(K::Sid, "EDDF", none);
  load_sid_charts();
  EXPECT_FALSE(g_cdu.chart_view_shown);
  EXPECT_EQ(g_frame.scratchpad, "TYPED");
  write_file(K::Star, "EDDH", {prec("S1", "A", "ALL"), prec("S1", "B", "05"), prec("S1", "C", "23")});
  load_star_charts();
  EXPECT_TRUE(g_cdu.chart_view_shown);
  EXPECT_EQ(g_cdu.chart_count, 3);
  EXPECT_EQ(g_cdu.chart_kind, 1);
  // The loading message replaces the typed text, which is kept in saved_scratchpad. The two failed
  // loads above left the scratchpad as it was.
  EXPECT_EQ(g_frame.scratchpad, "LOADING STARS STANDBY...");
  EXPECT_EQ(g_cdu.saved_scratchpad, "TYPED");
  // Charts keep the order of the file, and the transition is filled with blanks to seven
  // characters.
  EXPECT_EQ(g_chart_procedures[2].transition, "C      ");
}

TEST(ChartLoader, RecordsBecomeCharts) {
  std::vector<ProcedureFileLeg> many;
  for (int i = 0; i < 120; ++i) many.push_back(pleg("P" + std::to_string(i), 50, 8));
  auto neg = encode_procedure_file(std::vector{prec("A", "T", "ALL")});
  neg[0] = 0xff, neg[1] = 0xff;
  auto short_file = encode_procedure_file(std::vector{prec("A", "T", "ALL"), prec("B", "T", "ALL", many)});
  // The cut falls inside the second record. The first one is complete and still becomes a chart,
  // and the broken one is dropped rather than kept with fewer points.
  short_file.resize(short_file.size() - 10);
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::vector<int> points;
  };
  // A record without legs still gives a chart, with 0 points. The one with 120 legs is held to
  // 100, and the negative count gives no charts.
  const std::vector<Case> cases = {
      {encode_procedure_file(std::vector{prec("A", "T", "ALL")}), {0}},
      {encode_procedure_file(std::vector{prec("A", "T1", "ALL", {pleg("X", 1, 2)}), prec("A", "T2", "09L", {}),
                                         prec("A", "T3", "27R", many)}),
       {1, 0, 100}},
      {neg, {}},
      {short_file, {0}},
  };
  for (const auto& c : cases) {
    const auto charts = read_chart_procedures(c.bytes);
    std::vector<int> points;
    for (const auto& p : charts) points.push_back(p.point_count);
    EXPECT_EQ(points, c.points);
  }
}

}  // namespace
}  // namespace nc::test
