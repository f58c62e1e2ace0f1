#pragma once
// The route fixture's database with a recording CDU, pound limits of the
// shipped configuration and 5.0 (thousand pounds) of fuel on board.

#include <memory>
#include <string>

#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {

class PreflightTest : public RouteTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Types `text` into the scratchpad and presses the key's handler.
  void press(void (*handler)(), const std::string& text);
  // Draws page `page` afresh on the recording CDU.
  void draw(std::int16_t page);
  // The last text drawn at a line position; "<none>" when nothing was.
  std::string text(int position) const;
  const TextItem* item(int position) const;

  std::unique_ptr<Cdu> cdu_;
  KeyServices saved_services_;
};

}  // namespace nc::test
