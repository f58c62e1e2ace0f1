// The CDU window kept on the screen at the face's shape.
#include <gtest/gtest.h>

#include "navcomputer/frame/window_placement.h"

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

}  // namespace
}  // namespace nc
