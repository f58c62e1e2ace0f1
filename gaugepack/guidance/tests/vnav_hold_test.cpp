// VNAV in a hold: the hold's level (its fix's restriction, else the
// altitude at the hold's start) kept lap after lap until the hold is left,
// whether the hold begins in the cruise, with its top of descent at or
// before the fix or in its exit (then shown at the fix), or in the descent;
// the hold flown at its speed; the descent going on once the hold is left.
#include <cmath>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/tests/vnav_fixture.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "gaugepack/guidance/vnav_modes.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/panel.h"

namespace gp::test::vnav_hold {
namespace {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;

TEST(HoldLevel, TheFixRestrictionElseTheAltitudeAtTheStart) {
  struct Case {
    std::int32_t restriction;
    float alt1, alt2, entry, level;
  };
  const Case cases[] = {
      {0, 0, 0, 15000, 15000},         // none: where the hold began
      {3, 11000, 0, 15000, 11000},     // at: down to it
      {3, 11000, 0, 9000, 11000},      // at: up to it
      {1, 11000, 0, 15000, 15000},     // at or above, above it
      {1, 11000, 0, 9000, 11000},      // at or above, below it
      {2, 11000, 0, 15000, 11000},     // at or below, above it
      {2, 11000, 0, 9000, 9000},       // at or below, below it
      {4, 12000, 8000, 15000, 12000},  // a window: into it
      {4, 8000, 12000, 6000, 8000},
      {4, 8000, 12000, 10000, 10000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hold_level_for(c.restriction, c.alt1, c.alt2, c.entry), c.level)
        << c.restriction << " " << c.alt1 << "/" << c.alt2 << " from " << c.entry;
}

// A route along the equator, the hold at point 1 (50 nm east), the FMC's
// target 3000 ft, the MCP altitude lowered to it; VNAV engaged.
class VnavHold : public Vnav {
 protected:
  void SetUp() override {
    Vnav::SetUp();
    route({0, 50, 100, 150}, 1);
    perf().set(prf::tgt_altitude, 3000.0f);
    perf().set(prf::mcp_altitude, 3000.0f);
    view<BlockId::Panel>().set(pnl::vnav, 1);
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::hold_pt(0).speed, 210);
    plan.set(fp::num_hold_pt, 1);
    plan.set(fp::cur_hold, 0);
    vnav_data.cruise_reached = true;
    sim_sample.sim_ground_speed = 240;
    sim_sample.sim_airspeed = 240;
  }
  void restrict_fix(std::int32_t restriction, std::int32_t alt1) {
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::wpt(1).restriction, restriction);
    plan.set(fp::wpt(1).alt1, alt1);
  }
  void holding(std::int32_t h) {
    perf().set(prf::holding, h);
    view<BlockId::Change>().set(chg::hold_status, h == 0 ? 5 : 1);
  }
  // East nm, heading, altitude and vertical speed; one VNAV cycle.
  void cycle_at(float east, float heading, float altitude, float vs = 0) {
    sim_sample.sim_longitude = east / 60.0f;
    sim_sample.sim_latitude = 0;
    sim_sample.sim_heading_true = heading;
    sim_sample.sim_altitude = altitude;
    sim_sample.sim_vertical_speed = vs;
    vnav_mode_step();
  }
  std::int32_t ap_get(blocks::I32<BlockId::Autopilot> f) { return view<BlockId::Autopilot>().get(f); }
};

TEST_F(VnavHold, ACruiseHoldAtTheTopOfDescentKeepsTheCruiseLevelTillTheExit) {
  // The top of descent 48.4 nm before the last point: 3.4 nm before the fix.
  route({0, 50, 70, 95}, 1);
  perf().set(prf::crz_altitude, 15000.0f);
  vnav_state = 1;
  vnav_data.target_altitude = vnav_data.previous_target = 15000;
  holding(1);
  // Laps round the fix: the top of descent (the fix's own) passed again and
  // again, east- and westbound.
  for (int lap = 0; lap < 3; ++lap) {
    for (float east : {49.0f, 51.0f, 53.0f}) cycle_at(east, 90, 15000);
    for (float east : {53.0f, 51.0f, 49.0f}) cycle_at(east, 270, 15000);
    EXPECT_EQ(vnav_state, 1) << "lap " << lap;
    EXPECT_EQ(ap_get(ap::ap_target_alt), 15000);
    EXPECT_FLOAT_EQ(vnav_data.target_altitude, 15000.0f);
  }
  EXPECT_FALSE(vnav_data.td_passed);
  // Left at the fix, on toward point 2: the descent begins.
  holding(0);
  view<BlockId::Change>().set(chg::current_point, 2);
  view<BlockId::FlightPlan>().set(fp::current_point, 2);
  for (int i = 0; i < 60 && vnav_state == 1; ++i) cycle_at(52, 90, 15000);
  EXPECT_EQ(vnav_state, 2);
}

// A hold flown at the cruise level holds the descent back: a top of
// descent after its arrival (10 nm before its fix), or after it but within its exit (the turn from
// the inbound course onto the next leg, east here, and back onto it: 11.6
// nm for a turn back at 210 kt and FL150, 2 nm straight on, 15.5 nm for a
// turn back at FL250), is shown at the fix, stays there lap after lap and
// the descent begins as the hold is left; one beyond the exit, or a hold
// whose "at" restriction lies under the cruise, leaves the point on the
// route and the descent to it.  The FMC places its own by the same rule.
TEST_F(VnavHold, ACruiseHoldsTopOfDescentIsItsFixWhenItFallsBeforeTheExit) {
  struct Case {
    const char* what;
    float last_nm, cruise_ft, inbound;
    std::int32_t restriction, alt1;
    bool at_fix;
  };
  const Case cases[] = {
      {"3.4 nm before the fix, after the hold's arrival", 95, 15000, 90, 0, 0, true},
      {"12 nm before the fix, before the hold's arrival", 86.4f, 15000, 90, 0, 0, false},
      {"6.6 nm after it, a turn back out of the hold", 105, 15000, 270, 0, 0, true},
      {"6.6 nm after it, a right angle out of the hold", 105, 15000, 0, 0, 0, true},
      {"6.6 nm after it, straight on out of the hold", 105, 15000, 90, 0, 0, false},
      {"16.6 nm after it, a turn back out of the hold", 115, 15000, 270, 0, 0, false},
      {"at FL250, 5.5 nm after it, a turn back out of the hold", 140, 25000, 270, 0, 0, true},
      {"at or above FL110 at the fix, 3.4 nm before it", 95, 15000, 90, 1, 11000, true},
      {"at FL110 at the fix: a hold in the descent", 95, 15000, 90, 3, 11000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vnav_data = VnavData{};
    vnav_data.cruise_reached = true;
    route({0, 50, 70, c.last_nm}, 1);
    restrict_fix(c.restriction, c.alt1);
    perf().set(prf::crz_altitude, c.cruise_ft);
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::hold_pt(0).corner_lat[0], 0.0f);
    plan.set(fp::hold_pt(0).corner_lon[0], 50.0f / 60.0f);
    plan.set(fp::hold_pt(0).inbound_course, c.inbound);
    plan.set(fp::cur_hold, 0);
    vnav_state = 1;
    vnav_data.target_altitude = vnav_data.previous_target = c.cruise_ft;
    holding(1);
    cycle_at(45, 90, c.cruise_ft);
    const float tod_lat = plan.get(fp::vpt[fp::kVptTodLat]), tod_lon = plan.get(fp::vpt[fp::kVptTodLon]) * 60.0f;
    if (!c.at_fix) {
      EXPECT_GT(std::fabs(tod_lon - 50.0f), 1.0f) << "the point where the path puts it, not the fix";
      EXPECT_FALSE(vnav_data.descent_at_hold_exit);
      continue;
    }
    EXPECT_FLOAT_EQ(tod_lat, 0.0f);
    EXPECT_NEAR(tod_lon, 50.0f, 0.01f);
    EXPECT_TRUE(vnav_data.descent_at_hold_exit);
    if (c.restriction == 3) continue;
    // Laps: level, the point at the fix, no descent.
    for (int i = 0; i < 120; ++i) {
      const float east = 49.0f + static_cast<float>(i % 6);
      cycle_at(east, (i / 6) % 2 == 0 ? 90.0f : 270.0f, c.cruise_ft);
    }
    EXPECT_EQ(vnav_state, 1);
    EXPECT_NEAR(plan.get(fp::vpt[fp::kVptTodLon]) * 60.0f, 50.0f, 0.01f);
    // Left at the fix, heading along the inbound course, on toward point 2:
    // the descent begins there and then.
    holding(0);
    plan.set(fp::cur_hold, fp::kNoHold);
    view<BlockId::Change>().set(chg::current_point, 2);
    view<BlockId::FlightPlan>().set(fp::current_point, 2);
    cycle_at(50, c.inbound, c.cruise_ft);
    EXPECT_EQ(vnav_state, 2);
    EXPECT_FALSE(vnav_data.descent_at_hold_exit);
  }
}

TEST_F(VnavHold, ADescentIntoAHoldLevelsAtItsLevelAndGoesOnAfterTheExit) {
  struct Case {
    std::int32_t restriction, alt1;
    float altitude, vs, level;
  };
  const Case cases[] = {
      {0, 0, 9000, -1500, 8800},     // none: 10 s of the descent on, to the 100 ft
      {0, 0, 9020, 0, 9000},
      {1, 6000, 9000, -1500, 8800},  // at or above, above it
      {3, 9000, 9000, -1500, 9000},  // at, at it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.restriction) + " " + std::to_string(c.alt1) + " from " + std::to_string(c.altitude));
    vnav_data = VnavData{};
    vnav_data.cruise_reached = vnav_data.td_passed = true;
    vnav_data.target_altitude = vnav_data.previous_target = 3000;
    vnav_state = 2;
    restrict_fix(c.restriction, c.alt1);
    view<BlockId::Change>().set(chg::current_point, 1);
    view<BlockId::FlightPlan>().set(fp::current_point, 1);
    holding(1);
    cycle_at(45, 90, c.altitude, c.vs);
    EXPECT_FLOAT_EQ(vnav_data.target_altitude, c.level);
    EXPECT_EQ(ap_get(ap::ap_target_alt), static_cast<std::int32_t>(c.level));
    EXPECT_EQ(ap_get(ap::ap_mode), 8);
    EXPECT_EQ(perf().get(prf::spd_var), 210) << "the hold's speed";
    // Captured: level at it, lap after lap.
    vnav_state = 6;
    for (float east : {49.0f, 51.0f, 49.0f, 47.0f}) {
      cycle_at(east, east > 48 ? 90.0f : 270.0f, c.level);
      EXPECT_EQ(vnav_state, 6);
      EXPECT_EQ(ap_get(ap::ap_target_alt), static_cast<std::int32_t>(c.level));
    }
    // Left at the fix, on toward point 2: down on toward the FMC's target.
    holding(0);
    view<BlockId::Change>().set(chg::current_point, 2);
    view<BlockId::FlightPlan>().set(fp::current_point, 2);
    cycle_at(51, 90, c.level);
    EXPECT_EQ(vnav_state, 2);
    EXPECT_EQ(ap_get(ap::ap_target_alt), 3000);
  }
}

TEST_F(VnavHold, AboveTheHoldsAtRestrictionItDescendsInTheHold) {
  // From the cruise and from a descent: down to the "at" at a hold's rate.
  for (std::int32_t start : {1, 2}) {
    SCOPED_TRACE(start);
    vnav_data = VnavData{};
    vnav_data.cruise_reached = true;
    perf().set(prf::crz_altitude, 15000.0f);
    vnav_state = start;
    vnav_data.target_altitude = vnav_data.previous_target = start == 1 ? 15000.0f : 3000.0f;
    restrict_fix(3, 11000);
    holding(1);
    sim_sample.sim_airspeed = 210;  // slowed to the hold's speed (faster, the path gives way to it)
    cycle_at(49, 90, 15000);
    cycle_at(51, 90, 15000);
    EXPECT_EQ(vnav_state, 2);
    EXPECT_EQ(ap_get(ap::ap_target_alt), 11000);
    EXPECT_EQ(ap_get(ap::ap_target_vs), -1000);
  }
}

// A hold begun in the last few hundred feet of a climb or a descent to the
// cruise level, while VNAV already captures that level (states 10 and 11,
// which a new target does not move on): the capture goes to the hold's
// level instead, VNAV staying engaged, and the hold is flown level there;
// never past it, nor back down to it with the MCP altitude above (which
// would switch VNAV off).
// A hold with no restriction met while climbing or descending to a level
// (the cruise, a climb's cap, a descent's floor) close enough that the
// capture to it has begun, or is about to: held at that level, not at where
// the vertical speed of the moment takes the aircraft in 10 s, rounded (a
// climb to FL110 met at 10,620 ft held 10,800 ft under the cruise all the way
// to the top of descent); farther from it, where the 10 s take it.
TEST_F(VnavHold, AHoldMetWithinTheCaptureOfItsLevelIsFlownAtThatLevel) {
  struct Case {
    const char* what;
    float target, altitude, vs, level;
  };
  const Case cases[] = {
      {"climbing to the cruise, 200 ft short of it in 10 s", 11000, 10620, 1300, 11000},
      {"climbing to the cruise, about 250 ft short", 11000, 10590, 960, 11000},
      {"climbing to the cruise, levelled 100 ft under it", 11000, 10900, 0, 11000},
      {"climbing to a cap of 8000 ft", 8000, 7800, 600, 8000},
      {"descending to a floor of 5000 ft", 5000, 5300, -1500, 5000},
      {"descending to a floor, 200 ft over it in 10 s", 5000, 5400, -1200, 5000},
      {"climbing, 300 ft short in 10 s: where the 10 s take it", 11000, 10500, 1200, 10700},
      {"descending, 400 ft over the floor: where the 10 s take it", 5000, 5650, -1500, 5400},
      {"level in the cruise", 15000, 15000, 0, 15000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vnav_data = VnavData{};
    vnav_data.target_altitude = vnav_data.previous_target = c.target;
    view<BlockId::Change>().set(chg::current_point, 1);
    view<BlockId::FlightPlan>().set(fp::current_point, 1);
    holding(1);
    sim_sample.sim_altitude = c.altitude;
    sim_sample.sim_vertical_speed = c.vs;
    const std::optional<float> level = hold_level();
    ASSERT_TRUE(level.has_value());
    EXPECT_FLOAT_EQ(*level, c.level);
    // Kept lap after lap, whatever the target becomes.
    vnav_data.target_altitude = 3000;
    sim_sample.sim_altitude = c.level;
    EXPECT_FLOAT_EQ(hold_level().value_or(0.0f), c.level);
  }
}

TEST_F(VnavHold, AHoldBegunInTheCruiseCaptureLevelsAtTheHoldsLevel) {
  struct Case {
    std::int32_t state, restriction, alt1;
    float altitude, vs, level;
    std::int32_t levelling;  // the VNAV state of the capture to it
  };
  const Case cases[] = {
      {10, 0, 0, 15500, 1167, 15700, 3},   // climbing: 10 s on, to the 100 ft
      {10, 0, 0, 14650, 1800, 15000, 3},
      {11, 0, 0, 16600, -1500, 16400, 4},  // descending to the cruise level
      {10, 3, 15000, 15500, 1167, 15000, 4},  // "at" under the aircraft
      {10, 2, 15600, 15500, 1167, 15600, 3},  // "at or below" under the 10 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " at " + std::to_string(static_cast<int>(c.altitude)) + ", restriction " +
                 std::to_string(c.restriction) + " " + std::to_string(c.alt1));
    vnav_data = VnavData{};
    perf().set(prf::crz_altitude, 16000.0f);
    perf().set(prf::mcp_altitude, 16000.0f);
    perf().set(prf::tgt_altitude, 3000.0f);
    restrict_fix(c.restriction, c.alt1);
    view<BlockId::Change>().set(chg::current_point, 1);
    view<BlockId::FlightPlan>().set(fp::current_point, 1);
    vnav_data.cruise_reached = c.state == 11;
    vnav_data.target_altitude = vnav_data.previous_target = 16000;
    vnav_state = c.state;
    view<BlockId::Autopilot>().set(ap::ap_mode, 8);
    view<BlockId::Autopilot>().set(ap::ap_target_alt, 16000);
    holding(0);
    cycle_at(40, 90, c.altitude, c.vs);
    EXPECT_EQ(vnav_state, c.state);
    holding(1);
    cycle_at(41, 90, c.altitude, c.vs);
    EXPECT_EQ(vnav_state, c.levelling);
    EXPECT_EQ(ap_get(ap::ap_mode), 8);
    EXPECT_EQ(ap_get(ap::ap_target_alt), static_cast<std::int32_t>(c.level));
    EXPECT_EQ(perf().get(prf::spd_var), 210) << "the hold's speed";
    // Captured (the vertical guidance moves 3 and 4 on to 5 and 6): level
    // there lap after lap, VNAV engaged.
    vnav_state = c.levelling + 2;
    for (float east : {49.0f, 51.0f, 49.0f, 47.0f}) {
      cycle_at(east, east > 48 ? 90.0f : 270.0f, c.level);
      EXPECT_EQ(view<BlockId::Panel>().get(pnl::vnav), 1);
      EXPECT_EQ(ap_get(ap::ap_target_alt), static_cast<std::int32_t>(c.level));
    }
  }
}

}  // namespace
}  // namespace gp::test::vnav_hold
