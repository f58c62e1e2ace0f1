/*
 * Empties the systems' memory before and after each test, runs the steps directly or through the
 * timer procedure, and picks out the key events that the fake simulator recorded, in their stored
 * order.
 */
#include "gaugepack/systems/tests/systems_fixture.h"

#include "gaugepack/systems/systems_memory.h"

namespace gp::test {

SystemsTest::SystemsTest() { systems_memory_reset(); }
SystemsTest::~SystemsTest() { systems_memory_reset(); }

void SystemsTest::electrical() {
  battery_step();
  external_power_step();
  generators_step();
  buses_step();
}

void SystemsTest::tick() { msys_timer_proc(0, 0, 0, 0); }

int SystemsTest::count(std::uint32_t id) const {
  int n = 0;
  // The comparison counts as 1 or 0, so n ends as the matches.
  for (const KeyEvent& k : rig.sim.keys) n += k.id == id;
  return n;
}

std::vector<std::int32_t> SystemsTest::values(std::uint32_t id) const {
  std::vector<std::int32_t> out;
  for (const KeyEvent& k : rig.sim.keys) {
    if (k.id == id) out.push_back(k.value);
  }
  return out;
}

std::vector<std::uint32_t> SystemsTest::ids() const {
  std::vector<std::uint32_t> out;
  for (const KeyEvent& k : rig.sim.keys) out.push_back(k.id);
  return out;
}

}  // namespace gp::test
