// A hold executed on RTE HOLD while a route modification waits reaches the
// active route's hold table at once: every hold of the working table at
// that fix, in order, on the active route's point of that ident; the
// active table's holds at other fixes stay.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"

namespace nc {
namespace {

struct Hold {
  std::string fix;
  std::int32_t level;
  bool operator==(const Hold&) const = default;
};
void PrintTo(const Hold& h, std::ostream* os) { *os << h.fix << " at " << h.level << " ft"; }

struct Case {
  const char* what;
  std::vector<Hold> active;   // the active table before
  std::vector<Hold> working;  // the working table (the holds are at its point 9)
  std::int16_t status;        // route status
  std::vector<Hold> expected;
};

const Case kCases[] = {
    {"a new hold at the fix", {{"BRAVO", 9000}}, {{"BRAVO", 9000}, {"ALPHA", 20000}}, 2,
     {{"BRAVO", 9000}, {"ALPHA", 20000}}},
    {"an edited hold takes the place of the active one", {{"ALPHA", 20000}, {"BRAVO", 9000}}, {{"ALPHA", 15000}}, 2,
     {{"BRAVO", 9000}, {"ALPHA", 15000}}},
    {"both holds at the fix", {{"ALPHA", 20000}}, {{"ALPHA", 20000}, {"ALPHA", 15000}}, 2,
     {{"ALPHA", 20000}, {"ALPHA", 15000}}},
    {"a removed hold leaves the active table", {{"ALPHA", 20000}, {"BRAVO", 9000}}, {{"BRAVO", 9000}}, 2,
     {{"BRAVO", 9000}}},
    {"no modification waits: the active table is not touched", {{"BRAVO", 9000}}, {{"ALPHA", 20000}}, 1,
     {{"BRAVO", 9000}}},
};

void fill(std::array<HoldRecord, kHoldRecords>& table, std::int16_t& count, const std::vector<Hold>& holds,
          std::int16_t point) {
  table = {};
  count = static_cast<std::int16_t>(holds.size());
  for (std::size_t k = 0; k < holds.size(); ++k) {
    table[k].hold_fix = holds[k].fix;
    table[k].hold_alt = holds[k].level;
    table[k].executed = kTrue;
    table[k].plan_index = point;
  }
}

TEST(ActiveHolds, HoldExecutedWhileAModificationWaits) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The active route: EDDF ... ALPHA at point 4, BRAVO at point 5.
    g_plan_active = {};
    g_plan_active.point_count = 7;
    for (const auto& [i, ident] : {std::pair{0, "EDDF"}, {4, "ALPHA"}, {5, "BRAVO"}, {7, "EDDH"}})
      g_plan_active.wpt_ident[static_cast<std::size_t>(i)] = ident;
    g_fmc.route_status = c.status;
    fill(g_holds_active, g_hold_count_active, c.active, 4);
    fill(g_holds, g_hold_count, c.working, 9);
    execute_hold_on_active_route("ALPHA");
    std::vector<Hold> got;
    for (int k = 0; k < g_hold_count_active; ++k) {
      const HoldRecord& h = g_holds_active[static_cast<std::size_t>(k)];
      got.push_back({std::string(rt::trim(h.hold_fix.view())), h.hold_alt});
      if (c.status == 2 && got.back().fix == "ALPHA") {
        EXPECT_EQ(h.plan_index, 4);
      }
    }
    EXPECT_EQ(got, c.expected);
  }
  g_fmc = {};
  g_holds = {};
  g_hold_count = 0;
  g_holds_active = {};
  g_hold_count_active = 0;
  g_plan_active = {};
}

}  // namespace
}  // namespace nc
