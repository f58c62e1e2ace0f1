#include "gaugepack/gauges/knob_input.h"

#include "platform/panel/panel.h"

namespace gp {

namespace {
bool g_pressed_right = false;
}

KnobEvent knob_event(std::uint32_t flags) {
  namespace m = panel::mouse;
  const bool repeat = (flags & m::kDownRepeat) != 0 && (flags & (m::kRightSingle | m::kLeftSingle)) == 0;
  if (repeat) return {g_pressed_right, false};
  g_pressed_right = (flags & m::kRightSingle) != 0;
  return {g_pressed_right, true};
}

}  // namespace gp
