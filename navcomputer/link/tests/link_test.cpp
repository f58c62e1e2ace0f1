/*
 * Exercises the link and the main cycle against blocks held in memory. Tests play the gauge by
 * setting fields or atoms in the host, then call the link directly or tick the cycle, and look at
 * g_read, the change queue or the host's bytes. Since a tick reads before it writes, a gauge value
 * set beforehand is answered in the same tick.
 */
#include <gtest/gtest.h>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/link/link.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/link/tests/fake_host.h"
#include "sharedblocks/codes.h"

namespace {

using namespace nc;
using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace pn = blocks::panel;
namespace ch = blocks::change;
namespace fs = blocks::fs2k;

// Members are built in this order because the link keeps a reference to the host and the cycle one
// to the link. Nothing is linked until a test creates the atoms.
struct LinkTest : ::testing::Test {
  void SetUp() override {
    test::reset_frame_globals();
    set_plan_current_point(0);
  }
  void TearDown() override { test::reset_frame_globals(); }

  test::FakeHost host;
  GaugeLink link{host};
  int shutdowns = 0;
  MainCycle cycle{link, [this] { ++shutdowns; }};
};

TEST_F(LinkTest, LinksWhenTheAtomsAppearAndResyncsOnlyAfterALoss) {
  // With no atoms this call records a loss, which is what makes the later link resynchronise.
  link.link_to_gauge();
  EXPECT_FALSE(link.all_linked());
  EXPECT_TRUE(link.gauge_link_down());

  host.create_all();
  host.view<BlockId::Panel>().set(pn::lts, 2);
  link.link_to_gauge();
  EXPECT_TRUE(link.all_linked());
  EXPECT_FALSE(link.gauge_link_down());
  EXPECT_EQ(g_read.panel.get(pn::lts), 2) << "linking reads the block";
  EXPECT_EQ(link.resync_count(), 1u) << "a start before the gauge resynchronises once it links";

  // A normal start that links at once never resyncs.
  GaugeLink fresh(host);
  fresh.link_to_gauge();
  EXPECT_EQ(fresh.resync_count(), 0u);

  // The gauge reloads: atoms gone, then back.
  host.remove_atoms();
  fresh.link_to_gauge();
  EXPECT_FALSE(fresh.all_linked());
  host.create_all();
  fresh.link_to_gauge();
  // The repeated call shows that the resync runs once per loss and not once per call.
  fresh.link_to_gauge();
  EXPECT_EQ(fresh.resync_count(), 1u);
  EXPECT_EQ(g_changes.at(0).section, "FLTP");
  EXPECT_EQ(g_changes.at(0).field, "ALL");
  // Both links have resynchronised by now and queued the same 25 names. Duplicates are merged, so
  // the size is 25 and not 50.
  EXPECT_EQ(g_changes.size(), 25u);
}

TEST_F(LinkTest, AFailedUnmapKeepsTheViewAndAFailedMapIsNeverWritten) {
  host.create_all();
  link.link_to_gauge();
  host.view<BlockId::Panel>().set(pn::vref, 130);
  // The refresh gives up before it maps or copies, so the 130 set after linking is not seen yet.
  host.fail_unmap = true;
  link.map_shared_block(BlockMode::Refresh, "Panel");
  EXPECT_EQ(g_read.panel.get(pn::vref), 0) << "the read copy stays as it was";
  EXPECT_NE(link.block(BlockId::Panel).view, nullptr);

  host.fail_unmap = false;
  host.fail_map = true;
  // Now the old view is released but no new one comes, leaving the block without a view. The write
  // that follows is skipped, and the host keeps 130 instead of 999.
  link.map_shared_block(BlockMode::Refresh, "Panel");
  EXPECT_EQ(link.block(BlockId::Panel).view, nullptr);
  g_write.panel.set(pn::vref, 999);
  link.map_shared_block(BlockMode::Write, "Panel");
  EXPECT_EQ(host.view<BlockId::Panel>().get(pn::vref), 130);

  host.fail_map = false;
  // A failed map does not block the next attempt: this refresh maps the view again and reads 130.
  link.map_shared_block(BlockMode::Refresh, "Panel");
  EXPECT_EQ(g_read.panel.get(pn::vref), 130);
  link.map_shared_block(BlockMode::Refresh, "Nonsense");  // ignored
}

TEST_F(LinkTest, SimValuesClampNegativeAndNanSpeeds) {
  host.create_all();
  auto fs2k = host.view<BlockId::FS2K>();
  fs2k.set(fs::sim_tas, -5.0f);
  // NaN is a case of its own because a plain test for a negative value lets it through.
  fs2k.set(fs::sim_ground_speed, std::numeric_limits<float>::quiet_NaN());
  fs2k.set(fs::sim_latitude, 50.25f);
  link.link_to_gauge();
  link.get_sim_values();
  EXPECT_EQ(g_read.fs2k.get(fs::sim_tas), 0.0f);
  EXPECT_EQ(g_read.fs2k.get(fs::sim_ground_speed), 0.0f);
  // Refreshes FS2K once more before it takes the position, so it does not depend on
  // get_sim_values.
  link.read_sim_block();
  EXPECT_FLOAT_EQ(g_fmc.start_lat, 50.25f);
}

// The gauge's code leads to a read of the flight plan and the answer 2 in the block, all within
// one tick. panel_change becomes 2 although the gauge announced nothing, as the cycle queues it on
// every linked tick.
TEST_F(LinkTest, CycleAnswersTheGaugesChangeCodes) {
  host.create_all();
  auto change = host.view<BlockId::Change>();
  change.set(ch::fltplan_change, blocks::change_code::kByGauge);
  change.set(ch::perf_change, blocks::change_code::kAcknowledged);
  host.view<BlockId::FlightPlan>().set(fp::num_wpt, 7);
  cycle.tick();
  EXPECT_EQ(g_read.flight_plan.get(fp::num_wpt), 7);
  EXPECT_EQ(change.get(ch::fltplan_change), 2);
  EXPECT_EQ(change.get(ch::panel_change), 2);
  EXPECT_EQ(change.get(ch::perf_change), 1) << "an acknowledged block is left alone";

  // A page's change reaches the block with the change code 2.
  g_panel_export.set(pn::v1, 110);
  add_change("PANL", "v1");
  // The value takes the whole path here: export record, queue, drain into g_write and write to the
  // block.
  cycle.tick();
  EXPECT_EQ(host.view<BlockId::Panel>().get(pn::v1), 110);
}

TEST_F(LinkTest, MapCentreModeFollowsThePanelEachLinkedCycle) {
  host.create_all();
  host.view<BlockId::Panel>().set(pn::MapCtrMode, 1);
  cycle.tick();
  EXPECT_TRUE(g_frame.plan_map_mode);
  host.view<BlockId::Panel>().set(pn::MapCtrMode, 2);
  cycle.tick();
  EXPECT_FALSE(g_frame.plan_map_mode);
}

// The simulator second never changes here, so the clock soon counts as stopped; the full reads go
// on because they do not depend on it. The counter runs from 0 to 19 and spends one tick going
// back to -1, which makes the distance 21.
TEST_F(LinkTest, FullReReadOnTheFirstLinkedCycleAndEvery21st) {
  host.create_all();
  std::vector<int> reads;
  for (int i = 0; i < 50; ++i) {
    const auto before = cycle.full_reads();
    cycle.tick();
    if (cycle.full_reads() != before) reads.push_back(i);
  }
  EXPECT_EQ(reads, (std::vector<int>{0, 21, 42}));
}

TEST_F(LinkTest, ValuesFromTheBlocksAreRangeChecked) {
  host.create_all();
  auto change = host.view<BlockId::Change>();
  change.set(ch::current_point, 5);
  cycle.tick();
  EXPECT_EQ(plan_current_point(), 5);
  // Each bad value leaves the 5 taken before it in place; it is neither cut to a limit nor
  // replaced by 0.
  for (std::int32_t bad : {99, 7777, -1, 100000}) {
    change.set(ch::current_point, bad);
    cycle.tick();
    EXPECT_EQ(plan_current_point(), 5) << bad;
  }
}

TEST_F(LinkTest, DescentCaptureHandshakeAcceptsTheGaugesThree) {
  host.create_all();
  for (std::int32_t answer : {2, 3}) {
    // Armed again on each pass, because the answer is ignored without a request and the previous
    // tick cleared it.
    cycle.descent_capture_requested = true;
    host.view<BlockId::Change>().set(ch::descent_capture, answer);
    cycle.tick();
    EXPECT_FALSE(cycle.descent_capture_requested) << answer;
    EXPECT_EQ(host.view<BlockId::Change>().get(ch::descent_capture), 0);
  }
}

TEST_F(LinkTest, GaugeClosingEndsTheProgramReportingFmcVisible4) {
  host.create_all();
  // Links the blocks and lets an ordinary tick pass, so the closing code meets a running link.
  cycle.tick();
  auto change = host.view<BlockId::Change>();
  change.set(ch::fltplan_change, blocks::change_code::kGaugeClosing);
  // This eta and the lnav below are the gauge's own values, there to show that the final write
  // keeps them.
  change.set(ch::eta[3], 1405.5f);
  host.view<BlockId::Panel>().set(pn::lnav, 1);
  const auto panel_before = std::vector<std::byte>(host.block(BlockId::Panel).begin(), host.block(BlockId::Panel).end());
  const auto change_before = std::vector<std::byte>(host.block(BlockId::Change).begin(), host.block(BlockId::Change).end());

  // A second cycle over the same link, since the fixture's own callback only counts and does not
  // report the end.
  MainCycle closing(link, [this] {
    ++shutdowns;
    link.report_end_and_unmap();
  });
  closing.tick();
  EXPECT_EQ(shutdowns, 1);
  auto panel_after = std::vector<std::byte>(host.block(BlockId::Panel).begin(), host.block(BlockId::Panel).end());
  auto change_after = std::vector<std::byte>(host.block(BlockId::Change).begin(), host.block(BlockId::Change).end());
  EXPECT_EQ(host.view<BlockId::Panel>().get(pn::fmc_visible), 4);
  EXPECT_EQ(change.get(ch::panel_change), 2);
  // Every other byte as the gauge left it.
  blocks::View<BlockId::Panel>(panel_after).set(pn::fmc_visible, 0);
  blocks::View<BlockId::Change>(change_after).set(ch::panel_change, 0);
  blocks::View<BlockId::Change>(std::span<std::byte>(const_cast<std::byte*>(change_before.data()), 472))
      .set(ch::panel_change, 0);
  EXPECT_EQ(panel_after, panel_before);
  EXPECT_EQ(change_after, change_before);
  EXPECT_EQ(link.block(BlockId::FS2K).view, nullptr) << "views are unmapped";
}

}  // namespace

namespace {

// Works on g_read directly, without a host. The stored second starts at 0, so 7 is new on the
// first call and the count is 0; calls two to five make it 1 to 4, and the sixth reaches 5, which
// is stopped. One new second starts it again.
TEST_F(LinkTest, ClockCountsAsStoppedFromTheFifthCycleWithoutANewSecond) {
  g_read.fs2k.set(fs::sim_second, 7);
  std::vector<bool> running;
  for (int i = 0; i < 7; ++i) running.push_back(cycle.second_checker());
  EXPECT_EQ(running, (std::vector<bool>{true, true, true, true, true, false, false}));
  g_read.fs2k.set(fs::sim_second, 8);
  EXPECT_TRUE(cycle.second_checker());
}

TEST_F(LinkTest, PanelValuesAreSentAgainInTheThirdCycleAfterAClear) {
  host.create_all();
  auto fs2k = host.view<BlockId::FS2K>();
  cycle.panel_resend_pending = true;
  cycle.panel_resend_fmc_visible = 1;
  cycle.panel_resend_lts = 2;
  std::vector<std::int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    fs2k.set(fs::sim_second, i + 1);  // the simulator runs
    cycle.tick();
    seen.push_back(host.view<BlockId::Panel>().get(pn::fmc_visible));
  }
  // Two ticks wait, the third sends and writes within the same tick, and the fourth shows the
  // value staying in the block.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 0, 1, 1}));
  EXPECT_EQ(host.view<BlockId::Panel>().get(pn::lts), 2);
  EXPECT_FALSE(cycle.panel_resend_pending);
}

}  // namespace

namespace {

TEST_F(LinkTest, ABlockWhoseMappingWasMissingIsOpenedAtItsNextRefresh) {
  host.create_all();
  // Taking the node out of the map keeps its bytes, and it can be put back later. The atom alone
  // is enough to mark the block as linked, with a handle of 0 and no view.
  auto panel = host.mappings.extract("FM_Panel");  // the atom exists, the mapping not yet
  link.link_to_gauge();
  EXPECT_EQ(link.block(BlockId::Panel).view, nullptr);
  host.mappings.insert(std::move(panel));
  host.view<BlockId::Panel>().set(pn::vref, 125);
  // The refresh finds the handle still 0 and opens the mapping itself, so no new call of
  // link_to_gauge is needed.
  link.map_shared_block(BlockMode::Refresh, BlockId::Panel);
  EXPECT_EQ(g_read.panel.get(pn::vref), 125);
}

}  // namespace
