#pragma once
// Shorthands for the hot spots of the switch panels: a left-click spot with
// the hand cursor, the same inside a tooltip area, and the mouse function
// of a panel control written in place.

#include "platform/panel/panel.h"

namespace gp::spots {

namespace m = panel::mouse;

inline constexpr std::uint32_t kLeftOrRight = m::kRightSingle | m::kLeftSingle;
inline constexpr std::uint32_t kLeftOrRightHeld = m::kRightSingle | m::kLeftSingle | m::kDownRepeat;

constexpr panel::MOUSERECT spot(int x, int y, int w, int h, panel::MouseFunction f,
                                std::int32_t cursor = panel::kCursorHand, std::uint32_t flags = m::kLeftSingle) {
  return panel::mouse_child({x, y, w, h}, cursor, flags, f);
}

// True for an event of the left button (its click bit); every other event
// is the right button's.
inline bool left_button(std::uint32_t flags) { return (flags & m::kLeftSingle) != 0; }

}  // namespace gp::spots

// A hot spot inside an area with one of the simulator's tooltip texts.
#define GP_TIP_SPOT(x, y, w, h, help, ...)                                                             \
  ::panel::mouse_parent({x, y, w, h}, help), ::gp::spots::spot(0, 0, w, h, __VA_ARGS__), \
      ::panel::mouse_end_parent()

// A mouse function written in place; the body sees `flags` and returns 0.
#define GP_MOUSE(...) +[](::panel::Pixpoint*, std::uint32_t flags) -> std::int32_t { \
  (void)flags;                                                                        \
  __VA_ARGS__;                                                                        \
  return 0;                                                                           \
}

// An element callback written in place.
#define GP_VALUE(...) +[](::panel::ElementHeader* element) -> double { \
  (void)element;                                                       \
  __VA_ARGS__;                                                         \
}
