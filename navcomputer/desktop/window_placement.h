// Keeping the CDU window on the screen at the face's 508:768 shape: the own
// window (sizes in twips) and the docked pop-up (screen pixels); and the
// Scroll Lock state that lets the PC keys through to the CDU.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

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

// The windows place_cdu_window works on, filled by the program (tests put
// their own): the own window in twips, the pop-up in screen pixels; a read
// gives nothing when the window is not there.  The screen is the primary
// screen's full size in pixels (1024 x 768 when nothing is set).
struct CduWindowAccess {
  std::function<std::optional<WindowBox>()> read_own, read_popup;
  std::function<void(const WindowBox&)> write_own, write_popup;
  std::function<void(std::int32_t& w, std::int32_t& h)> screen_pixels;
};
CduWindowAccess& cdu_window_access();

// The screen's full size in twips (15 a pixel).
void screen_twips(std::int32_t& sw, std::int32_t& sh);

// Keeps the CDU's window on the screen: the own window while undocked (the
// picture fills it), the pop-up while docked.  A window that needs no
// change is not written.
void place_cdu_window();

// Scroll Lock: the keyboard's own indicator where the window system tells it
// (the source answers nothing elsewhere), else a toggle flipped by the Scroll
// Lock presses our windows see, off at the start.
std::function<std::optional<bool>()>& scroll_lock_source();
bool is_scroll_lock_on();
// A Scroll Lock press seen by our windows.
void scroll_lock_pressed();
// Sets the toggle (key scripts, tests).
void set_scroll_lock(bool on);

}  // namespace nc
