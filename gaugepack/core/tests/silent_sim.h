#pragma once
// The base of the simulator stand-ins of tests, benchmarks and fuzz
// targets: every variable reads 0, and events, calculator expressions and
// panel windows are taken in silence.  A stand-in overrides only what it
// answers or counts.

#include <cstdint>

#include "gaugepack/core/sim_link.h"

namespace gp::test {

class SilentSim : public SimLink {
 public:
  double lookup_var(int) override { return 0.0; }
  void trigger_key_event(std::uint32_t, std::uint32_t) override {}
  bool calculator_precompile(const char*, const void**, std::uint32_t*) override { return false; }
  void calculator_execute(const void*, const char**) override {}
  void panel_window_toggle(std::uint32_t) override {}
  void panel_window_open(std::uint32_t) override {}
  void panel_window_close(std::uint32_t) override {}
};

}  // namespace gp::test
