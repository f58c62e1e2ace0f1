// The hold sequencing with the gauge, the hold search along the route, the
// waypoint passage and the flight's latches.
#include <cstring>

#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/status/tests/status_fixture.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

namespace ch = blocks::change;
namespace fp = blocks::flight_plan;
namespace fs = blocks::fs2k;

using Items = std::vector<std::string>;

// Writes the two words the hold procedures read, as if the gauge had just reported them. Hold
// numbers are zero-based indexes into g_holds.
void gauge(std::int32_t hold_status, std::int32_t cur_hold) {
  g_read.change.set(ch::hold_status, hold_status);
  g_read.flight_plan.set(fp::cur_hold, cur_hold);
}

// Walks hold 2 (CHARL) through the gauge's statuses: 1 marks it as being flown, 3 marks it as
// exiting and is answered with 4, and 5 deletes it and is answered with 0. The steps build on each
// other, since the deletion relies on the exiting flag set by status 3.
TEST_F(StatusTest, HoldGoesFromExitingToDeletedWithTheGauge) {
  add_hold("ALPHA", 3);
  add_hold("BRAVO", 4);
  add_hold("CHARL", 5);
  gauge(1, 2);
  update_Hold_Checks();
  EXPECT_EQ(g_holds[2].in_hold, kTrue);
  EXPECT_EQ(g_changes.size(), 0u);

  gauge(3, 2);
  update_Hold_Checks();
  EXPECT_EQ(g_holds[2].exiting, kTrue);
  EXPECT_EQ(g_holds[2].exit_armed, kTrue);
  EXPECT_EQ(queued(), (Items{"CHNG hold_status"}));
  EXPECT_EQ(g_change_export.get(ch::hold_status), 4);

  clear_queue();
  g_frame.current_page = 1502;
  gauge(5, 2);
  update_Hold_Checks();
  // Deleting the last of three records leaves ALPHA and BRAVO at indexes 0 and 1. The display
  // leaves page 1502 for page 200, and the new hold count is queued for the gauge.
  EXPECT_EQ(g_hold_count, 2);
  EXPECT_EQ(g_holds[0].hold_fix.view(), "ALPHA  ");
  EXPECT_EQ(g_holds[1].hold_fix.view(), "BRAVO  ");
  EXPECT_EQ(g_holds[1].in_hold, kFalse);
  EXPECT_EQ(g_frame.current_page, 200);
  EXPECT_TRUE(has_queued("CHNG hold_status"));
  EXPECT_TRUE(has_queued("FLTP num_hold_pt"));
  EXPECT_EQ(g_change_export.get(ch::hold_status), 0);
}

// Status 5 clears in_hold even with no current hold, but a record goes away only if it was marked
// as exiting. With nothing deleted, page 1500 stays up and nothing is queued.
TEST_F(StatusTest, HoldFinishedWithoutAnExitingHoldDeletesNothing) {
  add_hold("ALPHA", 3);
  g_holds[0].in_hold = kTrue;
  g_frame.current_page = 1500;
  gauge(5, fp::kNoHold);
  update_Hold_Checks();
  EXPECT_EQ(g_hold_count, 1);
  EXPECT_EQ(g_holds[0].in_hold, kFalse);
  EXPECT_EQ(g_frame.current_page, 1500);
  EXPECT_EQ(g_changes.size(), 0u);
}

// Records 0 and 2 both name plan point 1, and the hold number sent is 2, so the later duplicate
// wins. The second call queues nothing because the announcement is latched for the flight.
TEST_F(StatusTest, FirstLegHoldIsAnnouncedOnceTheLaterRecordWinning) {
  add_hold("ALPHA", 1);
  add_hold("BRAVO", 2);
  add_hold("ALPHA", 1);
  set_plan_current_point(1);
  gauge(0, fp::kNoHold);
  update_Hold_Checks();
  EXPECT_EQ(queued(), (Items{"FLTP cur_hold", "CHNG fltplan_change"}));
  EXPECT_EQ(g_flight_plan_export.get(fp::cur_hold), 2);
  clear_queue();
  update_Hold_Checks();
  EXPECT_EQ(g_changes.size(), 0u);
  // A second flight in the same run announces it again.
  reset_flight_latches();
  update_Hold_Checks();
  EXPECT_TRUE(has_queued("FLTP cur_hold"));
}

// Hold 7 lies beyond the single record, and the procedure returns before the first-leg step. With
// kNoHold the exiting step is skipped but the first-leg step still runs, so the hold at point 1 is
// announced.
TEST_F(StatusTest, HoldNumbersOutsideTheTableLeaveQuietly) {
  add_hold("ALPHA", 1);
  set_plan_current_point(1);
  gauge(3, 7);
  update_Hold_Checks();
  EXPECT_EQ(g_holds[0].exiting, kFalse);
  EXPECT_EQ(g_changes.size(), 0u) << "the first-leg step is not reached";
  gauge(3, fp::kNoHold);
  update_Hold_Checks();
  EXPECT_EQ(g_holds[0].exiting, kFalse);
  EXPECT_EQ(queued(), (Items{"FLTP cur_hold", "CHNG fltplan_change"}));
  EXPECT_TRUE(boxes.boxes().empty());
}

// The search compares the active point's ident with the hold fixes, and the padding in "BRAVO  "
// does not spoil the match. It sends a number only when the answer differs from the gauge's
// current hold: point 4 sends 1 when none is set and nothing when 1 already is, while point 5
// (DELTA) clears a current hold with kNoHold. A nonzero hold status or a point of 120 sends
// nothing.
TEST_F(StatusTest, HoldSearchFollowsTheActiveLegFix) {
  g_plan.wpt_ident[4] = "BRAVO";
  g_plan.wpt_ident[5] = "DELTA";
  add_hold("ALPHA", 3);
  add_hold("BRAVO  ", 4);
  struct Case {
    std::int16_t point;
    std::int32_t status, cur_hold;
    std::optional<std::int32_t> sent;
  } cases[] = {{4, 0, fp::kNoHold, 1}, {4, 0, 1, std::nullopt}, {5, 0, 1, fp::kNoHold},
               {5, 0, fp::kNoHold, std::nullopt}, {4, 1, fp::kNoHold, std::nullopt}, {120, 0, 1, std::nullopt}};
  for (const Case& c : cases) {
    clear_queue();
    set_plan_current_point(c.point);
    gauge(c.status, c.cur_hold);
    update_find_if_hold();
    EXPECT_EQ(has_queued("FLTP cur_hold"), c.sent.has_value()) << c.point << " " << c.cur_hold;
    if (c.sent) {
      EXPECT_EQ(g_flight_plan_export.get(fp::cur_hold), *c.sent);
    }
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

class PassageTest : public StatusTest {
 protected:
  void SetUp() override {
    // The base comes first because it replaces the hooks and clears g_plan, which would wipe out
    // the settings below.
    StatusTest::SetUp();
    hooks().calc_climb_target_altitude = [this](std::int16_t p, bool) { targets.push_back("climb " + std::to_string(p)); };
    hooks().calc_descent_target_altitude = [this](std::int16_t p, bool) { targets.push_back("descent " + std::to_string(p)); };
    g_plan.wpt_ident[2] = "WPT02";
    g_plan.wpt_ident[3] = "WPT03";
    g_flags.crz_alt_entered = kTrue;
    g_fmc.crz_alt = 25000;
  }
  // Runs one passage check. Different from and to values count as a passed waypoint; equal ones
  // still let the cruise latch be evaluated. The previous point is set on each call, so steps need
  // not follow on from one another.
  void fly(float altitude, float height, std::int16_t from, std::int16_t to) {
    g_read.fs2k.set(fs::sim_altitude, altitude);
    g_read.fs2k.set(fs::sim_height_agl, height);
    cycle.previous_current_point = from;
    set_plan_current_point(to);
    update_CurrentPoint_Change();
  }
  std::vector<std::string> targets;
};

TEST_F(PassageTest, PassageRecordsProgressAndRetargetsByPhase) {
  g_read.fs2k.set(fs::sim_fuel_weight, 8.5f);
  g_read.fs2k.set(fs::sim_hour, 14);
  g_read.fs2k.set(fs::sim_minute, 35);
  fly(12000.5f, 9000, 2, 2);
  EXPECT_TRUE(targets.empty()) << "no passage";
  fly(12000.5f, 9000, 2, 3);
  EXPECT_EQ(g_progress.from_ident.view(), "WPT02  ");
  EXPECT_EQ(g_progress.from_alt, 12000);  // halves to even
  EXPECT_FLOAT_EQ(g_progress.from_fuel, 8.5f);
  // The arrival time is hours times 100 plus minutes: 14 * 100 + 35 = 1435.
  EXPECT_FLOAT_EQ(g_progress.from_ata, 1435.0f);
  EXPECT_EQ(queued(), (Items{"CHNG fltplan_change", "CHNG perf_change"}));
  fly(24800, 20000, 3, 4);  // within 250 ft of cruise
  // The list covers both passages so far. At 12000 ft the next point got a climb target; at 24800
  // ft, 200 ft below the cruise altitude, the latch set and the next point got a descent target.
  EXPECT_EQ(targets, (std::vector<std::string>{"climb 3", "descent 4"}));
  EXPECT_EQ(g_des_page.des_page_state, 3);
  EXPECT_EQ(g_fmc.des_state, 3);
  fly(9000, 6000, 4, 5);  // the latch holds in the descent
  EXPECT_EQ(targets.back(), "descent 5");
}

TEST_F(PassageTest, TheLatchWaitsForACruiseAltitudeAndEndsWithTheLanding) {
  g_flags.crz_alt_entered = kFalse;
  g_fmc.crz_alt = 0;
  // With no cruise altitude entered the latch cannot set, so the passage gives a climb target.
  fly(3000, 2000, 1, 2);
  EXPECT_EQ(targets.back(), "climb 2");
  g_flags.crz_alt_entered = kTrue;
  g_fmc.crz_alt = 25000;
  fly(25000, 20000, 2, 3);
  EXPECT_EQ(targets.back(), "descent 3");
  // No waypoint is passed here (3 to 3); the height of 0 alone ends the latch.
  fly(300, 0, 3, 3);  // landed
  EXPECT_FALSE(flight_latches().cruise_reached);
  fly(2000, 1500, 1, 2);  // the next flight climbs again
  EXPECT_EQ(targets.back(), "climb 2");
}

TEST_F(PassageTest, ATopOfDescentPassedBeforeTheCruiseGivesTheDescentsTargets) {
  // Points a degree (60 NM) apart along the equator, the top of descent
  // 100 NM before the end (140 NM out, on the leg to point 3); the climb
  // to FL250 is still at FL200 there.
  g_plan.point_count = 4;
  for (int i = 0; i <= 4; ++i) {
    g_plan.wpt_lon[static_cast<std::size_t>(i)] = static_cast<float>(i);
    g_plan.cum_distance[static_cast<std::size_t>(i)] = 60.0f * static_cast<float>(i);
  }
  g_plan.total_distance = 240;
  route_services().vnav_points = [] { return VnavPoints{.tod_distance = 100}; };
  hooks().top_of_descent_passed = [] { return top_of_descent_passed(); };
  g_read.fs2k.set(fs::sim_latitude, 0.0f);
  // At 60 NM a degree, longitude 2.2 is 132 NM along the route and 2.4 is 144 NM, on either side
  // of the top of descent at 140 NM. The last case shows that being past it does not latch at zero
  // height.
  const struct { const char* what; float lon, height; bool latched; } cases[] = {
      {"8 NM before the point", 2.2f, 18000, false},
      {"4 NM past it", 2.4f, 18000, true},
      {"past it on the ground: not a flight", 2.4f, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_flight_latches();
    g_read.fs2k.set(fs::sim_longitude, c.lon);
    fly(20000, c.height, 3, 3);
    EXPECT_EQ(flight_latches().cruise_reached, c.latched);
    // The descent begins from the climb's top, not from FL250.
    EXPECT_EQ(descent_top_ft(), c.latched ? 20000.0f : 25000.0f);
  }
  // The last case above left the latch clear, so this call sets it afresh with the top at 19960
  // ft. The top then follows the aircraft up to 20040 ft but does not drop with it to 19000 ft.
  fly(19960, 17960, 3, 3);
  EXPECT_EQ(descent_top_ft(), 19960.0f);
  fly(20040, 18040, 3, 3);  // the climb's last feet after the latch
  EXPECT_EQ(descent_top_ft(), 20040.0f);
  fly(19000, 17000, 3, 4);  // the next passage retargets the descent
  EXPECT_EQ(targets.back(), "descent 4");
  EXPECT_EQ(descent_top_ft(), 20040.0f);
  // Latched by the cruise altitude, the descent begins from it.
  reset_flight_latches();
  // Longitude is still 2.4, past the top of descent, yet being within 250 ft of cruise decides the
  // matter: the top is 25000 ft and not the 24800 ft flown.
  fly(24800, 22000, 3, 3);
  EXPECT_TRUE(flight_latches().cruise_reached);
  EXPECT_EQ(descent_top_ft(), 25000.0f);
  g_plan.point_count = 1;  // no route: no top of descent
  EXPECT_FALSE(top_of_descent_passed());
  hooks().top_of_descent_passed = {};
  // The fixture's TearDown resets the hooks but does not name route_services, so the stub is
  // removed here to keep it out of later tests.
  route_services().vnav_points = {};
}

TEST_F(PassageTest, TheCycleReadsTheSameLatchForItsTargets) {
  host.create_all();
  int descents = 0;
  hooks().calc_descent_target_altitude = [&](std::int16_t, bool) { ++descents; };
  // Points 3 to 3 set the latch without a passage, so the one descent calculation counted below
  // comes from the cycle.
  fly(25000, 20000, 3, 3);
  EXPECT_TRUE(flight_latches().cruise_reached);
  cycle.update_Write_FileMaps();
  EXPECT_EQ(descents, 1);
  reset_flight_latches();  // a whole-route clear or a plan load
  // At the old 25000 ft the cycle could latch the cruise again; at 0 ft it cannot, and the count
  // stays at 1.
  g_read.fs2k.set(fs::sim_altitude, 0);
  cycle.update_Write_FileMaps();
  EXPECT_EQ(descents, 1);
}

}  // namespace
}  // namespace nc::test

namespace nc::test {
namespace {

TEST(ProgressDataForm, ThePassageFieldsSitWhereSavedPlansKeepThem) {
  ProgressData p;
  p.from_ident = "WPT02";
  p.dest_ident = "EDDH";
  p.from_alt = 12000;
  p.from_ata = 1435.0f;
  p.dest_fuel = 4.5f;
  const auto bytes = pack(p);
  EXPECT_EQ(static_cast<char>(bytes[0]), 'W');
  EXPECT_EQ(static_cast<char>(bytes[21]), 'E');
  std::int32_t alt = 0;
  float ata = 0;
  // Offsets 25 and 29 are not multiples of four, so the values are copied out and not read in
  // place.
  std::memcpy(&alt, bytes.data() + 25, 4);
  std::memcpy(&ata, bytes.data() + 29, 4);
  EXPECT_EQ(alt, 12000);
  EXPECT_EQ(ata, 1435.0f);
  EXPECT_EQ(unpack_progress_data(bytes), p);
}

}  // namespace
}  // namespace nc::test
