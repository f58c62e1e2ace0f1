// VNAV: the target altitude, the state transitions, the MCP disconnect, the
// phase and statuses, the log, and the flight steps with their speeds.
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "gaugepack/guidance/vnav_modes.h"
#include "gaugepack/guidance/vnav_state.h"
#include "gaugepack/guidance/tests/vnav_fixture.h"
#include "platform/winsys/paths.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"
#include "sharedblocks/tests/descent_cases.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;

TEST_F(Vnav, TargetAltitude) {
  const struct { float tgt, mcp, crz, altitude, target; } cases[] = {
      {11000, 8000, 15000, 5000, 8000},   {11000, 8000, 15000, 10800, 11000}, {11000, 8000, 15000, 10799, 8000},
      {11000, 14000, 15000, 12000, 14000}, {25000, 31000, 25000, 20000, 25000}, {11000, 31000, 15000, 5000, 11000},
      {11000, 20000, 15000, 12000, 15000},  // never above the cruise altitude
  };
  for (const auto& c : cases) {
    perf().set(prf::tgt_altitude, c.tgt);
    perf().set(prf::mcp_altitude, c.mcp);
    perf().set(prf::crz_altitude, c.crz);
    sim_sample.sim_altitude = c.altitude;
    EXPECT_EQ(vnav_target_altitude_step(), c.target) << c.tgt << " " << c.mcp << " " << c.altitude;
  }
  perf().set(prf::step_altitude, 31000);
  perf().set(prf::mcp_altitude, 29000);
  sim_sample.sim_altitude = 27000;
  EXPECT_EQ(step_climb_target_altitude(), 29000.0f);
  sim_sample.sim_altitude = 32000;
  EXPECT_EQ(step_climb_target_altitude(), 31000.0f);
}

TEST_F(Vnav, StateTransitions) {
  // Cruise at 15000 ft; T the target, P the previous target.
  const struct { std::int32_t state; float altitude, T, P; bool passed; std::int32_t next; } cases[] = {
      {-1, 5000, 8000, 8000, false, 0},  {0, 9000, 8000, 8000, false, 2},   {2, 7000, 8000, 8000, false, 0},
      {0, 7800, 8000, 8000, false, 5},   {0, 7800, 8000, 8000, true, 6},    {2, 14800, 15000, 15000, false, 1},
      {1, 14000, 15000, 15000, false, 5}, {1, 14000, 15000, 15000, true, 6}, {1, 14900, 15000, 15000, true, 1},
      {3, 7000, 9000, 8000, false, 0},   {3, 7000, 8000, 8000, false, 3},   {5, 8000, 9000, 8000, false, 0},
      {5, 14800, 8000, 8000, false, 1},  {5, 8000, 8000, 8000, false, 5},   {4, 9000, 7000, 8000, false, 2},
      {4, 9000, 8000, 8000, false, 4},   {6, 9000, 7000, 8000, false, 2},   {6, 15200, 8000, 8000, false, 1},
      {6, 9000, 8000, 8000, false, 6},   {10, 5000, 8000, 7000, false, 10}, {11, 5000, 8000, 7000, false, 11},
      {16, 5000, 8000, 7000, false, 16}, {7, 5000, 8000, 8000, false, -1},  {12, 5000, 8000, 8000, false, -1},
      {15, 5000, 8000, 8000, false, -1},
  };
  for (const auto& c : cases) {
    vnav_state = c.state;
    vnav_data.target_altitude = c.T;
    vnav_data.previous_target = c.P;
    vnav_data.td_passed = c.passed;
    sim_sample.sim_altitude = c.altitude;
    vnav_state_transitions();
    EXPECT_EQ(vnav_state, c.next) << c.state << " at " << c.altitude;
  }
}

TEST_F(Vnav, McpDisconnectHoldsSpeedOrMachAndLogsNothing) {
  const struct { float altitude; std::int32_t spd_hold, spd_var, mach_hold; float mach_var; } cases[] = {
      {9000, 1, 245, 0, 0.0f}, {28000, 0, 0, 1, 0.74f}};
  for (const auto& c : cases) {
    auto panel = view<BlockId::Panel>();
    panel.set(pnl::vnav, 1);
    vnav_state = 0;
    vnav_data.last_logged = 0;
    perf().set(prf::tgt_altitude, 30000.0f);
    perf().set(prf::crz_altitude, 35000.0f);
    perf().set(prf::mcp_altitude, c.altitude - 1000);
    // A target kept from before (no step trigger of 0 or 1) still above.
    perf().set(prf::step_trigger, 2);
    vnav_data.target_altitude = vnav_data.previous_target = c.altitude + 2000;
    sim_sample.sim_altitude = c.altitude;
    sim_sample.sim_airspeed = 245.7f;
    sim_sample.sim_mach = 0.74f;
    vnav_mode_step();
    EXPECT_EQ(panel.get(pnl::vnav), 0);
    EXPECT_EQ(view<BlockId::Autopilot>().get(blocks::autopilot::ap_mode), 4) << "the vertical guidance holds the altitude";
    EXPECT_EQ(perf().get(prf::alt_hold), 1);
    EXPECT_EQ(perf().get(prf::alt_var), static_cast<std::int32_t>(c.altitude));
    EXPECT_EQ(perf().get(prf::spd_hold), c.spd_hold);
    EXPECT_EQ(perf().get(prf::spd_var), c.spd_var);
    EXPECT_EQ(perf().get(prf::mach_hold), c.mach_hold);
    EXPECT_FLOAT_EQ(perf().get(prf::mach_var), c.mach_var);
    EXPECT_EQ(fmc_link.pending_panel_code, 3);
    EXPECT_EQ(log(), "");  // not logged this cycle
  }
}

TEST_F(Vnav, PhaseTable) {
  perf().set(prf::tr_alt, 1500);
  const struct { std::int32_t state; float agl, altitude; std::int32_t sel, rating, clbtype, mode; } cases[] = {
      {0, 1000, 1000, 999, 24, 0, 1},  {0, 1000, 1000, 999, 22, 0, 2},   {3, 1000, 1000, 999, 20, 0, 2},
      {0, 1000, 1000, 30, 24, 0, 2},   {10, 2000, 16000, 999, 24, 0, 6}, {12, 2000, 9000, 999, 24, 0, 3},
      {14, 2000, 9000, 999, 24, 1, 4}, {1, 0, 0, 999, 24, 0, 5},         {6, 0, 0, 999, 24, 0, 5},
      {7, 0, 0, 999, 24, 0, 7},        {2, 0, 0, 999, 24, 0, 0},         {-1, 0, 0, 999, 24, 0, 0},
  };
  for (const auto& c : cases) {
    vnav_state = c.state;
    sim_sample.sim_height_agl = c.agl;
    sim_sample.sim_altitude = c.altitude;
    perf().set(prf::sel, c.sel);
    perf().set(prf::eng_rating, c.rating);
    perf().set(prf::clbtype, c.clbtype);
    vnav_phase_step();
    EXPECT_EQ(perf().get(prf::vnav_mode), c.mode) << c.state;
  }
}

TEST_F(Vnav, Statuses) {
  auto c = view<BlockId::Change>();
  auto panel = view<BlockId::Panel>();
  const struct { std::int32_t vnav, state, climb, cruise, descent; } cases[] = {
      {1, 3, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 16, 0, 0, 1}, {-1, 16, 0, 0, 1}, {-1, 0, 0, 0, 0}, {1, 11, 0, 0, 1},
      {0, 11, 0, 0, 0}};
  for (const auto& k : cases) {
    panel.set(pnl::vnav, k.vnav);
    vnav_state = k.state;
    vnav_status_step();
    EXPECT_EQ(c.get(chg::climb_status), k.climb) << k.vnav << " " << k.state;
    EXPECT_EQ(c.get(chg::cruise_status), k.cruise);
    EXPECT_EQ(c.get(chg::descent_status), k.descent);
  }
}

TEST_F(Vnav, LogsEachChangeOnce) {
  auto panel = view<BlockId::Panel>();
  panel.set(pnl::vnav, 0);
  panel.set(pnl::lvl_change, 0);
  panel.set(pnl::n1_request, 0);
  vnav_data.last_logged = 2;
  for (int i = 0; i < 3; ++i) vnav_mode_step();
  EXPECT_EQ(log(), "Current VNAV Mode - -1\n");
  // An unopenable file: the line is lost, the value counts as logged.
  std::filesystem::remove(root / "PerformanceGauge.txt");
  std::filesystem::create_directory(root / "PerformanceGauge.txt");
  vnav_data.last_logged = 5;
  vnav_mode_step();
  EXPECT_EQ(vnav_data.last_logged, -1);
  // A FIFO in its place does not hold the cycle.
  std::filesystem::remove(root / "PerformanceGauge.txt");
  ASSERT_EQ(::mkfifo((root / "PerformanceGauge.txt").c_str(), 0600), 0);
  vnav_data.last_logged = 5;
  vnav_mode_step();
  EXPECT_EQ(vnav_data.last_logged, -1);
  // A link planted in its place is not followed: the file it names, even
  // one past the log's limit, is left as it is.
  std::filesystem::remove(root / "PerformanceGauge.txt");
  const auto other = root / "other.txt";
  std::ofstream(other) << std::string(static_cast<std::size_t>(kVnavLogLimitBytes), 'y');
  std::filesystem::create_symlink(other, root / "PerformanceGauge.txt");
  vnav_data.last_logged = 5;
  vnav_mode_step();
  EXPECT_EQ(vnav_data.last_logged, -1);
  EXPECT_EQ(static_cast<long>(std::filesystem::file_size(other)), kVnavLogLimitBytes);
  std::filesystem::remove(other);
  // Below its limit the log grows; at it, it starts again with the new line.
  std::filesystem::remove(root / "PerformanceGauge.txt");
  for (const long size : {kVnavLogLimitBytes - 1, kVnavLogLimitBytes, 4 * kVnavLogLimitBytes}) {
    std::filesystem::remove(root / "PerformanceGauge.txt");
    std::ofstream(root / "PerformanceGauge.txt") << std::string(static_cast<std::size_t>(size), 'x');
    vnav_data.last_logged = 5;
    vnav_mode_step();
    const auto after = static_cast<long>(std::filesystem::file_size(root / "PerformanceGauge.txt"));
    if (size < kVnavLogLimitBytes)
      EXPECT_EQ(after, size + 23) << size;
    else
      EXPECT_EQ(log(), "Current VNAV Mode - -1\n") << size;
  }
}

TEST_F(Vnav, SpeedTargetsUnderTheRestriction) {
  auto panel = view<BlockId::Panel>();
  panel.set(pnl::lnav, 0);
  perf().set(prf::clbspd, 280);
  perf().set(prf::tr_alt, 1500);
  perf().set(prf::desspd, 290);
  const struct { float altitude, target; std::int32_t climb, descent; } cases[] = {
      {9000, 8000, 250, 250}, {10000, 8000, 250, 250}, {11500, 8000, 280, 250}, {11600, 8000, 280, 290},
      {11000, 10000, 280, 290}};
  for (const auto& c : cases) {
    vnav_data.descent_speed_memory = 0;
    sim_sample.sim_altitude = c.altitude;
    vnav_data.target_altitude = c.target;
    EXPECT_EQ(climb_speed_target(), c.climb) << c.altitude;
    EXPECT_EQ(descent_speed_target(), c.descent) << c.altitude;
  }
  // The descent memory only falls (at 15,000 ft, where MMO lies above
  // 270 kt: at 20,000 ft MMO less 5 kt, 246 kt, is the most).
  vnav_data.descent_speed_memory = 0;
  sim_sample.sim_altitude = 20000;
  perf().set(prf::desspd, 270);
  EXPECT_EQ(descent_speed_target(), 246);
  vnav_data.descent_speed_memory = 0;
  sim_sample.sim_altitude = 15000;
  perf().set(prf::desspd, 270);
  EXPECT_EQ(descent_speed_target(), 270);
  perf().set(prf::desspd, 300);
  EXPECT_EQ(descent_speed_target(), 270);
  // A finished hold (status 5, no record) gives no hold speed (at
  // 11,000 ft, where neither the restriction nor MMO holds the climb's 280 kt).
  sim_sample.sim_altitude = 11000;
  view<BlockId::Change>().set(chg::hold_status, 5);
  view<BlockId::FlightPlan>().set(fp::cur_hold, fp::kNoHold);
  EXPECT_EQ(climb_speed_target(), 280);
  view<BlockId::FlightPlan>().set(fp::cur_hold, 1);
  view<BlockId::FlightPlan>().set(fp::hold_pt(1).speed, 210);
  EXPECT_EQ(climb_speed_target(), 210);
  EXPECT_EQ(descent_speed_target(), 210);
}

TEST_F(Vnav, PathDescentVerticalSpeed) {
  // Down to 3000 ft by 5 nm before the reference point, d nm ahead, never
  // steeper than the aircraft's 2000 ft/min.
  const struct { float altitude, d, gs; std::int32_t vs; } cases[] = {
      {8000, 30, 240, -800},     // the path's own rate
      {20000, 30, 300, -2000},   // far above the path (the formula's -3400)
      {20000, 10, 300, -2000},
      {8000, 4, 240, -2000},     // the 5 nm passed, still above the target
      {8000, 4.5f, 0, -2000},
      {3000, 4, 240, 0},         // at the target
      {8000, 30, 0, 0},          // no ground speed
  };
  for (const auto& c : cases) {
    route({0, c.d}, 1);
    perf().set(prf::tgt_altitude, 3000.0f);
    perf().set(prf::crz_altitude, 25000.0f);
    perf().set(prf::destype, 0);
    vnav_data.target_altitude = 3000;
    sim_sample.sim_altitude = c.altitude;
    sim_sample.sim_ground_speed = c.gs;
    descent_step();
    auto a = view<BlockId::Autopilot>();
    EXPECT_EQ(a.get(ap::ap_mode), 10);
    EXPECT_NEAR(a.get(ap::ap_target_vs), c.vs, 10) << c.altitude << " " << c.d << " " << c.gs;
    EXPECT_EQ(vnav_state, 2);
    EXPECT_EQ(view<BlockId::Change>().get(chg::vguid_flag), 1);
  }
}

TEST_F(Vnav, PathCaptureWithin50Feet) {
  route({0, 30}, 1);
  perf().set(prf::tgt_altitude, 3000.0f);
  const float path = static_cast<float>(25 * 5280 * std::tan(3 * 3.14159265358979 / 180) + 3000);
  vnav_state = 16;
  sim_sample.sim_altitude = path + 400;
  path_capture_step();
  EXPECT_EQ(vnav_state, 16);
  EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_target_vs), -1000);
  sim_sample.sim_altitude = path + 40;
  path_capture_step();
  EXPECT_EQ(vnav_state, 2);
  EXPECT_EQ(view<BlockId::Change>().get(chg::descent_capture), 3);
}

TEST_F(Vnav, TopOfDescentPointWarningAndPassage) {
  // Cruise at 15000 ft toward a 3000 ft target: the point lies about 40 nm
  // before the last of four points 50 nm apart.
  route({0, 50, 100, 150}, 1);
  perf().set(prf::tgt_altitude, 3000.0f);
  perf().set(prf::mcp_altitude, 3000.0f);
  vnav_state = 1;
  sim_sample.sim_altitude = 15000;
  sim_sample.sim_heading_true = 90;
  sim_sample.sim_longitude = 10.0f / 60.0f;
  auto plan = view<BlockId::FlightPlan>();
  plan.set(fp::vpt[fp::kVptTodLat], -90.0f);
  top_of_descent_step();
  const float lon = plan.get(fp::vpt[fp::kVptTodLon]) * 60.0f;
  const float D = (15000.0f - 3000.0f) / std::tan(0.05235983f) / 5280.0f + 5.0f;
  EXPECT_NEAR(lon, 150.0f - D, 0.5f);
  EXPECT_NEAR(plan.get(fp::vpt[fp::kVptTodLat]), 0.0f, 1e-3);
  // Not again for 49 calls.
  plan.set(fp::vpt[fp::kVptTodLon], 1.0f);
  for (int i = 0; i < 49; ++i) top_of_descent_step();
  EXPECT_EQ(plan.get(fp::vpt[fp::kVptTodLon]), 1.0f);
  top_of_descent_step();
  EXPECT_NEAR(plan.get(fp::vpt[fp::kVptTodLon]) * 60.0f, 150.0f - D, 0.5f);
  // Within 5 nm: the warning once.
  sim_sample.sim_longitude = (150.0f - D - 4.0f) / 60.0f;
  view<BlockId::Change>().set(chg::panel_change, 0);
  top_of_descent_step();
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::descent_warning), 1);
  EXPECT_EQ(view<BlockId::Change>().get(chg::panel_change), 3);
  EXPECT_EQ(vnav_state, 1);
  // Passed: the descent starts, the MCP altitude being below the cruise.
  sim_sample.sim_longitude = (150.0f - D + 1.0f) / 60.0f;
  plan.set(fp::current_point, 3);
  view<BlockId::Change>().set(chg::current_point, 3);
  top_of_descent_step();
  EXPECT_TRUE(vnav_data.td_passed);
  EXPECT_EQ(vnav_state, 2);
  // Not lowered: cruise stays.
  vnav_state = 1;
  perf().set(prf::mcp_altitude, 15000.0f);
  top_of_descent_step();
  EXPECT_EQ(vnav_state, 1);
}

// The table the FMC's test computes too: cruising at the cruise altitude
// a mile past the origin, the gauge places its top of descent where the
// FMC places its own.
TEST_F(Vnav, TopOfDescentWhereTheFmcPlacesIt) {
  auto plan = view<BlockId::FlightPlan>();
  for (const descent_cases::Case& c : descent_cases::cases()) {
    SCOPED_TRACE(c.what);
    vnav_data = VnavData{};
    std::vector<float> nm;
    for (const descent_cases::Point& p : c.points) nm.push_back(p.nm);
    route(nm, 1);
    perf().set(prf::descent_pt, c.reference);
    perf().set(prf::tgt_altitude, static_cast<float>(c.target_ft));
    perf().set(prf::crz_altitude, static_cast<float>(c.cruise_ft));
    perf().set(prf::desspd, c.descent_kt);
    plan.set(fp::dest_alt, c.destination_ft);
    sim_sample.sim_altitude = static_cast<float>(c.cruise_ft);
    sim_sample.sim_longitude = 1.0f / 60.0f;
    sim_sample.sim_heading_true = 90;
    top_of_descent_point(1);
    EXPECT_NEAR(plan.get(fp::vpt[fp::kVptTodLon]) * 60.0f, descent_cases::top_of_descent_nm(c), 0.02);
    EXPECT_NEAR(plan.get(fp::vpt[fp::kVptTodLat]), 0.0f, 1e-3);
  }
}

TEST_F(Vnav, TopOfDescentAfterAReversalIsPassedOnlyWhenItsLegIsFlown) {
  // East to P1 (50 nm), then back west to P2 (20 nm): from 15000 ft to
  // 10000 ft the point lies 23 nm before P2, on the leg back, at 43 nm.
  route({0, 50, 20}, 1);
  perf().set(prf::tgt_altitude, 10000.0f);
  perf().set(prf::mcp_altitude, 3000.0f);
  vnav_state = 1;
  sim_sample.sim_altitude = 15000;
  auto plan = view<BlockId::FlightPlan>();
  plan.set(fp::vpt[fp::kVptTodLat], -90.0f);
  struct Case {
    const char* what;
    float lon_nm, heading;
    std::int32_t active;
    bool passed;
  };
  const Case cases[] = {
      {"outbound, the point behind but 35 nm to go", 45, 90, 1, false},
      {"inbound, short of the point", 45, 270, 2, false},
      {"inbound, past the point", 42, 270, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_sample.sim_longitude = c.lon_nm / 60.0f;
    sim_sample.sim_heading_true = c.heading;
    plan.set(fp::current_point, c.active);
    view<BlockId::Change>().set(chg::current_point, c.active);
    top_of_descent_step();
    EXPECT_NEAR(plan.get(fp::vpt[fp::kVptTodLon]) * 60.0f, 43.1f, 0.5f);
    EXPECT_EQ(vnav_data.td_passed, c.passed);
    EXPECT_EQ(vnav_state, c.passed ? 2 : 1);
  }
}

// A descent along the equator: P1 (20 nm) sequenced at the start of its
// turn, the FMC's target already the next constraint, P2 at 4000 ft.
class VnavFloor : public Vnav {
 protected:
  void SetUp() override {
    Vnav::SetUp();
    route({0, 20, 30, 50}, 2);
    constrain(1, 1, 6000);
    constrain(3, 3, 4000);
    perf().set(prf::descent_pt, 3);
    perf().set(prf::tgt_altitude, 4000.0f);
    perf().set(prf::mcp_altitude, 3000.0f);
    perf().set(prf::crz_altitude, 19000.0f);
    vnav_data.cruise_reached = true;
    fly_at(17, 90, 6100);
  }
  void constrain(std::int32_t i, std::int32_t restriction, std::int32_t alt1, std::int32_t alt2 = 0) {
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::wpt(i).restriction, restriction);
    plan.set(fp::wpt(i).alt1, alt1);
    plan.set(fp::wpt(i).alt2, alt2);
  }
  void fly_at(float east_nm, float heading, float altitude, float north_nm = 0) {
    sim_sample.sim_longitude = east_nm / 60.0f;
    sim_sample.sim_latitude = north_nm / 60.0f;
    sim_sample.sim_heading_true = heading;
    sim_sample.sim_altitude = altitude;
  }
};

TEST_F(VnavFloor, SequencedPointKeepsItsFloorTillAbeam) {
  // restriction and altitudes of P1; where (nm east and north of the
  // equator, true heading) round a fly-by turn of 2 nm radius onto north.
  const struct { std::int32_t restriction, alt1, alt2; float east, north, heading, target; } cases[] = {
      {1, 6000, 0, 17, 0, 90, 6000},     // ahead: its floor, not the next constraint
      {4, 8000, 6000, 17, 0, 90, 6000},  // a window's lower altitude
      {3, 6000, 0, 17, 0, 90, 6000},
      {1, 6000, 0, 18.765f, 0.152f, 67.5f, 6000},  // a quarter round the turn
      {1, 6000, 0, 19.848f, 1.235f, 22.5f, 4000},  // past half-way: passed
      {1, 6000, 0, 20.5f, 0, 90, 4000},            // straight on past it
      {2, 6000, 0, 17, 0, 90, 4000},     // at or below: no floor
      {1, 3000, 0, 17, 0, 90, 4000},     // a floor under the target
  };
  for (const auto& c : cases) {
    vnav_data.floor_passed = {};
    constrain(1, c.restriction, c.alt1, c.alt2);
    fly_at(c.east, c.heading, 6100, c.north);
    EXPECT_EQ(vnav_target_altitude_step(), c.target) << c.restriction << " at " << c.east << " heading " << c.heading;
  }
  // Passed stays passed while it is the point sequenced last.
  constrain(1, 1, 6000);
  fly_at(20.5f, 90, 6100);
  EXPECT_EQ(vnav_target_altitude_step(), 4000.0f);
  fly_at(19.5f, 90, 6100);
  EXPECT_EQ(vnav_target_altitude_step(), 4000.0f);
  // Climbing, a floor ahead is no target.
  vnav_data.floor_passed = {};
  perf().set(prf::mcp_altitude, 9000.0f);
  fly_at(17, 90, 3000);
  EXPECT_EQ(vnav_target_altitude_step(), 4000.0f);
}

TEST_F(VnavFloor, KeptAcrossTheSequencingOfAFlyByTurn) {
  // P1 (20 nm east, at or above 6000 ft), then a left turn onto north to P2,
  // 10 nm on, at 4000 ft.  The lateral guidance sequences P1 where its turn
  // begins (2.25 nm radius at 200 kt); the FMC answers with P2's altitude.
  route({0, 20, 20}, 1);
  view<BlockId::FlightPlan>().set(fp::wpt(2).lat, 10.0f / 60.0f);
  constrain(2, 3, 4000);
  constrain(3, 0, 0);
  perf().set(prf::descent_pt, 1);
  perf().set(prf::tgt_altitude, 6000.0f);
  perf().set(prf::holding, 0);
  view<BlockId::FlightPlan>().set(fp::cur_hold, fp::kNoHold);
  view<BlockId::Panel>().set(pnl::lnav, 1);
  lateral = LateralState{};
  sim_sample.sim_tas = 200;
  sim_sample.sim_magvar = 0;
  auto current = [&] { return view<BlockId::Change>().get(chg::current_point); };
  float east = 14;
  for (; east < 20 && current() == 1; east += 0.05f) {
    fly_at(east, 90, 6000);
    lnav_leg_step();
  }
  ASSERT_EQ(current(), 2);
  EXPECT_LT(east, 18.5f);  // where the turn begins, 2 nm before P1
  perf().set(prf::descent_pt, 2);
  perf().set(prf::tgt_altitude, 4000.0f);
  // Round the turn: its centre 2.25 nm north of the inbound leg.
  const float r = 2.25f, pi = 3.14159265f;
  for (float turned = 0; turned <= 90; turned += 10) {
    const float a = (turned - 90) * pi / 180;  // from the centre to the aircraft
    fly_at(20 - r + r * std::cos(a), 90 - turned, 6000, r + r * std::sin(a));
    EXPECT_EQ(vnav_target_altitude_step(), turned < 45 ? 6000.0f : 4000.0f) << turned << " degrees round";
  }
}

TEST_F(VnavFloor, EveryFloorAheadOfTheReferencePointCounts) {
  // The FMC passed over P2 ("at or above" 7000 ft predicted higher): its
  // floor holds too, past P1; none beyond the reference point does.
  constrain(2, 1, 7000);
  EXPECT_EQ(descent_floor(), 7000.0f);
  fly_at(21, 90, 8000);
  EXPECT_EQ(vnav_target_altitude_step(), 7000.0f);
  perf().set(prf::descent_pt, 1);
  EXPECT_EQ(descent_floor(), std::nullopt);
}

TEST_F(VnavFloor, TheClimbKeepsItsRestrictionsTillTheCruise) {
  // Climbing to FL190: the FMC's target the "at" (or "at or below", or a
  // window) of the active point P2, and an "at or above" 10000 at P3 beyond.
  // Just past the target the climb holds it; no later floor draws it up.
  const struct { std::int32_t restriction, alt1, alt2; float target; } cases[] = {
      {3, 5000, 0, 5000}, {2, 5000, 0, 5000}, {4, 6000, 5000, 5500}};
  constrain(1, 0, 0);
  constrain(3, 1, 10000);
  perf().set(prf::mcp_altitude, 19000.0f);
  view<BlockId::Panel>().set(pnl::vnav, 1);
  for (const auto& c : cases) {
    vnav_data = VnavData{};
    vnav_state = 0;
    constrain(2, c.restriction, c.alt1, c.alt2);
    perf().set(prf::tgt_altitude, c.target);
    sim_sample.sim_height_agl = 3000;
    for (float alt : {c.target - 300, c.target + 1, c.target + 150}) {
      fly_at(22, 90, alt);
      vnav_mode_step();
      EXPECT_EQ(vnav_data.target_altitude, c.target) << c.restriction << " at " << alt << " ft";
    }
    EXPECT_NE(vnav_state, 0) << c.restriction;  // level at the restriction, not climbing on
    EXPECT_FALSE(vnav_data.cruise_reached);
  }
  // Reached the cruise, the targets are the descent's: floors hold there.
  fly_at(22, 90, 18800);
  vnav_mode_step();
  EXPECT_TRUE(vnav_data.cruise_reached);
  perf().set(prf::tgt_altitude, 4000.0f);
  fly_at(22, 90, 9000);
  EXPECT_EQ(vnav_route_target(), 10000.0f);
  // A landing ends it: the next take-off climbs again.
  sim_sample.sim_height_agl = 0;
  vnav_mode_step();
  EXPECT_FALSE(vnav_data.cruise_reached);
}

TEST_F(VnavFloor, APassedPointIsForgottenWhenTheRouteIsIndexedAnew) {
  // P1 passed; then a new route (a direct-to, an activation) puts another
  // point, still ahead, at index 1 with the same active index: its floor
  // holds.  The same point at the same index stays passed.
  fly_at(20.5f, 90, 6100);
  EXPECT_EQ(vnav_route_target(), 4000.0f);
  fly_at(19.5f, 90, 6100);
  EXPECT_EQ(vnav_route_target(), 4000.0f);
  auto plan = view<BlockId::FlightPlan>();
  plan.set(fp::wpt(1).lon, 25.0f / 60.0f);  // P1 moved on, ahead
  EXPECT_EQ(vnav_route_target(), 6000.0f);
  plan.set(fp::wpt(1).lon, 18.0f / 60.0f);  // behind again: passed anew
  EXPECT_EQ(vnav_route_target(), 4000.0f);
}

TEST_F(VnavFloor, LevelsOffAtTheFloorEngagedThenDescendsOncePassed) {
  auto panel = view<BlockId::Panel>();
  panel.set(pnl::vnav, 1);
  vnav_state = 2;
  vnav_data.target_altitude = vnav_data.previous_target = 6000;
  sim_sample.sim_vertical_speed = -1500;
  sim_sample.sim_ground_speed = 200;
  fly_at(17, 90, 7400);  // within 1500 ft of the floor
  vnav_mode_step();
  auto a = view<BlockId::Autopilot>();
  EXPECT_EQ(vnav_state, 4);
  EXPECT_EQ(a.get(ap::ap_mode), 8);
  EXPECT_EQ(a.get(ap::ap_target_alt), 6000);
  EXPECT_EQ(panel.get(pnl::vnav), 1);
  // Captured and level; the point abeam: on down to the next constraint.
  vnav_state = 6;
  sim_sample.sim_vertical_speed = 0;
  fly_at(20.2f, 90, 6000);
  vnav_mode_step();
  EXPECT_EQ(vnav_state, 2);
  EXPECT_EQ(a.get(ap::ap_mode), 10);
  EXPECT_EQ(a.get(ap::ap_target_alt), 4000);
  EXPECT_LT(a.get(ap::ap_target_vs), 0);
}

// A climb to FL150 along the equator: each profile's points 10 nm apart
// (P1 at 10 nm), in the climb's phase, then a descent point with an "at"
// 3000 ft.  The FMC's target is its own: the first "at", "at or below" or
// window's middle from the active point, else the cruise altitude; the
// lateral guidance sequences each point 1.5 nm before it.
class VnavClimb : public VnavFloor {
 protected:
  struct Point {
    std::int32_t restriction, alt1, alt2;
  };
  std::vector<Point> points;
  void profile(std::initializer_list<Point> climb) {
    points.assign(climb);
    std::vector<float> nm{0};
    for (std::size_t i = 0; i <= points.size(); ++i) nm.push_back(10.0f * static_cast<float>(i + 1));
    route({}, 0);
    auto plan = view<BlockId::FlightPlan>();
    for (std::size_t i = 0; i < nm.size(); ++i) {
      const auto k = static_cast<std::int32_t>(i);
      plan.set(fp::wpt(i).lat, 0.0f);
      plan.set(fp::wpt(i).lon, nm[i] / 60.0f);
      plan.set(fp::wpt(i).phase, i <= points.size() ? 1 : 3);
      if (i == 0) constrain(0, 3, -11);  // the departure airport, ahead of the runway's start
      else if (i <= points.size()) constrain(k, points[i - 1].restriction, points[i - 1].alt1, points[i - 1].alt2);
      else constrain(k, 3, 3000);
    }
    plan.set(fp::num_wpt, static_cast<std::int32_t>(nm.size()) - 1);
    plan.set(fp::wpt(0).lon, 0.5f / 60.0f);
    perf().set(prf::crz_altitude, 15000.0f);
    vnav_data = VnavData{};
  }
  // The aircraft `east` nm along; the active point and the FMC's target
  // as they are there.
  void fly_to(float east, float altitude) {
    std::int32_t active = 1;
    while (active <= static_cast<std::int32_t>(points.size()) && east > 10.0f * static_cast<float>(active) - 1.5f) ++active;
    view<BlockId::Change>().set(chg::current_point, active);
    view<BlockId::FlightPlan>().set(fp::current_point, active);
    float fmc = 15000;
    for (std::size_t k = static_cast<std::size_t>(active); k <= points.size(); ++k) {
      const Point& p = points[k - 1];
      if (p.restriction == 2 || p.restriction == 3) fmc = static_cast<float>(p.alt1);
      if (p.restriction == 4) fmc = static_cast<float>(p.alt1 + p.alt2) / 2.0f;
      if (p.restriction >= 2) break;
    }
    perf().set(prf::tgt_altitude, fmc);
    fly_at(east, 90, altitude);
  }
};

TEST_F(VnavClimb, EachRestrictionHoldsTillItsPointIsAbeam) {
  const struct {
    const char* what;
    std::initializer_list<Point> climb;
    // Where, at what altitude, and the altitude the climb may go to there.
    std::initializer_list<std::array<float, 3>> path;
  } cases[] = {
      {"at or above, window, at or above, at",
       {{1, 3000, 0}, {4, 4000, 6000}, {1, 7000, 0}, {3, 10000, 0}},
       {{0.2f, 0, 5000}, {1, 100, 5000}, {9, 3200, 5000}, {18.6f, 5000, 5000}, {19.9f, 5000, 5000}, {20.1f, 5000, 10000},
        {38.6f, 10000, 10000}, {39.9f, 10000, 10000}, {40.1f, 10000, 15000}}},
      {"a lower ceiling further on caps an earlier one",
       {{2, 9000, 0}, {1, 4000, 0}, {2, 6000, 0}},
       {{5, 2000, 6000}, {19, 4500, 6000}, {29, 6000, 6000}, {30.5f, 6000, 15000}}},
      {"at, then at or below",
       {{3, 5000, 0}, {2, 8000, 0}},
       {{5, 2000, 5000}, {9, 5000, 5000}, {10.5f, 5000, 8000}, {19, 8000, 8000}, {20.5f, 8000, 15000}}},
      {"windows: each one's middle held past its sequencing",
       {{4, 6000, 8000}, {4, 9000, 12000}},
       {{5, 3000, 7000}, {9, 7000, 7000}, {10.5f, 7000, 10500}, {19, 10500, 10500}, {21, 10500, 15000}}},
      {"at or above only: the cruise", {{1, 3000, 0}, {1, 7000, 0}}, {{1, 100, 15000}, {19, 7000, 15000}}},
  };
  for (const auto& c : cases) {
    profile(c.climb);
    for (const auto& [east, altitude, target] : c.path) {
      fly_to(east, altitude);
      EXPECT_EQ(vnav_route_target(), target) << c.what << ", " << east << " nm along at " << altitude << " ft";
    }
  }
}

TEST_F(VnavClimb, LevelAtASequencedAtUntilAbeamThenClimbsOn) {
  profile({{1, 3000, 0}, {3, 5000, 0}});
  view<BlockId::Panel>().set(pnl::vnav, 1);
  perf().set(prf::mcp_altitude, 15000.0f);
  sim_sample.sim_height_agl = 4000;
  vnav_state = 5;  // level at P2's 5000 ft
  vnav_data.target_altitude = vnav_data.previous_target = 5000;
  for (float east : {18.0f, 19.0f, 19.9f}) {
    fly_to(east, 5000);
    vnav_mode_step();
    EXPECT_EQ(vnav_state, 5) << east;
    EXPECT_EQ(vnav_data.target_altitude, 5000.0f) << east;
  }
  fly_to(20.1f, 5000);
  vnav_mode_step();
  EXPECT_EQ(vnav_state, 0);
  EXPECT_EQ(vnav_data.target_altitude, 15000.0f);
}

TEST_F(Vnav, ClimbLevelsOffIntoCapture) {
  auto panel = view<BlockId::Panel>();
  panel.set(pnl::vnav, 1);
  perf().set(prf::mcp_altitude, 11000.0f);
  sim_sample.sim_vertical_speed = 2000;
  sim_sample.sim_altitude = 5000;
  vnav_mode_step();
  EXPECT_EQ(vnav_state, 0);
  EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_mode), 7);
  EXPECT_EQ(perf().get(prf::spd_hold), 0);
  sim_sample.sim_altitude = 9600;  // within 2000 x 0.75 of 11000
  vnav_mode_step();
  EXPECT_EQ(vnav_state, 3);
  EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_mode), 8);
  EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_target_alt), 11000);
  EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_target_vs), 2000);
  EXPECT_EQ(log(), "Current VNAV Mode - 3\n");  // 0 counts as logged at load
}

TEST_F(Vnav, LevelChangeFliesTheMachNumber) {
  auto panel = view<BlockId::Panel>();
  panel.set(pnl::vnav, 0);
  panel.set(pnl::lvl_change, 2);
  perf().set(prf::mcp_altitude, 35000.0f);
  perf().set(prf::mach_var, 78.0f);
  sim_sample.sim_altitude = 30000;
  sim_sample.sim_vertical_speed = 1000;
  sim_sample.sim_mach = 0.80f;
  sim_sample.sim_airspeed = 280;
  for (int i = 0; i < 3; ++i) vnav_mode_step();
  EXPECT_EQ(vnav_state, 12);
  EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_mode), 5);
  EXPECT_EQ(perf().get(prf::spd_var), mach_to_cas(30000, 0.78f));
  EXPECT_GT(vertical.pitch_command, 0.0f);  // too fast: pitch up
}

TEST_F(Vnav, TakeoffGuidanceMovesOnlyTheFlightDirector) {
  auto panel = view<BlockId::Panel>();
  panel.set(pnl::vnav, 0);
  panel.set(pnl::n1_request, 1);
  sim_sample.sim_height_agl = 20;
  sim_sample.sim_autopilot_on = 1;
  const struct { float ias, pitch; } cases[] = {{79, -10}, {80, 15}};
  for (const auto& c : cases) {
    sim_sample.sim_airspeed = c.ias;
    vnav_mode_step();
    EXPECT_EQ(vnav_state, 7);
    EXPECT_EQ(vertical.pitch_command, c.pitch);
    EXPECT_EQ(view<BlockId::Change>().get(chg::FltDir_Vertical), c.pitch);
  }
  EXPECT_TRUE(sim.keys.empty());
}

}  // namespace
}  // namespace gp::test
