// Routes near the most points the gauge carries (its block holds points 0
// to 98): every way a point comes in on the route pages either fits, and
// the route then travels whole (the block's count and last point are the
// route's), or is refused where it is made with INVALID ENTRY and the route
// as it was.  Routes of 95 to 99 points, one to nine points added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/pages/route/legs_entries.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/tests/route_entry_fixture.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/flight_plan.h"

namespace nc::test {
namespace {

namespace fp = blocks::flight_plan;

class RouteCapacity : public RouteEntryTest {
 public:
  void SetUp() override {
    RouteEntryTest::SetUp();
    g_frame.latlon_names = {};
    legs_entry_hooks() = {};
  }
  // EDDF, created points, FFM and EDDH: `points` points in all.
  void route_of(int points) {
    reset_route();
    run_long_route(points - 3, "FFM EDDH");
    ASSERT_EQ(g_plan.point_count, points - 1);
    g_plan.plan_current_point = 1;
    build_legs_list();
    draw(100);
  }
  // The RTE row after the last one, with its keys.
  struct Row {
    std::int16_t page;
    std::string left, right;
  };
  Row next_row() const {
    const int entry = g_route_rows.row_count + 4;
    const std::string n = std::to_string(entry % 5 + 1);
    return {static_cast<std::int16_t>(100 + entry / 5), n + "L", n + "R"};
  }
  // The LEGS page and key whose row shows the destination.
  void legs_at_destination(const std::string& entry) {
    const int k = g_legs.legs_count;
    g_frame.current_page = static_cast<std::int16_t>(200 + (k - 1) / 5);
    g_frame.scratchpad = entry;
    static void (*const keys[])() = {legs_lsk_1l, legs_lsk_2l, legs_lsk_3l, legs_lsk_4l, legs_lsk_5l};
    keys[(k - 1) % 5]();
  }
  // What the gauge is sent: the route's count and points, the destination last.
  void expect_travels_whole() {
    g_flight_plan_export = {};
    export_route_points();
    const int last = g_plan.point_count;
    EXPECT_EQ(g_flight_plan_export.get(fp::num_wpt), last);
    ASSERT_LE(last, static_cast<int>(fp::kWptCount) - 1);
    for (int i = 0; i <= last; ++i)
      EXPECT_EQ(g_flight_plan_export.get(fp::wpt(static_cast<std::size_t>(i)).ident),
                rt::trim(g_plan.wpt_ident[static_cast<std::size_t>(i)].view()))
          << i;
    EXPECT_EQ(rt::trim(g_plan.wpt_ident[static_cast<std::size_t>(last)].view()), "EDDH");
  }
};

TEST_F(RouteCapacity, AnEntryFitsWholeOrIsRefusedWhereItIsMade) {
  struct Entry {
    const char* what;
    int added;  // points the entry adds
    void (*make)(RouteCapacity&);
  };
  const Entry entries[] = {
      {"RTE: a fix typed after the last", 1,
       [](RouteCapacity& t) {
         const Row r = t.next_row();
         t.press("HLZ", r.right, r.page);
       }},
      {"RTE: airway SHORT to HAM", 9,
       [](RouteCapacity& t) {
         const Row r = t.next_row();
         t.press("SHORT", r.left, r.page);
         t.press("HAM", r.right, r.page);
       }},
      {"LEGS: a fix typed before the destination", 1, [](RouteCapacity& t) { t.legs_at_destination("HLZ"); }},
      {"LEGS: a place typed before the destination", 1,
       [](RouteCapacity& t) { t.legs_at_destination("N5000.0E00900.0"); }},
  };
  for (const Entry& e : entries) {
    for (int points = 95; points <= 99; ++points) {
      SCOPED_TRACE(std::string(e.what) + ", a route of " + std::to_string(points) + " points");
      route_of(points);
      const std::vector<std::string> before = idents();
      g_frame.scratchpad.clear();
      e.make(*this);
      build_legs_list();
      if (points + e.added <= 99) {
        EXPECT_EQ(g_plan.point_count, points - 1 + e.added);
        EXPECT_NE(g_frame.scratchpad, "INVALID ENTRY");
      } else {
        EXPECT_EQ(idents(), before);
        EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
      }
      expect_travels_whole();
    }
  }
}

}  // namespace
}  // namespace nc::test
