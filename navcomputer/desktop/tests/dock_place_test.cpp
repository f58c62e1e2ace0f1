// Where the docked CDU first opens with the shipped settings, on the main
// panel of every laid-out aircraft: inside the panel window and clear of
// everything flown with it (the glare shield with the autopilot panel and
// the NAV heads, the captain's instruments, the centre column with the
// standby instruments, engines, gear and the FMC gauge, the window links);
// only the first officer's instruments lie under it.

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/pictures/main_panel_layout.h"
#include "navcomputer/desktop/docking.h"
#include "navcomputer/settings/startup.h"
#include "simhost/panel_config.h"

namespace {

namespace fs = std::filesystem;

bool first_officers(std::string_view name) {
  for (std::string_view f : {"ALTA", "PFDA", "ASIA", "TVSIA", "NDA", "RMIA", "REG"})
    if (name == f) return true;
  return false;
}

bool overlap(int l, int t, int r, int b, int x, int y, int w, int h) {
  return l < x + w && x < r && t < y + h && y < b;
}

TEST(DockPlace, FirstDockLiesOverTheFirstOfficersSideOfEveryMainPanel) {
  // The settings as shipped (the laid-out copy is written by the programs
  // that other tests run there).
  const fs::path shipped = SHIPPED_NC_CONFIG;
  const nc::ConfigFiles files{shipped, shipped};
  nc::FmcSettings s;
  nc::read_position(files, s);
  const int sw = nc::twips_to_pixels(nc::read_ini_int("FMC_SIZE", "Width", shipped));
  const int sh = nc::twips_to_pixels(nc::read_ini_int("FMC_SIZE", "Height", shipped));
  ASSERT_GT(sw, 0);
  ASSERT_EQ(sh * 508, sw * 768) << "the face's shape";
  int panels = 0;
  for (const auto& a : fs::directory_iterator(fs::path(LAID_OUT_ROOT) / "Aircraft")) {
    const auto panel = simhost::read_panel_config((a.path() / "panel" / "panel.cfg").string());
    if (!panel) continue;
    SCOPED_TRACE(a.path().filename().string());
    ++panels;
    const simhost::PanelWindowConfig& main = panel->windows.front();
    ASSERT_EQ(main.width, main_panel::kWidth);
    ASSERT_EQ(main.height, main_panel::kHeight);
    const ws::RECT window{main.x, main.y, main.x + main.width, main.y + main.height};
    const auto corner = nc::popup_corner(0, s.StartPos, s.FSLeft, s.FSTop, window, sw, sh);
    ASSERT_TRUE(corner);
    const int l = corner->left - main.x, t = corner->top - main.y, r = l + sw, b = t + sh;
    EXPECT_TRUE(l >= 0 && t >= 0 && r <= main.width && b <= main.height)
        << "the CDU at " << l << "," << t << " " << sw << "x" << sh << " leaves the panel";
    EXPECT_GE(t, main_panel::kGlareBottom - 6) << "over the glare shield";
    for (const main_panel::Box& g : main_panel::kGauges) {
      if (first_officers(g.name)) continue;
      EXPECT_FALSE(overlap(l, t, r, b, g.x, g.y, g.w, g.h)) << "the CDU covers " << g.name;
    }
    for (const main_panel::Link& k : main_panel::kLinks)
      EXPECT_FALSE(overlap(l, t, r, b, k.x, k.y, k.w, k.h)) << "the CDU covers the link " << k.legend;
  }
  EXPECT_GE(panels, 5);
}

}  // namespace
