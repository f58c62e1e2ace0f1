#pragma once
// A small navigation database around a Frankfurt-Hamburg route, loaded as
// the program's database, and the route's globals at their start values.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "navcomputer/navdata/tests/test_fixture.h"
#include "navcomputer/route/route_commands.h"

namespace nc::test {

// Variation of the fixture grid: +10 degrees north of the equator, -10 south.
inline constexpr float kNorthVariation = 10.0f;

class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a runner command line; fails the test unless it is carried out.
  void run(const std::string& line);
  // A long route: EDDF, `created` created points W100, W101 ... south of
  // Frankfurt, then the idents of `tail` (the last one the destination).
  void run_long_route(int created, const std::string& tail);
  // The command's result and its output.
  CommandResult try_run(const std::string& line, std::string* output = nullptr);
  // Idents of the route points 0 to point_count, trimmed.
  std::vector<std::string> idents() const;
  // Entries of the change queue as "SECT field".
  std::vector<std::string> queued() const;

  std::unique_ptr<TempFolder> folder_;
};

// The fixture's database contents.
FixtureData route_fixture_data();

}  // namespace nc::test
