// The main cycle with the CDU's hooks: the named updates in their order, the
// frame at the end of every cycle, the FS lamp following the link, the
// focus return and the tutorial time-out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/link/link.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/link/tests/fake_host.h"
#include "platform/winsys/clock.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/timers.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"

namespace nc::test {
namespace {

// Runs the real main cycle against a fake host. The named updates are replaced by recorders and
// the CDU drawing by a counter, so the tests see which updates ran, in what order, and what link
// state each frame would have shown.
class CduCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_frame_globals();
    hooks() = {};
    // Has to come before the recorders below, which are registered under the same names and must
    // be the ones left in place.
    install_cycle_updates();
    // Stands in for the real frame, so it must call end_of_cycle() itself. It does so before
    // sampling the link, and the value recorded is then that of the cycle being drawn.
    hooks().render_cdu = [this] {
      end_of_cycle();
      ++frames;
      link_shown.push_back(linked_in_last_cycle());
    };
    for (std::string_view name : {"update_ClimbStatus", "update_Gross_Weight", "update_Hold_Checks",
                                  "update_Enable_LNAV_and_VNAV", "update_eta", "update_Message_Flag",
                                  "update_Calc_Optimum_and_Trip_Altitude", "dist_time_climb", "distance_time_crz"})
      register_update(name, [this, name] { calls.emplace_back(name); });
  }
  // The recorders and the frame hook capture this fixture, while the registry and the hooks
  // outlive it. Both must be emptied here or a later cycle would call into a destroyed object.
  void TearDown() override {
    hooks() = {};
    for (std::string_view name : {"update_ClimbStatus", "update_Gross_Weight", "update_Hold_Checks",
                                  "update_Enable_LNAV_and_VNAV", "update_eta", "update_Message_Flag",
                                  "update_Calc_Optimum_and_Trip_Altitude", "dist_time_climb", "distance_time_crz"})
      register_update(name, {});
  }
  // Advances the simulator clock by one second.
  void tick_clock() {
    // Wraps at 60 like a real second, so a test may tick past a minute: 59 is followed by 0, which
    // still counts as a changed second.
    auto fs = host.view<blocks::BlockId::FS2K>();
    fs.set(blocks::fs2k::sim_second, (fs.get(blocks::fs2k::sim_second) + 1) % 60);
  }

  // The order of these members matters: the link is built on the host and the cycle on the link,
  // and they are destroyed in reverse.
  FakeHost host;
  GaugeLink link{host};
  int shutdowns = 0;
  MainCycle cycle{link, [this] { ++shutdowns; }};
  int frames = 0;
  std::vector<bool> link_shown;
  std::vector<std::string> calls;
};

// No block exists here, so a cycle skips the updates that need the gauge but still draws its
// frame.
TEST_F(CduCycleTest, UnlinkedCyclesDrawAndRunOnlyTheOptimumUpdate) {
  cycle.tick();
  cycle.tick();
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"update_Calc_Optimum_and_Trip_Altitude",
                                             "update_Calc_Optimum_and_Trip_Altitude"}));
  EXPECT_EQ(link_shown, (std::vector<bool>{false, false}));
}

TEST_F(CduCycleTest, LinkedCycleRunsTheNamedUpdatesInOrderAndClearsTheFsLamp) {
  cycle.tick();  // cycle 1: no gauge yet
  host.create_all();
  tick_clock();
  // Drops the optimum update recorded by the unlinked first cycle, leaving only the calls of the
  // cycle under test.
  calls.clear();
  cycle.tick();  // cycle 2: the link comes up, the blocks are read at once
  EXPECT_EQ(cycle.full_reads(), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"update_ClimbStatus", "update_Gross_Weight", "update_Hold_Checks",
                                             "update_Enable_LNAV_and_VNAV", "update_eta", "update_Message_Flag",
                                             "update_Calc_Optimum_and_Trip_Altitude"}));
  EXPECT_EQ(link_shown, (std::vector<bool>{false, true}));
  // Full reads come every 21 cycles after the link comes up in cycle 2. The loop runs cycles 3 to
  // 44, so reads fall in cycles 2, 23 and 44, which makes three.
  for (int n = 0; n < 42; ++n) {
    tick_clock();
    cycle.tick();
  }
  EXPECT_EQ(cycle.full_reads(), 3u);  // cycles n, n + 21, n + 42
}

TEST_F(CduCycleTest, FrozenClockStopsTheRunningUpdatesFromTheFifthCycle) {
  host.create_all();
  std::vector<int> etas;
  for (int n = 1; n <= 7; ++n) {
    // Clearing in each pass makes the count below belong to one cycle: 1 if update_eta ran, 0 if
    // it was held back.
    calls.clear();
    cycle.tick();
    etas.push_back(static_cast<int>(std::count(calls.begin(), calls.end(), "update_eta")));
  }
  // The first cycle sees a new second (0 after the start value 0 counts as
  // unchanged, so the stall counts from there).
  EXPECT_EQ(etas, (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
  // The stall holds back updates only; all seven cycles still draw.
  EXPECT_EQ(frames, 7);
}

TEST_F(CduCycleTest, ClimbAndCruisePredictionsByTargetAndPage) {
  host.create_all();
  // The target of 10000 lies above the aircraft's 3000, and page 1001 is shown. With both set, one
  // cycle must run each prediction exactly once.
  host.view<blocks::BlockId::Performance>().set(blocks::performance::tgt_altitude, 10000.0f);
  host.view<blocks::BlockId::FS2K>().set(blocks::fs2k::sim_altitude, 3000.0f);
  g_frame.current_page = 1001;
  cycle.tick();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "dist_time_climb"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "distance_time_crz"), 1);
}

TEST_F(CduCycleTest, GaugeClosingEndsTheProgramInThatCycle) {
  host.create_all();
  cycle.tick();
  // In this field 99999 is the closing signal. The first tick brings the link up, and the next
  // must both read the value and call the shutdown callback.
  host.view<blocks::BlockId::Change>().set(blocks::change::fltplan_change, 99999);
  cycle.tick();
  EXPECT_EQ(shutdowns, 1);
}

TEST(CduFocusReturn, ArmsAtTheSecondAndReturnsOnlyFromOwnWindows) {
  FocusReturn f;
  // The armed second wraps within the minute: (45 + 30) % 60 = 15.
  f.arm(45, 30);
  EXPECT_EQ(f.focus_second, 15);
  EXPECT_TRUE(f.focus_armed);
  // Windows 11 to 13 count as the CDU's own, 40 does not, and 99 is the window to receive the
  // focus. One entry in the result shows that the other three steps gave nothing away.
  const ws::HWND own[] = {11, 12, 13};
  std::vector<ws::HWND> given;
  auto set = [&given](ws::HWND w) { given.push_back(w); };
  f.step(15, true, 12, own, 99, set);   // docked, at the second, CDU has the focus
  f.step(16, true, 12, own, 99, set);   // another second
  f.step(15, false, 12, own, 99, set);  // undocked: never
  f.step(15, true, 40, own, 99, set);   // some other window has the focus
  EXPECT_EQ(given, (std::vector<ws::HWND>{99}));
}

// The first tick after a start never ends the tutorial. A restart does not undo that tick, so the
// next one shows the overlay, clears tutorial_active and disables the timer; a further tick does
// nothing.
TEST(CduTutorialTimer, EndsOnTheSecondTickAfterItWasDisarmed) {
  TutorialTimer t;
  int overlays = 0;
  auto show = [&overlays] { ++overlays; };
  g_cdu.tutorial_active = true;
  t.start();
  t.tick(show);
  EXPECT_EQ(overlays, 0);
  t.start();  // a new tutorial step restarts it without disarming
  t.tick(show);
  EXPECT_EQ(overlays, 1);
  EXPECT_FALSE(t.enabled());
  EXPECT_FALSE(g_cdu.tutorial_active);
  t.tick(show);
  EXPECT_EQ(overlays, 1);
}

TEST(CduTutorialTimer, RunsOnTheWindowClock) {
  ws::useVirtualClock();
  TutorialTimer t;
  int overlays = 0;
  g_cdu.tutorial_active = true;
  t.start([&overlays] { ++overlays; });
  // The first 45 s interval only arms the timer. The restart 44 s later, at 89 s, moves the second
  // tick from 90 s to 134 s, so nothing happens at 133 s and the overlay appears one second later.
  // The last 90 s show that it does not repeat.
  ws::AdvanceClock(45000);
  EXPECT_TRUE(t.armed());
  EXPECT_EQ(overlays, 0);
  ws::AdvanceClock(44000);
  t.start([&overlays] { ++overlays; });  // a tutorial step: 45 s from now
  ws::AdvanceClock(44000);
  EXPECT_EQ(overlays, 0);
  ws::AdvanceClock(1000);
  EXPECT_EQ(overlays, 1);
  ws::AdvanceClock(90000);
  EXPECT_EQ(overlays, 1);
  // The clock setting is shared by the whole process, so later tests need the real one back.
  ws::useRealClock();
}

TEST_F(CduCycleTest, PanelValuesGoOutInTheThirdCycleAfterAClear) {
  host.create_all();
  // Brings the link up first, so that the three cycles counted below are all linked ones.
  cycle.tick();
  // The message flag runs after the re-send of its cycle.
  std::vector<bool> pending_at_flag;
  // Replaces the recorder from SetUp with one that refers to locals of this test. No cycle runs
  // between their end and TearDown, which removes it.
  register_update("update_Message_Flag", [&] { pending_at_flag.push_back(cycle.panel_resend_pending); });
  cycle.panel_resend_pending = true;
  cycle.panel_resend_fmc_visible = 1;
  cycle.panel_resend_lts = 2;
  // The request is made before the loop. Cycles 1 and 2 leave the lights at 0, and cycle 3 writes
  // 2 and drops the request before the message flag runs, hence true, true, false.
  for (int n = 1; n <= 3; ++n) {
    tick_clock();
    cycle.tick();
    EXPECT_EQ(host.view<blocks::BlockId::Panel>().get(blocks::panel::lts), n == 3 ? 2 : 0) << n;
  }
  EXPECT_FALSE(cycle.panel_resend_pending);
  EXPECT_EQ(pending_at_flag, (std::vector<bool>{true, true, false}));
}

TEST_F(CduCycleTest, FirstStepReturnsTheFocusToTheSimulatorAtTheArmedSecond) {
  ws::useVirtualClock();
  // The process id gives each test process its own namespace name, so runs at the same time do not
  // share one.
  ws::setNamespace("nccfocus" + std::to_string(::getpid()));
  const ws::HWND sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Simulator", .rect = {0, 0, 800, 600}});
  const ws::HWND form = ws::CreateWindow({.className = "NavcomputerFMC", .title = "ATR FMC", .rect = {0, 0, 50, 80}});
  const ws::HWND other = ws::CreateWindow({.className = "Other", .title = "Other", .rect = {0, 0, 10, 10}});
  g_frame.cdu_form_window = form;
  // With a FocusTime of 2 the armed second is start + 2, modulo 60.
  g_settings.FocusTime = 2;
  const int start = ws::GetLocalTime().second;
  arm_focus_return();
  struct Step {
    bool docked;
    ws::HWND focus;
    int second_offset;
    ws::HWND want;
  };
  // Offsets 62, 122 and 182 fall on the same second of the minute as offset 2, so in those rows
  // only the docking and the focused window decide the outcome.
  const Step steps[] = {
      {true, form, 1, form},    // not yet the armed second
      {true, form, 2, sim},     // the second: back to the simulator
      {true, form, 62, sim},    // and again a minute later (stays armed)
      {true, other, 122, other},  // another program's window keeps it
      {false, form, 182, form},   // floating: never
  };
  for (const Step& st : steps) {
    g_frame.cdu_docked = st.docked;
    // Set afresh for each row, because an earlier row may have handed the focus to the simulator.
    ws::SetFocus(st.focus);
    // Works in seconds of the minute: with start 50 and the clock at 51, offset 2 gives (52 - 51 +
    // 600) % 60 = 1, so 1000 ms. The 600 is a multiple of 60 and does not alter the remainder.
    ws::AdvanceClock(((start + st.second_offset) - ws::GetLocalTime().second + 600) % 60 * 1000);
    cycle.tick();
    EXPECT_EQ(ws::GetFocus(), st.want) << st.second_offset;
  }
  // The test never sets this handle; the cycle found the simulator's window by itself.
  EXPECT_EQ(g_frame.sim_main_window, sim);
  for (ws::HWND w : {sim, form, other}) ws::DestroyWindow(w);
  g_frame.cdu_docked = false;
  // The focus return is shared state and stays armed after it fires, so it is reset before another
  // test runs cycles.
  focus_return() = {};
  ws::useRealClock();
}

}  // namespace
}  // namespace nc::test
