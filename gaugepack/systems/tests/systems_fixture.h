#pragma once
// A fresh module for each test: the fake simulator, a clean state, clean
// sound requests and no memory of earlier ticks.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/core/tests/fakes.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp::test {

namespace pv = panel::var;
namespace pk = panel::key;

struct SystemsTest : ::testing::Test {
  Rig rig;
  std::map<int, double>& vars = rig.sim.vars;
  AircraftState& s = state;

  SystemsTest();
  ~SystemsTest() override;

  // The four electrical steps in their order.
  void electrical();
  // One tick of the systems timer.
  void tick();
  // Key events sent with this id (any value), and their values.
  int count(std::uint32_t id) const;
  std::vector<std::int32_t> values(std::uint32_t id) const;
  std::vector<std::uint32_t> ids() const;
  void clear_keys() { rig.sim.keys.clear(); }
};

}  // namespace gp::test
