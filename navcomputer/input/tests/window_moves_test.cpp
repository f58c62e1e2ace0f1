// Resizing and dragging the CDU by its face against in-process windows: the
// shape at once, the placement, the saved size and offset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/window_moves.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/windows.h"

namespace nc {
namespace {

namespace fsys = std::filesystem;

// Runs form_resize and form_drag against windows made in this process, then reads the result from
// the window rectangles, the settings and the saved file. Each test gets its own window namespace
// and folder, both named after the process id, and a fixed screen of 1280 x 1024. The follower,
// settings and input state are global and are therefore reset on both sides of a test. A last test
// checks the rectangle arithmetic without any window.
struct WindowMoves : ::testing::Test {
  void SetUp() override {
    ws::setNamespace("ncmoves" + std::to_string(::getpid()));
    dir = fsys::temp_directory_path() / ("ncf_moves_" + std::to_string(::getpid()));
    fsys::create_directories(dir);
    files = ConfigFiles::for_executable(dir / "Navcomputer42-300");
    // The code under test keeps this pointer, so TearDown takes it back before the fixture is
    // destroyed.
    set_window_moves_target(&files, 1280, 1024);
    stop_following_mouse();
    g_settings = {};
    g_frame = {};
    g_input = {};
    sim = ws::CreateWindow({.className = "FS98MAIN", .title = "Sim", .rect = {0, 0, 1280, 1024}});
    // The panel sits at 0,0, so a saved offset from it equals the pop-up's screen position.
    ws::CreateWindow({.className = "FS98CHILD", .title = "Main Panel", .rect = {0, 0, 1000, 800}, .parent = sim});
  }
  void TearDown() override {
    set_window_moves_target(nullptr);
    stop_following_mouse();
    ws::ShutdownWindows();
    fsys::remove_all(dir);
    g_settings = {};
    g_frame = {};
    g_input = {};
  }
  // Takes a size and turns it into right and bottom edges. The title matters: the docked paths
  // look the pop-up up by it.
  ws::HWND popup_at(int left, int top, int w, int h) {
    return ws::CreateWindow({.className = "KR734FMC", .title = "Skyrail 737 FMC Pop",
                             .rect = {left, top, left + w, top + h}, .owner = sim});
  }
  // Gives -1 for an entry that was never written, which tells "not saved" from a saved 0.
  int saved(const char* section, const char* key) {
    return ws::get_profile_int(files.fixed.string(), section, key, -1);
  }
  fsys::path dir;
  ConfigFiles files;
  ws::HWND sim = 0;
};

TEST_F(WindowMoves, ResizeSizesTable) {
  struct Case {
    const char* what;
    bool docked;
    int axis, edge;
    int w, h;            // pixels (docked) or twips (own window)
    int want_w, want_h;  // the same units
  };
  // The dragged side is kept and the other follows: 400 wide gives 400 * 768 / 508 = 604.7, so
  // 605, and 700 high gives 463. In the last row 1000 wide would need 1512 of height, so the
  // screen limits it to 1024 high and 677 wide.
  const Case cases[] = {
      {"own, right edge", false, 0, 11, 5080, 9000, 5080, 7680},
      {"docked, bottom edge", true, 1, 15, 400, 700, 463, 700},
      {"docked, right edge", true, 0, 11, 400, 700, 400, 605},
      {"docked, dragged to 600 wide", true, 0, 11, 600, 700, 600, 907},
      {"docked, larger than the screen", true, 0, 11, 1000, 1400, 677, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_frame.cdu_docked = c.docked;
    g_frame.cdu_picture_window = ws::CreateWindow({.className = "NavcomputerCDU", .rect = {0, 0, 10, 10}});
    ws::HWND popup = 0;
    if (c.docked) {
      popup = popup_at(100, 50, c.w, c.h);
    } else {
      // The own window's size is taken from the settings, in twips, so the row's size goes there;
      // the window rectangle gets it at 15 twips a pixel.
      g_settings.Width = c.w;
      g_settings.Height = c.h;
      g_frame.cdu_form_window = ws::CreateWindow({.className = "NavcomputerForm", .rect = {20, 30, 20 + c.w / 15, 30 + c.h / 15}});
    }
    focus_return().focus_armed = true;
    form_resize(c.axis, c.edge);
    EXPECT_FALSE(focus_return().focus_armed);
    if (c.docked) {
      ws::RECT r;
      ASSERT_TRUE(ws::GetWindowRect(popup, &r));
      EXPECT_EQ(r.right - r.left, c.want_w);
      EXPECT_EQ(r.bottom - r.top, c.want_h);
      // At 600 x 907 pixels the width is 9000 twips, above 7620, so both sides are saved at their
      // largest, while window_scale still follows the real 907 pixels.
      const bool over = c.want_w * 15 > 7620 || c.want_h * 15 > 11520;  // the settings' largest size
      EXPECT_EQ(saved("FMC_SIZE", "Width"), over ? 7620 : c.want_w * 15);
      EXPECT_EQ(saved("FMC_SIZE", "Height"), over ? 11520 : c.want_h * 15);
      EXPECT_EQ(saved("FMC_POSITION", "FSLeft"), r.left);  // offset from the panel at 0,0
      EXPECT_EQ(saved("FMC_POSITION", "FSTop"), r.top);
      EXPECT_FLOAT_EQ(g_settings.window_scale, static_cast<float>(c.want_h / 768.0));
    } else {
      EXPECT_EQ(g_settings.Width, c.want_w);
      EXPECT_EQ(g_settings.Height, c.want_h);
    }
    EXPECT_EQ(saved("FMC_SIZE", "Width"), g_settings.Width);
    EXPECT_EQ(saved("FMC_SIZE", "Height"), g_settings.Height);
    // The next row must find its own pop-up by the title, not this one.
    if (popup) ws::DestroyWindow(popup);
    // form_resize returns at once while a follow runs, so the next row would do nothing.
    stop_following_mouse();  // the pop-up follows the mouse until the release
  }
}

TEST_F(WindowMoves, DockedResizeWithoutPopupDoesNothing) {
  g_frame.cdu_docked = true;
  g_settings.Width = 5000;
  form_resize(0, 11);
  EXPECT_EQ(g_settings.Width, 5000);
  // The file still has no width, so the resize returned before saving.
  EXPECT_EQ(saved("FMC_SIZE", "Width"), -1);
}

TEST_F(WindowMoves, DragClearsDraggingOnlyWhenDocked) {
  g_frame.cdu_form_window = ws::CreateWindow({.className = "NavcomputerForm", .rect = {0, 0, 100, 150}});
  // Floating, the drag returns right after posting its message and leaves the flag set; docked, it
  // clears the flag.
  g_input.dragging = true;
  focus_return().focus_armed = true;
  form_drag(5, 5);
  EXPECT_TRUE(g_input.dragging);
  EXPECT_FALSE(focus_return().focus_armed);
  g_frame.cdu_docked = true;
  popup_at(10, 10, 254, 384);
  form_drag(5, 5);
  EXPECT_FALSE(g_input.dragging);
}

TEST(MouseFollow, RectangleFollowsTheMouseByItsHitCode) {
  const QRect s(100, 50, 400, 605);
  struct Case {
    int hit, dx, dy;
    QRect want;
  };
  // Each row starts from the same rectangle, whose last row of pixels is 50 + 605 - 1 = 654. A top
  // edge dragged by 700 would land on 750, so it stops at 654 and leaves a height of 1.
  const Case cases[] = {
      {2, 30, -20, QRect(130, 30, 400, 605)},   // caption: moves
      {11, 50, 99, QRect(100, 50, 450, 605)},   // right border: width only
      {15, 99, -5, QRect(100, 50, 400, 600)},   // bottom border: height only
      {10, -10, 0, QRect(90, 50, 410, 605)},    // left border: right edge stays
      {12, 0, 700, QRect(100, 654, 400, 1)},    // top border past the bottom: one pixel left
  };
  for (const Case& c : cases) EXPECT_EQ(followed_rect(c.hit, s, c.dx, c.dy), c.want) << c.hit;
}

}  // namespace
}  // namespace nc
