// The annunciations of the primary flight display and the composite:
// deviation scales, fast/slow, radio and decision height, flight mode
// annunciator, flight director and marker beacon.
#include <cstdlib>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/displays/pfd.h"

namespace gp {

namespace {

using gfx::PointF;
using C = EfisColour;

float limit(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// |v truncated| without overflow.
std::int64_t abs_truncated(float v) { return std::llabs(static_cast<long long>(saturate_i32(v))); }

struct ModeTexts {
  const char* lateral_armed = "";
  const char* lateral_active = "";
  const char* vertical_armed = "";
  const char* vertical_active = "";
};

void lateral_texts(const DisplayUnit& u, ModeTexts& t) {
  const std::int64_t n = abs_truncated(u.nav1_deviation);
  switch (state.ATR_MSYS_APLT_HMODE) {
    case 1: t.lateral_active = "HDG "; break;
    case 2:
      if (n > 120) t.lateral_armed = u.nav1_localizer ? "LOC" : "VOR";
      else if (n > 40) t.lateral_active = u.nav1_localizer ? "LOC*" : "VOR*";
      else t.lateral_active = u.nav1_localizer ? "LOC " : "VOR ";
      break;
    case 3:
      if (n > 120) t.lateral_armed = "LOC";
      else if (n > 40) t.lateral_active = "LOC*";
      else t.lateral_active = "LOC ";
      break;
    case 4: t.lateral_armed = " BC"; break;
    case 5: t.lateral_active = "LNAV"; break;
    default: break;
  }
}

void vertical_texts(const DisplayUnit& u, ModeTexts& t) {
  switch (state.ATR_MSYS_APLT_VMODE) {
    case 1: t.vertical_active = "IAS"; break;
    case 2: t.vertical_active = "VS"; break;
    case 3: {
      const std::int64_t a = abs_truncated(u.selected_altitude - u.altitude);
      if (a > 250) t.vertical_armed = "ALT";
      else if (a > 50) t.vertical_active = "ALT*";
      else t.vertical_active = "ALT ";
      break;
    }
    case 4: {
      // 118 < g < 119 cannot happen: g is a whole number.
      const std::int64_t g = abs_truncated(u.gs_deviation);
      if (g >= 119) t.vertical_armed = " GS";
      else if (g > 40) t.vertical_active = " GS*";
      else t.vertical_active = " GS ";
      break;
    }
    default:
      // VNAV flies the pitch with no vertical mode of the panel's.
      if (state.aplt_vnav_engaged) t.vertical_active = "VNAV";
      break;
  }
}

}  // namespace

void pfd_localizer_scale(const DisplayUnit& u, gfx::Canvas& c) {
  if (!u.nav1_ils) return;
  const float cx = u.centre_x;
  const gfx::Pen white = efis_pen(u, C::white, 1.0f);
  c.draw_line(white, {cx, 124}, {cx, 132});
  for (float dx : {-22.0f, -12.0f, 8.0f, 18.0f}) c.draw_ellipse(white, {cx + dx, 126, 4, 4});
  if (u.nav1_signal < 1) {
    const gfx::Pen red = efis_pen(u, C::red, 1.0f);
    c.draw_line(red, {cx - 22, 124}, {cx + 22, 132});
    c.draw_line(red, {cx - 22, 132}, {cx + 22, 124});
    return;
  }
  const float x = cx + limit(u.nav1_deviation * 0.22222222f, -20, 20);
  const PointF diamond[] = {{x, 124}, {x - 4, 128}, {x, 132}, {x + 4, 128}};
  c.draw_polygon(efis_pen(u, C::yellow, 1.5f), diamond);
}

void efis_glideslope_scale(const DisplayUnit& u, gfx::Canvas& c) {
  if (!u.nav1_ils) return;
  const float cy = u.centre_y;
  const gfx::Pen white = efis_pen(u, C::white, 1.0f);
  c.draw_rectangle(white, {154, cy - 2, 8, 4});
  for (float dy : {-22.0f, -12.0f, 8.0f, 18.0f}) c.draw_ellipse(white, {156, cy + dy, 4, 4});
  if (u.nav1_localizer) {
    const float y = cy + limit(u.gs_deviation * 0.22222222f, -20, 20);
    const PointF pointer[] = {{164, y - 2}, {168, y - 5}, {173, y - 5}, {173, y + 5}, {168, y + 5}, {164, y + 2}};
    c.draw_polygon(efis_pen(u, C::green, 1.5f), pointer);
    efis_text(c, u, "G", C::green, 6, 165, y - 4);
  } else {
    const gfx::Pen red = efis_pen(u, C::red, 1.0f);
    c.draw_line(red, {154, cy - 22}, {162, cy + 22});
    c.draw_line(red, {162, cy - 22}, {154, cy + 22});
  }
}

void pfd_fast_slow(const DisplayUnit& u, gfx::Canvas& c) {
  const float cy = u.centre_y;
  efis_text(c, u, "SPD", C::white, 7, 10, cy - 36);
  efis_text(c, u, "F", C::white, 7, 23, cy - 25);
  efis_text(c, u, "S", C::white, 7, 22, cy + 17);
  const gfx::Pen white = efis_pen(u, C::white, 1.0f);
  c.draw_rectangle(white, {22, cy - 2, 8, 4});
  const PointF fast[] = {{24, cy - 10}, {26, cy - 12}, {28, cy - 10}, {26, cy - 8}};
  const PointF slow[] = {{24, cy + 10}, {26, cy + 12}, {28, cy + 10}, {26, cy + 8}};
  c.draw_polygon(white, fast);
  c.draw_polygon(white, slow);

  const gfx::Pen green = efis_pen(u, C::green, 1.5f);
  const float e = u.ias - u.speed_ref;
  if (e >= 26.0f) return;
  if (e > 15.0f) {
    c.draw_line(green, {12, cy - 22}, {12, cy - 18});
    c.draw_line(green, {12, cy - 18}, {20, cy - 18});
    c.draw_line(green, {20, cy - 22}, {20, cy - 18});
  } else if (e > 11.0f) {
    c.draw_rectangle(green, {12, cy - 22, 8, 4});
  } else if (e >= -11.0f) {
    c.draw_rectangle(green, {12, cy - 2 * e, 8, 4});
  } else if (e < -11.0f) {
    c.draw_rectangle(green, {12, cy + 22, 8, 4});
  }
}

void pfd_radio_height(const DisplayUnit& u, gfx::Canvas& c) {
  if (!(u.radio_height <= 2500.0f)) return;
  std::int32_t v = 0;
  if (!u.on_ground) {
    const std::int32_t t = saturate_i32(u.radio_height);
    v = t > 100 ? t / 10 * 10 : t / 5 * 5;
  }
  const std::string text = gfx::format_text("%4d", v);
  efis_text(c, u, text.c_str(), C::cyan, 8, 161, 128, TextAlign::right);
  efis_text(c, u, "RA", C::white, 7, 160, 128);
}

void pfd_decision_height(const DisplayUnit& u, gfx::Canvas& c) {
  const std::int32_t dh = state.ATR_MSYS_DH;
  if (dh == 0) return;
  const std::string text = gfx::format_text("%3d", dh);
  efis_text(c, u, text.c_str(), C::cyan, 8, 30, 128, TextAlign::right);
  efis_text(c, u, "DH", C::white, 7, 30, 128);
  // The alert box from 100 ft above the decision height down, in flight: on
  // the ground (where the radio height reads 0) it stays out.
  if (!u.on_ground && static_cast<float>(dh) + 100.0f >= u.radio_height) {
    const float x = u.centre_x + 25;
    efis_text(c, u, "DH", C::amber, 7, x, 128);
    c.draw_rectangle(efis_pen(u, C::white, 1.5f), {x, 128, 16, 10});
  }
}

void pfd_mode_annunciator(const DisplayUnit& u, gfx::Canvas& c) {
  if (!u.ap_on && !u.fd_on) return;
  ModeTexts t;
  lateral_texts(u, t);
  vertical_texts(u, t);
  efis_text(c, u, t.lateral_armed, C::white, 8, 5, 5);
  efis_text(c, u, t.lateral_active, C::green, 8, 35, 5);
  efis_text(c, u, t.vertical_armed, C::white, 8, 139, 5, TextAlign::right);
  efis_text(c, u, t.vertical_active, C::green, 8, 169, 5, TextAlign::right);
  if (u.ap_on) efis_text(c, u, "AP ENG", C::green, 7, u.centre_x + 30, u.centre_y + 40);
}

void pfd_flight_director(const DisplayUnit& u, gfx::Canvas& c, int layout) {
  if (!u.fd_on) return;
  const float cx = u.centre_x, cy = u.centre_y;
  const gfx::Pen magenta = efis_pen(u, C::magenta, 1.5f);
  if (state.ATR_MSYS_APLT_VMODE != 0) {
    const float y = limit(u.fd_pitch_error * 1.926f, -52, layout == kLayoutComposite ? 19.0f : 52.0f);
    c.draw_line(magenta, {cx - 30, cy + y}, {cx + 30, cy + y});
  }
  if (state.ATR_MSYS_APLT_HMODE != 0) {
    const float x = limit(u.fd_bank_error, -42, 42) * 1.04444f;
    c.draw_line(magenta, {cx - x, cy - 30}, {cx - x, layout == kLayoutComposite ? cy + 15 : cy + 30});
  }
}

void pfd_marker(const DisplayUnit& u, gfx::Canvas& c) {
  struct Marker {
    const char* letter;
    EfisColour colour;
    float x;
  };
  static constexpr Marker kMarkers[] = {{"O", C::cyan, 160}, {"M", C::amber, 159.5f}, {"I", C::white, 162}};
  if (u.marker < 1 || u.marker > 3) return;
  const Marker& m = kMarkers[u.marker - 1];
  const float cy = u.centre_y;
  c.draw_rectangle(efis_pen(u, C::white, 1.0f), {159, cy + 29, 12, 12});
  efis_text(c, u, m.letter, m.colour, 8, m.x, cy + 30);
}

}  // namespace gp
