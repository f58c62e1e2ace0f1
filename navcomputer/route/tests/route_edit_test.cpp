// Point insertion and deletion: shifts, candidates, the duplicate pass,
// holds kept on their points, discontinuities, MOD RTE and the cruise check.

#include "navcomputer/route/route_edit.h"

#include <gtest/gtest.h>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/navdata/db_files.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

using Idents = std::vector<std::string>;

class RouteEditTest : public RouteTest {
 protected:
  // A created point offered as the only candidate and inserted.
  EditResult insert_created(std::string_view ident, float lat, float lon, std::int16_t index) {
    add_created_waypoint(ident, lat, lon);
    g_waypoint_candidates.reset();
    g_waypoint_candidates.entries.push_back({g_created_waypoint_count - 1, candidate_created});
    g_waypoint_candidates.candidate_count = 1;
    return insert_waypoint(0, index, "DIRECT", 0, 0, "N");
  }
  void add_hold(std::int16_t at) { run("addhold " + std::to_string(at)); }
  std::vector<int> hold_points() const {
    std::vector<int> out;
    for (const HoldRecord& h : holds_in_use()) out.push_back(h.plan_index);
    return out;
  }
};

// Route EDDF - FUL - HLZ - EDDH, ALPHA inserted in the given state.
struct InsertCase {
  const char* name;
  std::int16_t status, page, direct_mode;
  const char* before;  // a created point put at index 1 first ("" for none)
  std::int16_t index;
  bool connected;  // of the new point
  std::int16_t status_after;
};

// A fix a route names is taken near the point before it: with the wanted
// navaid missing (an empty VOR file) or a name only a far place has, the
// route is refused for it with the distance named, never flown across the
// world.
TEST_F(RouteEditTest, AFixNamedInARouteIsTakenOnlyNearThePointBeforeIt) {
  FixtureData data = route_fixture_data();
  data.vors.clear();  // the VOR file empty: HAM is left to a far NDB
  NavaidRecord far;
  far.ident = "HAM";
  far.name = "HAMA";
  far.lat = 35.0f;
  far.lon = 38.0f;
  far.freq = "350.00";
  data.ndbs.push_back(far);
  data.ids.vor_index.clear();
  data.ids.ndb_index.clear();
  for (const auto& x : data.ndbs) data.ids.ndb_index += index_entry(rt::trim(x.ident.view()), navaid_entry_width);
  const auto folder = folder_->path() / "Data";
  write_database(folder, data);
  nav_database() = NavDatabase(folder);
  nav_database().load_all();

  const struct {
    const char* line;
    const char* told;  // empty: taken
  } cases[] = {
      {"route EDDH HAM EDDF", "NOT IN DATABASE HAM: the nearest lies 1"},
      {"route EDDF SOUTH EDDH", "NOT IN DATABASE SOUTH: the nearest lies 8"},
      {"route EDDF ALPHA SOUTH EDDH", " NM from ALPHA, past any leg"},
      {"route EDDF FW ALPHA DELTA EDDH", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    const CommandResult r = try_run(c.line, &out);
    if (c.told[0] == '\0') {
      EXPECT_EQ(r, CommandResult::Done) << out;
      continue;
    }
    EXPECT_EQ(r, CommandResult::Failed);
    EXPECT_NE(out.find(c.told), std::string::npos) << out;
    for (int k = 1; k < g_plan.point_count; ++k)
      EXPECT_LT(g_plan.leg_distance[static_cast<std::size_t>(k)], 1000.0f) << "no leg across the world";
  }
}

TEST_F(RouteEditTest, InsertionConnectsAndModifiesByStateAndPage) {
  const InsertCase cases[] = {
      {"not active", -1, 100, 0, "", 2, true, -1},
      {"active, LEGS, middle", 1, 200, 0, "", 2, false, 2},
      {"active, LEGS, before the destination", 1, 201, 0, "", 3, true, 2},
      {"active, RTE", 1, 100, 0, "", 2, true, 2},
      {"active, selection list", 1, 700, 0, "", 2, false, 2},
      {"active, LEGS, intercept pending", 1, 200, 3, "", 2, true, 2},
      {"active, LEGS, after *PPOS", 1, 200, 0, "*PPOS", 2, true, 2},
      {"active, LEGS, after *INTC", 1, 200, 0, "*INTC", 2, true, 2},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    run("route EDDF FUL HLZ EDDH");
    if (*c.before) {
      ASSERT_EQ(insert_created(c.before, 50.4f, 9.0f, 1), EditResult::Done);
    }
    build_legs_list();
    g_fmc.route_status = c.status;
    g_flags.legs_direct_mode = c.direct_mode;
    g_frame.current_page = c.page;
    g_activate_pressed = kTrue;
    g_changes.clear();
    const std::int16_t count = g_plan.point_count;

    run("insert " + std::to_string(c.index) + " ALPHA");
    const auto at = static_cast<std::size_t>(c.index);
    EXPECT_EQ(g_plan.point_count, count + 1);
    EXPECT_EQ(g_plan.wpt_ident[at], "ALPHA  ");
    EXPECT_EQ(g_plan.connected[at] != 0, c.connected);
    EXPECT_NE(g_plan.connected[at - 1], 0);
    EXPECT_EQ(g_fmc.route_status, c.status_after);
    EXPECT_EQ(g_activate_pressed, kFalse);
    if (c.status_after == 2) {
      EXPECT_EQ(queued(), Idents{"CHNG route_status"});
      EXPECT_EQ(g_change_export.get(blocks::change::route_status), 2);
    } else {
      EXPECT_TRUE(queued().empty());
    }
  }
}

TEST_F(RouteEditTest, CandidatesFillTypeNameAndLocaleFrequency) {
  run("route EDDF EDDH");
  set_locale_separators(',', ',');
  run("insert 1 FUL");  // the FULDA VOR, nearer than the other FUL
  run("insert 2 ALPHA");
  run("insert 3 FW");
  set_locale_separators('.', '.');
  EXPECT_EQ(idents(), (Idents{"EDDF", "FUL", "ALPHA", "FW", "EDDH"}));
  EXPECT_EQ(rt::trim(g_plan.wpt_name[1].view()), "FULDA");
  EXPECT_EQ(g_plan.wpt_type[1], "VOR");
  EXPECT_EQ(g_plan.wpt_freq[1], "116,70");
  EXPECT_FLOAT_EQ(g_plan.wpt_lat[1], 50.5f);
  EXPECT_EQ(rt::trim(g_plan.wpt_name[2].view()), "ALPHA");
  EXPECT_EQ(g_plan.wpt_type[2], "ISC");
  EXPECT_EQ(g_plan.wpt_freq[2], "000,00");
  EXPECT_EQ(g_plan.wpt_type[3], "NDB");
  EXPECT_EQ(g_plan.wpt_freq[3], "344,50");
  EXPECT_EQ(rt::trim(g_plan.wpt_via[3].view()), "DIRECT");
  EXPECT_EQ(g_plan.wpt_kind[3], "N");
}

TEST_F(RouteEditTest, KindTableCoversEveryKind) {
  run("route EDDF EDDH");
  g_procedure_point = {"PROC1", 51.0f, 9.0f, "110.30"};
  g_latlon_point = {"N5109", 51.0f, 9.0f, "N51E009"};
  g_pilot_waypoints[0] = {"PILOT01", 51.0f, 9.0f};
  g_pilot_waypoint_count = 1;
  add_created_waypoint("MADE", 51.0f, 9.0f);
  struct Kind {
    std::int16_t kind;
    std::int32_t record;
    const char* ident;
    const char* type;
    const char* freq;
  };
  const Kind kinds[] = {
      {0, 3, "HAM", "VOR", "113.10"},   {1, 0, "ALPHA", "ISC", "000.00"},   {2, 0, "FW", "NDB", "344.50"},
      {3, 0, "PROC1", "STR", "110.30"}, {4, 0, "PILOT01", "ISC", "000.00"}, {5, 0, "PROC1", "SID", "000.00"},
      {6, 0, "N5109", "LLN", "000.00"}, {7, 0, "MADE", "ISC", "000.00"},    {8, 0, "PILOT01", "ISC", "000.00"}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.kind);
    const auto point = candidate_point(nav_database(), {k.record, k.kind});
    ASSERT_TRUE(point);
    EXPECT_EQ(rt::trim(point->ident.view()), k.ident);
    EXPECT_EQ(point->type, k.type);
    EXPECT_EQ(point->freq, k.freq);
    EXPECT_FLOAT_EQ(point->lat, k.kind == 0 ? 53.69f : k.kind == 1 ? 51.0f : k.kind == 2 ? 50.1f : 51.0f);
  }
  EXPECT_EQ(rt::trim(candidate_point(nav_database(), {0, 0})->name.view()), "FRANKFURT");
  EXPECT_FALSE(candidate_point(nav_database(), {0, 9}));
  EXPECT_FALSE(candidate_point(nav_database(), {99, 1}));
}

TEST_F(RouteEditTest, RepeatedPointWithinOneMileCutsBackToTheFirst) {
  run("route EDDF FUL ALPHA BRAVO CHARL DELTA ECHOS EDDH");
  ASSERT_EQ(g_plan.point_count, 7);
  run("insert 5 ALPHA");
  EXPECT_EQ(idents(), (Idents{"EDDF", "FUL", "ALPHA", "DELTA", "ECHOS", "EDDH"}));
  EXPECT_EQ(g_plan.point_count, 5);
  // The freed slots are emptied.
  for (std::size_t s = 6; s <= 8; ++s) {
    EXPECT_EQ(g_plan.wpt_ident[s], "       ");
    EXPECT_EQ(g_plan.wpt_kind[s], "N");
    EXPECT_EQ(g_plan.connected[s], kTrue);
  }
  // The same ident more than 1 NM away stays.
  ASSERT_EQ(insert_created("ALPHA", 51.1f, 9.9f, 4), EditResult::Done);
  EXPECT_EQ(idents(), (Idents{"EDDF", "FUL", "ALPHA", "DELTA", "ALPHA", "ECHOS", "EDDH"}));
}

// A point typed before the same point further on is that point: what the
// route's point carries (a procedure's type and restriction, a wind, the
// airway it leaves by, no gap after it) stays, on an inactive and on an
// active route, and the points between go.  Typed after it (behind), the
// route's point is kept as it was.
TEST_F(RouteEditTest, APointTypedBeforeItsRepeatKeepsWhatTheRouteCarried) {
  struct Case {
    const char* name;
    std::int16_t status, page, index;
    Idents after;
  };
  const Case cases[] = {
      {"ahead, inactive", -1, 100, 2, {"EDDF", "FUL", "DELTA", "ECHOS", "EDDH"}},
      {"ahead, active, from LEGS", 1, 200, 2, {"EDDF", "FUL", "DELTA", "ECHOS", "EDDH"}},
      {"ahead, next to it", 1, 200, 5, {"EDDF", "FUL", "ALPHA", "BRAVO", "CHARL", "DELTA", "ECHOS", "EDDH"}},
      {"behind", -1, 100, 6, {"EDDF", "FUL", "ALPHA", "BRAVO", "CHARL", "DELTA", "ECHOS", "EDDH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run("route EDDF FUL ALPHA BRAVO CHARL DELTA ECHOS EDDH");
    const auto d = std::size_t{5};  // DELTA: a STAR fix with a window and a wind
    const float lat = g_plan.wpt_lat[d], lon = g_plan.wpt_lon[d];
    g_plan.wpt_type[d] = "STR";
    g_plan.wpt_kind[d] = "M";
    g_plan.wpt_alt1[d] = 10000;
    g_plan.wpt_alt2[d] = 13000;
    g_plan.wpt_wind_dir[d] = 270;
    g_plan.wpt_wind_speed[d] = 40;
    g_plan.wpt_via[d] = "STAR1.D";
    g_fmc.route_status = c.status;
    g_frame.current_page = c.page;
    g_return_page = c.page;
    ASSERT_EQ(insert_created("DELTA", lat, lon, c.index), EditResult::Done);
    EXPECT_EQ(idents(), c.after);
    const auto k = static_cast<std::size_t>(std::min<int>(c.index, 5));
    EXPECT_EQ(g_plan.wpt_type[k], "STR");
    EXPECT_EQ(g_plan.wpt_kind[k], "M");
    EXPECT_EQ(g_plan.wpt_alt1[k], 10000);
    EXPECT_EQ(g_plan.wpt_alt2[k], 13000);
    EXPECT_EQ(g_plan.wpt_wind_speed[k], 40);
    EXPECT_EQ(rt::trim(g_plan.wpt_via[k].view()), "STAR1.D");
    EXPECT_EQ(g_plan.connected[k], kTrue);
    EXPECT_EQ(g_fmc.route_status, c.status == 1 ? 2 : c.status);
  }
}

TEST_F(RouteEditTest, HoldsStayOnTheirPoints) {
  const std::string route = "route EDDF FFM FUL ALPHA BRAVO CHARL DELTA ECHOS HAM EDDH";
  run(route);
  add_hold(4);
  add_hold(7);
  run("delete 5");
  EXPECT_EQ(hold_points(), (std::vector<int>{4, 6}));

  run(route);
  add_hold(4);
  add_hold(7);
  g_flags.holds_exist = kTrue;
  run("delete 4");
  EXPECT_EQ(hold_points(), (std::vector<int>{6}));
  EXPECT_EQ(g_holds[0].hold_fix, "ECHOS  ");
  EXPECT_EQ(g_holds[1], HoldRecord{});  // the freed slot is zeroed
  EXPECT_EQ(g_flags.holds_exist, kTrue);

  run(route);
  add_hold(4);
  add_hold(7);
  run("insert 3 HLZ");
  EXPECT_EQ(hold_points(), (std::vector<int>{5, 8}));

  // Two holds at one point both go with it; the last one sets holds_exist false.
  run(route);
  add_hold(4);
  add_hold(4);
  add_hold(7);
  run("delete 4");
  EXPECT_EQ(hold_points(), (std::vector<int>{6}));
  run("delete 6");
  EXPECT_EQ(g_hold_count, 0);
  EXPECT_EQ(g_flags.holds_exist, kFalse);
}

TEST_F(RouteEditTest, DeleteHoldRemovesEveryHoldOfTheFixAndQueuesTheExport) {
  run("route EDDF FUL ALPHA BRAVO EDDH");
  add_hold(2);
  add_hold(2);
  add_hold(3);
  g_holds[2].tgt_spd = 210.5f;  // rounds to the even 210
  g_holds[2].entry_last = 2.0f;
  g_holds[2].entry_lat = {1, 2, 3, 4, 5, 6};
  g_changes.clear();
  delete_hold(" ALPHA ");
  EXPECT_EQ(g_hold_count, 1);
  EXPECT_EQ(g_holds[0].hold_fix, "BRAVO  ");
  EXPECT_EQ(g_flags.holds_exist, kTrue);
  EXPECT_EQ(queued(), (Idents{"FLTP num_hold_pt", "FLTP hold_pt", "CHNG fltplan_change"}));
  EXPECT_EQ(g_change_export.get(blocks::change::fltplan_change), 2);
  namespace fp = blocks::flight_plan;
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::hold_pt(0).corner_lat[0]), 51.5f);
  EXPECT_EQ(g_flight_plan_export.get(fp::hold_pt(0).speed), 210);
  EXPECT_EQ(g_flight_plan_export.get(fp::hold_pt(0).turn_dir), 0);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::hold_pt(0).entry_lat[2]), 3.0f);
  EXPECT_FLOAT_EQ(g_flight_plan_export.get(fp::hold_pt(0).entry_lat[3]), 0.0f);  // past entry_last
  delete_hold("BRAVO");
  EXPECT_EQ(g_flags.holds_exist, kFalse);
}

// DEL of an executed hold waits for EXEC: one removal at a time, only of
// an executed hold, and it ends with the hold (removed however) or a new
// hold at the fix.
TEST_F(RouteEditTest, HoldRemovalWaitsOnlyForAnExecutedHold) {
  run("route EDDF FUL ALPHA BRAVO EDDH");
  add_hold(2);
  add_hold(3);
  g_holds[1].executed = kTrue;
  EXPECT_FALSE(request_hold_removal("ALPHA")) << "not executed: the caller deletes it";
  EXPECT_FALSE(request_hold_removal("CHARL"));
  ASSERT_EQ(request_hold_removal(" BRAVO "), std::optional<std::int16_t>(1));
  EXPECT_TRUE(hold_removal_pending(g_holds[1]));
  EXPECT_FALSE(hold_removal_pending(g_holds[0]));
  cancel_hold_removal("ALPHA");
  EXPECT_TRUE(hold_removal_pending(g_holds[1])) << "another fix's cancel leaves it";
  cancel_hold_removal("BRAVO");
  EXPECT_FALSE(hold_removal_pending(g_holds[1]));
  ASSERT_TRUE(request_hold_removal("BRAVO"));
  delete_hold("BRAVO");
  add_hold(3);
  g_holds[1].executed = kTrue;
  EXPECT_FALSE(hold_removal_pending(g_holds[1])) << "the removed hold took its wait along";
}

TEST_F(RouteEditTest, HoldSpeedsKeptWithinTheDescentLimits) {
  struct Case {
    float tgt, best;
    std::int16_t min, max;
    float want_tgt, want_best;
    bool moved;
  };
  const Case cases[] = {
      {320, 261, 210, 250, 250, 250, true}, {230, 240, 210, 250, 230, 240, false}, {200, 0, 210, 320, 210, 0, true},
      {320, 320, 0, 0, 320, 320, false},    {250, 250, 210, 250, 250, 250, false},
  };
  for (const Case& c : cases) {
    HoldRecord h;
    h.tgt_spd = c.tgt;
    h.best_speed = c.best;
    g_fmc.min_des_spd = c.min;
    g_fmc.max_des_spd = c.max;
    EXPECT_EQ(keep_hold_within_descent_limits(h), c.moved) << c.tgt;
    EXPECT_EQ(h.tgt_spd, c.want_tgt);
    EXPECT_EQ(h.best_speed, c.want_best);
  }
}

TEST_F(RouteEditTest, DeletionClearsTheLastSlotAndMarksGapsOnAnActiveRoute) {
  run("route EDDF FUL ALPHA BRAVO CHARL EDDH");
  g_fmc.route_status = 1;
  g_changes.clear();
  run("delete 2");
  EXPECT_EQ(idents(), (Idents{"EDDF", "FUL", "BRAVO", "CHARL", "EDDH"}));
  EXPECT_EQ(g_plan.connected[1], kFalse);  // a middle point leaves a gap
  EXPECT_EQ(g_fmc.route_status, 2);
  EXPECT_EQ(queued(), Idents{"CHNG route_status"});
  EXPECT_EQ(g_plan.wpt_ident[5], "       ");
  EXPECT_EQ(g_plan.wpt_name[5], std::string(36, ' '));
  EXPECT_EQ(g_plan.wpt_via[5], std::string(12, ' '));
  EXPECT_EQ(g_plan.wpt_kind[5], "N");
  EXPECT_EQ(g_plan.wpt_lat[5], 0.0f);
  EXPECT_EQ(g_plan.wpt_alt1[5], 0);
  EXPECT_EQ(g_plan.connected[5], kTrue);

  g_fmc.route_status = 1;
  run("delete 3");  // the point before the destination
  EXPECT_EQ(g_plan.connected[2], kTrue);

  // *PPOS goes without a change of status.
  run("route EDDF FUL ALPHA EDDH");
  add_created_waypoint("*PPOS", 50.3f, 9.0f);
  g_waypoint_candidates.reset();
  g_waypoint_candidates.entries.push_back({g_created_waypoint_count - 1, candidate_created});
  g_return_page = 123;
  ASSERT_EQ(insert_waypoint(0, 1, "DIRECT", 0, 0, "N"), EditResult::Done);
  EXPECT_EQ(g_frame.current_page, 123);  // the insertion ends on the caller's page
  g_fmc.route_status = 1;
  g_changes.clear();
  run("delete 1");
  EXPECT_EQ(g_fmc.route_status, 1);
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(g_plan.connected[0], kTrue);
}

// A change of the route that makes the cruise altitude in force UNABLE (an
// "at", "at or above" restriction above it, or an "at or below" one above
// it: the cruise altitude must reach them all) says so and leaves
// the modification without EXEC until a cruise altitude it takes is in
// force; with a gap the check waits for the gap to close, and judges then.
TEST_F(RouteEditTest, AChangeThatMakesTheCruiseAltitudeUnableIsNotExecuted) {
  struct Case {
    const char* what;
    const char* kind;
    std::int32_t alt1;
    bool unable;
  } cases[] = {{"at or above FL300", "A", 30000, true},  {"at FL250", "T", 25000, true},
               {"at or below FL250", "B", 25000, true},  {"at or above FL150", "A", 15000, false},
               {"at or below FL150", "B", 15000, false}};
  constexpr std::uint8_t kRouteBit = 2;
  for (const Case& c : cases) {
    for (const bool gap : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (gap ? ", behind a gap" : ""));
      run("route EDDF FUL ALPHA BRAVO EDDH");
      g_fmc.crz_alt = 20000;
      g_flags.crz_alt_entered = kTrue;
      g_fmc.route_status = 2;
      g_plan.wpt_kind[2] = c.kind;
      g_plan.wpt_alt1[2] = c.alt1;
      if (gap) g_plan.connected[1] = kFalse;
      g_frame.scratchpad.clear();
      recompute_route();
      g_cdu.exec_pending = kRouteBit;
      request_exec_for_modification();
      // Behind a gap nothing is judged yet, and nothing can be executed.
      EXPECT_EQ(route_cruise_altitude_unable(), c.unable && !gap);
      EXPECT_EQ(g_frame.scratchpad, c.unable && !gap ? kUnableCruiseAltitude : "");
      EXPECT_EQ((g_cdu.exec_pending & kRouteBit) != 0, !c.unable && !gap);
      if (!gap) continue;
      // The gap closed: the check judges the route.
      g_plan.connected[1] = kTrue;
      recompute_route();
      g_cdu.exec_pending = kRouteBit;
      request_exec_for_modification();
      EXPECT_EQ(route_cruise_altitude_unable(), c.unable);
      EXPECT_EQ((g_cdu.exec_pending & kRouteBit) != 0, !c.unable);
      // A cruise altitude the route takes makes it executable.
      if (!c.unable) continue;
      g_fmc.crz_alt = c.alt1;
      recompute_route();
      request_exec_for_modification();
      EXPECT_FALSE(route_cruise_altitude_unable());
      EXPECT_NE(g_cdu.exec_pending & kRouteBit, 0);
    }
  }
}

TEST_F(RouteEditTest, CruiseCheckRunsOnlyWithCruiseAltitudeAndNoGap) {
  struct Case {
    const char* name;
    bool entered, gap;
    bool checked;
  };
  for (const Case c : {Case{"no CRZ ALT", false, false, false}, Case{"gap in LEGS", true, true, false},
                       Case{"checked", true, false, true}}) {
    SCOPED_TRACE(c.name);
    run("route EDDF FUL ALPHA BRAVO EDDH");
    g_plan.wpt_kind[2] = "A";
    g_plan.wpt_alt1[2] = 30000;
    g_fmc.crz_alt = 20000;
    g_flags.crz_alt_entered = c.entered ? kTrue : kFalse;
    if (c.gap) {
      g_plan.connected[1] = kFalse;
      build_legs_list();
    }
    g_frame.scratchpad = "TYPED";
    run("delete 3");
    EXPECT_EQ(g_frame.scratchpad, c.checked ? "UNABLE CRZ ALTITUDE" : "TYPED");
    if (c.checked) {
      EXPECT_EQ(g_cdu.saved_scratchpad, "TYPED");
    }
  }
}

TEST_F(RouteEditTest, RefusedEditsChangeNothing) {
  run("route EDDF FUL ALPHA EDDH");
  const FlightPlan before = g_plan;
  g_waypoint_candidates.reset();
  g_waypoint_candidates.entries.push_back({0, candidate_intersection});
  for (std::int16_t index : {-1, 5, 100, 32767}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(insert_waypoint(0, index, "DIRECT", 0, 0, "N"), EditResult::Refused);
    EXPECT_EQ(delete_waypoint(index == 5 ? 4 : index), EditResult::Refused);
  }
  EXPECT_EQ(insert_waypoint(1, 1, "DIRECT", 0, 0, "N"), EditResult::Refused);  // no such candidate
  EXPECT_EQ(insert_waypoint(-1, 1, "DIRECT", 0, 0, "N"), EditResult::Refused);
  EXPECT_EQ(g_plan, before);

  // A full route (99 points, point_count 98: what the gauge carries) takes
  // no further point; nor does a record past it (a damaged count).
  for (std::size_t i = 2; i <= 98; ++i) {
    g_plan.wpt_ident[i] = "P" + std::to_string(i);
    g_plan.wpt_lat[i] = 50.0f + static_cast<float>(i) * 0.05f;
  }
  for (const std::int16_t last : {std::int16_t{98}, std::int16_t{99}}) {
    g_plan.wpt_ident[static_cast<std::size_t>(last)] = "EDDH";
    g_plan.point_count = last;
    const FlightPlan full = g_plan;
    const auto holds = g_holds;
    EXPECT_EQ(insert_waypoint(0, 50, "DIRECT", 0, 0, "N"), EditResult::Refused) << last;
    EXPECT_EQ(g_plan, full);
    EXPECT_EQ(g_holds, holds);
  }
  EXPECT_EQ(delete_waypoint(99), EditResult::Done);
  EXPECT_EQ(g_plan.point_count, 98);
  EXPECT_EQ(insert_waypoint(0, 50, "DIRECT", 0, 0, "N"), EditResult::Refused);
  EXPECT_EQ(delete_waypoint(50), EditResult::Done);
  EXPECT_EQ(insert_waypoint(0, 50, "DIRECT", 0, 0, "N"), EditResult::Done) << "the 99th point fits";
  EXPECT_EQ(g_plan.point_count, 98);

  // The origin alone is never deleted.
  run("route EDDF EDDH");
  ASSERT_EQ(delete_waypoint(1), EditResult::Done);
  EXPECT_EQ(delete_waypoint(0), EditResult::Refused);
  EXPECT_EQ(g_plan.point_count, 0);
}

TEST_F(RouteEditTest, GapProbeUsesThePlanIndexOfTheLegsEntry) {
  // Active point 3: LEGS entry 0 is point 2, so the entry of point 5 (the
  // point before the gap) is entry 3.
  run("route EDDF FFM FUL ALPHA BRAVO CHARL DELTA EDDH");
  g_plan.connected[5] = kFalse;
  g_plan.plan_current_point = 3;
  build_legs_list();
  ASSERT_EQ(g_legs.legs_connected[3], kFalse);
  ASSERT_EQ(legs_first_gap(), 5);
  g_fmc.route_status = 1;
  g_frame.current_page = 200;
  run("insert 6 HLZ");  // into the gap, on the LEGS page
  EXPECT_EQ(idents(), (Idents{"EDDF", "FFM", "FUL", "ALPHA", "BRAVO", "CHARL", "HLZ", "DELTA", "EDDH"}));
  EXPECT_EQ(g_plan.connected[5], kTrue);   // the gap closed by the probe
  EXPECT_EQ(g_plan.connected[6], kFalse);  // a new gap after the new point
}

}  // namespace
}  // namespace nc::test

namespace nc::test {
namespace {

TEST_F(RouteEditTest, RepeatsMergeFromTheActivePointOnOnly) {
  // Flying to CHARL (4): ALPHA (2) is flown, a new ALPHA is a point of its
  // own; a repeat of CHARL or of a point after it still cuts back to it.
  struct Case {
    const char* insert;
    Idents route;
  };
  const Case cases[] = {
      {"insert 6 ALPHA", {"EDDF", "FUL", "ALPHA", "BRAVO", "CHARL", "DELTA", "ALPHA", "ECHOS", "EDDH"}},
      {"insert 6 CHARL", {"EDDF", "FUL", "ALPHA", "BRAVO", "CHARL", "ECHOS", "EDDH"}},
      {"insert 7 DELTA", {"EDDF", "FUL", "ALPHA", "BRAVO", "CHARL", "DELTA", "EDDH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    run("route EDDF FUL ALPHA BRAVO CHARL DELTA ECHOS EDDH");
    g_plan.plan_current_point = 4;
    run(c.insert);
    EXPECT_EQ(idents(), c.route);
    EXPECT_EQ(g_plan.plan_current_point, 4);
  }
}

TEST_F(RouteEditTest, MergedPointsTakeTheirHoldsAlong) {
  run("route EDDF FUL ALPHA BRAVO CHARL DELTA ECHOS EDDH");
  add_hold(2);            // ALPHA, kept
  add_hold(3);            // BRAVO, dropped with the points between
  add_hold(5);            // DELTA, moves down
  run("insert 5 ALPHA");  // ALPHA at 5 merges with ALPHA at 2; BRAVO, CHARL and the repeat go
  EXPECT_EQ(idents(), (Idents{"EDDF", "FUL", "ALPHA", "DELTA", "ECHOS", "EDDH"}));
  EXPECT_EQ(hold_points(), (std::vector<int>{2, 3}));
  EXPECT_EQ(g_holds[1].hold_fix, "DELTA  ");
}

}  // namespace
}  // namespace nc::test
