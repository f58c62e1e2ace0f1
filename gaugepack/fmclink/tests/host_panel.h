#pragma once
// The built module in the simulator stand-in: a main panel with its MSYS
// gauge (model 42-300) and its FMC gauge, and scenarios run against it.

#include <gtest/gtest.h>

#include <sstream>

#include "simhost/host.h"
#include "simhost/scenario.h"

namespace gp::test {

// The FMC gauge takes clicks at 200,600 (124 by 30).
inline constexpr const char* kFmcHostPanel = R"(
[Window Titles]
Window00=Main Panel

[Window00]
ident=MAIN_PANEL
size=1024,768
gauge00=Gaugepack!MSYS, 0,0,10,10, 42-300
gauge01=Gaugepack!FMC, 200,600,124,30
)";

// Runs a scenario in the host; a failed step fails the test with the
// scenario's output and first error.
inline void expect_scenario(simhost::Host& host, const char* text) {
  std::ostringstream out;
  const simhost::ScenarioResult r = simhost::run_scenario(host, text, out);
  EXPECT_TRUE(r.ok) << out.str() << (r.errors.empty() ? "" : r.errors.front());
}

}  // namespace gp::test
