// The failure lists of the built module against the module's table of lists
// (failure_lists.tsv): every element's list is one of the table's, each row
// is on exactly as many elements as the table says, and no other element
// has a list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gaugepack/gauges/tests/host_setup.h"
#include "simhost/elements.h"
#include "simhost/help_texts.h"
#include "simhost/host.h"
#include "simhost/module_loader.h"

namespace {

namespace fs = std::filesystem;
using gp_test::simroot;

// A list as text: "20:3 5:1" ("" for none).
std::string list_text(const panel::FailureRecord* list) {
  std::string s;
  for (int i = 0; list != nullptr && i < 16 && (list[i].failure != 0 || list[i].action != 0); ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(list[i].failure) + ':' + std::to_string(list[i].action);
    EXPECT_EQ(list[i].reserved, 0) << s;
  }
  return s;
}

struct Row {
  std::vector<std::string> lists;  // alternatives
  int elements = 0;
  std::string what;
};

std::vector<Row> read_table(const fs::path& path) {
  std::vector<Row> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    std::string lists, count;
    Row row;
    std::getline(cols, lists, '\t');
    std::getline(cols, count, '\t');
    std::getline(cols, row.what);
    row.elements = std::stoi(count);
    std::istringstream alternatives(lists);
    for (std::string alt; std::getline(alternatives, alt, ';');) row.lists.push_back(alt);
    rows.push_back(row);
  }
  return rows;
}

TEST(FailureTable, TheBuiltModuleCarriesExactlyTheTablesLists) {
  const std::vector<Row> table = read_table(GP_FAILURE_TABLE);
  ASSERT_EQ(table.size(), 10u);

  simhost::GaugeModule module;
  ASSERT_TRUE(module.load(simroot() / "Gauges" / "Gaugepack.gau", simhost::Host::panels())) << module.error();
  std::map<std::string, int> by_list;
  std::map<std::string, std::map<std::string, int>> where;  // list -> gauge -> elements
  int elements = 0;
  for (panel::GAUGEHDR* g : module.gauges()) {
    for (int r = 0; g->elements_list != nullptr && g->elements_list[r] != nullptr; ++r)
      simhost::ElementEvaluator::walk(g->elements_list[r], [&](panel::ElementHeader* e, panel::ElementHeader*, int) {
        ++elements;
        const std::string list = list_text(e->failure_systems);
        ++by_list[list];
        ++where[list][g->gauge_name];
        return true;
      });
  }
  const auto describe = [&where](const std::string& list) {
    std::string s;
    for (const auto& [gauge, n] : where[list]) s += " " + gauge + ":" + std::to_string(n);
    return s;
  };
  EXPECT_EQ(elements, 763);

  int with_lists = 0;
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    int n = 0;
    for (const std::string& list : row.lists) {
      EXPECT_GT(by_list[list], 0) << list << " is on no element";
      n += by_list[list];
      by_list.erase(list);
    }
    EXPECT_EQ(n, row.elements) << row.lists.front() << " on" << describe(row.lists.front());
    with_lists += n;
  }
  EXPECT_EQ(with_lists, 448);
  by_list.erase("");
  for (const auto& [list, n] : by_list)
    ADD_FAILURE() << "list " << list << " on " << n << " elements:" << describe(list);
  module.unload();
}

// Every help id a hot spot or area of the module gives has the simulator's
// text, which the panel windows show as the area's tooltip (the autopilot
// panel's mode keys among them).
TEST(HelpTexts, EveryHelpIdOfTheModuleHasItsText) {
  simhost::GaugeModule module;
  ASSERT_TRUE(module.load(simroot() / "Gauges" / "Gaugepack.gau", simhost::Host::panels())) << module.error();
  int ids = 0;
  for (panel::GAUGEHDR* g : module.gauges())
    for (const panel::MOUSERECT* r = g->mouse_rect; r != nullptr && r->rect_type != panel::kMouseEnd; ++r) {
      if (r->help_id == 0) continue;
      ++ids;
      EXPECT_FALSE(simhost::help_text(r->help_id).empty()) << g->gauge_name << " help id " << r->help_id;
    }
  EXPECT_GT(ids, 60);
  EXPECT_EQ(simhost::help_text(44423), "Heading mode (HDG)");
  EXPECT_TRUE(simhost::help_text(1).empty());
}

}  // namespace
