// The gauges of the main panel and the control stand against the gauge
// table: elements in one chain, hot spots, the lit copy where its callback
// looks for it, and every picture shipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/gauges/dials.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"

namespace gp::test {
namespace {

// One row of the gauge table. Elements are counted along the chain, hot spots are the child areas
// only, and the lit copy runs from its depth to the chain's end: ASI has 17 elements, of which
// depths 9 to 16 are lit.
struct Expected {
  const char* name;
  int elements;
  int hot_spots;
  int lit_depth;  // -1: no lit copy
};

constexpr Expected kGauges[] = {
    {"ASI", 17, 6, 9},   {"ASIA", 17, 6, 9},  {"ALT", 18, 1, 10},  {"ALTA", 18, 1, 10}, {"SADI", 5, 0, 3},
    {"SALT", 11, 0, 6},  {"SASI", 3, 0, 2},   {"TAS", 3, 0, -1},   {"ENG1", 39, 2, 25}, {"ENG2", 15, 2, 9},
    {"FLAP", 3, 2, 2},   {"F423", 4, 2, 2},   {"F425", 4, 2, 2},   {"GEAR", 6, 1, 5},   {"FQTY", 3, 0, -1},
    {"TRIM", 7, 0, 4},   {"BPRS", 7, 0, 4},   {"CLCK", 7, 0, 4},   {"CSNL", 8, 2, -1},  {"CSTD", 13, 12, 7},
    {"TRMS", 7, 6, 4},   {"OHNL", 2, 2, 1},   {"APNL", 2, 2, 1},   {"LVNL", 2, 0, 1},   {"OVHC", 1, 1, -1},
    {"CSTC", 1, 1, -1},  {"APDC", 1, 1, -1},  {"APDT", 1, 1, -1},  {"CST3", 1, 1, -1},
};

// Follows the chain from depth 0, stopping at 1000 so that a chain linked back into itself fails
// the count instead of hanging the test.
int chain_length(panel::GAUGEHDR* g) {
  int n = 0;
  for (panel::ElementHeader* e = element_at_depth(g, 0); e != nullptr && n < 1000; e = element_child(e)) {
    // The child list ends with a null pointer, so a null in either of its first two places means
    // one child at most. A second child would be missed by the walk and by every depth counted
    // along it.
    EXPECT_TRUE(e->next_element == nullptr || e->next_element[0] == nullptr || e->next_element[1] == nullptr)
        << g->gauge_name << " element " << n << " has more than one child";
    ++n;
  }
  return n;
}

// Parent areas and their end marks only group the children, so they do not count.
int hot_spots(panel::GAUGEHDR* g) {
  int n = 0;
  for (int i = 0; g->mouse_rect != nullptr && g->mouse_rect[i].rect_type != panel::kMouseEnd; ++i)
    n += g->mouse_rect[i].rect_type == panel::kMouseChild;
  return n;
}

TEST(GaugeData, ChainsHotSpotsAndLitCopiesFollowTheTable) {
  EXPECT_TRUE(registration_problems().empty());
  for (const Expected& x : kGauges) {
    SCOPED_TRACE(x.name);
    panel::GAUGEHDR* g = gauge_header(x.name);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(chain_length(g), x.elements);
    EXPECT_EQ(hot_spots(g), x.hot_spots);
    if (x.lit_depth < 0) continue;
    panel::ElementHeader* head = element_at_depth(g, x.lit_depth);
    ASSERT_NE(head, nullptr);
    // Hiding the head hides the whole tree below it, so this one flag switches the complete lit
    // copy.
    EXPECT_TRUE(head->image_flags & panel::image::kHideTree) << "the lit copy starts hidden";
    for (panel::ElementHeader* e = head; e != nullptr; e = element_child(e))
      EXPECT_TRUE(e->image_flags & panel::image::kBright) << "lit element " << e->resource_id << " is not bright";
    ASSERT_NE(g->gauge_callback, nullptr);
    // These tests have no fixture to reset the global state, so the lighting flag is saved here
    // and put back below.
    const bool lighting = state.ATR_MSYS_LIGHTING;
    state.ATR_MSYS_LIGHTING = true;
    // The callback finds the lit copy by its own depth. If an element is added before it and that
    // depth is not changed too, this call uncovers the wrong element.
    g->gauge_callback(g, panel::kPreUpdate, 0);
    EXPECT_FALSE(head->image_flags & panel::image::kHideTree) << "the callback shows another element";
    state.ATR_MSYS_LIGHTING = false;
    g->gauge_callback(g, panel::kPreUpdate, 0);
    EXPECT_TRUE(head->image_flags & panel::image::kHideTree);
    state.ATR_MSYS_LIGHTING = lighting;
  }
}

// id -> (width, height) of every picture the tables generate.
std::map<int, std::pair<int, int>> generated_pictures() {
  // A line that does not begin with three numbers is skipped, and a repeated id keeps the size
  // read last.
  std::map<int, std::pair<int, int>> ids;
  for (const auto& entry : std::filesystem::directory_iterator(GP_PICTURE_TABLES)) {
    if (entry.path().extension() != ".tsv") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream cols(line);
      int id = 0, w = 0, h = 0;
      if (cols >> id >> w >> h) ids[id] = {w, h};
    }
  }
  return ids;
}

TEST(GaugeData, EveryPictureIsGeneratedAndNeedlesTurnAboutTheirCentre) {
  const auto pictures = generated_pictures();
  for (const Expected& x : kGauges) {
    SCOPED_TRACE(x.name);
    panel::GAUGEHDR* g = gauge_header(x.name);
    ASSERT_NE(g, nullptr);
    for (panel::ElementHeader* e = element_at_depth(g, 0); e != nullptr; e = element_child(e)) {
      // An element with a negative id has no picture to look up.
      if (e->resource_id < 0) continue;
      // An icon uses a run of ids starting at its own: with picture_count 3 and id 100 it needs
      // 100, 101 and 102. Other elements need one.
      const int count = e->element_type == panel::kElementIcon ? panel::as<panel::ElementIcon>(e)->picture_count : 1;
      for (int k = 0; k < count; ++k)
        EXPECT_TRUE(pictures.count(e->resource_id + k)) << "picture " << e->resource_id + k << " is a host stand-in";
      if (e->element_type != panel::kElementNeedle) continue;
      const dials::NeedleShape* shape = dials::find_needle(e->resource_id);
      ASSERT_NE(shape, nullptr) << e->resource_id;
      const auto* n = panel::as<panel::ElementNeedle>(e);
      // The needle turns about this point of its picture, so the point and the picture's size must
      // both agree with the shape table.
      EXPECT_EQ(n->reference.x, shape->ref_x);
      EXPECT_EQ(n->reference.y, shape->ref_y);
      auto it = pictures.find(e->resource_id);
      // A needle without a picture has already failed above, so only the size of an existing one
      // is compared.
      if (it != pictures.end()) {
        EXPECT_EQ(it->second, std::make_pair(shape->width, shape->height)) << e->resource_id;
      }
    }
  }
}

}  // namespace
}  // namespace gp::test
