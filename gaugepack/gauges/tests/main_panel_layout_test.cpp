// The main panel as the panel configuration lays it out: every gauge on the
// box the panel picture cuts out for it, at its own width, none over another
// gauge or over one of the picture's window links, on every model's panel;
// the approach view shows its displays clear of its close strip; the aft
// pedestal alike, its window the size of its picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "content/pictures/main_panel_layout.h"
#include "content/pictures/pedestal_layout.h"
#include "gaugepack/gauges/tests/panel_fixture.h"

namespace gp::test {
namespace {

struct Placed {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
};

// The gauge lines of the window with this ident, the model's flap gauge
// put in for its placeholder.
std::vector<Placed> window_gauges(const std::string& ident, const std::string& flap) {
  std::ifstream in(GP_PANEL_CONFIG);
  std::vector<Placed> out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[", 0) == 0) inside = false;
    if (line == "ident=" + ident) inside = true;
    if (!inside || line.rfind("gauge", 0) != 0) continue;
    const auto bang = line.find('!');
    const auto comma = line.find(',', bang);
    Placed p;
    p.name = line.substr(bang + 1, comma - bang - 1);
    if (p.name == "@GP_FLAP_GAUGE@") p.name = flap;
    if (std::sscanf(line.c_str() + comma + 1, "%d,%d,%d,%d", &p.x, &p.y, &p.w, &p.h) < 3) p.w = -1;
    out.push_back(p);
  }
  return out;
}

// The size line of the window with this ident.
std::pair<int, int> window_size(const std::string& ident) {
  std::ifstream in(GP_PANEL_CONFIG);
  std::vector<std::string> section;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[", 0) == 0) section.clear();
    section.push_back(line);
    if (line != "ident=" + ident) continue;
    for (const std::string& l : section) {
      std::pair<int, int> size{-1, -1};
      if (std::sscanf(l.c_str(), "size=%d,%d", &size.first, &size.second) == 2) return size;
    }
  }
  return {-1, -1};
}

// Picture heights from the content tables (pictures drawn by programs of
// their own are not listed there).
std::map<int, int> table_heights() {
  std::map<int, int> heights;
  for (const auto& entry : std::filesystem::directory_iterator(GP_PICTURE_TABLES)) {
    const auto ext = entry.path().extension();
    if (ext != ".tsv" && ext != ".art") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::istringstream cols(line);
      int id = 0, w = 0, h = 0;
      if (!line.empty() && line[0] != '#' && cols >> id >> w >> h) heights[id] = h;
    }
  }
  return heights;
}

bool apart(const main_panel::Box& a, int x, int y, int w, int h) {
  return a.x + a.w <= x || x + w <= a.x || a.y + a.h <= y || y + h <= a.y;
}

template <std::size_t N>
const main_panel::Box* layout_box(const std::string& name, const main_panel::Box (&boxes)[N]) {
  for (const auto& b : boxes)
    if (name == b.name) return &b;
  return nullptr;
}

// A placed gauge on its box at its own width, its picture (where a table
// knows its height) as high as the box; 1 when the height was checked.
int expect_on_box(const Placed& p, const main_panel::Box& b, const std::map<int, int>& heights) {
  EXPECT_EQ(p.x, b.x) << p.name;
  EXPECT_EQ(p.y, b.y) << p.name;
  panel::GAUGEHDR* g = gauge_header(p.name.c_str());
  EXPECT_NE(g, nullptr) << p.name;
  if (g == nullptr) return 0;
  EXPECT_EQ(p.w, b.w) << p.name << " is not placed at its own width";
  EXPECT_EQ(static_cast<int>(g->size_x_mm), b.w) << p.name;
  const int picture = element_at_depth(g, 0)->resource_id;
  const auto it = heights.find(picture);
  if (it == heights.end()) return 0;
  EXPECT_EQ(it->second, b.h) << p.name << " picture " << picture;
  return 1;
}

TEST(MainPanelLayout, GaugesSitOnTheirCutOutsClearOfEachOtherAndTheLinks) {
  const std::map<int, int> heights = table_heights();
  int heights_checked = 0;
  for (const char* flap : {"F423", "F425", "FLAP"}) {
    SCOPED_TRACE(flap);
    const std::vector<Placed> placed = window_gauges("0", flap);
    int instruments = 0;
    for (const Placed& p : placed) {
      if (p.name == "MSYS" || p.name == "MSND" || p.name == "MPNL") continue;
      ++instruments;
      const main_panel::Box* b = layout_box(p.name == flap ? "FLAP" : p.name, main_panel::kGauges);
      ASSERT_NE(b, nullptr) << p.name << " has no cut-out in the panel picture";
      heights_checked += expect_on_box(p, *b, heights);
    }
    EXPECT_EQ(instruments, static_cast<int>(std::size(main_panel::kGauges)));
  }
  EXPECT_GT(heights_checked, 60);

  for (std::size_t i = 0; i < std::size(main_panel::kGauges); ++i) {
    const auto& a = main_panel::kGauges[i];
    EXPECT_GE(a.x, 0) << a.name;
    EXPECT_LE(a.x + a.w, main_panel::kWidth) << a.name;
    EXPECT_LE(a.y + a.h, main_panel::kHeight) << a.name;
    for (std::size_t j = i + 1; j < std::size(main_panel::kGauges); ++j) {
      const auto& b = main_panel::kGauges[j];
      EXPECT_TRUE(apart(a, b.x, b.y, b.w, b.h)) << a.name << " overlaps " << b.name;
    }
    for (const auto& l : main_panel::kLinks)
      EXPECT_TRUE(apart(a, l.x, l.y, l.w, l.h)) << a.name << " covers the link " << l.legend;
  }
}

TEST(MainPanelLayout, ApproachViewShowsTheSecondDisplaysBesideItsCloseStrip) {
  const std::vector<Placed> placed = window_gauges("53", "FLAP");
  const auto& av = main_panel::kApproachPicture;
  std::vector<std::string> names;
  for (const Placed& p : placed) {
    names.push_back(p.name);
    if (p.name == "LVNL" || p.name == "AVNL") continue;
    const main_panel::Box* b = nullptr;
    for (const auto& g : main_panel::kApproachGauges)
      if (p.name == g.name) b = &g;
    ASSERT_NE(b, nullptr) << p.name;
    EXPECT_EQ(p.x, b->x);
    EXPECT_EQ(p.y, b->y);
    EXPECT_EQ(p.w, b->w);
    EXPECT_GE(b->x, av.x + main_panel::kApproachCloseWidth) << p.name << " lies on the close strip";
    EXPECT_LE(b->x + b->w, av.x + av.w) << p.name;
    EXPECT_GE(b->y, av.y) << p.name;
    EXPECT_LE(b->y + b->h, av.y + av.h) << p.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"LVNL", "AVNL", "PFDA", "ASIA", "ALTA", "SIND", "NDA", "RMIA", "TVSIA", "CAUT",
                                             "FLAP", "GEAR"}));
}

// The aft pedestal: its window the size of the pedestal's picture, which
// the backdrop LVNL shows 1:1 from where its pictures hold it; every gauge
// on its box at its own width, inside the window, none over another or over
// a blanking plate.
TEST(PedestalLayout, GaugesSitOnTheirBoxesClearOfEachOtherInAWindowOfTheirSize) {
  EXPECT_EQ(window_size("22"), std::make_pair(pedestal::kWidth, pedestal::kHeight));
  const std::map<int, int> heights = table_heights();
  std::vector<std::string> names;
  for (const Placed& p : window_gauges("22", "FLAP")) {
    names.push_back(p.name);
    if (p.name == "LVNL") {
      EXPECT_EQ(p.x, -pedestal::kAtlasX);
      EXPECT_EQ(p.y, -pedestal::kAtlasY);
      EXPECT_EQ(p.w, main_panel::kWidth) << "the backdrop at its own scale";
      EXPECT_EQ(p.h, main_panel::kHeight);
      continue;
    }
    if (p.name == "APNL") {
      // Under LVNL; its own links to the control stand lie under the
      // strip's, which takes their clicks.
      const pedestal::Box strip = pedestal::kGauges[0];
      ASSERT_EQ(std::string(strip.name), "CST3");
      int links = 0;
      for (const panel::MOUSERECT* r = gauge_header("APNL")->mouse_rect; r->rect_type != panel::kMouseEnd; ++r) {
        if (r->rect_type != panel::kMouseChild) continue;
        ++links;
        const panel::Pixbox& b = r->relative_box;
        EXPECT_GE(p.x + b.x, strip.x);
        EXPECT_GE(p.y + b.y, strip.y);
        EXPECT_LE(p.x + b.x + b.w, strip.x + strip.w);
        EXPECT_LE(p.y + b.y + b.h, strip.y + strip.h);
      }
      EXPECT_EQ(links, 2);
      continue;
    }
    const pedestal::Box* b = layout_box(p.name, pedestal::kGauges);
    ASSERT_NE(b, nullptr) << p.name << " has no box in the pedestal's layout";
    expect_on_box(p, *b, heights);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"APNL", "LVNL", "CST3", "APDC", "CMM1", "ADF", "AUDP", "TRMS", "CMM2",
                                             "XPDR"}));

  std::vector<pedestal::Box> all(std::begin(pedestal::kGauges), std::end(pedestal::kGauges));
  all.insert(all.end(), std::begin(pedestal::kPlates), std::end(pedestal::kPlates));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& a = all[i];
    EXPECT_GE(a.x, 0) << a.name;
    EXPECT_GE(a.y, 0) << a.name;
    EXPECT_LE(a.x + a.w, pedestal::kWidth) << a.name;
    EXPECT_LE(a.y + a.h, pedestal::kHeight) << a.name;
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_TRUE(apart(a, all[j].x, all[j].y, all[j].w, all[j].h)) << a.name << " overlaps " << all[j].name;
  }
}

}  // namespace
}  // namespace gp::test
