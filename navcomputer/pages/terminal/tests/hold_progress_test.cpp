// Where the aircraft is on the racetrack, the time at the fix and the
// holding time the fuel allows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/terminal/hold_progress.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

namespace fs = blocks::fs2k;

TEST(HoldSide, ArcsInFlyingOrder) {
  struct Case {
    const char* turn;
    float a, b, c, d, aircraft;
    std::int16_t side;
  };
  const Case cases[] = {
      {"R", 315, 45, 135, 225, 10, 1},  {"R", 315, 45, 135, 225, 45, 1},  {"R", 315, 45, 135, 225, 46, 2},
      {"R", 315, 45, 135, 225, 300, 4}, {"R", 315, 45, 135, 225, 315, 4}, {"R", 315, 45, 135, 225, 360, 1},
      {"L", 45, 315, 225, 135, 10, 1},  {"L", 45, 315, 225, 135, 315, 2}, {"L", 45, 315, 225, 135, 46, 4},
      {"R", 315, 225, 135, 45, 10, 0},  // corners of a left-hand pattern flown as right-hand
      {"R", 315, 135, 45, 225, 100, 0},  // out of order
      {"R", 0, 0, 0, 0, 10, 0},          // a pattern of one point
      {"X", 315, 45, 135, 225, 10, 0},
      {"R", 315, 45, 135, 225, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_hold_side(c.a, c.b, c.c, c.d, c.aircraft, c.turn), c.side)
        << c.turn << " " << c.a << " " << c.b << " " << c.c << " " << c.d << " at " << c.aircraft;
}

class HoldProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_holds = {};
    g_hold_count = 1;
    g_plan = FlightPlan{};
    g_fmc.reserves = 0;
    g_read.fs2k = {};
    // A square pattern from the fix at the origin: 10 NM sides, right hand,
    // inbound course north (A south-west corner, B north-west ... in
    // flying order clockwise seen from the centre).
    HoldRecord& h = g_holds[0];
    h.turn_dir = "R";
    const float d = 10.0f / 60.0f;
    h.fix_lat = 0, h.fix_lon = 0;
    h.c1_lat = 0, h.c1_lon = d;
    h.c2_lat = -d, h.c2_lon = d;
    h.c3_lat = -d, h.c3_lon = 0;
    h.hold_alt = 10000;
  }
  void aircraft(float lat, float lon, float gs, int hour, float minute) {
    g_read.fs2k.set(fs::sim_latitude, lat);
    g_read.fs2k.set(fs::sim_longitude, lon);
    g_read.fs2k.set(fs::sim_ground_speed, gs);
    g_read.fs2k.set(fs::sim_hour, hour);
    g_read.fs2k.set(fs::sim_minute, static_cast<std::int32_t>(minute));
  }
  std::int32_t eta() {
    std::int16_t i = 0;
    calc_hold_progress(i);
    return g_holds[0].fix_eta;
  }
  std::int32_t avail() {
    std::int16_t i = 0;
    calc_hold_progress(i);
    return g_holds[0].hold_avail;
  }
};

TEST_F(HoldProgressTest, FixEtaRoundTheRacetrack) {
  // The aircraft on the inbound leg, 7.5 NM (about) before the fix: side 4,
  // straight to the fix; then just past corner 1: the rest of the pattern.
  const float d = 10.0f / 60.0f;
  struct Case {
    float lat, lon, gs;
    int hour, minute;
    std::int32_t eta;
  };
  const Case cases[] = {
      {-0.25f * d, 0, 150, 10, 50, 1051},  // 2.5 NM at 150 kt: 1 minute
      {-0.5f * d, 0, 0, 10, 50, 1051},     // 5 NM at 300 kt: 1 minute
      {-0.5f * d, 0, -5, 23, 59, 0},       // carried into the next day
  };
  for (const Case& c : cases) {
    aircraft(c.lat, c.lon, c.gs, c.hour, static_cast<float>(c.minute));
    EXPECT_EQ(eta(), c.eta) << c.lat << " at " << c.gs;
  }
  // Side 1, just past the fix towards corner 1: about 40 NM to go.
  aircraft(0.0f, 0.01f * d, 240, 10, 50);
  EXPECT_EQ(eta(), 1100);
}

TEST_F(HoldProgressTest, EtaMinutesCarryAndWrap) {
  // On the inbound leg 5 NM before the fix, at ground speeds that make the
  // minutes to go 15, 45 and 9.6.
  const float d = 10.0f / 60.0f;
  struct Case {
    float gs;
    int hour, minute;
    std::int32_t eta;
  };
  const Case cases[] = {
      {20, 10, 50, 1105},  // 15 minutes
      {60.0f / 9.0f, 10, 50, 1135},  // 45 minutes
      {5.0f / 45.0f * 60.0f, 23, 50, 35},  // 45 minutes past 23:50
      {5.0f / 9.6f * 60.0f, 10, 50, 1100},  // 9.6 minutes: 10:59.6 is 11:00
  };
  for (const Case& c : cases) {
    aircraft(-0.5f * d, 0, c.gs, c.hour, static_cast<float>(c.minute));
    EXPECT_EQ(eta(), c.eta) << c.gs;
  }
}

TEST_F(HoldProgressTest, HoldAvailFromFuelRouteFuelAndReserves) {
  g_read.fs2k.set(fs::sim_fuel_weight, 5.0f);
  g_read.fs2k.set(fs::sim_fuel_flow, 1.2f);
  g_plan.point_count = 3;
  g_plan.plan_current_point = 1;
  g_plan.leg_fuel[2] = 1000;
  g_plan.leg_fuel[3] = 2000;
  g_plan.leg_fuel[1] = 9999;  // behind the aircraft
  g_fmc.reserves = 1.0f;
  EXPECT_EQ(avail(), 50);  // 5.0 - 3.0 - 1.0 = 1.0 at 1.2 an hour
  g_fmc.reserves = 0;
  g_read.fs2k.set(fs::sim_fuel_flow, 0.8f);
  EXPECT_EQ(avail(), 230);  // 2.0 at 0.8: 2 h 30 min
  g_fmc.reserves = 2.0f;
  EXPECT_EQ(avail(), 0);
  // No fuel flow from the simulator: both engines of the model, in
  // thousands of pounds per hour.
  g_fmc.reserves = 0;
  g_read.fs2k.set(fs::sim_fuel_flow, 0.0f);
  route_services().calc_fuel_flow = [](std::int32_t altitude, float n1) {
    EXPECT_EQ(altitude, 10000);
    EXPECT_EQ(n1, 65.0f);
    return 1000.0f;
  };
  EXPECT_EQ(avail(), 100);  // 2.0 at 2.0 an hour
  route_services().calc_fuel_flow = nullptr;
}

TEST_F(HoldProgressTest, TinyValuesFromTheSimulatorEndAtOnce) {
  const float d = 10.0f / 60.0f;
  aircraft(-0.5f * d, 0, 1e-20f, 10, 50);
  g_read.fs2k.set(fs::sim_fuel_weight, 5.0f);
  g_read.fs2k.set(fs::sim_fuel_flow, 1e-30f);
  const std::int32_t e = eta();
  EXPECT_GE(e, 0);
  EXPECT_LT(e, 2400);
  EXPECT_LT(e % 100, 60);
  EXPECT_EQ(g_holds[0].hold_avail, kMaxHoldAvail);
}

}  // namespace
}  // namespace nc::test
