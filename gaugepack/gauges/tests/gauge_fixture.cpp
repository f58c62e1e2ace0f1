/*
 * Puts the module's globals back to a known start before each gauge test and links in the
 * recording simulator, unlinking it afterwards because it dies with the fixture. Clicks go through
 * the gauge's own mouse table, where the first child area holding the point gets the call.
 */
#include "gaugepack/gauges/tests/gauge_fixture.h"

#include <cstring>

#include "gaugepack/core/gauge_table.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/gauges/control_stand.h"
#include "gaugepack/gauges/flight_instruments.h"
#include "gaugepack/gauges/indicators.h"
#include "gaugepack/gauges/knob_input.h"

namespace gp::test {

void GaugeTest::SetUp() {
  state = AircraftState{};
  sound_requests.fill(0);
  asi_bug_knob_picture = 0;
  asia_bug_knob_picture = 0;
  eng2_fuel_unit_weight = 0;
  fqty_fuel_unit_weight = 0;
  cstd_scale = 1.0;
  trim_switch_position = {1, 1, 1};
  knob_event(kLeft);  // no press remembered
  set_sim(&sim_);
}

void GaugeTest::TearDown() { set_sim(nullptr); }

// The 16 spare bytes keep a text that overruns its length readable, so a test can notice it.
Readout::Readout(int length) : buffer(static_cast<std::size_t>(length) + 16, '\0') {
  record.max_string_length = length;
  record.string = buffer.data();
}

bool click_gauge(const char* gauge, int x, int y, std::uint32_t flags) {
  panel::GAUGEHDR* g = gauge_header(gauge);
  if (g == nullptr || g->mouse_rect == nullptr) return false;
  // Origins of the open parent areas, innermost last: a child at 5 inside a parent at 90 starts at
  // 95.
  std::vector<panel::Pixpoint> origins{{0, 0}};
  for (int i = 0; i < 512; ++i) {
    const panel::MOUSERECT& r = g->mouse_rect[i];
    if (r.rect_type == panel::kMouseEnd) break;
    const panel::Pixpoint o = origins.back();
    const panel::Pixbox b = r.relative_box;
    if (r.rect_type == panel::kMouseParent) origins.push_back({o.x + b.x, o.y + b.y});
    if (r.rect_type == panel::kMouseEndParent && origins.size() > 1) origins.pop_back();
    if (r.rect_type != panel::kMouseChild) continue;
    const int left = o.x + b.x, top = o.y + b.y;
    if (x >= left && y >= top && x < left + b.w && y < top + b.h) {
      panel::Pixpoint p{x - left, y - top};
      r.mouse_function.function(&p, flags);
      return true;
    }
  }
  return false;
}

}  // namespace gp::test
