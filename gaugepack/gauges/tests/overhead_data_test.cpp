// The alerting and overhead gauges against the gauge table: one chain of
// the table's length, the hot spots, the lit copy at the depth its callback
// looks for, the light-test-only lamps, and every picture drawn by the
// content programs (none left to the host's stand-ins).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gaugepack/gauges/lamps.h"
#include "gaugepack/gauges/tests/panel_fixture.h"

namespace gp::test {
namespace {

struct OverheadExpected {
  const char* name;
  int elements;
  int hot_spots;
  int lit_depth;  // -1: no lit copy
};

constexpr OverheadExpected kOverheadGauges[] = {
    {"CAUT", 3, 2, -1},  {"SIND", 5, 0, 3},   {"CCAS", 41, 2, 38}, {"CCAW", 42, 2, 39}, {"REG", 2, 0, -1},
    {"ANNP", 7, 0, -1},  {"BTMP", 3, 0, -1},  {"ASKD", 3, 2, -1},  {"FDNG", 5, 2, 3},   {"FIRL", 9, 7, 7},
    {"FIRR", 9, 7, 7},   {"MFC", 12, 6, 11},  {"ELEC", 29, 9, 17}, {"ENGS", 25, 11, 13}, {"ACWP", 26, 9, 17},
    {"HYDR", 12, 4, 8},  {"AICE", 32, 16, 17}, {"FUEL", 20, 4, 15}, {"CALL", 15, 9, 8},  {"OXAV", 10, 3, 6},
    {"TEMP", 23, 8, 12}, {"ABLD", 16, 7, 10},
};

int count_hot_spots(panel::GAUGEHDR* g) {
  int n = 0;
  for (int i = 0; g->mouse_rect != nullptr && g->mouse_rect[i].rect_type != panel::kMouseEnd; ++i)
    n += g->mouse_rect[i].rect_type == panel::kMouseChild;
  return n;
}

TEST_F(PanelTest, ChainsHotSpotsAndLitCopiesFollowTheTable) {
  EXPECT_TRUE(registration_problems().empty());
  int light_test_only = 0;
  for (const OverheadExpected& x : kOverheadGauges) {
    SCOPED_TRACE(x.name);
    panel::GAUGEHDR* g = gauge_header(x.name);
    ASSERT_NE(g, nullptr);
    int n = 0;
    for (panel::ElementHeader* e = element_at_depth(g, 0); e != nullptr && n < 100; e = element_child(e), ++n) {
      if (e->element_type == panel::kElementIcon &&
          panel::as<panel::ElementIcon>(e)->update_cb == &light_test_only_icon)
        ++light_test_only;
    }
    EXPECT_EQ(n, x.elements);
    EXPECT_EQ(count_hot_spots(g), x.hot_spots);
    if (x.lit_depth < 0) continue;
    panel::ElementHeader* head = element_at_depth(g, x.lit_depth);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->image_flags & panel::image::kHideTree) << "the lit copy starts hidden";
    for (panel::ElementHeader* e = head; e != nullptr; e = element_child(e))
      EXPECT_TRUE(e->image_flags & panel::image::kBright) << "lit element " << e->resource_id << " is not bright";
    state.ATR_MSYS_LIGHTING = true;
    g->gauge_callback(g, panel::kPreUpdate, 0);
    EXPECT_FALSE(head->image_flags & panel::image::kHideTree);
    state.ATR_MSYS_LIGHTING = false;
    g->gauge_callback(g, panel::kPreUpdate, 0);
    EXPECT_TRUE(head->image_flags & panel::image::kHideTree);
  }
  EXPECT_EQ(light_test_only, 63);
}

// Every picture id the content tables draw.
std::set<int> drawn_pictures() {
  std::set<int> ids;
  for (const auto& entry : std::filesystem::directory_iterator(GP_PICTURE_TABLES)) {
    const auto ext = entry.path().extension();
    if (ext != ".tsv" && ext != ".art") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream cols(line);
      int id = 0, width = 0, height = 0, count = 1;
      std::string kind;
      if (!(cols >> id)) continue;
      // The drawn-art tables give each icon's picture count.
      if (ext == ".art" && !(cols >> width >> height >> kind >> count)) count = 1;
      for (int k = 0; k < count; ++k) ids.insert(id + k);
    }
  }
  return ids;
}

TEST_F(PanelTest, NoElementFallsBackToAStandIn) {
  const std::set<int> pictures = drawn_pictures();
  for (const OverheadExpected& x : kOverheadGauges) {
    SCOPED_TRACE(x.name);
    for (panel::ElementHeader* e = element_at_depth(gauge_header(x.name), 0); e != nullptr; e = element_child(e)) {
      if (e->resource_id < 0) continue;
      const int count = e->element_type == panel::kElementIcon ? panel::as<panel::ElementIcon>(e)->picture_count : 1;
      for (int k = 0; k < count; ++k)
        EXPECT_TRUE(pictures.count(e->resource_id + k)) << "picture " << e->resource_id + k << " is not drawn";
    }
  }
}

}  // namespace
}  // namespace gp::test

namespace gp::test {
namespace {

// The overhead window: every panel at its real size, none over another.
TEST(OverheadLayout, PanelsDoNotOverlap) {
  const std::map<std::string, std::pair<int, int>> sizes = {
      {"FIRL", {284, 116}}, {"FIRR", {198, 122}}, {"MFC", {276, 199}},  {"ELEC", {266, 524}}, {"ENGS", {234, 320}},
      {"ACWP", {236, 265}}, {"HYDR", {243, 159}}, {"AICE", {227, 338}}, {"FUEL", {265, 275}}, {"CALL", {251, 214}},
      {"OXAV", {210, 240}}, {"TEMP", {224, 232}}, {"ABLD", {233, 203}}, {"OVHC", {82, 32}}};
  std::ifstream in(GP_PANEL_CONFIG);
  ASSERT_TRUE(in) << GP_PANEL_CONFIG;
  std::string line;
  bool overhead = false;
  int size_w = 0, size_h = 0, window_w = 0, window_h = 0;
  struct Box {
    std::string name;
    int x, y, w, h;
  };
  std::vector<Box> boxes;
  while (std::getline(in, line)) {
    if (line.rfind("[Window", 0) == 0) overhead = false;
    if (line.rfind("size=", 0) == 0) std::sscanf(line.c_str(), "size=%d,%d", &size_w, &size_h);
    if (line == "ident=20") {
      overhead = true;
      window_w = size_w;
      window_h = size_h;
    }
    if (!overhead || line.rfind("gauge", 0) != 0) continue;
    const auto bang = line.find('!');
    const auto comma = line.find(',', bang);
    const std::string name = line.substr(bang + 1, comma - bang - 1);
    if (name == "OHNL" || name == "LVNL") continue;  // the window's backdrops
    int x = 0, y = 0, w = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + comma + 1, "%d,%d,%d", &x, &y, &w), 3) << line;
    ASSERT_TRUE(sizes.count(name)) << name;
    EXPECT_EQ(w, sizes.at(name).first) << name << " is not placed at its real size";
    boxes.push_back({name, x, y, w, sizes.at(name).second});
  }
  EXPECT_EQ(boxes.size(), sizes.size());
  // The backdrop's links to the control stand stay free.
  boxes.push_back({"OHNL link", 670, 830, 162, 34});
  boxes.push_back({"OHNL link", 994, 830, 157, 34});
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    EXPECT_LE(a.x + a.w, window_w) << a.name;
    EXPECT_LE(a.y + a.h, window_h) << a.name;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& b = boxes[j];
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
    }
  }
}

}  // namespace
}  // namespace gp::test

namespace gp::test {
namespace {

// Every icon of these gauges, in any state of the aircraft, returns one of
// its pictures or -1; under the light test every lamp shows whatever the
// power (only an MFC module button at -1, a switch position, hides).
TEST_F(PanelTest, IconsReturnTheirOwnPicturesAndTheLightTestLightsEveryLamp) {
  std::mt19937 random(22);
  const int tokens[] = {2, 11, 14, 60, 61, 65, 69, 73, 303, 304, 306, 308, 323, 329, 332, 333, 334, 368,
                        369, 619, 620, 621, 624, 625, 643, 644, 701, 709, 784, 792, 832, 848, 868};
  for (int round = 0; round < 300; ++round) {
    for (const SavedField& f : saved_fields()) {
      std::uniform_real_distribution<double> in_range(f.lo, f.hi);
      switch (f.type) {
        case FieldType::Bool: f.as_bool(state) = random() % 2 != 0; break;
        case FieldType::Int: f.as_int(state) = static_cast<std::int32_t>(std::llround(in_range(random))); break;
        case FieldType::Double: f.as_double(state) = in_range(random); break;
      }
    }
    for (int token : tokens) sim_.vars[token] = static_cast<double>(static_cast<int>(random() % 40000) - 2000) / 2.0;
    state.ac_ext_in_use = random() % 2 != 0;
    state.acw_gen1_online = random() % 2 != 0;
    for (const OverheadExpected& x : kOverheadGauges) {
      int depth = 0;
      for (panel::ElementHeader* e = element_at_depth(gauge_header(x.name), 0); e != nullptr;
           e = element_child(e), ++depth) {
        if (e->element_type != panel::kElementIcon) continue;
        const auto* icon = panel::as<panel::ElementIcon>(e);
        const double v = icon->update_cb(e);
        ASSERT_TRUE(v == -1 || (v >= 0 && v < icon->picture_count && v == static_cast<int>(v)))
            << x.name << " element " << depth << " returned " << v;
        if (!state.ATR_MSYS_LIGHTTEST || v >= 0) continue;
        ADD_FAILURE() << x.name << " element " << depth << " is dark under the light test";
      }
    }
  }
}

}  // namespace
}  // namespace gp::test
