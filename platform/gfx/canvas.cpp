/*
 * Keeps the canvas's world transform and offers helpers for ellipse angles and printf-style text.
 * Scale, translate and rotate put the new step in front of the existing matrix, so the latest call
 * acts on a point first. Each change ends in transform_changed, which lets the concrete canvas
 * follow.
 */
#include "platform/gfx/canvas.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace gfx {

PointF Matrix::map(PointF p) const {
  return {static_cast<float>(p.x * m11 + p.y * m21 + dx), static_cast<float>(p.x * m12 + p.y * m22 + dy)};
}

void Canvas::scale(float sx, float sy) {
  world_.m11 *= sx;
  world_.m12 *= sx;
  world_.m21 *= sy;
  world_.m22 *= sy;
  transform_changed();
}

void Canvas::translate(float tx, float ty) {
  // The shift passes through the current matrix: after scale(2, 2), translate(87, 70) moves the
  // origin by (174, 140).
  world_.dx += tx * world_.m11 + ty * world_.m21;
  world_.dy += tx * world_.m12 + ty * world_.m22;
  transform_changed();
}

void Canvas::rotate(float degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  // A copy, because the later lines still need the old m11 and m12.
  const Matrix m = world_;
  world_.m11 = c * m.m11 + s * m.m21;
  world_.m12 = c * m.m12 + s * m.m22;
  world_.m21 = -s * m.m11 + c * m.m21;
  world_.m22 = -s * m.m12 + c * m.m22;
  transform_changed();
}

void Canvas::reset_transform() {
  world_ = Matrix{};
  transform_changed();
}

void Canvas::set_transform(const Matrix& m) {
  world_ = m;
  transform_changed();
}

double ellipse_parameter_deg(double degrees, double rx, double ry) {
  if (rx == ry || rx <= 0 || ry <= 0) return degrees;
  const double a = degrees * 3.14159265358979323846 / 180.0;
  // Finds t so that (rx cos t, ry sin t) lies in the given direction: with rx 2 and ry 1, 45
  // degrees becomes about 63.4, and 405 becomes 423.4.
  const double t = std::atan2(rx * std::sin(a), ry * std::cos(a)) * 180.0 / 3.14159265358979323846;
  // Keep the turn count of the true angle so that sweeps keep their sign and size.
  return t + 360.0 * std::round((degrees - t) / 360.0);
}

std::string format_text(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // The measuring pass uses up its argument list, so the writing pass needs the other one.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    out.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

}  // namespace gfx
