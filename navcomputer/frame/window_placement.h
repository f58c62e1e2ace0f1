// Keeping the CDU window on the screen at the face's 508:768 shape: the own
// window (sizes in twips) and the docked pop-up (screen pixels).
#pragma once

#include <cstdint>

namespace nc {

struct WindowBox {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const WindowBox&) const = default;
};

// The own window and the CDU picture inside it on a screen of sw x sh
// twips: each no larger than the screen (height rule first, then width,
// at the face's shape whenever a rule fired) and fully on the screen.
void place_own_window(WindowBox& window, WindowBox& picture, std::int32_t sw, std::int32_t sh);
// The pop-up's rectangle on a screen of sw x sh pixels (width rule first).
WindowBox place_popup_window(WindowBox popup, std::int32_t sw, std::int32_t sh);

}  // namespace nc
