// The link with a second process: the fake Navcomputer started by the click,
// docked into the pop-up, working through the change protocol, and closed by
// the closing road, also when its window will not close.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "gaugepack/fmclink/tests/peer_fixture.h"
#include "platform/winsys/environment.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace gp::test {
namespace {

namespace fs = std::filesystem;
using blocks::BlockId;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;

class PeerTest : public PeerLinkTest {
 protected:
  void SetUp() override {
    PeerLinkTest::SetUp();
    const fs::path folder = make_sim_root("fml-root-");
    fs::copy_file(FAKE_NAVCOMPUTER, folder / "Navcomputer42-300", fs::copy_options::overwrite_existing);
    connect_in_sim(ClosingTimes{200, 2000, 20, 3000});
  }
  void TearDown() override {
    PeerLinkTest::TearDown();
    ws::env_remove("AV_FAKE_NC_MODE");
    ws::env_remove("AV_FAKE_NC_CLEAR");
  }

  std::int32_t visible() { return view<BlockId::Panel>().get(pnl::fmc_visible); }
  std::int32_t peer_step() { return view<BlockId::Change>().get(chg::fmc_message); }
  static bool peer_window() { return ws::FindWindow(std::nullopt, kNavcomputerTitle) != 0; }
};

TEST_F(PeerTest, ClickStartsNavcomputerWhichDocksAndIsAnswered) {
  fmc_launch_click(nullptr, panel::mouse::kLeftSingle);
  EXPECT_EQ(visible(), 2);
  const ws::HWND first_popup = fmc_popup.popup_window;
  ASSERT_NE(first_popup, 0u);

  // Docked at once, the route answered, 99 answered, undocked (the pop-up
  // goes), asked again with 5, given 6, docked into the new pop-up.
  ASSERT_TRUE(run_until([&] { return peer_step() >= 5; })) << "peer step " << peer_step();
  EXPECT_EQ(visible(), 1);
  EXPECT_FALSE(ws::IsWindow(first_popup));
  ASSERT_NE(fmc_popup.popup_window, 0u);
  EXPECT_EQ(ws::ChildWindows(fmc_popup.popup_window).size(), 1u) << "the CDU sits in the pop-up";
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::num_wpt), 2);
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::wpt(0).ident), "ANEKI");
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::lnav), 0);

  // Hide and show by clicks.
  fmc_launch_click(nullptr, panel::mouse::kLeftSingle);
  EXPECT_EQ(visible(), 8);
  ASSERT_TRUE(run_until([&] { return visible() == 7; }));
  fmc_launch_click(nullptr, panel::mouse::kLeftSingle);
  EXPECT_EQ(visible(), 9);
  ASSERT_TRUE(run_until([&] { return visible() == 1; }));

  ASSERT_TRUE(peer_window());
  fmc_closing_road();
  EXPECT_FALSE(peer_window());
  for (const auto& spec : blocks::kBlocks) {
    EXPECT_EQ(ws::GlobalFindAtom(spec.atom), 0) << spec.atom;
    EXPECT_EQ(ws::OpenFileMapping(ws::FILE_MAP_ALL_ACCESS, false, spec.mapping_name), 0u) << spec.mapping_name;
  }
  EXPECT_EQ(ws::FindWindow(kPopupClass, std::nullopt), 0u);
}

TEST_F(PeerTest, ClearingTheRouteRewritesTheDefaults) {
  ws::env_set("AV_FAKE_NC_CLEAR", "1");
  fmc_launch_click(nullptr, panel::mouse::kLeftSingle);
  ASSERT_TRUE(run_until([&] { return peer_step() >= 6; })) << "peer step " << peer_step();
  EXPECT_EQ(view<BlockId::Change>().get(chg::current_point), 1);
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::num_wpt), 0);
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::lnav), -1);
  EXPECT_EQ(visible(), 0) << "the defaults forget the docked CDU";
  fmc_closing_road();
  EXPECT_FALSE(peer_window());
}

TEST_F(PeerTest, AHungNavcomputerNeverHoldsTheClose) {
  ws::env_set("AV_FAKE_NC_MODE", "hang");
  const ws::ProgramStart start = ws::ShellExecuteOpen(".\\Skyrail Software\\Waypoint Navigator\\Navcomputer42-300.exe", "");
  ASSERT_GT(start.code, 32);
  ASSERT_TRUE(run_until([] { return peer_window(); }));
  ws::WaitMessages(200);  // time to link

  fmc_closing_road();
  EXPECT_EQ(block_slot(BlockId::Change).view, nullptr);
  EXPECT_EQ(ws::GlobalFindAtom("QNVLINKCHNG"), 0);
  // The peer ends once the atoms are gone.
  EXPECT_EQ(ws::WaitProgram(start.pid, 10000), std::optional<int>(0));
}

}  // namespace
}  // namespace gp::test
