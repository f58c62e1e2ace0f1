/*
 * Keeps the CDU window on the screen at the face's 508:768 shape and holds the Scroll Lock state.
 * place_cdu_window takes the screen size from screen_twips, picks the own window or the pop-up by
 * g_frame.cdu_docked, reads its box through the access hooks, and writes back only a changed box.
 * A read that gives nothing ends the call.
 */
#include "navcomputer/desktop/window_placement.h"

#include <cmath>

#include "navcomputer/core/frame_globals.h"

namespace nc {
namespace {

constexpr std::int32_t kTwips = 15;

// nearbyint sends halves to the even neighbour in the default rounding mode, so the results differ
// from std::lround: 190.5 gives 190.
std::int32_t round_to_pixel(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// The width rule tests the width the height rule has left. 508 x 768 on 400 x 700 first becomes
// 463 x 700, then 400 x 605.
void fit_size(WindowBox& b, std::int32_t sw, std::int32_t sh) {
  if (sh < b.height) {
    b.height = sh;
    b.width = round_to_pixel(b.height * 508.0 / 768.0);
  }
  if (sw < b.width) {
    b.width = sw;
    b.height = round_to_pixel(b.width * 768.0 / 508.0);
  }
}

// Runs after fit_size: only a box no larger than the screen can be pushed back from the right or
// bottom without its corner going negative.
void fit_place(WindowBox& b, std::int32_t sw, std::int32_t sh) {
  if (b.left < 0) b.left = 0;
  if (b.top < 0) b.top = 0;
  if (b.top + b.height > sh) b.top = sh - b.height;
  if (b.left + b.width > sw) b.left = sw - b.width;
}

bool g_scroll_lock = false;

}  // namespace

void place_own_window(WindowBox& window, WindowBox& picture, std::int32_t sw, std::int32_t sh) {
  fit_size(window, sw, sh);
  fit_size(picture, sw, sh);
  fit_place(window, sw, sh);
  fit_place(picture, sw, sh);
}

WindowBox place_popup_window(WindowBox p, std::int32_t sw, std::int32_t sh) {
  if (p.width > sw) {
    p.left = 0;
    // Worked out from the screen's width, not the old height: 1400 wide on 1280 gives 1935, which
    // the height rule below then tests.
    p.height = round_to_pixel(static_cast<double>(sw) * 768 / 508);
    p.width = sw;
  }
  if (p.height > sh) {
    p.top = 0;
    p.width = round_to_pixel(static_cast<double>(sh) * 508 / 768);
    p.height = sh;
  }
  if (p.left < 0) p.left = 0;
  if (p.top < 0) p.top = 0;
  if (p.left + p.width > sw) p.left = sw - p.width;
  if (p.top + p.height > sh) p.top = sh - p.height;
  return p;
}

CduWindowAccess& cdu_window_access() {
  static CduWindowAccess access;
  return access;
}

void screen_twips(std::int32_t& sw, std::int32_t& sh) {
  std::int32_t w = 1024, h = 768;
  if (cdu_window_access().screen_pixels) cdu_window_access().screen_pixels(w, h);
  sw = w * kTwips;
  sh = h * kTwips;
}

void place_cdu_window() {
  const CduWindowAccess& a = cdu_window_access();
  std::int32_t sw = 0, sh = 0;
  screen_twips(sw, sh);
  if (!g_frame.cdu_docked) {
    const auto own = a.read_own ? a.read_own() : std::nullopt;
    if (!own) return;
    WindowBox window = *own, picture{0, 0, own->width, own->height};
    place_own_window(window, picture, sw, sh);
    if (window != *own && a.write_own) a.write_own(window);
    return;
  }
  const auto popup = a.read_popup ? a.read_popup() : std::nullopt;
  if (!popup) return;
  // The twips are whole multiples of 15, so this gives the pixel size back exactly: 15360 / 15 =
  // 1024.
  const WindowBox placed = place_popup_window(*popup, round_to_pixel(sw / double(kTwips)), round_to_pixel(sh / double(kTwips)));
  if (placed != *popup && a.write_popup) a.write_popup(placed);
}

std::function<std::optional<bool>()>& scroll_lock_source() {
  static std::function<std::optional<bool>()> source;
  return source;
}

bool is_scroll_lock_on() {
  if (const auto& source = scroll_lock_source()) {
    // An empty answer differs from an answer of false: only the empty one falls through to the
    // toggle.
    if (const auto on = source()) return *on;
  }
  return g_scroll_lock;
}

void scroll_lock_pressed() { g_scroll_lock = !g_scroll_lock; }

void set_scroll_lock(bool on) { g_scroll_lock = on; }

}  // namespace nc
