#pragma once
// The alerting and overhead panel tests: the gauge fixture with the
// panels' frame counters back at their values at load, and the calls the
// simulator makes on a registered gauge (an element's value by its depth in
// the chain, a service of the gauge callback).

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/panel_elements.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/overhead.h"
#include "gaugepack/gauges/tests/gauge_fixture.h"

namespace gp::test {

class PanelTest : public GaugeTest {
 protected:
  void SetUp() override {
    GaugeTest::SetUp();
    reset_overhead_locals();
  }
};

// The value the simulator reads from the element at that depth of a
// gauge's chain: an icon's picture index, a needle's or slider's value.
inline double element_value(const char* gauge, int depth) {
  panel::ElementHeader* e = element_at_depth(gauge_header(gauge), depth);
  if (e == nullptr) return -99;
  switch (e->element_type) {
    case panel::kElementIcon:
      return panel::as<panel::ElementIcon>(e)->update_cb(e);
    case panel::kElementNeedle:
      return panel::as<panel::ElementNeedle>(e)->update_cb(e);
    case panel::kElementSlider:
      return panel::as<panel::ElementSlider>(e)->update_x_cb(e);
    default:
      return -98;
  }
}

inline void gauge_service(const char* gauge, std::int32_t service) {
  panel::GAUGEHDR* g = gauge_header(gauge);
  g->gauge_callback(g, service, 0);
}

inline void pre_updates(const char* gauge, int n) {
  for (int i = 0; i < n; ++i) gauge_service(gauge, panel::kPreUpdate);
}

inline std::uint32_t sounds(int slot) { return sound_requests[static_cast<std::size_t>(slot)]; }

}  // namespace gp::test
