// Navcomputer with the gauge module's real FMC link in this process: the
// gauge's click starts the program, the two sides work the change protocol,
// and the gauge's closing road ends it.
#include <filesystem>
#include <fstream>
#include <functional>

#include "gaugepack/fmclink/tests/peer_fixture.h"
#include "platform/winsys/paths.h"
#include "platform/winsys/program.h"
#include "platform/winsys/windows.h"
#include "sharedblocks/change.h"
#include "sharedblocks/codes.h"
#include "sharedblocks/panel.h"

namespace gp::test {
namespace {

namespace fs = std::filesystem;
using blocks::BlockId;
namespace chg = blocks::change;
namespace pnl = blocks::panel;

class GaugePeerTest : public PeerLinkTest {
 protected:
  void SetUp() override {
    PeerLinkTest::SetUp();
    const fs::path folder = make_sim_root("ncf-gauge-root-");
    fs::create_symlink(NAVCOMPUTER_BINARY, folder / "Navcomputer42-300");
    // Only the shared file: the model's copy finds its settings there.
    std::ofstream(folder / "Navcomputer.cfg") << "[FMC_MAIN]\nIdentName=ATR\n";
    connect_in_sim(ClosingTimes{200, 3000, 20, 3000}, {0, 0, 1024, 768});
  }

  // A failed check must not leave the program running past the test.
  void TearDown() override {
    if (navcomputer_running()) fmc_closing_road();
    PeerLinkTest::TearDown();
  }

  std::int32_t code(blocks::I32<BlockId::Change> f) { return view<BlockId::Change>().get(f); }
  static bool navcomputer_running() { return ws::FindWindow(std::nullopt, "ATR FMC") != 0; }
};

TEST_F(GaugePeerTest, ClickStartsNavcomputerWhichDocksWorksTheCodesAndEndsOnTheClosingRoad) {
  fmc_launch_click(nullptr, panel::mouse::kLeftSingle);
  ASSERT_NE(fmc_popup.popup_window, 0u);
  // The splash shows in the pop-up first; the CDU docks there once the
  // program's window is up.
  ASSERT_TRUE(run_until([&] { return navcomputer_running() && !ws::ChildWindows(fmc_popup.popup_window).empty(); }))
      << "the CDU picture docks into the pop-up";

  // Navcomputer marks FM_Panel with 2 every cycle; the gauge's next cycle
  // answers 1.
  bool answered = false;
  for (int i = 0; i < 200 && !answered; ++i) {
    const bool marked = code(chg::panel_change) == blocks::change_code::kByNavcomputer;
    fmc_link_cycle();
    answered = marked && code(chg::panel_change) == blocks::change_code::kAcknowledged;
    ws::WaitMessages(55);
  }
  ASSERT_TRUE(answered);

  // The gauge changed the flight plan itself: Navcomputer re-reads and answers 2.
  view<BlockId::Change>().set(chg::fltplan_change, blocks::change_code::kByGauge);
  bool reread = false;
  for (int i = 0; i < 200 && !reread; ++i) {
    reread = code(chg::fltplan_change) == blocks::change_code::kByNavcomputer;
    if (!reread) ws::WaitMessages(55);
  }
  ASSERT_TRUE(reread);

  fmc_closing_road();
  EXPECT_FALSE(navcomputer_running());
}

}  // namespace
}  // namespace gp::test
