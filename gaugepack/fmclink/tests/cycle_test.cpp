// The link cycle: the change protocol, the hold exit, the radio tuning, the
// pause gate and blocks full of garbage.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "platform/winsys/shared_memory.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test {
// The guidance this test links in place of the empty steps.
std::function<void()> g_guidance;
int g_guidance_runs = 0;
int g_config_reads = 0;
int g_leg_resets = 0;
}  // namespace gp::test

namespace gp {
void vertical_guidance_step() {
  ++test::g_guidance_runs;
  if (test::g_guidance) test::g_guidance();
}
void read_fmc_autopilot_config() { ++test::g_config_reads; }
void reset_leg_point_state() { ++test::g_leg_resets; }
}  // namespace gp

namespace gp::test {
namespace {

using blocks::BlockId;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;

class CycleTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    g_guidance = nullptr;
    g_guidance_runs = g_config_reads = g_leg_resets = 0;
    connect();
  }
  void TearDown() override {
    g_guidance = nullptr;
    LinkTest::TearDown();
  }
  blocks::View<BlockId::Change> change() { return view<BlockId::Change>(); }
  // Advances the simulator's second so that the pause test never fires.
  void cycle() {
    sim.vars[5] = static_cast<double>((++second_) % 60);
    fmc_link_cycle();
  }
  int second_ = 0;
};

struct ProtocolCase {
  const char* what;
  std::int32_t fltplan, panel, perf, current_point;
  std::function<void()> guidance;
  std::int32_t want_fltplan, want_panel, want_perf, want_point;
  int want_config_reads;
};

TEST_F(CycleTest, ChangeProtocol) {
  const ProtocolCase cases[] = {
      {"block marked 2 is answered 1", 2, 2, 2, 1, nullptr, 1, 1, 1, 1, 0},
      {"a guidance write in the same cycle answers 3", 2, 2, 2, 1,
       [] { fmc_mark_changed(BlockId::Performance, ChangeKind::Reread); }, 1, 1, 3, 1, 0},
      {"an acknowledgement never lowers a pending 3", 1, 1, 1, 1,
       [] {
         fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Reread);
         fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Acknowledge);
       },
       3, 1, 1, 1, 0},
      {"99 re-reads the autopilot parameters and answers 1", 1, 1, 99, 1, nullptr, 1, 1, 1, 1, 1},
      {"7777 rewrites the defaults and skips the other codes", 2, 2, 99, 7777, nullptr, 1, 1, 1, 1, 0},
      {"nothing pending writes nothing", 42, 43, 44, 5, nullptr, 42, 43, 44, 5, 0},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_config_reads = 0;
    g_guidance = c.guidance;
    change().set(chg::fltplan_change, c.fltplan);
    change().set(chg::panel_change, c.panel);
    change().set(chg::perf_change, c.perf);
    change().set(chg::current_point, c.current_point);
    cycle();
    EXPECT_EQ(change().get(chg::fltplan_change), c.want_fltplan);
    EXPECT_EQ(change().get(chg::panel_change), c.want_panel);
    EXPECT_EQ(change().get(chg::perf_change), c.want_perf);
    EXPECT_EQ(change().get(chg::current_point), c.want_point);
    EXPECT_EQ(fmc_link.last_current_point, c.want_point);
    EXPECT_EQ(g_config_reads, c.want_config_reads);
  }
}

// Another process writes the route and the panel through its own views and
// announces both; the very next cycle reads them through the views the
// gauge keeps, and answers.
TEST_F(CycleTest, ARemapAnnouncedByAnotherProcessIsSeenOnTheNextCycle) {
  cycle();
  std::byte* const kept = block_slot(BlockId::FlightPlan).view;
  const pid_t peer = fork();
  ASSERT_GE(peer, 0);
  if (peer == 0) {
    auto map = [](BlockId id) -> std::byte* {
      const ws::HANDLE h = ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, blocks::spec(id).mapping_name);
      return h == 0 ? nullptr : static_cast<std::byte*>(ws::MapViewOfFile(h, ws::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    };
    std::byte* plan = map(BlockId::FlightPlan);
    std::byte* panel = map(BlockId::Panel);
    std::byte* change = map(BlockId::Change);
    if (!plan || !panel || !change) _exit(1);
    blocks::View<BlockId::FlightPlan> p(std::span(plan, blocks::block_size(BlockId::FlightPlan)));
    p.set(fp::num_wpt, 37);
    p.set(fp::wpt(36).ident, "LAST");
    blocks::View<BlockId::Panel>(std::span(panel, blocks::block_size(BlockId::Panel))).set(pnl::lnav, 1);
    blocks::View<BlockId::Change> c(std::span(change, blocks::block_size(BlockId::Change)));
    c.set(chg::fltplan_change, 2);
    c.set(chg::panel_change, 2);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(peer, &status, 0), peer);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  cycle();
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::num_wpt), 37);
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::wpt(36).ident), "LAST");
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::lnav), 1);
  EXPECT_EQ(change().get(chg::fltplan_change), 1);
  EXPECT_EQ(change().get(chg::panel_change), 1);
  EXPECT_EQ(block_slot(BlockId::FlightPlan).view, kept) << "the remap keeps the view";
}

TEST_F(CycleTest, TheDefaultsRewrittenBy7777AlsoResetTheRoute) {
  view<BlockId::FlightPlan>().set(fp::num_wpt, 12);
  view<BlockId::Panel>().set(pnl::fmc_visible, 1);
  change().set(chg::current_point, 7777);
  cycle();
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::num_wpt), 0);
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::fmc_visible), 0);
  EXPECT_EQ(g_guidance_runs, 1) << "the rest of the cycle still runs";
}

TEST_F(CycleTest, NavcomputerEndsTheHold) {
  view<BlockId::FlightPlan>().set(fp::cur_hold, 2);
  view<BlockId::Performance>().set(blocks::performance::holding, 1);
  change().set(chg::hold_status, 100);
  cycle();
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::cur_hold), 99);
  EXPECT_EQ(view<BlockId::Performance>().get(blocks::performance::holding), 0);
  EXPECT_EQ(change().get(chg::hold_status), 5);
  EXPECT_EQ(change().get(chg::perf_change), 3);
  EXPECT_EQ(change().get(chg::fltplan_change), 3);
  EXPECT_EQ(g_leg_resets, 1);

  // Without a hold being flown the request is ignored.
  change().set(chg::hold_status, 250);
  cycle();
  EXPECT_EQ(change().get(chg::hold_status), 250);
  EXPECT_EQ(g_leg_resets, 1);
}

TEST_F(CycleTest, RadiosAreTunedOncePerActivePoint) {
  auto plan = view<BlockId::FlightPlan>();
  plan.set(fp::wpt(3).frequency, 11390);
  plan.set(fp::wpt(4).frequency, 0);
  plan.set(fp::wpt(5).frequency, 21170);
  view<BlockId::Panel>().set(pnl::nav1, 1);
  view<BlockId::Panel>().set(pnl::nav2, 1);

  change().set(chg::current_point, 3);
  cycle();
  EXPECT_EQ(sim.keys, (std::vector<Key>{{kKeyNav1Set, 0x1390}, {kKeyNav2Set, 0x1390}}));
  cycle();
  EXPECT_EQ(sim.keys.size(), 2u) << "once per point";

  // A point without a frequency tunes nothing and is looked at again.
  sim.keys.clear();
  change().set(chg::current_point, 4);
  cycle();
  plan.set(fp::wpt(4).frequency, 10850);
  cycle();
  EXPECT_EQ(sim.keys, (std::vector<Key>{{kKeyNav1Set, 0x0850}, {kKeyNav2Set, 0x0850}}));

  // NAV1 alone; then a point changed inside a cycle (sequencing) is not
  // tuned: the radios keep the frequency they were given.
  sim.keys.clear();
  view<BlockId::Panel>().set(pnl::nav2, 0);
  change().set(chg::current_point, 5);
  cycle();
  g_guidance = [this] { change().set(chg::current_point, 3); };
  cycle();
  g_guidance = nullptr;
  cycle();
  EXPECT_EQ(sim.keys, (std::vector<Key>{{kKeyNav1Set, 0x1170}}));

  // Indexes outside the route tune nothing.
  for (std::int32_t bad : {-1, 99, 5000, std::numeric_limits<std::int32_t>::min()}) {
    sim.keys.clear();
    change().set(chg::current_point, bad);
    cycle();
    EXPECT_TRUE(sim.keys.empty()) << bad;
  }
}

TEST_F(CycleTest, GuidanceStopsWhileTheSimulatorIsPaused) {
  sim.vars[5] = 30.0;
  fmc_link_cycle();  // the second changes: running
  for (int i = 0; i < 19; ++i) fmc_link_cycle();
  EXPECT_EQ(fmc_link.sim_paused, 0);
  EXPECT_EQ(g_guidance_runs, 20);
  fmc_link_cycle();  // the 20th equal second
  EXPECT_EQ(fmc_link.sim_paused, 1);
  EXPECT_EQ(g_guidance_runs, 20);
  cycle();
  EXPECT_EQ(fmc_link.sim_paused, 0);
  EXPECT_EQ(g_guidance_runs, 21);
}

TEST_F(CycleTest, CheckedReadsOfNavcomputerValues) {
  auto plan = view<BlockId::FlightPlan>();
  plan.set(fp::num_wpt, 99);
  plan.set(fp::cur_hold, 5);
  change().set(chg::current_point, 98);
  EXPECT_EQ(fmc_route_point_count(), std::optional<int>(99));
  EXPECT_EQ(fmc_active_hold(), std::nullopt);
  EXPECT_EQ(fmc_active_point(), std::optional<int>(98));
  plan.set(fp::num_wpt, 100);
  plan.set(fp::cur_hold, 4);
  change().set(chg::current_point, -3);
  EXPECT_EQ(fmc_route_point_count(), std::nullopt);
  EXPECT_EQ(fmc_active_hold(), std::optional<int>(4));
  EXPECT_EQ(fmc_active_point(), std::nullopt);
}

TEST_F(CycleTest, GarbageInEveryBlockKeepsTheModuleRunning) {
  std::mt19937 random(1234);
  auto scramble = [&] {
    for (const auto& spec : blocks::kBlocks) {
      std::byte* v = block_slot(spec.id).view;
      if (v == nullptr) continue;
      for (std::size_t i = 0; i < spec.size; ++i) v[i] = std::byte(random() & 0xFF);
    }
  };
  const std::int32_t interesting[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99, 100, 7777, 99999, -1, 1 << 30};
  for (int round = 0; round < 300; ++round) {
    scramble();
    if (round % 3 == 0) {
      // Valid-looking commands with garbage around them.
      const auto pick = [&] { return interesting[random() % std::size(interesting)]; };
      change().set(chg::current_point, pick());
      change().set(chg::hold_status, pick());
      change().set(chg::perf_change, pick());
      view<BlockId::Panel>().set(pnl::fmc_visible, pick());
      view<BlockId::Panel>().set(pnl::nav1, 1);
      view<BlockId::FlightPlan>().set(fp::cur_hold, pick());
    }
    cycle();
    fmc_launch_click(nullptr, 0);
    fmc_callback(nullptr, 6, 0);
  }
  EXPECT_EQ(fmc_link.blocks_open, 1);
  EXPECT_TRUE(fmc_link_all_mapped());
}

}  // namespace
}  // namespace gp::test
