// Building SID and STAR records into the route: order, VIA texts, types,
// constraints, the database match of a leg, removal and the rollback of a
// failed build.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/pages/terminal/procedure_build.h"
#include "navcomputer/pages/terminal/tests/terminal_fixture.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"

namespace nc::test {
namespace {

using K = ProcedureKind;

std::string text(std::string_view s) { return std::string(rt::trim(s)); }

class ProcedureBuildTest : public TerminalTest {
 protected:
  // Picks procedure `name` and its first transition, and builds it.
  void build(K kind, std::string_view name) {
    auto sel = selection(kind);
    if (kind == K::Sid) get_sids(g_plan.origin.icao.view()); else get_stars(g_plan.destination.icao.view());
    sel.procedure_name = name;
    sel.procedure_index = 0;
    for (std::size_t i = 0; i < procedure_list(kind).size(); ++i)
      if (text(procedure_list(kind)[i].name.view()) == name) sel.procedure_index = static_cast<std::int16_t>(i);
    if (kind == K::Sid) get_transition_sid(name); else get_transition(name);
    ASSERT_FALSE(transition_list(kind).empty());
    sel.transition_index = 0;
    const auto key = record_key(transition_list(kind)[0]);
    if (kind == K::Sid) get_sid_segments(key); else get_star_segments(key);
  }
  std::vector<std::string> column(const PointTexts<12>& f) const {
    std::vector<std::string> out;
    for (int i = 0; i <= g_plan.point_count; ++i) out.push_back(text(f[static_cast<std::size_t>(i)].view()));
    return out;
  }
  std::vector<std::string> types() const {
    std::vector<std::string> out;
    for (int i = 0; i <= g_plan.point_count; ++i) out.push_back(text(g_plan.wpt_type[static_cast<std::size_t>(i)]));
    return out;
  }
};

TEST_F(ProcedureBuildTest, SidGoesAfterTheOriginWithItsViaAndConstraints) {
  run("route EDDF FUL EDDH");
  write_file(K::Sid, "EDDF",
             {prec("SID1", "TRN", "ALL",
                   {pleg("ALPHA", 51.01f, 9.9f, 'M', 7000, 5000), pleg("BRAVO", 51.5f, 10.1f, 'A', 6000, 9000),
                    pleg("CHARL", 52.0f, 10.4f, ' ', 3000, 4000)})});
  build(K::Sid, "SID1");
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "ALPHA", "BRAVO", "CHARL", "FUL", "EDDH"}));
  EXPECT_EQ(types(), (std::vector<std::string>{"", "SID", "SID", "SID", "VOR", ""}));
  EXPECT_EQ(column(g_plan.wpt_via)[0], "SID1.TRN");
  EXPECT_EQ(column(g_plan.wpt_via)[2], "SID1.TRN");
  EXPECT_EQ(column(g_plan.wpt_via)[3], "DIRECT");
  EXPECT_FLOAT_EQ(g_plan.wpt_lat[1], 51.01f);  // the leg's own position
  const std::vector<LegConstraint> expected = {{5000, 7000, 'M'}, {6000, 0, 'A'}, {0, 0, 'N'}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(g_plan.wpt_alt1[i + 1], expected[i].alt1);
    EXPECT_EQ(g_plan.wpt_alt2[i + 1], expected[i].alt2);
    EXPECT_EQ(g_plan.wpt_kind[i + 1][0], expected[i].kind);
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ProcedureBuildTest, StarGoesBeforeTheRunwayPointOrTheDestination) {
  write_file(K::Star, "EDDH",
             {prec("STAR1", "HLZ", "ALL",
                   {pleg("HLZ", 52.36f, 10.79f), pleg("EDDH", 53.6f, 10.0f), pleg("DELTA", 53.0f, 10.5f)})});
  run("route EDDF FFM EDDH");
  build(K::Star, "STAR1");
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FFM", "HLZ", "DELTA", "EDDH"}));
  EXPECT_EQ(types(), (std::vector<std::string>{"", "VOR", "STR", "STR", ""}));
  EXPECT_EQ(column(g_plan.wpt_via)[2], "STAR1.HLZ");
  EXPECT_EQ(column(g_plan.wpt_via)[3], "DIRECT");
  EXPECT_EQ(text(g_plan.wpt_freq[2].view()), "117.30");

  run("route EDDF FFM HAM EDDH");
  g_plan.wpt_type[2] = "RWY";
  build(K::Star, "STAR1");
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FFM", "HLZ", "DELTA", "HAM", "EDDH"}));
  delete_star_points();
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FFM", "HAM", "EDDH"}));
}

TEST_F(ProcedureBuildTest, VorOfTwoByExactPositionElseNearest) {
  // FUL: FULDA 50.5/9.6 116.70 and a far one at 10/10 110.00.
  struct Case {
    float lat, lon;
    std::string freq;
  };
  for (const Case& c : {Case{10.0f, 10.0f, "110.00"}, Case{50.4f, 9.5f, "116.70"}, Case{12.0f, 11.0f, "110.00"}}) {
    write_file(K::Star, "EDDH", {prec("STAR1", "FUL", "ALL", {pleg("FUL", c.lat, c.lon)})});
    run("route EDDF EDDH");
    build(K::Star, "STAR1");
    ASSERT_EQ(idents(), (std::vector<std::string>{"EDDF", "FUL", "EDDH"}));
    EXPECT_EQ(text(g_plan.wpt_freq[1].view()), c.freq) << c.lat;
  }
}

TEST_F(ProcedureBuildTest, UnknownFixIsCreatedOnceAndStaysRemovable) {
  run("route EDDF FUL EDDH");
  write_file(K::Sid, "EDDF", {prec("SID1", "TRN", "ALL", {pleg("ZULU1", 50.2f, 8.9f), pleg("     ", 0, 0)})});
  build(K::Sid, "SID1");
  build(K::Sid, "SID1");
  EXPECT_EQ(g_created_waypoint_count, 1);
  // The second copy merges with the first (a repeat within 1 NM); what is
  // left is a SID point, never a created-waypoint point.
  EXPECT_EQ(types(), (std::vector<std::string>{"", "SID", "VOR", ""}));
  delete_sid_points();
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FUL", "EDDH"}));
}

TEST_F(ProcedureBuildTest, FailedBuildPutsTheRouteBack) {
  run("route EDDF FUL EDDH");
  const FlightPlan before = g_plan;
  g_created_waypoint_count = static_cast<std::int32_t>(kCreatedWaypoints);  // no room for ZZZZZ
  write_file(K::Sid, "EDDF", {prec("SID1", "TRN", "ALL", {pleg("ZZZZZ", 50.2f, 8.9f), pleg("ALPHA", 51, 9.9f)})});
  build(K::Sid, "SID1");
  EXPECT_EQ(messages_, std::vector<std::string>{"Error Number 9 in Sub get_sid_segments"});
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FUL", "EDDH"}));
  EXPECT_EQ(g_plan.wpt_via[0], before.wpt_via[0]);
  EXPECT_EQ(g_procedures.sid_legs.size(), 2u);
}

// A SID on a route near the 99 points the gauge carries: built whole where
// it fits, else refused whole with the route as it was (never a part of
// the procedure, never a point past what the gauge carries).
TEST_F(ProcedureBuildTest, AProcedureOnALongRouteFitsWholeOrNotAtAll) {
  write_file(K::Sid, "EDDF",
             {prec("SID1", "TRN", "ALL",
                   {pleg("ALPHA", 51.0f, 9.9f), pleg("BRAVO", 51.5f, 10.1f), pleg("CHARL", 52.0f, 10.4f)})});
  for (const int points : {95, 96, 97}) {
    SCOPED_TRACE(std::to_string(points) + " points");
    g_created_waypoint_count = 0;
    run_long_route(points - 3, "FUL EDDH");
    ASSERT_EQ(g_plan.point_count, points - 1);
    const std::vector<std::string> before = idents();
    messages_.clear();
    build(K::Sid, "SID1");
    if (points + 3 <= 99) {
      EXPECT_EQ(g_plan.point_count, points + 2);
      EXPECT_TRUE(messages_.empty());
    } else {
      EXPECT_EQ(idents(), before);
      EXPECT_FALSE(messages_.empty());
    }
    EXPECT_LE(g_plan.point_count, kLastRouteIndex);
  }
}

TEST_F(ProcedureBuildTest, KeyOrNameThatMatchesNoRecordBuildsNothing) {
  run("route EDDF FUL EDDH");
  write_file(K::Sid, "EDDF", {prec("SID1", "TRANS7", "ALL", {pleg("ALPHA", 51, 9.9f)})});
  build(K::Sid, "SID1");  // the listed transition is cut to "TRANS"
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FUL", "EDDH"}));
  EXPECT_TRUE(g_procedures.sid_legs.empty());
}

// A route that already holds a fix of the procedure, however it was typed
// (a direct to the STAR's first fix, the SID's last fix as the first point,
// any other fix of it): the procedure stands whole with its restrictions,
// and the route's own copy of the fix goes.  A restriction the pilot put on
// that copy goes to a fix of the procedure that has none.
TEST_F(ProcedureBuildTest, JoinedAtAFixTheRouteHoldsKeepsTheProcedureWhole) {
  struct Case {
    const char* what;
    K kind;
    const char* route;
    int pilot_point;  // the route point the pilot restricted to A 8000; 0 for none
    bool leg_restricted;  // the joined fix's leg has its own restriction
    std::vector<std::string> points;  // after the build, origin and destination left out
  };
  const std::vector<Case> cases = {
      {"SID, the route holds its last fix", K::Sid, "route EDDF CHARL DELTA EDDH", 0, true,
       {"ALPHA M 5000/7000", "BRAVO A 6000", "CHARL B 10000", "DELTA N"}},
      {"SID, the route holds its first fix", K::Sid, "route EDDF ALPHA DELTA EDDH", 0, true,
       {"ALPHA M 5000/7000", "BRAVO A 6000", "CHARL B 10000", "DELTA N"}},
      {"SID, the route holds none", K::Sid, "route EDDF DELTA EDDH", 0, true,
       {"ALPHA M 5000/7000", "BRAVO A 6000", "CHARL B 10000", "DELTA N"}},
      {"SID, an unrestricted last fix the pilot restricted", K::Sid, "route EDDF CHARL DELTA EDDH", 1, false,
       {"ALPHA M 5000/7000", "BRAVO A 6000", "CHARL A 8000", "DELTA N"}},
      {"SID, a restricted last fix the pilot restricted too", K::Sid, "route EDDF CHARL DELTA EDDH", 1, true,
       {"ALPHA M 5000/7000", "BRAVO A 6000", "CHARL B 10000", "DELTA N"}},
      {"STAR, a direct to its first fix", K::Star, "route EDDF FUL BRAVO EDDH", 0, true,
       {"FUL N", "BRAVO B 16000", "CHARL M 8000/11000", "DELTA A 5000"}},
      {"STAR, the route holds its last fix", K::Star, "route EDDF FUL DELTA EDDH", 0, true,
       {"FUL N", "BRAVO B 16000", "CHARL M 8000/11000", "DELTA A 5000"}},
      {"STAR, its first fix with a point after it", K::Star, "route EDDF FUL BRAVO HAM EDDH", 0, true,
       {"FUL N", "BRAVO B 16000", "CHARL M 8000/11000", "DELTA A 5000"}},
      {"STAR, the route holds none", K::Star, "route EDDF FUL EDDH", 0, true,
       {"FUL N", "BRAVO B 16000", "CHARL M 8000/11000", "DELTA A 5000"}},
      {"STAR, an unrestricted first fix the pilot restricted", K::Star, "route EDDF FUL BRAVO EDDH", 2, false,
       {"FUL N", "BRAVO A 8000", "CHARL M 8000/11000", "DELTA A 5000"}},
  };
  for (const Case& c : cases) {
    const char joined = c.leg_restricted ? 'X' : ' ';
    if (c.kind == K::Sid)
      write_file(K::Sid, "EDDF",
                 {prec("SID1", "TRN", "ALL",
                       {pleg("ALPHA", 51.0f, 9.9f, 'M', 7000, 5000), pleg("BRAVO", 51.5f, 10.1f, 'A', 6000),
                        pleg("CHARL", 52.0f, 10.4f, joined == 'X' ? 'B' : ' ', 10000)})});
    else
      write_file(K::Star, "EDDH",
                 {prec("STAR1", "BRAVO", "ALL",
                       {pleg("BRAVO", 51.5f, 10.1f, joined == 'X' ? 'B' : ' ', 16000),
                        pleg("CHARL", 52.0f, 10.4f, 'M', 11000, 8000), pleg("DELTA", 53.0f, 10.5f, 'A', 5000)})});
    run(c.route);
    if (c.pilot_point > 0) {
      const auto i = static_cast<std::size_t>(c.pilot_point);
      g_plan.wpt_kind[i] = "A";
      g_plan.wpt_alt1[i] = 8000;
    }
    build(c.kind, c.kind == K::Sid ? "SID1" : "STAR1");
    std::vector<std::string> points;
    for (int i = 1; i < g_plan.point_count; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const char kind = g_plan.wpt_kind[u][0];
      std::string p = text(g_plan.wpt_ident[u].view()) + " " + kind;
      if (kind != 'N') p += " " + std::to_string(g_plan.wpt_alt1[u]);
      if (kind == 'M') p += "/" + std::to_string(g_plan.wpt_alt2[u]);
      points.push_back(p);
    }
    EXPECT_EQ(points, c.points) << c.what;
    EXPECT_TRUE(messages_.empty()) << c.what;
  }
}

TEST_F(ProcedureBuildTest, AHoldAtTheJoinedFixStaysAtTheProceduresFix) {
  write_file(K::Star, "EDDH",
             {prec("STAR1", "BRAVO", "ALL",
                   {pleg("BRAVO", 51.5f, 10.1f, 'B', 16000), pleg("DELTA", 53.0f, 10.5f, 'A', 5000)})});
  run("route EDDF FUL BRAVO HAM EDDH");
  run("addhold 2");
  run("addhold 3");
  build(K::Star, "STAR1");
  EXPECT_EQ(idents(), (std::vector<std::string>{"EDDF", "FUL", "BRAVO", "DELTA", "EDDH"}));
  // The hold at BRAVO moves to the STAR's BRAVO; HAM, taken over, has none.
  ASSERT_EQ(g_hold_count, 1);
  EXPECT_EQ(text(g_holds[0].hold_fix.view()), "BRAVO");
  EXPECT_EQ(g_holds[0].plan_index, 2);
  EXPECT_EQ(text(g_plan.wpt_type[2].view()), "STR");
}

}  // namespace
}  // namespace nc::test
