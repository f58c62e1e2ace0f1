// The failure lists of every element of the module, counted by list, and
// the lists of the radios' read-outs and the RMI cards one by one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"

namespace gp::test {
namespace {

// A list as text: "20:3 5:1" ("" for none).
std::string list_text(const panel::FailureRecord* list) {
  std::string s;
  for (int i = 0; list != nullptr && i < 16 && list[i].failure != 0; ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(list[i].failure) + ':' + std::to_string(list[i].action);
    EXPECT_EQ(list[i].reserved, 0);
  }
  return s;
}

std::vector<panel::ElementHeader*> chain(panel::GAUGEHDR* g) {
  std::vector<panel::ElementHeader*> out;
  for (panel::ElementHeader* e = element_at_depth(g, 0); e != nullptr && out.size() < 1000; e = element_child(e))
    out.push_back(e);
  return out;
}

// Every list of the panels is one of the module's lists, and the lists of
// the RMI cards, the radios' read-outs and the standby horizon are on
// exactly as many elements as the module has.
TEST(FailureLists, EveryListIsOneOfTheModulesAndTheFewAreCounted) {
  std::map<std::string, int> by_list;
  for (const GaugeEntry& entry : kGaugeTable) {
    panel::GAUGEHDR* g = gauge_header(entry.name);
    if (g == nullptr) continue;
    for (panel::ElementHeader* e : chain(g)) ++by_list[list_text(e->failure_systems)];
  }
  const std::map<std::string, int> counted = {
      {"20:1", 4},           {"20:1 5:1", 2},  {"20:3 14:1 16:1", 2}, {"20:3 15:1 16:1", 2},
      {"20:3 5:1", 2},       {"20:3 9:1", 4},  {"20:3 17:1", 1},      {"4:2 8:2", 1},
      {"20:3 4:2 8:2", 1},
  };
  for (const auto& [list, n] : by_list) {
    SCOPED_TRACE(list);
    if (list.empty() || list == "20:3" || list == "20:2") continue;
    ASSERT_TRUE(counted.count(list)) << "not a list of the module";
    EXPECT_EQ(n, counted.at(list));
  }
  EXPECT_EQ(by_list.size(), counted.size() + 3);
}

// The radios' read-outs and the RMI cards and needles, element by element,
// with the characters the simulator's select mode highlights.
TEST(FailureLists, RadioReadoutsFreezeWithTheirRadioAndCarryTheSelectGroups) {
  struct Case {
    const char* gauge;
    int depth;
    const char* failures;
    std::vector<std::int32_t> highlights;  // (select state, first, last)...
  };
  const Case cases[] = {
      {"ADF", 1, "20:3 5:1", {19, 0, 1, 20, 2, 2, 21, 3, 3, 29, 5, 5}},
      {"ADF", 2, "20:3 5:1", {}},
      {"CMM1", 1, "20:3 9:1", {}},
      {"CMM1", 2, "20:3 9:1", {4, 0, 2, 5, 4, 5}},
      {"CMM2", 1, "20:3 9:1", {}},
      {"CMM2", 2, "20:3 9:1", {27, 0, 2, 28, 4, 5}},
      {"XPDR", 1, "20:3 17:1", {10, 0, 0, 11, 1, 1, 12, 2, 2, 13, 3, 3}},
      {"NAV1", 1, "20:3 14:1 16:1", {}},
      {"NAV1", 2, "20:3 14:1 16:1", {}},
      {"NAV2", 1, "20:3 15:1 16:1", {}},
      {"NAV2", 2, "20:3 15:1 16:1", {}},
      {"RMI", 1, "20:1", {}},
      {"RMI", 2, "20:1", {}},
      {"RMI", 3, "20:1 5:1", {}},
      {"RMIA", 1, "20:1", {}},
      {"RMIA", 2, "20:1", {}},
      {"RMIA", 3, "20:1 5:1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gauge << " depth " << c.depth);
    panel::ElementHeader* e = element_at_depth(gauge_header(c.gauge), c.depth);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(list_text(e->failure_systems), c.failures);
    if (e->element_type != panel::kElementString) continue;
    const auto* s = panel::as<panel::ElementString>(e);
    std::vector<std::int32_t> groups;
    for (const std::int32_t* h = s->highlight_list; h != nullptr && h[0] != 0 && groups.size() < 64; h += 3)
      groups.insert(groups.end(), h, h + 3);
    EXPECT_EQ(groups, c.highlights);
    if (!c.highlights.empty()) {
      EXPECT_EQ(s->hilite_color, 0x00FFFFFFu) << "white highlight";
      EXPECT_EQ(s->bg_color, 0u) << "on black";
    }
  }
}

// Where the table only counts the lists, which elements carry them: the
// unlit needles of the electric indicators show zero and their lit copies
// go out (the flap indicator's both show zero); the pneumatic instruments
// and the switch positions keep their unlit picture and lose their light;
// the overhead panels' flood-lit faces have no list.
TEST(FailureLists, ElectricPneumaticAndMechanicalElements) {
  struct Case {
    const char* gauge;
    int depth;
    const char* failures;
  };
  const Case cases[] = {
      {"ENG1", 11, "20:2"}, {"ENG1", 25, "20:3"}, {"FLAP", 1, "20:2"}, {"FLAP", 2, "20:2"},  {"GEAR", 2, "20:2"},
      {"ASI", 1, ""},       {"ASI", 9, "20:3"},   {"SALT", 5, ""},     {"SALT", 10, "20:3"}, {"ADF", 3, ""},
      {"ADF", 5, "20:3"},   {"ELEC", 4, ""},      {"ELEC", 17, ""},    {"ELEC", 1, "20:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gauge << " depth " << c.depth);
    panel::ElementHeader* e = element_at_depth(gauge_header(c.gauge), c.depth);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(list_text(e->failure_systems), c.failures);
  }
}

}  // namespace
}  // namespace gp::test
