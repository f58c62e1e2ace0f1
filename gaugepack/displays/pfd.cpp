#include "gaugepack/displays/pfd.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"

namespace gp {

namespace {

using gfx::PointF;
using gfx::RectF;
using C = EfisColour;

constexpr float kPitchUnits = 1.926f;  // reference units per degree of pitch

void sphere_clipped(const DisplayUnit& u, gfx::Canvas& c, bool composite) {
  const float cx = u.centre_x, cy = u.centre_y;
  // 1-2: the sphere's window and the sky.
  c.set_clip_ellipse({cx - 52, cy - 52, 104, 104});
  c.intersect_clip_rect({cx - 47, cy - 52, 94, composite ? 82.0f : 104.0f});
  c.fill_rectangle(efis_brush(u, C::cyan), {cx - 52, cy - 52, 104, 104});

  // 3-7: ground, horizon, ladder and bank pointer turn with the aircraft.
  c.translate(cx, cy);
  c.rotate(u.bank);
  const float h = u.pitch * -kPitchUnits;
  c.fill_rectangle(efis_brush(u, C::ground), {-200, h, 400, 200});
  const gfx::Pen white = efis_pen(u, C::white, 1.5f);
  c.draw_line(white, {-200, h}, {200, h});
  for (int p = -90; p <= 90; p += 5) {
    if (p == 0) continue;
    const float y = h - static_cast<float>(p) * kPitchUnits;
    if (p % 10 == 0) {
      c.draw_line(white, {-10, y}, {10, y});
      const std::string label = gfx::format_text("%d", std::abs(p));
      efis_text(c, u, label.c_str(), C::white, 7.5f, -25, y - 6);
      efis_text(c, u, label.c_str(), C::white, 7.5f, 10, y - 6);
    } else {
      c.draw_line(white, {-5, y}, {5, y});
    }
  }
  const PointF pointer[] = {{-4, -47}, {4, -47}, {0, -52}};
  c.fill_polygon(efis_brush(u, C::white), pointer);
  c.rotate(-u.bank);
  c.translate(-cx, -cy);

  // 8: rising runway, from 200 ft down.
  if (u.radio_height <= 200.0f) {
    const float y = u.radio_height * 0.21f + cy + 3;
    const PointF runway[] = {{cx - 10, y - 3}, {cx + 10, y - 3}, {cx + 10, y}, {cx + 7, y},
                             {cx + 2, y - 3},  {cx - 2, y - 3},  {cx - 7, y},  {cx - 10, y}};
    c.draw_polygon(efis_pen(u, C::yellow, 1.5f), runway);
  }

  // 9: aircraft symbol, filled black and outlined in yellow.
  const gfx::Pen yellow = efis_pen(u, C::yellow, 1.0f);
  const gfx::Brush black{kEfisBlack};
  const RectF square{cx - 2, cy - 2, 4, 4};
  c.fill_rectangle(black, square);
  c.draw_rectangle(yellow, square);
  const PointF left[] = {{cx - 30, cy - 2}, {cx - 10, cy - 2}, {cx - 10, cy + 6},
                         {cx - 14, cy + 6}, {cx - 14, cy + 2}, {cx - 30, cy + 2}};
  PointF right[6];
  for (int i = 0; i < 6; ++i) right[i] = {2 * cx - left[i].x, left[i].y};
  c.fill_polygon(black, left);
  c.draw_polygon(yellow, left);
  c.fill_polygon(black, right);
  c.draw_polygon(yellow, right);

  // 10.
  c.reset_clip();
}

enum class Mark { short_line, long_line, triangle };
struct BankMark {
  float angle;
  Mark mark;
};
constexpr BankMark kBankMarks[] = {
    {-60, Mark::short_line}, {-45, Mark::triangle},   {-30, Mark::long_line},  {-20, Mark::short_line},
    {-10, Mark::short_line}, {0, Mark::triangle},     {10, Mark::short_line},  {20, Mark::short_line},
    {30, Mark::long_line},   {45, Mark::triangle},    {60, Mark::short_line},
};

void bank_scale(const DisplayUnit& u, gfx::Canvas& c) {
  const gfx::Pen white = efis_pen(u, C::white, 1.5f);
  c.translate(u.centre_x, u.centre_y);
  float turned = 0;
  for (const BankMark& m : kBankMarks) {
    c.rotate(m.angle - turned);
    turned = m.angle;
    switch (m.mark) {
      case Mark::short_line: c.draw_line(white, {0, -52}, {0, -56}); break;
      case Mark::long_line: c.draw_line(white, {0, -52}, {0, -58}); break;
      case Mark::triangle: {
        const PointF t[] = {{-4, -58}, {4, -58}, {0, -52}};
        c.draw_polygon(white, t);
        break;
      }
    }
  }
  c.rotate(-turned);
  c.translate(-u.centre_x, -u.centre_y);
  // 12: horizon reference marks.
  c.draw_line(white, {32, u.centre_y}, {43, u.centre_y});
  c.draw_line(white, {142, u.centre_y}, {131, u.centre_y});
}

}  // namespace

float pfd_relative_angle(float a) {
  if (a < -180.0f) a += 360.0f;
  else if (a > 180.0f) a -= 360.0f;
  return a;
}

void pfd_attitude_sphere(const DisplayUnit& u, gfx::Canvas& c, bool composite) {
  sphere_clipped(u, c, composite);
  bank_scale(u, c);
}

void pfd_coupling_arrow(const DisplayUnit& u, gfx::Canvas& c) {
  const float cy = u.centre_y;
  const gfx::Pen green = efis_pen(u, C::green, 1.0f);
  c.draw_line(green, {10, cy - 40}, {25, cy - 40});
  const bool right = state.aplt_dual_coupling || state.ATR_MSYS_APLT_CPL;
  const bool left = state.aplt_dual_coupling || !state.ATR_MSYS_APLT_CPL;
  if (right) {
    c.draw_line(green, {22, cy - 43}, {25, cy - 40});
    c.draw_line(green, {22, cy - 37}, {25, cy - 40});
  }
  if (left) {
    c.draw_line(green, {13, cy - 43}, {10, cy - 40});
    c.draw_line(green, {13, cy - 37}, {10, cy - 40});
  }
}

void pfd_heading_box_and_scale(const DisplayUnit& u, gfx::Canvas& c) {
  const float cx = u.centre_x, cy = u.centre_y;
  const gfx::Pen white1 = efis_pen(u, C::white, 1.0f);
  // 1: heading box with the heading.
  c.fill_rectangle(gfx::Brush{kEfisBlack}, {cx - 10, cy + 20, 20, 10});
  c.draw_line(white1, {cx - 10, cy + 20}, {cx - 10, cy + 29});
  c.draw_line(white1, {cx - 10, cy + 29}, {cx + 10, cy + 29});
  c.draw_line(white1, {cx + 10, cy + 29}, {cx + 10, cy + 20});
  const std::string hdg = gfx::format_text("%03d", saturate_i32(u.heading));
  efis_text(c, u, hdg.c_str(), C::white, 7.5f, cx, cy + 20, TextAlign::centre);
  // 2.
  c.draw_line(white1, {cx, cy + 30}, {cx, cy + 40});
  c.draw_line(white1, {cx - 30, cy + 40}, {cx + 30, cy + 40});

  // 3: the scale, one unit per degree, 600 steps of 0.1 from heading - 30.
  // Each step is counted rather than accumulated, so every finite heading
  // ends after the same 600 steps.  A tick stands where a step lies within
  // 0.1 of its whole degree (less a hair, so that the step 0.1 past a whole
  // degree does not tick it twice).
  if (std::isfinite(u.heading)) {
    const gfx::Pen tick = efis_pen(u, C::white, 1.5f);
    const double start = static_cast<double>(u.heading) - 30.0;
    for (int k = 0; k < 600; ++k) {
      const double v = start + k * 0.1;
      const double whole = std::trunc(v);
      if (!(std::fabs(v - whole) < 0.0999) || std::fabs(whole) > 1e9) continue;
      const auto d = static_cast<std::int64_t>(whole);
      if (d % 5 != 0) continue;
      const float x = static_cast<float>(v + cx - u.heading);
      c.draw_line(tick, {x, cy + 40}, {x, d % 10 == 0 ? cy + 46 : cy + 43});
      const std::int64_t label = d < 0 ? d + 360 : d;
      if (label % 30 == 0) {
        const std::string text = gfx::format_text("%02lld", static_cast<long long>(label / 10));
        efis_text(c, u, text.c_str(), C::white, 6.5f, x, cy + 42, TextAlign::centre);
      }
    }
  }

  // 4: selected-heading marker, or the arrow towards it.
  const float r = pfd_relative_angle(u.selected_heading - u.heading);
  if (r >= -30.0f && r <= 30.0f) {
    const float x = r + cx;
    const gfx::PointF bug[] = {{x - 7, cy + 39}, {x - 7, cy + 34}, {x - 5, cy + 34}, {x, cy + 39},
                               {x + 5, cy + 34}, {x + 7, cy + 34}, {x + 7, cy + 39}};
    c.draw_lines(efis_pen(u, C::cyan, 1.5f), bug);
  } else if (r > 30.0f || r < -30.0f) {
    const float s = r > 30.0f ? 1.0f : -1.0f;
    const gfx::Pen cyan = efis_pen(u, C::cyan, 1.0f);
    const gfx::PointF tip{cx + s * 30, cy + 36};
    c.draw_line(cyan, tip, {cx + s * 22, cy + 36});
    c.draw_line(cyan, tip, {cx + s * 27, cy + 34});
    c.draw_line(cyan, tip, {cx + s * 27, cy + 38});
  }

  // 5: course pointer.
  const float crs = pfd_relative_angle(u.nav1_course - u.heading);
  if (crs >= -30.0f && crs <= 30.0f) {
    const float x = crs + cx;
    const gfx::Pen yellow = efis_pen(u, C::yellow, 1.5f);
    const gfx::PointF head[] = {{x, cy + 34}, {x - 3, cy + 38}, {x + 3, cy + 38}};
    c.draw_polygon(yellow, head);
    c.draw_line(yellow, {x, cy + 37}, {x, cy + 46});
  }
}

void pfd_draw(const DisplayUnit& u, gfx::Canvas& c) {
  pfd_attitude_sphere(u, c, false);
  pfd_coupling_arrow(u, c);
  pfd_localizer_scale(u, c);
  efis_glideslope_scale(u, c);
  pfd_fast_slow(u, c);
  pfd_radio_height(u, c);
  pfd_decision_height(u, c);
  pfd_mode_annunciator(u, c);
  pfd_flight_director(u, c, kLayoutPrimary);
  pfd_marker(u, c);
}

void pfd_draw_composite(const DisplayUnit& u, gfx::Canvas& c) {
  pfd_attitude_sphere(u, c, true);
  pfd_heading_box_and_scale(u, c);
  pfd_localizer_scale(u, c);
  efis_glideslope_scale(u, c);
  pfd_radio_height(u, c);
  pfd_decision_height(u, c);
  pfd_mode_annunciator(u, c);
  pfd_flight_director(u, c, kLayoutComposite);
  pfd_marker(u, c);
}

}  // namespace gp
