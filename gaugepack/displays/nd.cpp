#include "gaugepack/displays/nd.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/displays/nd_map.h"
#include "gaugepack/displays/pfd.h"

namespace gp {

namespace {

using gfx::PointF;
using gfx::RectF;
using C = EfisColour;

constexpr int kNdVarNav1Dme = 31;
constexpr int kVarNav1DmeAvail = 46;

// Symbols that do not change between the pictures.
constexpr PointF kAircraft[] = {{-8, 0}, {8, 0}, {0, -5}, {0, 10}, {-3, 10}, {3, 10}};
constexpr PointF kDots[] = {{-22, -2}, {-12, -2}, {8, -2}, {18, -2}};
constexpr PointF kCross[] = {{-22, -4}, {22, 4}, {-22, 4}, {22, -4}};
constexpr PointF kToTriangle[] = {{-3, -8}, {0, -15}, {3, -8}};
constexpr PointF kFromTriangle[] = {{-3, 8}, {0, 15}, {3, 8}};
constexpr PointF kCourseTail[] = {{-2, 17}, {0, 15}, {2, 17}, {2, 40}, {0, 38}, {-2, 40}};
constexpr PointF kCourseTailLine[] = {{0, 38}, {0, 52}};

// Truncation of a display value, saturating (NaN gives 0).
int whole(double v) { return saturate_i32(v); }

void set_origin(gfx::Canvas& c, const gfx::Matrix& base, float x, float y) {
  c.set_transform(base);
  c.translate(x, y);
}

void nd_text(gfx::Canvas& c, const DisplayUnit& u, const std::string& s, C colour, float pt, float x, float y,
          TextAlign align = TextAlign::left) {
  efis_text(c, u, s.c_str(), colour, pt, x, y, align);
}

void draw_aircraft(const DisplayUnit& u, gfx::Canvas& c) {
  const gfx::Pen white = efis_pen(u, C::white, 1.5f);
  for (int i = 0; i < 6; i += 2) c.draw_line(white, kAircraft[i], kAircraft[i + 1]);
}

// The selected heading, 0 shown as 360.
std::string heading_text(int h) { return gfx::format_text("%03d", h == 0 ? 360 : h); }

}  // namespace

const NdSymbols kNdSymbols[2] = {
    // The rose.
    {.pointer1_circle = {-4, -32},
     .pointer1_lines = {{0, -32}, {0, -52}, {0, 30}, {0, 52}},
     .pointer2_lines = {{0, -40}, {0, -52}, {0, 30}, {0, 52}},
     .pointer2_diamond = {{-4, -36}, {0, -40}, {4, -36}, {0, -32}},
     .pointer2_legs = {{-4, -35}, {-4, -20}, {4, -35}, {4, -20}},
     .course_head = {{-2, -21}, {0, -23}, {2, -21}, {2, -37}, {4, -37}, {0, -40}, {-4, -37}, {-2, -37}},
     .course_head_line = {{0, -40}, {0, -52}},
     .course_tail_line = true,
     .heading_marker = {{-7, -60}, {-7, -64}, {-5, -64}, {0, -60}, {5, -64}, {7, -64}, {7, -60}},
     .track_marker = {{-4, 64}, {0, 60}, {4, 64}}},
    // The arc.
    {.pointer1_circle = {-4, -52},
     .pointer1_lines = {{0, -52}, {0, -73}, {0, 30}, {0, 73}},
     .pointer2_lines = {{0, -60}, {0, -73}, {0, 30}, {0, 73}},
     .pointer2_diamond = {{-4, -56}, {0, -60}, {4, -56}, {0, -52}},
     .pointer2_legs = {{-4, -55}, {-4, -30}, {4, -55}, {4, -30}},
     .course_head = {{-2, -21}, {0, -23}, {2, -21}, {2, -59}, {4, -59}, {0, -62}, {-4, -59}, {-2, -59}},
     .course_head_line = {{0, -62}, {0, -73}},
     .course_tail_line = false,
     .heading_marker = {{-7, -80}, {-7, -85}, {-5, -85}, {0, -81}, {5, -85}, {7, -85}, {7, -80}},
     .track_marker = {{-4, 84}, {0, 80}, {4, 84}}},
};

void nd_format_distance(double nm, char* out, std::size_t size) {
  if (nm <= 100.0) std::snprintf(out, size, "%2.1f", nm);
  else std::snprintf(out, size, "%4d", whole(nm));
}

float nd_bearing_pointer(const DisplayUnit& u, int pointer) {
  const std::int32_t source = pointer == 1 ? state.ATR_DSPP_BRG1 : state.ATR_DSPP_BRG2;
  float angle = kNoPointer;
  switch (source) {
    case 1:
      if (pointer == 1 ? u.nav1_signal > 0 : u.nav2_signal > 0) angle = pointer == 1 ? u.nav1_bearing : u.nav2_bearing;
      break;
    case 2:
      if (u.adf_signal > 0) angle = u.adf_bearing;
      break;
    case 3: {
      if (nd_lnav() == -1) break;
      const std::optional<int> i = nd_plan_point();
      if (!i) break;
      const std::optional<NdLatLon> p = nd_point_position(*i);
      if (!p) break;
      angle = static_cast<float>(nav_bearing_to_point(p->lat, p->lon) - u.heading - 90.0);
      break;
    }
    default: break;
  }
  if (angle == kNoPointer || !std::isfinite(angle)) return kNoPointer;
  return pfd_relative_angle(angle);
}

float nd_course(const DisplayUnit& u) {
  return state.ATR_DSPP_RNAV ? static_cast<float>(state.ATR_MSYS_FMC_DTRK) : u.nav1_course;
}

void nd_course_group(const DisplayUnit& u, gfx::Canvas& c, NdPicture picture) {
  const NdSymbols& s = kNdSymbols[static_cast<int>(picture)];
  const gfx::Pen yellow = efis_pen(u, C::yellow, 1.5f);
  c.draw_polygon(yellow, s.course_head);
  c.draw_line(yellow, s.course_head_line[0], s.course_head_line[1]);
  c.draw_polygon(yellow, kCourseTail);
  if (s.course_tail_line) c.draw_line(yellow, kCourseTailLine[0], kCourseTailLine[1]);
  const gfx::Pen white = efis_pen(u, C::white, 1.5f);
  for (const PointF& d : kDots) c.draw_ellipse(white, {d.x, d.y, 4, 4});
  if (u.nav1_signal < 1 && !state.ATR_DSPP_RNAV) {
    const gfx::Pen red = efis_pen(u, C::red, 1.5f);
    c.draw_line(red, kCross[0], kCross[1]);
    c.draw_line(red, kCross[2], kCross[3]);
    return;
  }
  if (!u.nav1_localizer) {
    const gfx::Pen magenta = efis_pen(u, C::magenta, 1.5f);
    if (u.nav1_to_from == 1) c.draw_polygon(magenta, kToTriangle);
    else if (u.nav1_to_from == 2) c.draw_polygon(magenta, kFromTriangle);
  }
  float d = state.ATR_DSPP_RNAV ? 0.0f : u.nav1_deviation * 0.18333335f;
  if (!std::isfinite(d)) d = 0.0f;
  const PointF bar[] = {{d - 2, -20}, {d, -22}, {d + 2, -20}, {d + 2, 16}, {d, 14}, {d - 2, 16}};
  c.draw_polygon(yellow, bar);
}

void nd_draw_pointer(const DisplayUnit& u, gfx::Canvas& c, NdPicture picture, int pointer) {
  const NdSymbols& s = kNdSymbols[static_cast<int>(picture)];
  if (pointer == 1) {
    const gfx::Pen cyan = efis_pen(u, C::cyan, 1.5f);
    c.draw_ellipse(cyan, {s.pointer1_circle.x, s.pointer1_circle.y, 8, 8});
    c.draw_line(cyan, s.pointer1_lines[0], s.pointer1_lines[1]);
    c.draw_line(cyan, s.pointer1_lines[2], s.pointer1_lines[3]);
  } else {
    const gfx::Pen green = efis_pen(u, C::green, 1.5f);
    c.draw_line(green, s.pointer2_lines[0], s.pointer2_lines[1]);
    c.draw_line(green, s.pointer2_lines[2], s.pointer2_lines[3]);
    c.draw_polygon(green, s.pointer2_diamond);
    c.draw_line(green, s.pointer2_legs[0], s.pointer2_legs[1]);
    c.draw_line(green, s.pointer2_legs[2], s.pointer2_legs[3]);
  }
}

void nd_bearing_legends(const DisplayUnit& u, gfx::Canvas& c, float pen_width) {
  static constexpr const char* kPointer1[] = {"", "VOR1", "ADF", "RNV"};
  static constexpr const char* kPointer2[] = {"", "VOR2", "ADF", "RNV"};
  const std::int32_t b2 = state.ATR_DSPP_BRG2, b1 = state.ATR_DSPP_BRG1;
  if (b2 != 0) {
    efis_text(c, u, b2 > 0 && b2 <= 3 ? kPointer2[b2] : "", C::white, 7, 0, 108);
    const PointF diamond[] = {{1, 104}, {4, 101}, {7, 104}, {4, 107}};
    c.draw_polygon(efis_pen(u, C::green, pen_width), diamond);
  }
  if (b1 != 0) {
    efis_text(c, u, b1 > 0 && b1 <= 3 ? kPointer1[b1] : "", C::white, 7, 0, 90);
    c.draw_ellipse(efis_pen(u, C::cyan, pen_width), {1, 83, 6, 6});
  }
}

void nd_selected_heading_text(const DisplayUnit& u, gfx::Canvas& c) {
  efis_text(c, u, "HDG", C::white, 7, 0, 118);
  nd_text(c, u, heading_text(whole(u.selected_heading)), C::cyan, 9, 0, 127);
}

void nd_data_fields(const DisplayUnit& u, gfx::Canvas& c) {
  constexpr float A = 7.5f, B = 6.0f, Cf = 9.0f;
  char d[32];
  const auto right = TextAlign::right;
  if (state.ATR_DSPP_RNAV) {
    efis_text(c, u, "DTRK", C::white, B, 0, 0);
    nd_text(c, u, heading_text(state.ATR_MSYS_FMC_DTRK), C::yellow, Cf, 0, 9);
    if (u.nav1_dme > 0.0f) {
      efis_text(c, u, "DME1", C::white, A, 0, 20);
      efis_text(c, u, "NM", C::white, B, 20, 30);
      nd_format_distance(u.nav1_dme, d, sizeof d);
      efis_text(c, u, d, C::cyan, A, 0, 30);
    }
    if (nd_lnav() == -1) return;
    if (const std::optional<int> i = nd_change_point()) {
      const std::optional<double> r = nd_point_distance(*i);
      if (r && *r > 0.0) {
        efis_text(c, u, "RNV", C::amber, A, 174, 0, right);
        efis_text(c, u, "NM", C::white, B, 174, 10, right);
        nd_format_distance(*r, d, sizeof d);
        efis_text(c, u, d, C::cyan, A, 161, 10, right);
      }
    }
  } else {
    efis_text(c, u, "CRS", C::white, B, 0, 0);
    nd_text(c, u, heading_text(whole(u.nav1_course)), C::yellow, Cf, 0, 9);
    if (u.nav1_dme > 0.0f) {
      efis_text(c, u, u.nav1_ils ? "ILS1" : "VOR1", C::white, A, 174, 0, right);
      efis_text(c, u, "NM", C::white, B, 174, 10, right);
      nd_format_distance(u.nav1_dme, d, sizeof d);
      efis_text(c, u, d, C::cyan, A, 161, 10, right);
    }
  }
  if (u.nav2_dme > 0.0f) {
    efis_text(c, u, "VOR2", C::white, A, 174, 20, right);
    efis_text(c, u, "NM", C::white, B, 174, 30, right);
    nd_format_distance(u.nav2_dme, d, sizeof d);
    efis_text(c, u, d, C::cyan, A, 161, 30, right);
  }
}

void nd_speed_time_box(const DisplayUnit& u, gfx::Canvas& c) {
  const auto right = TextAlign::right;
  if (state.ATR_DSPP_GSPD) {
    efis_text(c, u, "GSPD", C::white, 7.5f, 174, 118, right);
    efis_text(c, u, "KTS", C::white, 6, 174, 129, right);
    nd_text(c, u, gfx::format_text("%3d", whole(u.ground_speed)), C::cyan, 7.5f, 156, 129, right);
    return;
  }
  efis_text(c, u, "TTG", C::white, 7.5f, 174, 118, right);
  efis_text(c, u, "MIN", C::white, 6, 174, 129, right);
  std::optional<double> distance;
  if (state.ATR_DSPP_RNAV) {
    if (nd_lnav() != -1)
      if (const std::optional<int> i = nd_plan_point()) distance = nd_point_distance(*i);
  } else {
    const double dme = sim_var(kNdVarNav1Dme);
    const double avail = sim_var(kVarNav1DmeAvail);
    if ((static_cast<std::uint32_t>(sim_trunc<std::int64_t>(avail)) & 1u) != 0) distance = dme;
  }
  std::string ttg = "---";
  if (distance && std::isfinite(*distance) && u.ground_speed > 60.0f)
    ttg = gfx::format_text("%3d", whole(*distance / u.ground_speed * 60.0));
  nd_text(c, u, ttg, C::cyan, 7.5f, 156, 129, right);
}

void nd_radar_mode_label(const DisplayUnit& u, gfx::Canvas& c) {
  static constexpr const char* kModes[] = {"", "STBY", "TEST", "WX", "GMAP"};
  const std::int32_t m = state.ATR_DSPP_WX_MODE;
  efis_text(c, u, m >= 0 && m <= 4 ? kModes[m] : "", C::green, 7.5f, 0, 70);
}

void nd_wind_arrow(const DisplayUnit& u, gfx::Canvas& c, NdPicture placement) {
  if (u.on_ground || !(u.wind_speed > 0.0f)) return;
  const bool rose = placement == NdPicture::rose;
  const gfx::Matrix base = c.transform();
  c.translate(rose ? 10.0f : 45.0f, rose ? 47.0f : 130.0f);
  c.rotate(360.0f - u.heading + u.wind_direction);
  const gfx::Pen green = efis_pen(u, C::green, 1.0f);
  c.draw_line(green, {0, -5}, {0, 5});
  c.draw_line(green, {0, 5}, {-2, 3});
  c.draw_line(green, {0, 5}, {2, 3});
  c.set_transform(base);
  nd_text(c, u, gfx::format_text("%2d", whole(u.wind_speed)), C::green, 7.5f, rose ? 0.0f : 25.0f,
       rose ? 52.0f : 130.0f);
}

// ------------------------------------------------------------------ rose

void nd_draw_rose(const DisplayUnit& u, gfx::Canvas& c) {
  const gfx::Matrix frame = c.transform();
  const float ox = u.centre_x, oy = u.centre_y + 4;
  set_origin(c, frame, ox, oy);
  const gfx::Matrix centre = c.transform();
  const gfx::Pen white = efis_pen(u, C::white, 1.5f);
  for (int d = 0; d < 360; d += 5) {
    if (d % 45 == 0 && d != 0) {
      c.set_transform(centre);
      c.rotate(static_cast<float>(d));
      c.draw_line(white, {0, -60}, {0, -65});
    }
    c.set_transform(centre);
    c.rotate(static_cast<float>(d) - u.heading);
    if (d % 30 == 0) {
      const std::string label = d == 0 ? "N" : d == 90 ? "E" : d == 180 ? "S" : d == 270 ? "W"
                                                                                          : std::to_string(d / 10);
      nd_text(c, u, label, C::white, 7.5f, 0, -52, TextAlign::centre);
    }
    c.draw_line(white, {0, d % 10 == 0 ? -53.0f : -56.0f}, {0, -60});
  }
  c.set_transform(centre);
  const PointF index[] = {{0, -60}, {3, -69}, {-3, -69}};
  c.fill_polygon(efis_brush(u, C::white), index);
  draw_aircraft(u, c);

  const NdSymbols& s = kNdSymbols[0];
  c.rotate(360.0f - u.heading + u.selected_heading);
  c.draw_lines(efis_pen(u, C::cyan, 1.5f), s.heading_marker);
  c.set_transform(centre);

  if (!u.on_ground && u.wind_speed > 0.0f && u.tas > 0.0f) {
    c.rotate(drift_marker_angle(u));
    c.draw_polygon(efis_pen(u, C::magenta, 1.5f), s.track_marker);
    c.set_transform(centre);
  }
  for (int p = 2; p >= 1; --p) {
    const float a = nd_bearing_pointer(u, p);
    if (!(a < kNoPointer)) continue;
    c.rotate(a);
    nd_draw_pointer(u, c, NdPicture::rose, p);
    c.set_transform(centre);
  }
  c.rotate(360.0f - u.heading + nd_course(u));
  nd_course_group(u, c, NdPicture::rose);
  c.set_transform(frame);

  nd_selected_heading_text(u, c);
  nd_bearing_legends(u, c, 1.5f);
  nd_data_fields(u, c);
  nd_speed_time_box(u, c);
  nd_wind_arrow(u, c, NdPicture::rose);
  efis_glideslope_scale(u, c);
}

// ------------------------------------------------------------------- arc

namespace {

void arc_compass(const DisplayUnit& u, gfx::Canvas& c, const gfx::Matrix& centre, float& pen_width) {
  int last = -1;
  for (float a = -48.0f; !(a > 48.0f); a += 0.1f) {
    const float v = u.heading + a;
    // A heading far outside a turn has no marks to show (and none to convert).
    if (!(std::fabs(v) < 100000.0f)) break;
    const float t = std::trunc(v);
    if (!(std::fabs(v - t) < 0.1f)) continue;
    int d = static_cast<int>(t);
    if (t > 360.0f) d -= 360;
    else if (t < 0.0f) d += 360;
    // Steps of 0.1 summed in single precision can land twice within one
    // degree's window; a mark is drawn once.
    if (d == last || d % 5 != 0) continue;
    last = d;
    pen_width = 1.5f;
    c.set_transform(centre);
    c.rotate(a);
    c.draw_line(efis_pen(u, C::white, pen_width), {0, -80}, {0, d % 10 == 0 ? -74.0f : -77.0f});
    if (d % 30 == 0) {
      const std::string label = d == 0 || d == 360 ? "N"
                                : d == 90          ? "E"
                                : d == 180         ? "S"
                                : d == 270         ? "W"
                                                   : gfx::format_text("%02d", d / 10);
      nd_text(c, u, label, C::white, 7.5f, 0, -74, TextAlign::centre);
    }
  }
  c.set_transform(centre);
}

}  // namespace

void nd_draw_arc(const DisplayUnit& u, gfx::Canvas& c, bool map) {
  const gfx::Matrix frame = c.transform();
  const float cx = u.centre_x;
  float pen_width = 1.0f;
  const bool map_rnav = state.ATR_DSPP_MAP && state.ATR_DSPP_RNAV;

  // 1: heading box.
  const gfx::Pen white = efis_pen(u, C::white, 1.0f);
  c.draw_line(white, {cx - 12, 0}, {cx - 12, 14});
  c.draw_line(white, {cx - 12, 14}, {cx + 12, 14});
  c.draw_line(white, {cx + 12, 14}, {cx + 12, 0});
  c.draw_line(white, {cx, 14}, {cx, 20});
  nd_text(c, u, gfx::format_text("%03d", whole(u.heading)), C::white, 9, cx, 0, TextAlign::centre);

  // 2-3: range arcs and the half-range label.
  set_origin(c, frame, cx, u.centre_y + 30);
  const gfx::Matrix centre = c.transform();
  c.draw_arc(white, {-80, -80, 160, 160}, -135, 90);
  c.draw_arc(white, {-40, -40, 80, 80}, -145, 110);
  char half[16];
  nd_half_range_label(u, half);
  efis_text(c, u, half, C::white, 7, -35, -20, TextAlign::centre);

  // 4-6: the clip, the compass and the aircraft.
  c.set_clip_ellipse({-80, -80, 160, 160});
  c.intersect_clip_rect({-56, -80, 112, 105});
  arc_compass(u, c, centre, pen_width);
  draw_aircraft(u, c);

  if (!map_rnav) {
    if (state.ATR_DSPP_MAP) nd_dme_symbols(u, c);
    for (int p = 2; p >= 1; --p) {
      const float a = nd_bearing_pointer(u, p);
      if (!(a < kNoPointer) || a < -90.0f || a > 90.0f) continue;
      c.rotate(a);
      nd_draw_pointer(u, c, NdPicture::arc, p);
      c.set_transform(centre);
    }
    const float course = pfd_relative_angle(nd_course(u) - u.heading);
    if (course >= -90.0f && course <= 90.0f) {
      c.rotate(course);
      nd_course_group(u, c, NdPicture::arc);
      c.set_transform(centre);
    }
  } else {
    nd_dme_symbols(u, c);
    nd_route_map(u, c);
  }
  c.reset_clip();

  // 13: cross-track error.
  if (map_rnav) {
    if (const std::optional<float> x = nd_cross_track()) {
      const std::string s = *x >= 0.0f ? gfx::format_text("%3.1fR", *x) : gfx::format_text("%3.1fL", -*x);
      nd_text(c, u, s, C::white, 7.5f, 0, 25, TextAlign::centre);
    }
  }

  // 14: selected heading, the marker on the arc or an arrow at its end.
  const float r = pfd_relative_angle(u.selected_heading - u.heading);
  if (r >= -46.0f && r <= 46.0f) {
    pen_width = 1.5f;
    c.rotate(r);
    c.draw_lines(efis_pen(u, C::cyan, pen_width), kNdSymbols[1].heading_marker);
    c.set_transform(centre);
  } else if (r < -46.0f || r > 46.0f) {
    pen_width = 1.0f;
    const gfx::Pen cyan = efis_pen(u, C::cyan, pen_width);
    const float s = r < -46.0f ? -1.0f : 1.0f;
    c.draw_line(cyan, {s * 53, -67}, {s * 45, -73});
    c.draw_line(cyan, {s * 53, -67}, {s * 52.5f, -71});
    c.draw_line(cyan, {s * 53, -67}, {s * 50, s < 0 ? -65.0f : -66.0f});
  }

  // 15: track marker.
  if (!u.on_ground && u.wind_speed > 0.0f && u.tas > 0.0f) {
    c.rotate(drift_marker_angle(u));
    c.draw_polygon(efis_pen(u, C::magenta, pen_width), kNdSymbols[1].track_marker);
    c.set_transform(centre);
  }

  // 16-18.
  c.set_transform(frame);
  nd_selected_heading_text(u, c);
  if (!map) nd_bearing_legends(u, c, pen_width);
  nd_data_fields(u, c);
  nd_radar_mode_label(u, c);
  nd_speed_time_box(u, c);
  efis_glideslope_scale(u, c);
  nd_wind_arrow(u, c, NdPicture::arc);
}

}  // namespace gp
