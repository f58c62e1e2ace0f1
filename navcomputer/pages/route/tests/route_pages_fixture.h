#pragma once
// The route fixture's database with a CDU that records what a page draws.

#include <memory>
#include <string>
#include <vector>

#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {

class RoutePagesTest : public RouteTest {
 public:
  void SetUp() override;
  void TearDown() override;

  Cdu& cdu() { return *cdu_; }
  // Draws page `page` afresh on the recording CDU.
  void draw(std::int16_t page);
  // The last text drawn at a line position; "<none>" when nothing was.
  std::string text(int position) const;
  const TextItem* item(int position) const;
  // Texts drawn on a data line right of the centre, left to right.
  std::vector<TextItem> right_column(int row) const;
  // A route of 99 points with five holds and two discontinuities.
  void build_long_route();

 private:
  std::unique_ptr<Cdu> cdu_;
};

}  // namespace nc::test
