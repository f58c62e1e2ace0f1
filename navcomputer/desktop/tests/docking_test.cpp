// Docking into the gauge's pop-up: the placement table and the dock itself
// against real (in-process) windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/desktop/docking.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/profile.h"
#include "sharedblocks/codes.h"

namespace {

using namespace nc;
namespace fsys = std::filesystem;

TEST(PopupCorner, FirstDockByStartPosLaterAtTheSavedOffset) {
  const ws::RECT panel{100, 50, 1125, 819};  // 1025 x 769
  struct Case {
    std::int16_t mode, start_pos;
    std::optional<Corner> want;
  };
  const Case cases[] = {
      {0, 0, Corner{359, 50}},   // centred: 100 + 512.5 - 253.5 = 359; 50 + 384.5 - 384 = 50.5, to even 50
      {0, 1, Corner{100, 50}},
      {0, 2, Corner{618, 50}},
      {0, 3, Corner{100, 51}},
      {0, 4, Corner{618, 51}},
      {0, 5, Corner{130, 70}},   // the saved offset
      {0, 9, Corner{359, 50}},   // an unknown code centres
      {1, 4, Corner{130, 70}},   // later docks: the saved offset whatever StartPos says
      {2, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = popup_corner(c.mode, c.start_pos, 30, 20, panel, 507, 768);
    EXPECT_EQ(got, c.want) << c.mode << "/" << c.start_pos;
  }
}

TEST(PanelCommands, HideShowAndDockOnlyFromTheirStates) {
  struct Case {
    bool docked, hidden;
    std::int32_t fmc_visible;
    PanelCommand want;
  };
  const Case cases[] = {
      {true, false, 8, PanelCommand::Hide},  {true, true, 8, PanelCommand::None},   // hide while hidden
      {true, true, 9, PanelCommand::Show},   {true, false, 9, PanelCommand::None},  // show while shown
      {false, false, 6, PanelCommand::Dock}, {true, false, 6, PanelCommand::None},  // dock while docked
      {false, false, 8, PanelCommand::None}, {false, false, 9, PanelCommand::None},
      {true, false, 1, PanelCommand::None},  {false, false, 2, PanelCommand::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(panel_command(c.docked, c.hidden, c.fmc_visible), c.want) << c.docked << c.hidden << c.fmc_visible;
}

struct DockTest : ::testing::Test {
  void SetUp() override {
    ws::setNamespace("ncdock" + std::to_string(::getpid()));
    dir = fsys::temp_directory_path() / ("ncf_dock_" + std::to_string(::getpid()));
    fsys::create_directories(dir);
    files = ConfigFiles::for_executable(dir / "Navcomputer42-300");
    g_changes.clear();
  }
  void TearDown() override {
    ws::ShutdownWindows();
    fsys::remove_all(dir);
    g_changes.clear();
    g_settings = {};
  }
  fsys::path dir;
  ConfigFiles files;
};

TEST_F(DockTest, DocksIntoThePopupAtItsPlaceSavesTheOffsetAndReportsShown) {
  std::ofstream(files.fixed) << "[FMC_POSITION]\nStartPos=4\nFSLeft=0\nFSTop=0\n";
  const ws::HWND sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim", .rect = {0, 0, 1280, 1024}});
  ws::CreateWindow({.className = "FS98CHILD", .title = "Main Panel", .rect = {10, 20, 1010, 820}, .parent = sim});
  const ws::HWND popup = ws::CreateWindow({.className = "KR734FMC", .title = "Skyrail 737 FMC Pop", .rect = {0, 0, 1, 1}, .owner = sim});
  const ws::HWND picture = ws::CreateWindow({.className = "NavcomputerCDU", .rect = {0, 0, 254, 384}});

  EXPECT_EQ(attach_to_sim_window(7, files, picture, 254, 384), 0u) << "no such mode";
  EXPECT_EQ(attach_to_sim_window(0, files, picture, 254, 384), popup);
  EXPECT_EQ(ws::GetParent(picture), popup);
  ws::RECT r;
  ASSERT_TRUE(ws::GetWindowRect(popup, &r));
  ws::RECT panel;
  ASSERT_TRUE(ws::GetWindowRect(ws::FindWindowEx(sim, 0, "FS98CHILD", "Main Panel"), &panel));
  EXPECT_EQ(r, (ws::RECT{panel.right - 254, panel.bottom - 384, panel.right, panel.bottom})) << "bottom right";
  EXPECT_TRUE(popup_placed());
  // The offset from the panel's corner is saved; the gauge hears "shown".
  EXPECT_EQ(ws::get_profile_int(files.fixed.string(), "FMC_POSITION", "FSLeft", -1), r.left - panel.left);
  EXPECT_EQ(ws::get_profile_int(files.fixed.string(), "FMC_POSITION", "FSTop", -1), r.top - panel.top);
  EXPECT_EQ(g_changes.size(), 2u);
  EXPECT_EQ(g_panel_export.get(blocks::panel::fmc_visible), blocks::fmc_visible::kShown);
  EXPECT_EQ(g_change_export.get(blocks::change::panel_change), blocks::change_code::kByNavcomputer);
}

// The docked CDU follows the main panel's scale: saved on the panel at
// 1152 x 864 at 771,236 and 381 x 576, it docks on the panel drawn smaller,
// larger and stretched at the scaled place and size (the face's shape kept,
// inside the panel wherever it was inside at the saved size), saves its
// place and the panel's size, and docks again at the same place on the same
// panel; without a saved panel size it docks unscaled.
TEST_F(DockTest, DockedCduFollowsThePanelsScale) {
  struct Case {
    int panel_w, panel_h;
    bool saved_size;
    ws::RECT want;  // from the panel's corner
  };
  const Case cases[] = {
      {1152, 864, true, {771, 236, 771 + 381, 236 + 576}},
      {900, 675, true, {602, 184, 602 + 298, 184 + 451}},    // 0.78125: 602.3, 184.4; 297.7 wide
      {1440, 1080, true, {964, 295, 964 + 476, 295 + 720}},  // 1.25: 963.75, 295; 476.25 wide
      {1152, 675, true, {771, 184, 771 + 298, 184 + 451}},   // stretched: the smaller scale for the size
      {900, 675, false, {771, 236, 771 + 381, 236 + 576}},   // no size saved: as saved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.panel_w) + "x" + std::to_string(c.panel_h) + (c.saved_size ? "" : ", no size saved"));
    std::ofstream(files.fixed) << "[FMC_POSITION]\nStartPos=5\nFSLeft=771\nFSTop=236\n"
                               << (c.saved_size ? "FSWidth=1152\nFSHeight=864\n" : "");
    g_settings = {};
    const ws::HWND sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim", .rect = {0, 0, 2000, 1500}});
    const ws::HWND panel = ws::CreateWindow(
        {.className = "FS98CHILD", .title = "Main Panel", .rect = {10, 20, 10 + c.panel_w, 20 + c.panel_h}, .parent = sim});
    const ws::HWND popup =
        ws::CreateWindow({.className = "KR734FMC", .title = "Skyrail 737 FMC Pop", .rect = {0, 0, 1, 1}, .owner = sim});
    const ws::HWND picture = ws::CreateWindow({.className = "NavcomputerCDU", .rect = {0, 0, 381, 576}});
    // The second dock is given the size the first took (the CDU's size is
    // saved with the place).
    int sw = 381, sh = 576;
    for (int dock = 0; dock < 2; ++dock) {
      ASSERT_EQ(attach_to_sim_window(dock, files, picture, sw, sh), popup);
      ws::RECT r, p;
      ASSERT_TRUE(ws::GetWindowRect(popup, &r));
      ASSERT_TRUE(ws::GetWindowRect(panel, &p));
      EXPECT_EQ((ws::RECT{r.left - p.left, r.top - p.top, r.right - p.left, r.bottom - p.top}), c.want) << "dock " << dock;
      EXPECT_LE(std::abs((r.bottom - r.top) * 508 - (r.right - r.left) * 768), 768) << "the face's shape";
      EXPECT_EQ(ws::get_profile_int(files.fixed.string(), "FMC_POSITION", "FSLeft", -1), c.want.left);
      EXPECT_EQ(ws::get_profile_int(files.fixed.string(), "FMC_POSITION", "FSTop", -1), c.want.top);
      EXPECT_EQ(ws::get_profile_int(files.fixed.string(), "FMC_POSITION", "FSWidth", -1), c.panel_w);
      EXPECT_EQ(ws::get_profile_int(files.fixed.string(), "FMC_POSITION", "FSHeight", -1), c.panel_h);
      sw = r.right - r.left;
      sh = r.bottom - r.top;
    }
    for (const ws::HWND w : {picture, popup, panel, sim}) ws::DestroyWindow(w);
  }
}

TEST_F(DockTest, DockRequestNeedsTheSimulatorWindowAndQueuesFiveWithTwo) {
  g_panel_export.set(blocks::panel::fmc_visible, 0);
  EXPECT_FALSE(request_dock());
  EXPECT_EQ(g_changes.size(), 0u);
  EXPECT_EQ(g_panel_export.get(blocks::panel::fmc_visible), 0);
  const ws::HWND sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim", .rect = {0, 0, 800, 600}});
  EXPECT_TRUE(request_dock());
  EXPECT_TRUE(request_dock());
  EXPECT_EQ(g_frame.sim_main_window, sim);
  ASSERT_EQ(g_changes.size(), 2u);
  EXPECT_EQ(g_changes.at(0).section + " " + g_changes.at(0).field, "PANL fmc_visible");
  EXPECT_EQ(g_changes.at(1).section + " " + g_changes.at(1).field, "CHNG panel_change");
  EXPECT_EQ(g_panel_export.get(blocks::panel::fmc_visible), blocks::fmc_visible::kDockRequest);
  EXPECT_EQ(g_change_export.get(blocks::change::panel_change), blocks::change_code::kByNavcomputer);
}

TEST_F(DockTest, UndockTakesThePictureHomeAtItsSizeAndStopsFollowingThePopup) {
  const ws::HWND sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim", .rect = {0, 0, 1280, 1024}});
  const ws::HWND popup =
      ws::CreateWindow({.className = "KR734FMC", .title = "Skyrail 737 FMC Pop", .rect = {40, 30, 381, 576}, .owner = sim});
  const ws::HWND own = ws::CreateWindow({.className = "NavcomputerFMC", .title = "ATR FMC", .rect = {0, 0, 1, 1}});
  const ws::HWND picture = ws::CreateWindow({.className = "NavcomputerCDU", .rect = {0, 0, 381, 576}, .parent = own});
  ASSERT_NE(ws::SetParent(picture, popup), 0u);
  g_frame.cdu_docked = true;
  int follows = 0;
  follow_popup_window(popup, [&](ws::HWND, ws::UINT msg, ws::WPARAM, ws::LPARAM) { follows += msg == ws::WM_MOVE; });
  ws::SetWindowPos(popup, 0, 50, 30, 381, 576, 0);
  ws::PumpMessages();
  ASSERT_EQ(follows, 1);

  int shown_w = 0, shown_h = 0, closed = 0;
  bool docked_when_closed = true;
  undock_cdu({own, picture, [&](int w, int h) { shown_w = w, shown_h = h; },
              [&] { ++closed, docked_when_closed = g_frame.cdu_docked; }});
  EXPECT_FALSE(g_frame.cdu_docked);
  EXPECT_FALSE(docked_when_closed) << "the menu closes after the flag";
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(g_frame.popup_window, popup);
  EXPECT_EQ(ws::GetParent(picture), own);
  ws::RECT r;
  ASSERT_TRUE(ws::GetWindowRect(own, &r));
  EXPECT_EQ(r.right - r.left, 381);
  EXPECT_EQ(r.bottom - r.top, 576);
  EXPECT_TRUE(ws::IsWindowVisible(own));
  EXPECT_EQ(shown_w, 381);
  EXPECT_EQ(shown_h, 576);
  ASSERT_EQ(g_changes.size(), 2u);
  EXPECT_EQ(g_changes.at(0).field, "fmc_visible");
  EXPECT_EQ(g_panel_export.get(blocks::panel::fmc_visible), blocks::fmc_visible::kUndocked);
  EXPECT_EQ(g_change_export.get(blocks::change::panel_change), blocks::change_code::kByNavcomputer);
  // The pop-up's moves no longer reach the CDU.
  ws::SetWindowPos(popup, 0, 200, 100, 381, 576, 0);
  ws::PumpMessages();
  EXPECT_EQ(follows, 1);
  // The docked default size keeps the pop-up's corner.
  EXPECT_EQ(default_popup_box({200, 100, 1300, 1700}), (WindowBox{200, 100, 508, 768}));
}

}  // namespace
