#pragma once
// The route pages' fixture with airways over its fixes, and the RTE keys
// pressed with a scratchpad text.

#include <string>

#include "navcomputer/pages/route/tests/route_pages_fixture.h"

namespace nc::test {

class RouteEntryTest : public RoutePagesTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Types `text` and presses the RTE key `key` ("1L" to "6R") on page
  // `page`; an RTE page still shown afterwards is drawn again.
  void press(const std::string& text, const std::string& key, std::int16_t page = 100);
  // No route, no row texts, no created waypoints.
  void reset_route();
  // EDDF to EDDH with the fix `first` on the first row.
  void frankfurt_hamburg(const std::string& first);
};

}  // namespace nc::test
