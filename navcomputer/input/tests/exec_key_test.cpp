// The EXEC key: scratchpad commands and page executions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/link/link.h"
#include "navcomputer/link/tests/fake_host.h"
#include "navcomputer/input/tests/input_fixture.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/performance.h"

namespace nc::test {
namespace {

namespace pf = blocks::performance;

std::vector<std::string> queued() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < g_changes.size(); ++i) out.push_back(g_changes.at(i).section + " " + g_changes.at(i).field);
  return out;
}

struct ExecCdu : InputCdu {
  ExecCdu() {
    g_changes.clear();
    g_performance_export = {};
    g_change_export = {};
  }
  ~ExecCdu() { g_changes.clear(); }
};

TEST(ExecKey, LightingCommandOnlyAsWholeWords) {
  ExecCdu cdu;
  g_frame.current_page = 40;
  g_cdu.exec_pending = 1;
  g_frame.scratchpad = " night light ";
  handle_exec_key();
  EXPECT_EQ(g_settings.current_lighting_mode, 2);
  EXPECT_TRUE(g_settings.lighting_override);
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_cdu.exec_pending, 1);  // the page was not executed
  g_frame.scratchpad = "NIGHTLIGHT";
  handle_exec_key();
  EXPECT_EQ(g_settings.current_lighting_mode, 2);
  EXPECT_EQ(g_frame.scratchpad, "NIGHTLIGHT");
  EXPECT_EQ(g_cdu.exec_pending, 0);
  EXPECT_EQ(g_fmc.perf_init_complete, kTrue);
}

TEST(ExecKey, PowerCommandsWriteTheReadCopy) {
  ExecCdu cdu;
  g_frame.scratchpad = "power off";
  handle_exec_key();
  EXPECT_EQ(g_read.panel.get(blocks::panel::fmc_power_a), 0);
  EXPECT_EQ(g_read.panel.get(blocks::panel::fmc_power_b), 0);
  // Switched off, a key shows its press and does nothing.
  cdu.mouse.mouse_down(cdu.centre("A"));
  EXPECT_EQ(g_cdu.pressed_key.state, 1);
  EXPECT_EQ(g_cdu.pressed_key.image_name, "A");
  cdu.mouse.mouse_up(cdu.centre("A"));
  EXPECT_EQ(g_frame.scratchpad, "");
  g_frame.scratchpad = "POWER ON";
  handle_exec_key();
  EXPECT_EQ(g_read.panel.get(blocks::panel::fmc_power_b), 1);
}

TEST(ExecKey, RouteActivationOnRteButNotOnAnActiveLegsRoute) {
  ExecCdu cdu;
  g_cdu.exec_pending = 2;
  g_fmc.route_status = 1;
  g_flags.legs_direct_mode = 1;
  g_frame.current_page = 201;
  handle_exec_key();
  EXPECT_EQ(g_cdu.exec_pending, 2);
  EXPECT_EQ(g_flags.legs_direct_mode, 1);
  EXPECT_TRUE(queued().empty());
  g_fmc.dep_proc_state = 1;
  g_fmc.arr_rwy_state = 1;
  g_fmc.arr_trans_state = 2;
  g_page_states.rte_to_pending = true;
  g_frame.current_page = 101;
  handle_exec_key();
  EXPECT_EQ(g_cdu.exec_pending, 0);
  EXPECT_EQ(g_fmc.route_status, 1);
  EXPECT_EQ(g_flags.route_executed, kTrue);
  EXPECT_FALSE(g_page_states.rte_to_pending);
  EXPECT_EQ(g_fmc.dep_proc_state, 2);
  EXPECT_EQ(g_fmc.arr_rwy_state, 2);
  EXPECT_EQ(g_fmc.dep_trans_state, 0);
  EXPECT_EQ(g_change_export.get(blocks::change::route_status), 1);
  EXPECT_EQ(queued(), std::vector<std::string>{"CHNG route_status"});
}

TEST(ExecKey, OnlyTheFirstPageOfClimbCruiseAndDescentExecutes) {
  for (std::int16_t page : {901, 1001, 1101, 501, 1505}) {
    ExecCdu cdu;
    g_cdu.exec_pending = 0xFF;
    g_frame.current_page = page;
    handle_exec_key();
    EXPECT_EQ(g_cdu.exec_pending, 0xFF) << page;
    EXPECT_TRUE(queued().empty()) << page;
  }
}

TEST(ExecKey, ClimbExecutionQueuesInOrder) {
  ExecCdu cdu;
  int recomputes = 0;
  key_services().recompute_route = [&] { ++recomputes; };
  g_fmc.route_built = kTrue;
  g_clb_page = {0, 1, 0.74f, 280, 25000};
  g_cdu.exec_pending = 64 | 2;
  g_frame.current_page = 900;
  handle_exec_key();
  EXPECT_EQ(queued(), (std::vector<std::string>{"PERF crz_altitude", "PERF clbspd", "PERF clbmach", "CHNG perf_change",
                                                "CHNG climb_status", "FLTP ALL", "CHNG fltplan_change"}));
  EXPECT_EQ(g_cdu.exec_pending, 2);
  EXPECT_EQ(g_clb_page.clb_page_state, 1);
  EXPECT_EQ(g_fmc.clb_state, 1);
  EXPECT_EQ(g_fmc.crz_alt, 25000);
  EXPECT_EQ(g_flags.crz_alt_entered, kTrue);
  EXPECT_EQ(g_performance_export.get(pf::clbspd), 280);
  EXPECT_FLOAT_EQ(g_performance_export.get(pf::crz_altitude), 25000.0f);
  EXPECT_EQ(recomputes, 1);
  // The executed altitude is no entry of the page any more: it shows the
  // one in force.
  EXPECT_EQ(g_clb_page.clb_page_alt, 0);
  // An active phase stays active: no status cleared; with no altitude
  // entered since, the cruise altitude is not sent again (a PERF INIT
  // altitude entered meanwhile stays in force).
  g_changes.clear();
  g_fmc.crz_alt = 21000;
  g_clb_page.clb_page_state = 3;
  g_cdu.exec_pending = 64;
  handle_exec_key();
  EXPECT_EQ(g_clb_page.clb_page_state, 3);
  EXPECT_EQ(queued(), (std::vector<std::string>{"PERF clbspd", "PERF clbmach", "CHNG perf_change", "FLTP ALL",
                                                "CHNG fltplan_change"}));
  EXPECT_EQ(g_fmc.crz_alt, 21000);
}

TEST(ExecKey, CruiseStepRequestWithinOneHundredFeet) {
  const struct {
    float aircraft;     // FM_FS2K altitude
    float gauge_crz;    // FM_Performance crz_altitude after the re-read
    bool step;
  } cases[] = {
      {29950.0f, 30000.0f, true},
      {29900.0f, 30000.0f, false},  // 100 ft from the old cruise altitude: not in cruise
      {30000.0f, 31950.0f, false},  // the gauge already holds the new altitude
  };
  for (const auto& c : cases) {
    ExecCdu cdu;
    // The gauge's blocks; the re-read is the link's, as the program wires it.
    FakeHost host;
    host.create_all();
    GaugeLink link(host);
    link.link_to_gauge();
    host.view<BlockId::Performance>().set(pf::crz_altitude, c.gauge_crz);
    int rereads = 0;
    key_services().refresh_performance = [&] {
      ++rereads;
      if (link.all_linked()) link.map_shared_block(BlockMode::Refresh, BlockId::Performance);
    };
    g_fmc.crz_alt = 30000;
    g_read.fs2k.set(blocks::fs2k::sim_altitude, c.aircraft);
    g_crz_page = {};
    g_crz_page.crz_page_state = 2;
    g_crz_page.crz_page_alt = 32000;
    g_crz_page.crz_page_alt_entered = kTrue;
    g_crz_page.step_entered = kTrue;
    g_crz_page.step_alt = 32000;
    g_cdu.exec_pending = 4;
    g_frame.current_page = 1000;
    handle_exec_key();
    const auto q = queued();
    const bool step = std::find(q.begin(), q.end(), "PERF step_trigger") != q.end();
    EXPECT_EQ(step, c.step) << c.aircraft << " " << c.gauge_crz;
    if (c.step) {
      EXPECT_EQ(g_performance_export.get(pf::step_altitude), 32000);
    }
    EXPECT_EQ(rereads, c.aircraft == 29900.0f ? 0 : 1);
    EXPECT_EQ(g_fmc.crz_alt, 32000);
    EXPECT_EQ(g_crz_page.step_entered, 0);  // the step is the new altitude
    EXPECT_EQ(g_crz_page.crz_page_state, 3);
  }
}

// Without a CRZ ALT entered on the page, EXEC keeps the PERF INIT cruise
// altitude: no "crz_altitude" sent, no step asked for, even at cruise.
TEST(ExecKey, CruiseWithoutPageAltitudeKeepsTheCruiseAltitude) {
  ExecCdu cdu;
  int rereads = 0;
  key_services().refresh_performance = [&] { ++rereads; };
  g_fmc.crz_alt = 30000;
  g_flags.crz_alt_entered = kTrue;
  g_read.fs2k.set(blocks::fs2k::sim_altitude, 30000.0f);
  g_crz_page = {};
  g_crz_page.crz_page_state = 2;
  g_crz_page.crz_page_cas = 280;
  g_crz_page.crz_page_mach = 0.45f;
  g_crz_page.step_entered = kTrue;
  g_crz_page.step_alt = 34000;
  g_cdu.exec_pending = 4;
  g_frame.current_page = 1000;
  handle_exec_key();
  EXPECT_EQ(g_fmc.crz_alt, 30000);
  EXPECT_EQ(g_crz_page.step_entered, kTrue);
  EXPECT_EQ(rereads, 0);
  EXPECT_EQ(queued(), (std::vector<std::string>{"PERF crzspd", "PERF crzmach", "CHNG perf_change", "CHNG cruise_status",
                                        "FLTP ALL", "CHNG fltplan_change"}));
  EXPECT_EQ(g_fmc.tgt_crz_spd, 280);
  key_services().refresh_performance = nullptr;
}

TEST(ExecKey, ThrustRatingsAndHoldAndSettings) {
  const struct {
    std::int16_t sel;
    std::int32_t rating;
  } ratings[] = {{0, 24}, {1, 22}, {2, 20}, {3, -5}};
  for (const auto& r : ratings) {
    ExecCdu cdu;
    g_performance_export.set(pf::eng_rating, -5);
    g_fmc.to_rating_sel = r.sel;
    g_fmc.clb_rating_sel = 2;
    g_cdu.exec_pending = 8;
    g_frame.current_page = 1400;
    handle_exec_key();
    EXPECT_EQ(g_performance_export.get(pf::eng_rating), r.rating) << r.sel;
    EXPECT_EQ(g_performance_export.get(pf::clbtype), 2);
    EXPECT_EQ(g_fmc.to_rating, r.sel);
    EXPECT_EQ(g_cdu.exec_pending, 0);
  }
  ExecCdu cdu;
  // A hold executed reworks the route first (its level anchors the descent
  // path and moves the top of descent), sends it whole, then builds the hold.
  std::vector<std::string> steps;
  key_services().recompute_route = [&] { steps.push_back("recompute"); };
  key_services().build_hold = [&](int i) { steps.push_back("build " + std::to_string(i)); };
  g_fmc.route_built = kTrue;
  g_cdu.exec_pending = 16;
  g_frame.current_page = 1503;
  handle_exec_key();
  EXPECT_EQ(steps, (std::vector<std::string>{"recompute", "build 3"}));
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP ALL", "CHNG fltplan_change"}));
  EXPECT_EQ(g_flags.holds_exist, kTrue);
  int writes = 0;
  key_services().write_config = [&] { ++writes; };
  g_page_states.previous_page = 201;
  g_page_states.settings_changed = true;
  g_cdu.exec_pending = 128;
  g_frame.current_page = 9999;
  handle_exec_key();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(g_frame.current_page, 201);
  EXPECT_FALSE(g_page_states.settings_changed);
}

// A phase page whose speed is 0 (never computed, an empty plan's record)
// keeps the target in force; with no target at all nothing is sent: the
// gauge never gets 0 kt or M.000.
TEST(ExecKey, PhasePagesNeverSendAZeroSpeed) {
  struct Case {
    const char* name;
    std::int16_t page;
    std::uint8_t bit;
    std::int16_t FmcState::*cas;
    float FmcState::*mach;
    blocks::I32<blocks::BlockId::Performance> cas_field;
    blocks::F32<blocks::BlockId::Performance> mach_field;
    const char* cas_change;
    const char* mach_change;
  };
  const Case cases[] = {
      {"CLB", 900, 64, &FmcState::tgt_clb_spd, &FmcState::tgt_clb_mach, pf::clbspd, pf::clbmach, "PERF clbspd",
       "PERF clbmach"},
      {"CRZ", 1000, 4, &FmcState::tgt_crz_spd, &FmcState::tgt_crz_mach, pf::crzspd, pf::crzmach, "PERF crzspd",
       "PERF crzmach"},
      {"DES", 1100, 32, &FmcState::tgt_des_spd, &FmcState::tgt_des_mach, pf::desspd, pf::desmach, "PERF desspd",
       "PERF desmach"},
  };
  for (const Case& c : cases) {
    for (const bool in_force : {true, false}) {
      ExecCdu cdu;
      g_clb_page = {};
      g_crz_page = {};
      g_des_page = {};
      g_fmc.*c.cas = in_force ? 215 : 0;
      g_fmc.*c.mach = in_force ? 0.45f : 0.0f;
      g_performance_export.set(c.cas_field, 199);
      g_performance_export.set(c.mach_field, 0.4f);
      g_cdu.exec_pending = c.bit;
      g_frame.current_page = c.page;
      handle_exec_key();
      const auto q = queued();
      const bool cas_sent = std::find(q.begin(), q.end(), c.cas_change) != q.end();
      const bool mach_sent = std::find(q.begin(), q.end(), c.mach_change) != q.end();
      EXPECT_EQ(cas_sent, in_force) << c.name;
      EXPECT_EQ(mach_sent, in_force) << c.name;
      EXPECT_EQ(g_performance_export.get(c.cas_field), in_force ? 215 : 199) << c.name;
      EXPECT_FLOAT_EQ(g_performance_export.get(c.mach_field), in_force ? 0.45f : 0.4f) << c.name;
      EXPECT_EQ(g_fmc.*c.cas, in_force ? 215 : 0) << c.name;
      EXPECT_EQ(g_cdu.exec_pending, 0) << c.name;  // the page was executed all the same
    }
  }
}

}  // namespace
}  // namespace nc::test
