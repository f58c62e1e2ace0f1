#include "navcomputer/pages/route/tests/route_pages_fixture.h"

#include <algorithm>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"

namespace nc::test {

void RoutePagesTest::SetUp() {
  cdu_ = std::make_unique<Cdu>();
  RouteTest::SetUp();
  g_route_page_state = {};
  g_fmc.trans_alt = 18000;
}

void RoutePagesTest::TearDown() {
  RouteTest::TearDown();
  cdu_.reset();
}

void RoutePagesTest::draw(std::int16_t page) {
  g_frame.current_page = page;
  cdu_->text.clear_records();
  if (page >= 200) draw_legs_page();
  else draw_route_page();
}

const TextItem* RoutePagesTest::item(int position) const { return cdu_->item_at(position); }

std::string RoutePagesTest::text(int position) const { return cdu_->text_at(position); }

std::vector<TextItem> RoutePagesTest::right_column(int row) const {
  const LinePosition p = cdu_->text.position(line_pos::data_right(row));
  std::vector<TextItem> out;
  for (const TextItem& t : cdu_->text.texts())
    if (t.y == p.y && t.alignment == kAlignRight && t.x > 254) out.push_back(t);
  std::sort(out.begin(), out.end(), [](const TextItem& a, const TextItem& b) { return a.x < b.x; });
  return out;
}

void RoutePagesTest::build_long_route() {
  // EDDF, 97 created points on the way north, EDDH.
  std::string line = "route EDDF";
  for (int i = 0; i < 97; ++i) {
    const std::string ident = "W" + std::to_string(100 + i);
    add_created_waypoint(ident, 50.1f + 0.036f * static_cast<float>(i), 8.7f + 0.013f * static_cast<float>(i));
    line += " " + ident;
  }
  line += " EDDH";
  run(line);
  for (int i : {5, 20, 40, 60, 80}) run("addhold " + std::to_string(i));
  g_plan.connected[30] = kFalse;
  g_plan.connected[70] = kFalse;
  recompute_route();
}

}  // namespace nc::test
