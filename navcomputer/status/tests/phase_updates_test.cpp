// The message flag, the phase statuses, the route export, LNAV/VNAV, the
// gross weight, the optimum altitude and the top-of-descent warning.
#include <cmath>
#include <limits>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/link/fsuipc_link.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/status/tests/status_fixture.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc::test {
namespace {

namespace ch = blocks::change;
namespace pn = blocks::panel;
namespace pf = blocks::performance;
namespace fs = blocks::fs2k;

using Items = std::vector<std::string>;

// The flag is queued even when its value is 0 or unchanged. Surrounding blanks are ignored, but
// case and the full text must match: "invalid entry" and "INVALID ENTRY X" both give 0.
TEST_F(StatusTest, MessageFlagIsQueuedEveryCycleForTheTrimmedExactTexts) {
  struct Case {
    const char* scratchpad;
    int flag;
  } cases[] = {{"  INVALID ENTRY  ", 1}, {"invalid entry", 0}, {"", 0}, {"RESET MCP ALTITUDE", 1}, {"FMC AND FLT READY", 1},
               {"INVALID ENTRY X", 0}};
  for (const Case& c : cases) {
    clear_queue();
    g_frame.scratchpad = c.scratchpad;
    update_Message_Flag();
    EXPECT_EQ(queued(), (Items{"CHNG fmc_message"})) << c.scratchpad;
    EXPECT_EQ(g_change_export.get(ch::fmc_message), c.flag) << c.scratchpad;
  }
}

// Runs the same table through climb, cruise and descent by way of pointers to each phase's two
// state words. Gauge status 1 gives state 3 and the other values tried, 0 and 7, give 1. State 2
// is an edit waiting for EXEC and stays 2 whatever the gauge says. Nothing is queued, as these
// updates only read from the gauge.
TEST_F(StatusTest, PhaseStatusesFollowTheGaugeUnlessAnEditWaitsForExec) {
  struct Phase {
    void (*update)();
    std::int16_t* executed;
    std::int16_t* page;
    blocks::I32<BlockId::Change> gauge;
  } phases[] = {{update_ClimbStatus, &g_fmc.clb_state, &g_clb_page.clb_page_state, ch::climb_status},
                {update_CruiseStatus, &g_fmc.crz_state, &g_crz_page.crz_page_state, ch::cruise_status},
                {update_DescentStatus, &g_fmc.des_state, &g_des_page.des_page_state, ch::descent_status}};
  struct Case {
    std::int16_t executed;
    std::int32_t gauge;
    std::int16_t want;  // both words
  } cases[] = {{1, 0, 1}, {3, 0, 1}, {1, 1, 3}, {1, 7, 1}, {2, 1, 2}, {2, 0, 2}};
  for (const Phase& p : phases)
    for (const Case& c : cases) {
      *p.executed = c.executed;
      *p.page = c.executed;
      g_read.change.set(p.gauge, c.gauge);
      p.update();
      EXPECT_EQ(*p.executed, c.want) << c.executed << " " << c.gauge;
      EXPECT_EQ(*p.page, c.want) << c.executed << " " << c.gauge;
    }
  EXPECT_EQ(g_changes.size(), 0u);
}

TEST_F(StatusTest, TheWholeRouteGoesOutOnceAfterEachRecompute) {
  int climb_targets = 0;
  // Counts only calls that ask for queueing, so the final 2 means one climb target calculation for
  // each of the two exports.
  hooks().calc_climb_target_altitude = [&](std::int16_t, bool queue) { climb_targets += queue ? 1 : 0; };
  update_Export_FlightPlan();
  EXPECT_EQ(g_changes.size(), 0u) << "no route built";
  g_fmc.route_built = kTrue;
  update_Export_FlightPlan();
  EXPECT_EQ(queued(), (Items{"FLTP ALL", "CHNG perf_change", "CHNG fltplan_change"}));
  EXPECT_EQ(g_route_exported, kTrue);
  clear_queue();
  update_Export_FlightPlan();
  EXPECT_EQ(g_changes.size(), 0u);
  // g_route_exported is the latch between a recompute and the export: the export sets it, and
  // clearing it lets the whole route go out once more.
  g_route_exported = kFalse;  // as a recompute leaves it
  update_Export_FlightPlan();
  EXPECT_TRUE(has_queued("FLTP ALL"));
  EXPECT_EQ(climb_targets, 2);
}

// A panel value of -1 is what gets armed, by sending 0; a mode already at 0 or 1 is left alone.
// The change notice follows only if at least one mode was queued, so the pair 0 and 1 sends
// nothing at all.
TEST_F(StatusTest, LnavAndVnavAreArmedOnlyWhenEveryEntryIsComplete) {
  auto complete = [] {
    g_fmc.pos_init_complete = g_fmc.perf_init_complete = kTrue;
    g_flags.crz_alt_entered = g_flags.oat_entered = g_flags.route_executed = kTrue;
  };
  struct Case {
    std::int32_t lnav, vnav;
    Items want;
  } cases[] = {{-1, -1, {"PANL lnav", "PANL vnav", "CHNG panel_change"}},
               {1, -1, {"PANL vnav", "CHNG panel_change"}},
               {0, 1, {}}};
  for (const Case& c : cases) {
    clear_queue();
    complete();
    g_read.panel.set(pn::lnav, c.lnav);
    g_read.panel.set(pn::vnav, c.vnav);
    update_Enable_LNAV_and_VNAV();
    EXPECT_EQ(queued(), c.want);
  }
  EXPECT_EQ(g_panel_export.get(pn::lnav), 0);
  clear_queue();
  // One missing entry is enough to block arming, although LNAV reads -1 again.
  g_flags.oat_entered = kFalse;
  g_read.panel.set(pn::lnav, -1);
  update_Enable_LNAV_and_VNAV();
  EXPECT_EQ(g_changes.size(), 0u);
}

// Weights are kept in thousands and exported in units: 30 + 10 gives 40000. At 10.05 the weight
// has moved by 0.05, so g_fmc.gross_weight follows but the export stays at 40000. At 10.2 it is
// 0.2 above the value last sent, and 40200 goes out.
TEST_F(StatusTest, GrossWeightIsSentWhenItMovesByMoreThanATenth) {
  g_flags.zfw_entered = kTrue;
  g_fmc.zfw = 30.0f;
  struct Step {
    float fuel;
    bool sent;
    std::int32_t gw;
  } steps[] = {{10.0f, true, 40000}, {10.05f, false, 40000}, {10.2f, true, 40200}};
  for (const Step& s : steps) {
    clear_queue();
    g_read.fs2k.set(fs::sim_fuel_weight, s.fuel);
    update_Gross_Weight();
    EXPECT_FLOAT_EQ(g_fmc.gross_weight, 30.0f + s.fuel);
    EXPECT_EQ(has_queued("PERF gw"), s.sent) << s.fuel;
    EXPECT_EQ(has_queued("CHNG perf_change"), s.sent) << s.fuel;
    EXPECT_EQ(g_performance_export.get(pf::gw), s.gw);
  }
}

// NaN and infinity have no integer form, and 3e6 thousands would be about 3e9, beyond the
// 2147483647 a 32-bit integer holds. Such a reading must leave the old weight of 41 in place,
// queue nothing and raise no message box.
TEST_F(StatusTest, GrossWeightSkipsAFuelWeightThatIsNotANumberOrTooLarge) {
  g_flags.zfw_entered = kTrue;
  g_fmc.zfw = 30.0f;
  g_fmc.gross_weight = 41.0f;
  for (float fuel : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e6f}) {
    g_read.fs2k.set(fs::sim_fuel_weight, fuel);
    update_Gross_Weight();
    EXPECT_FLOAT_EQ(g_fmc.gross_weight, 41.0f);
  }
  EXPECT_EQ(g_changes.size(), 0u);
  EXPECT_TRUE(boxes.boxes().empty());
}

// Until gw_entered is set, neither altitude may change, even though a usable weight, a Mach number
// and a route are present. The starting value 1 in max_crz_alt would reveal an early write.
TEST_F(StatusTest, OptimumAltitudeOnlyWithTheGrossWeightEntered) {
  g_fmc.tgt_crz_mach = 0.5f;
  g_fmc.gross_weight = 40.0f;
  g_fmc.route_built = kTrue;
  g_plan.total_distance = 300.0f;
  g_fmc.max_crz_alt = 1;
  update_Calc_Optimum_and_Trip_Altitude();
  EXPECT_EQ(g_fmc.opt_alt, 0);
  EXPECT_EQ(g_fmc.max_crz_alt, 1);
  EXPECT_EQ(g_flags.max_crz_alt_computed, kFalse);
  g_flags.gw_entered = kTrue;
  update_Calc_Optimum_and_Trip_Altitude();
  // The formula gets a local variable, so whatever it does to its argument cannot disturb the
  // comparison with g_fmc.gross_weight below.
  float weight = 40.0f;
  EXPECT_EQ(g_fmc.opt_alt, calc_optimum_altitude(weight));
  EXPECT_GT(g_fmc.opt_alt, 0);
  EXPECT_FLOAT_EQ(g_fmc.gross_weight, 40.0f) << "the formula's band index stays out of the weight";
  // The two formulas take different units: the optimum altitude gets 40.0 in thousands, the
  // maximum altitude gets 40000.
  EXPECT_EQ(g_fmc.max_crz_alt, calc_max_crz_altitude(300.0f, 40000.0f));
  EXPECT_EQ(g_flags.max_crz_alt_computed, kTrue);
  g_fmc.tgt_crz_mach = 0;  // no cruise Mach: only the maximum altitude
  // The 7 is a marker: if the optimum were recalculated without a cruise Mach, it would be
  // overwritten.
  g_fmc.opt_alt = 7;
  update_Calc_Optimum_and_Trip_Altitude();
  EXPECT_EQ(g_fmc.opt_alt, 7);
}

class TodWarningTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    fsuipc_close();  // no simulator here: a pause request finds no FSUIPC
  }
  // Sets the three inputs of the check. Equal MCP and cruise altitudes mean the pilot has not yet
  // dialled in a lower level.
  void set(std::int32_t warning, float mcp, float cruise) {
    g_read.panel.set(pn::descent_warning, warning);
    g_read.performance.set(pf::mcp_altitude, mcp);
    g_read.performance.set(pf::crz_altitude, cruise);
  }
};

// At 20000 against 25000 the message is skipped, but the warning is still acknowledged with 2.
// Since warning_shown stays false, the restore step does not replace KLAX with the saved
// scratchpad.
TEST_F(TodWarningTest, McpBelowCruiseIsAcknowledgedWithoutAMessage) {
  g_frame.scratchpad = "KLAX";
  set(1, 20000, 25000);
  update_check_for_tod_warning();
  EXPECT_EQ(g_frame.scratchpad, "KLAX");
  EXPECT_EQ(queued(), (Items{"PANL descent_warning", "CHNG panel_change"}));
  EXPECT_EQ(g_panel_export.get(pn::descent_warning), 2);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TodWarningTest, TheTypedEntryIsKeptWhileTheGaugeStillReportsTheWarning) {
  g_frame.scratchpad = "KLAX";
  g_settings.Pause_At_TOD = 1;  // no FSUIPC: the pause is skipped, the rest goes on
  set(1, 25000, 25000);
  update_check_for_tod_warning();
  EXPECT_EQ(g_frame.scratchpad, kResetMcpAltitude);
  EXPECT_EQ(g_cdu.saved_scratchpad, "KLAX");
  // The scratchpad now holds the message itself. Saving it again would overwrite KLAX, so the save
  // is skipped while the message is showing.
  update_check_for_tod_warning();  // the gauge has not seen the 2 yet
  EXPECT_EQ(g_cdu.saved_scratchpad, "KLAX");
  set(2, 25000, 25000);
  // The gauge has moved on to 2, but the altitudes are still equal, so the message stays.
  update_check_for_tod_warning();
  EXPECT_EQ(g_frame.scratchpad, kResetMcpAltitude);
  set(2, 11000, 25000);  // the pilot sets a new altitude
  // With 11000 against 25000 the altitudes differ while warning_shown is set, which brings KLAX
  // back and clears the flag.
  update_check_for_tod_warning();
  EXPECT_EQ(g_frame.scratchpad, "KLAX");
  EXPECT_FALSE(status_memory().warning_shown);
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
}  // namespace nc::test
