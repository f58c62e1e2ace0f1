// The top of descent met in the climb, before the cruise altitude: the alert
// along the route, the passage that hands over to the descent's targets, and
// the descent that follows once the MCP altitude is lowered.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gaugepack/guidance/tests/vnav_fixture.h"
#include "gaugepack/guidance/vnav_descent_rate.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_floor.h"
#include "gaugepack/guidance/vnav_modes.h"
#include "gaugepack/guidance/vnav_state.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;
namespace prf = blocks::performance;

// A route east along the equator to a cruise at FL210, its points at 0, 40,
// 80 and 120 nm; the FMC's predicted top of descent in the route block.
class VnavClimbDescent : public Vnav {
 protected:
  void SetUp() override {
    Vnav::SetUp();
    route({0, 40, 80, 120}, 1);
    perf().set(prf::crz_altitude, 21000.0f);
    perf().set(prf::tgt_altitude, 21000.0f);  // the FMC's climb target
    perf().set(prf::mcp_altitude, 21000.0f);
    view<BlockId::Panel>().set(pnl::vnav, 1);
    view<BlockId::Panel>().set(pnl::descent_warning, 0);
    sim_sample.sim_latitude = 0;
    sim_sample.sim_heading_true = 90;
    sim_sample.sim_vertical_speed = 800;
  }
  void top_of_descent_at(float lat_nm, float lon_nm) {
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::vpt[fp::kVptTodLat], lat_nm / 60.0f);
    plan.set(fp::vpt[fp::kVptTodLon], lon_nm / 60.0f);
  }
  void aircraft_at(float lon_nm, std::int32_t active, float altitude) {
    sim_sample.sim_longitude = lon_nm / 60.0f;
    sim_sample.sim_altitude = altitude;
    view<BlockId::FlightPlan>().set(fp::current_point, active);
    view<BlockId::Change>().set(chg::current_point, active);
  }
  std::int32_t warning() { return view<BlockId::Panel>().get(pnl::descent_warning); }
};

TEST_F(VnavClimbDescent, AlertAndPassageAlongTheRoute) {
  struct Case {
    const char* what;
    float tod_lat_nm, tod_nm, aircraft_nm;
    std::int32_t active, state;
    float mcp;
    bool warned, passed;
    std::int32_t next;
  };
  const Case cases[] = {
      {"10 nm before", 0, 70, 60, 2, 0, 9000, false, false, 0},
      {"4 nm before: the alert", 0, 70, 66, 2, 0, 9000, true, false, 0},
      {"passed, the MCP altitude lowered: the descent", 0, 70, 70.5f, 2, 0, 9000, true, true, 2},
      {"passed, the MCP altitude not lowered: the climb goes on", 0, 70, 70.5f, 2, 0, 21000, true, true, 0},
      {"on a leg already flown", 0, 35, 45, 2, 0, 9000, true, true, 2},
      {"levelled under a restriction", 0, 70, 72, 2, 5, 9000, true, true, 2},
      {"levelling off", 0, 70, 72, 2, 3, 9000, true, true, 2},
      {"capturing the cruise altitude", 0, 70, 70.5f, 2, 10, 9000, true, true, 2},
      {"already descending under the MCP altitude", 0, 70, 72, 2, 2, 9000, true, true, 2},
      {"on a later leg, 30 nm ahead", 0, 100, 70, 2, 0, 9000, false, false, 0},
      {"5 nm off the route: none", 5, 70, 72, 2, 0, 9000, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vnav_data = VnavData{};
    view<BlockId::Panel>().set(pnl::descent_warning, 0);
    perf().set(prf::mcp_altitude, c.mcp);
    vnav_state = c.state;
    top_of_descent_at(c.tod_lat_nm, c.tod_nm);
    aircraft_at(c.aircraft_nm, c.active, 19500);
    climb_top_of_descent_step();
    EXPECT_EQ(warning(), c.warned ? 1 : 0);
    EXPECT_EQ(vnav_data.td_passed, c.passed);
    EXPECT_EQ(vnav_data.cruise_reached, c.passed) << "the descent's targets and floors";
    EXPECT_EQ(vnav_state, c.next);
  }
}

TEST_F(VnavClimbDescent, NothingOnceTheCruiseIsReachedOrNearTheGround) {
  top_of_descent_at(0, 70);
  perf().set(prf::mcp_altitude, 9000.0f);
  aircraft_at(72, 2, 19500);
  vnav_state = 0;
  vnav_data.cruise_reached = true;  // the cruise's own step has the point
  climb_top_of_descent_step();
  EXPECT_EQ(warning(), 0);
  EXPECT_EQ(vnav_state, 0);
  vnav_data.cruise_reached = false;
  sim_sample.sim_height_agl = 50;
  climb_top_of_descent_step();
  EXPECT_EQ(vnav_state, 0);
  EXPECT_FALSE(vnav_data.td_passed);
}

TEST_F(VnavClimbDescent, AfterAReversalThePointOnTheLegBackCounts) {
  // East to P1 at 50 nm, back west to P2 at 20 nm: the point at 30 nm lies
  // on both legs; it is the descent's, on the leg back.
  route({0, 50, 20}, 1);
  perf().set(prf::mcp_altitude, 9000.0f);
  top_of_descent_at(0, 30);
  vnav_state = 0;
  aircraft_at(32, 1, 19500);  // outbound, over the point
  climb_top_of_descent_step();
  EXPECT_FALSE(vnav_data.td_passed);
  EXPECT_EQ(warning(), 0);
  sim_sample.sim_heading_true = 270;
  aircraft_at(29, 2, 19500);  // inbound, past it
  climb_top_of_descent_step();
  EXPECT_TRUE(vnav_data.td_passed);
  EXPECT_EQ(vnav_state, 2);
}

// The pitch-over toward the descent begins as far before the point as the
// climb needs to level (5 s and 1 s for each 70 ft/min, at the ground
// speed): the climb tops out at the point, never above it.  A climb
// already level, or an MCP altitude not lowered, waits for the point.
TEST_F(VnavClimbDescent, TheDescentBeginsSoThatTheClimbTopsOutAtThePoint) {
  struct Case {
    const char* what;
    float vs, gs, mcp;
    std::int32_t state;
    float descends_from_nm;  // before the point at 70 nm; 0: at it
  };
  const Case cases[] = {
      {"800 ft/min at 300 kt", 800, 300, 9000, 0, 300 * (5 + 800 / 70.0f) / 3600},
      {"1500 ft/min at 250 kt", 1500, 250, 9000, 0, 250 * (5 + 1500 / 70.0f) / 3600},
      {"300 ft/min capturing the cruise altitude at 280 kt", 300, 280, 9000, 10, 280 * (5 + 300 / 70.0f) / 3600},
      {"levelled under a restriction", 0, 300, 9000, 5, 0},
      {"the MCP altitude not lowered: no descent at all", 1500, 250, 21000, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_sample.sim_vertical_speed = c.vs;
    sim_sample.sim_ground_speed = c.gs;
    perf().set(prf::mcp_altitude, c.mcp);
    top_of_descent_at(0, 70);
    for (float before = 3.0f; before >= -0.5f; before -= 0.05f) {
      vnav_data = VnavData{};
      vnav_state = c.state;
      aircraft_at(70 - before, 2, 19500);
      climb_top_of_descent_step();
      const bool descending = c.descends_from_nm >= 0 && before <= c.descends_from_nm + 1e-3f;
      const bool near_edge = std::fabs(before - c.descends_from_nm) < 0.03f;
      if (!near_edge) {
        EXPECT_EQ(vnav_state, descending ? 2 : c.state) << before << " nm before";
      }
    }
  }
}

// The mode step over the cycles: the climb at 19500 ft meets the point with
// the MCP altitude lowered at the alert; the descent begun there keeps going
// down once the FMC hands over the descent's target, however the block's
// point is cleared meanwhile.
TEST_F(VnavClimbDescent, TheModeStepLeavesTheClimbAndDescendsFromThePoint) {
  struct Case {
    float cruise, altitude, tailwind_gs;
  };
  const Case cases[] = {{21000, 20580, 330}, {21000, 17000, 260}, {25000, 19150, 300}, {13000, 11500, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FL" << c.cruise / 100 << " at " << c.altitude << " ft");
    vnav_data = VnavData{};
    vnav_state = 0;
    view<BlockId::Panel>().set(pnl::descent_warning, 0);
    perf().set(prf::crz_altitude, c.cruise);
    perf().set(prf::tgt_altitude, c.cruise);
    perf().set(prf::mcp_altitude, c.cruise);
    perf().set(prf::destype, 0);
    sim_sample.sim_ground_speed = c.tailwind_gs;
    top_of_descent_at(0, 70);
    aircraft_at(66, 2, c.altitude);
    vnav_mode_step();
    EXPECT_EQ(vnav_state, 0);
    ASSERT_EQ(warning(), 1);
    perf().set(prf::mcp_altitude, 3000.0f);  // the crew's answer to the alert
    aircraft_at(70.3f, 2, c.altitude);
    vnav_mode_step();
    EXPECT_EQ(vnav_state, 2);
    EXPECT_TRUE(vnav_data.cruise_reached);
    perf().set(prf::tgt_altitude, 3000.0f);  // the FMC's descent target
    aircraft_at(71, 2, c.altitude);
    vnav_mode_step();
    EXPECT_EQ(vnav_state, 2);
    auto a = view<BlockId::Autopilot>();
    EXPECT_EQ(a.get(ap::ap_mode), 10);
    EXPECT_LT(a.get(ap::ap_target_vs), -500);
    EXPECT_EQ(a.get(ap::ap_target_alt), 3000);
  }
}

// The crew lowers the MCP altitude when it is told: at the alert the climb
// goes on toward the point and the descent begins so that the climb tops
// out there (800 ft/min at 300 kt: 1.4 nm before it); after the point (no
// answer at the alert) the descent begins at the dial; with the point no
// longer on the route ahead (a direct-to past it) the lowered altitude is
// flown down to at once, as it is when lowered before the alert (a crew a
// moment early), and the descent begun then is not climbed back out of.
TEST_F(VnavClimbDescent, TheMcpAltitudeLoweredInTheClimbIsFlownFromThePoint) {
  struct Case {
    const char* what;
    float dial_nm;             // where the MCP altitude is lowered
    float tod_lat_nm;          // the point after the dial: 5 nm off the route after a direct-to
    float climbing_until_nm;   // the climb goes on up to here, the descent after
  };
  const Case cases[] = {
      {"at the alert", 66, 0, 68.5f},
      {"a mile before the point", 69, 0, 68.5f},
      {"late, 3 nm past the point", 73, 0, 72.5f},
      {"at the alert, the point then taken off the route", 66, 5, 65.5f},
      {"before the alert: down from the dial, never back up", 64, 0, 63.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vnav_data = VnavData{};
    vnav_state = 0;
    view<BlockId::Panel>().set(pnl::vnav, 1);
    view<BlockId::Panel>().set(pnl::descent_warning, 0);
    perf().set(prf::mcp_altitude, 21000.0f);
    perf().set(prf::tgt_altitude, 21000.0f);
    perf().set(prf::destype, 0);
    sim_sample.sim_ground_speed = 300;
    top_of_descent_at(0, 70);
    for (float x = 60; x <= 76; x += 0.5f) {
      SCOPED_TRACE(testing::Message() << "at " << x << " nm");
      if (x == c.dial_nm) {
        perf().set(prf::mcp_altitude, 3000.0f);
        top_of_descent_at(c.tod_lat_nm, 70);
      }
      if (x > 70) perf().set(prf::tgt_altitude, 3000.0f);  // the FMC's descent target from its own point
      aircraft_at(x, 2, 19500);
      vnav_mode_step();
      EXPECT_EQ(view<BlockId::Panel>().get(pnl::vnav), 1) << "VNAV stays engaged";
      if (x <= c.climbing_until_nm) {
        EXPECT_EQ(vnav_state, 0) << "climbing";
        EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_mode), 7);
      } else {
        EXPECT_EQ(vnav_state, 2) << "descending";
        EXPECT_EQ(view<BlockId::Autopilot>().get(ap::ap_target_alt), 3000);
      }
    }
  }
}


// The route turns right 2 nm before the point (east to P1, then south): a
// crew reading 5 nm straight to it lowers the MCP altitude while 6 nm are
// left along the route.  The climb goes on to the point all the same, and
// the descent begins where the climb tops out there; a moment's lead of the
// crew never begins it early nor strands it in a cruise that never descends.
TEST_F(VnavClimbDescent, TheMcpAltitudeLoweredAtTheStraightDistanceBeforeATurnIsFlownFromThePoint) {
  route({0, 70, 70}, 1);
  auto plan = view<BlockId::FlightPlan>();
  plan.set(fp::wpt(2).lat, -40.0f / 60.0f);  // P2 40 nm south of P1
  top_of_descent_at(-2, 70);                 // 2 nm along the leg south
  sim_sample.sim_ground_speed = 300;
  for (float x = 64; x <= 70; x += 0.5f) {
    SCOPED_TRACE(testing::Message() << "outbound at " << x << " nm");
    if (x == 66) perf().set(prf::mcp_altitude, 3000.0f);  // 4.5 nm straight, 6 nm along
    aircraft_at(x, 1, 19500);
    vnav_mode_step();
    EXPECT_EQ(view<BlockId::Panel>().get(pnl::vnav), 1);
    EXPECT_EQ(vnav_state, 0) << "climbing";
  }
  EXPECT_EQ(warning(), 1);
  sim_sample.sim_heading_true = 180;
  bool descending = false;
  for (float y = 0.25f; y <= 3; y += 0.25f) {
    SCOPED_TRACE(testing::Message() << "southbound " << y << " nm past P1");
    sim_sample.sim_latitude = -y / 60.0f;
    aircraft_at(70, 2, 19500);
    if (y > 2) perf().set(prf::tgt_altitude, 3000.0f);
    vnav_mode_step();
    // 800 ft/min at 300 kt tops out 1.4 nm before the point.
    if (y >= 0.75f) descending = true;
    EXPECT_EQ(vnav_state, descending ? 2 : 0);
  }
}

// The path descent and its speed: the FMC's ECON descent speed (299 kt)
// above VMO (250 kt) is never a target (VMO less 5 kt is); the path gives
// way to a speed more than 5 kt over its target, 150 ft/min for each knot
// more, down to level flight; and the slow-down before a target under
// 10,000 ft belongs to the descent that crosses 10,000 ft, not to the one
// after a level-off under it.
TEST_F(VnavClimbDescent, ThePathGivesWayToTheSpeedAndNoTargetLiesAboveVmo) {
  sim.vars = {{63, 250 * 128}};  // VMO 250 kt
  perf().set(prf::desspd, 299);
  perf().set(prf::desmach, 0.761f);
  perf().set(prf::destype, 0);
  perf().set(prf::tgt_altitude, 3000.0f);
  perf().set(prf::descent_pt, 3);
  perf().set(prf::mcp_altitude, 3000.0f);
  perf().set(prf::crz_altitude, 25000.0f);
  view<BlockId::Panel>().set(pnl::lnav, 0);
  view<BlockId::Change>().set(chg::spd_alt_rest, 0);
  sim_sample.sim_ground_speed = 240;
  struct Case {
    float ias;
    float eased_fpm;  // the descent given back from the path's
  };
  const Case cases[] = {{230, 0}, {245, 0}, {250, 0}, {255, 750}, {260, 1500}, {280, 1e9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ias);
    vnav_data = VnavData{};
    vnav_state = 2;
    aircraft_at(80, 3, 15000);
    sim_sample.sim_airspeed = c.ias;
    descent_step();
    EXPECT_EQ(perf().get(prf::spd_var), 245);
    EXPECT_EQ(descent_speed_target(), 245);
    // From 15,000 ft to 3000 ft at 299 kt: 5 NM and 5.9 NM to slow down.
    const float path = path_vertical_speed(3000, 15000, 40, 10.9f);
    ASSERT_LT(path, -1000.0f);
    const float vs = static_cast<float>(view<BlockId::Autopilot>().get(ap::ap_target_vs));
    EXPECT_NEAR(vs, std::min(0.0f, path + c.eased_fpm), 1.5f);
  }
  // The descent to the same target taken level at 8000 ft (after a
  // level-off under 10,000 ft): no slow-down before it, 5 NM.
  const auto gap = [&](float from_ft) {
    vnav_data = VnavData{};
    vnav_state = 2;
    perf().set(prf::tgt_altitude, 5000.0f);  // the target before
    aircraft_at(40, 3, from_ft);
    descent_step();
    perf().set(prf::tgt_altitude, 3000.0f);  // the FMC's next target
    sim_sample.sim_airspeed = 240;
    descent_step();
    // The path's altitude here: (80 - end) NM of 3 degrees over 3000 ft.
    return from_ft - static_cast<float>(view<BlockId::Change>().get(chg::gld_altitude));
  };
  EXPECT_NEAR(gap(8000), 3000 + (80 - 5) * 276.713f, 2);
  EXPECT_NEAR(gap(15000), 3000 + (80 - 10.9f) * 276.713f, 2);
}

}  // namespace
}  // namespace gp::test
