#include "navcomputer/frame/window_placement.h"

#include <cmath>

namespace nc {
namespace {

std::int32_t round_even(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

void fit_size(WindowBox& b, std::int32_t sw, std::int32_t sh) {
  if (sh < b.height) {
    b.height = sh;
    b.width = round_even(b.height * 508.0 / 768.0);
  }
  if (sw < b.width) {
    b.width = sw;
    b.height = round_even(b.width * 768.0 / 508.0);
  }
}

void fit_place(WindowBox& b, std::int32_t sw, std::int32_t sh) {
  if (b.left < 0) b.left = 0;
  if (b.top < 0) b.top = 0;
  if (b.top + b.height > sh) b.top = sh - b.height;
  if (b.left + b.width > sw) b.left = sw - b.width;
}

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
    p.height = round_even(static_cast<double>(sw) * 768 / 508);
    p.width = sw;
  }
  if (p.height > sh) {
    p.top = 0;
    p.width = round_even(static_cast<double>(sh) * 508 / 768);
    p.height = sh;
  }
  if (p.left < 0) p.left = 0;
  if (p.top < 0) p.top = 0;
  if (p.left + p.width > sw) p.left = sw - p.width;
  if (p.top + p.height > sh) p.top = sh - p.height;
  return p;
}

}  // namespace nc
