// The CDU window kept on the screen at the face's shape.
#include <gtest/gtest.h>

#include "navcomputer/core/frame_globals.h"
#include "navcomputer/desktop/window_placement.h"

namespace nc {
namespace {

TEST(WindowPlacement, OwnWindowShrinksHeightFirstAndStaysOnTheScreen) {
  struct Case {
    WindowBox window, want;
  };
  // Screen 19200 x 14400 twips (1280 x 960 pixels).
  const Case cases[] = {
      {{100, 100, 7620, 11520}, {100, 100, 7620, 11520}},    // fits: untouched
      {{-50, -20, 7620, 11520}, {0, 0, 7620, 11520}},        // off the top-left corner
      {{15000, 5000, 7620, 11520}, {11580, 2880, 7620, 11520}},  // off the bottom-right
      {{0, 0, 10160, 15360}, {0, 0, 9525, 14400}},           // too high: 14400 x 508 / 768
      {{0, 0, 25400, 38400}, {0, 0, 9525, 14400}},          // too high and too wide
  };
  for (const Case& c : cases) {
    WindowBox w = c.window, picture{0, 0, c.window.width, c.window.height};
    place_own_window(w, picture, 19200, 14400);
    EXPECT_EQ(w, c.want) << c.window.left << "," << c.window.top << " " << c.window.width << "x" << c.window.height;
  }
}

TEST(WindowPlacement, PopupShrinksWidthFirstWithHalvesToEven) {
  struct Case {
    WindowBox popup, want;
  };
  const Case cases[] = {
      {{10, 10, 400, 605}, {10, 10, 400, 605}},
      {{900, 500, 400, 605}, {880, 355, 400, 605}},   // pushed back onto the 1280 x 960 screen
      {{0, 0, 1400, 2117}, {0, 0, 635, 960}},         // width rule, then height rule
      {{-5, 0, 508, 1536}, {0, 0, 635, 960}},
  };
  for (const Case& c : cases) EXPECT_EQ(place_popup_window(c.popup, 1280, 960), c.want);
  // 96 x 508 / 768 = 63.5 and 288 x 508 / 768 = 190.5: halves go to even.
  EXPECT_EQ(place_popup_window({0, 0, 100, 500}, 1000, 96).width, 64);
  EXPECT_EQ(place_popup_window({0, 0, 300, 500}, 1000, 288).width, 190);
}

// place_cdu_window on windows of its own: the own window in twips, the
// pop-up in pixels, on a screen of the given pixels.
struct Windows {
  std::optional<WindowBox> own, popup;
  int writes = 0;
  Windows(std::int32_t sw, std::int32_t sh) {
    CduWindowAccess& a = cdu_window_access();
    a.read_own = [this] { return own; };
    a.read_popup = [this] { return popup; };
    a.write_own = [this](const WindowBox& b) { own = b, ++writes; };
    a.write_popup = [this](const WindowBox& b) { popup = b, ++writes; };
    a.screen_pixels = [sw, sh](std::int32_t& w, std::int32_t& h) { w = sw, h = sh; };
  }
  ~Windows() {
    cdu_window_access() = {};
    g_frame.cdu_docked = false;
  }
};

TEST(WindowPlacement, PlaceCduWindowByTheDockingState) {
  struct Case {
    bool docked;
    std::int32_t sw, sh;
    WindowBox before, want;
  };
  const Case cases[] = {
      // The own window (twips) on 1024 x 768: its size stays, it is moved on.
      {false, 1024, 768, {9000, -300, 7620, 11520}, {7740, 0, 7620, 11520}},
      // On 800 x 600: 9000 high, 9000 x 508 / 768 = 5953.125 wide (whole
      // twips kept), top 0 whatever it was.
      {false, 800, 600, {300, 4000, 7620, 11520}, {300, 0, 5953, 9000}},
      // The pop-up (pixels) 508 x 768 on 800 x 600: 396.875 rounds to 397.
      {true, 800, 600, {700, 50, 508, 768}, {403, 0, 397, 600}},
      // 1100 wide on 1024 x 768: width rule (L 0, H 1548), then height rule.
      {true, 1024, 768, {30, 0, 1100, 1664}, {0, 0, 508, 768}},
  };
  for (const Case& c : cases) {
    Windows w(c.sw, c.sh);
    g_frame.cdu_docked = c.docked;
    (c.docked ? w.popup : w.own) = c.before;
    place_cdu_window();
    EXPECT_EQ(c.docked ? *w.popup : *w.own, c.want) << c.docked << " " << c.sw << "x" << c.sh;
    EXPECT_FALSE(c.docked ? w.own.has_value() : w.popup.has_value());
    // Placed once, the window is left alone.
    const int writes = w.writes;
    place_cdu_window();
    EXPECT_EQ(w.writes, writes);
  }
}

TEST(ScrollLock, TheIndicatorWhereItCanBeReadElseTheToggleOfThePresses) {
  set_scroll_lock(false);
  EXPECT_FALSE(is_scroll_lock_on());
  scroll_lock_pressed();
  EXPECT_TRUE(is_scroll_lock_on());
  scroll_lock_pressed();
  EXPECT_FALSE(is_scroll_lock_on());
  std::optional<bool> indicator;
  scroll_lock_source() = [&] { return indicator; };
  EXPECT_FALSE(is_scroll_lock_on()) << "no indicator: the toggle";
  indicator = true;
  EXPECT_TRUE(is_scroll_lock_on());
  scroll_lock_pressed();  // the window system keeps the indicator itself
  EXPECT_TRUE(is_scroll_lock_on());
  indicator = false;
  EXPECT_FALSE(is_scroll_lock_on());
  scroll_lock_source() = nullptr;
  set_scroll_lock(false);
}

}  // namespace
}  // namespace nc
