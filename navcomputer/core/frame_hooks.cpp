#include "navcomputer/core/frame_hooks.h"

namespace nc {

namespace {
FrameHooks g_hooks;
std::int16_t g_own_current_point = 0;
}  // namespace

FrameHooks& hooks() { return g_hooks; }

std::int16_t plan_current_point() {
  return g_hooks.get_plan_current_point ? g_hooks.get_plan_current_point() : g_own_current_point;
}

void set_plan_current_point(std::int16_t point) {
  if (g_hooks.set_plan_current_point) g_hooks.set_plan_current_point(point);
  else g_own_current_point = point;
}

}  // namespace nc
