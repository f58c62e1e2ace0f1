// The LNAV coupling of every frame: FM_Panel's power, light and LNAV words,
// the desired track and the heading bug, and its silence without blocks.
#include <limits>
#include <vector>

#include "gaugepack/core/steps.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/autopilot_modes.h"
#include "platform/panel/key_events.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace k = panel::key;
namespace pnl = blocks::panel;
namespace fp = blocks::flight_plan;
using Keys = std::vector<Key>;

class LnavCoupling : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    state.ATR_MSYS_ELEC_DC_EMER_BUS = true;
    autopilot_modes_reset();
    sim.keys.clear();
  }
  Keys frame() {
    sim.keys.clear();
    lnav_coupling_step();
    return sim.keys;
  }
  void route_point(int i, float lat, float lon) {
    view<BlockId::FlightPlan>().set(fp::wpt(static_cast<std::size_t>(i)).lat, lat);
    view<BlockId::FlightPlan>().set(fp::wpt(static_cast<std::size_t>(i)).lon, lon);
  }
};

TEST_F(LnavCoupling, PowerWordsFollowTheEmergencyBusAndNothingElseRunsUnpowered) {
  auto panel = view<BlockId::Panel>();
  state.ATR_MSYS_FMC_LNAV = true;
  state.ATR_MSYS_LIGHTING = true;
  view<BlockId::Change>().set(blocks::change::current_point, 2);
  state.ATR_MSYS_ELEC_DC_EMER_BUS = false;
  state.ATR_MSYS_FMC_DTRK = 77;
  EXPECT_EQ(frame(), Keys{});
  EXPECT_EQ(panel.get(pnl::fmc_power_a), 0);
  EXPECT_EQ(panel.get(pnl::fmc_power_b), 0);
  EXPECT_EQ(panel.get(pnl::lts), 0);
  EXPECT_EQ(state.ATR_MSYS_FMC_DTRK, 77);
  panel.set(pnl::fmc_power_a, 5);  // written once: a second frame leaves the words alone
  frame();
  EXPECT_EQ(panel.get(pnl::fmc_power_a), 5);

  state.ATR_MSYS_ELEC_DC_EMER_BUS = true;
  frame();
  EXPECT_EQ(panel.get(pnl::fmc_power_a), 1);
  EXPECT_EQ(panel.get(pnl::fmc_power_b), 1);
  EXPECT_EQ(panel.get(pnl::lts), 2);
  state.ATR_MSYS_LIGHTING = false;
  frame();
  EXPECT_EQ(panel.get(pnl::lts), 0);
  panel.set(pnl::lts, 1);  // only the lit value is taken back
  frame();
  EXPECT_EQ(panel.get(pnl::lts), 1);
}

TEST_F(LnavCoupling, DesiredTrackWrapsAndNeedsAnActivePoint) {
  struct Case {
    int current_point;
    float lat, lon;
    double magvar;
    int dtrk;
  };
  // Aircraft at 0 N 0 E; half degrees of variation keep the whole degrees
  // clear of rounding.
  const Case cases[] = {
      {0, 1, 0, 0.5, 0},        // -0.5 truncates to 0
      {3, 1, 0, 10.5, 350},     // north, 10.5 E
      {98, 0, 1, -0.5, 90},     // east
      {5, 0, -1, 0.5, 270},     // west
      {5, 0, 1, -270.5, 360},   // 360 stays
      {5, 0, 1, -300.5, 30},    // above 360 wraps
      {99, 1, 0, 10.5, -5},     // no active point: not updated
      {-1, 1, 0, 10.5, -5},
      {7777, 1, 0, 10.5, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current_point);
    state.ATR_MSYS_FMC_DTRK = -5;
    sim.vars = {{82, c.magvar}};
    view<BlockId::Change>().set(blocks::change::current_point, c.current_point);
    if (c.current_point >= 0 && c.current_point <= 98) route_point(c.current_point, c.lat, c.lon);
    frame();
    EXPECT_EQ(state.ATR_MSYS_FMC_DTRK, c.dtrk);
  }
}

TEST_F(LnavCoupling, LnavWordAndHeadingBugWhileEngaged) {
  auto panel = view<BlockId::Panel>();
  auto perf = view<BlockId::Performance>();
  view<BlockId::Change>().set(blocks::change::current_point, 1);
  perf.set(blocks::performance::hdg_var, 359.6f);
  EXPECT_EQ(frame(), Keys{});
  EXPECT_EQ(panel.get(pnl::lnav), -1);  // no route: the word stays

  panel.set(pnl::lnav, 0);
  state.ATR_MSYS_FMC_LNAV = true;
  EXPECT_EQ(frame(), (Keys{{k::kHeadingHoldOn, 0}, {k::kHeadingBugSet, 359}}));
  EXPECT_EQ(panel.get(pnl::lnav), 1);
  perf.set(blocks::performance::hdg_var, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(frame(), (Keys{{k::kHeadingHoldOn, 0}}));

  state.ATR_MSYS_FMC_LNAV = false;
  EXPECT_EQ(frame(), Keys{});
  EXPECT_EQ(panel.get(pnl::lnav), 0);
}

// The guidance clears the LNAV word at the route's end: the coupling lets
// the heading mode take over on the heading flown instead of publishing 1
// again (which would end the route once more and steer to hdg_var 0).
TEST_F(LnavCoupling, RouteEndGivesWayToTheHeadingMode) {
  auto panel = view<BlockId::Panel>();
  view<BlockId::Change>().set(blocks::change::current_point, 1);
  view<BlockId::Performance>().set(blocks::performance::hdg_var, 95.0f);
  panel.set(pnl::lnav, 0);
  state.ATR_MSYS_FMC_LNAV = true;
  state.ATR_MSYS_APLT_HMODE = 5;  // LNAV
  frame();
  EXPECT_EQ(panel.get(pnl::lnav), 1);

  panel.set(pnl::lnav, 0);  // the guidance ended the route
  view<BlockId::Performance>().set(blocks::performance::hdg_var, 0.0f);
  sim.vars[81] = 273.6;     // the heading flown
  EXPECT_EQ(frame(), Keys{});  // no bug to 0
  EXPECT_EQ(panel.get(pnl::lnav), 0);
  EXPECT_EQ(state.ATR_MSYS_APLT_HMODE, 1);  // heading mode from the next tick
  EXPECT_EQ(state.ATR_MSYS_APLT_HDG, 274);
}

TEST_F(LnavCoupling, NothingHappensWithoutMappedViews) {
  release_link();
  state.ATR_MSYS_FMC_LNAV = true;
  EXPECT_EQ(frame(), Keys{});
  state.ATR_MSYS_ELEC_DC_EMER_BUS = false;
  EXPECT_EQ(frame(), Keys{});
}

}  // namespace
}  // namespace gp::test
