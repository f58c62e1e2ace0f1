#include "navcomputer/extras/chart_symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "platform/runtime/fixed_text.h"

namespace nc {

namespace {

constexpr std::uint32_t kYellow = gfx::rgb(255, 255, 0);
constexpr std::uint32_t kChartGreen = gfx::rgb(0, 255, 0);
constexpr std::uint32_t kVorCyan = gfx::rgb(0, 255, 255);
constexpr std::uint32_t kIscOrange = gfx::rgb(255, 128, 0);
constexpr std::uint32_t kNdbOlive = gfx::rgb(196, 196, 0);
constexpr std::uint32_t kFixMagenta = gfx::rgb(196, 0, 196);
constexpr std::uint32_t kNorthWhite = gfx::rgb(225, 225, 225);
constexpr std::uint32_t kLabelYellow = gfx::rgb(225, 225, 0);

// The picture's width, or 0 when it has none to draw in (every size is a
// fraction of it, so nothing is drawn then).
double width_of(const ChartPicture& pic) {
  const double w = pic.scale_width();
  return std::isfinite(w) && w > 0 ? w : 0;
}

// The twelve corners of the VOR shape in units of W/25, r = sqrt(3).
constexpr double kR = 1.7320508075688772;
constexpr std::array<std::array<double, 2>, 12> kVorCorners = {{
    {1.0 / 4, kR / 4},
    {7.0 / 16, 5 * kR / 16},
    {9.0 / 16, 3 * kR / 16},
    {3.0 / 8, kR / 8},
    {1.0 / 8, -kR / 8},
    {1.0 / 8, -kR / 4},
    {-1.0 / 8, -kR / 4},
    {-1.0 / 8, -kR / 8},
    {-3.0 / 8, kR / 8},
    {-9.0 / 16, 3 * kR / 16},
    {-7.0 / 16, 5 * kR / 16},
    {-1.0 / 4, kR / 4},
}};

void begin(ChartPicture& pic, bool picked, std::uint32_t colour) {
  pic.set_pen_width(1);
  pic.set_colour(picked ? kYellow : colour);
}

void vor_shape(ChartPicture& pic, float lat, float lon, bool picked, std::uint32_t colour) {
  const double w = width_of(pic);
  if (w == 0) return;
  begin(pic, picked, colour);
  const double s = w / 25;
  auto x = [&](int k) { return lon + kVorCorners[static_cast<std::size_t>(k)][0] * s; };
  auto y = [&](int k) { return lat + kVorCorners[static_cast<std::size_t>(k)][1] * s; };
  for (int k = 0; k < 12; ++k) pic.line(x(k), y(k), x((k + 1) % 12), y((k + 1) % 12));
  for (int k = 0; k < 12; k += 4) pic.line(x(k), y(k), x(k + 3), y(k + 3));
  pic.set_pen_width(1);
}

void triangle(ChartPicture& pic, float lat, float lon, bool picked, std::uint32_t colour) {
  const double w = width_of(pic);
  if (w == 0) return;
  begin(pic, picked, colour);
  const double s = w / 100;
  pic.line(lon, lat + s, lon + s, lat - s);
  pic.line(lon + s, lat - s, lon - s, lat - s);
  pic.line(lon - s, lat - s, lon, lat + s);
  pic.set_pen_width(1);
}

void three_circles(ChartPicture& pic, float lat, float lon, bool picked, std::uint32_t colour) {
  const double w = width_of(pic);
  if (w == 0) return;
  begin(pic, picked, colour);
  pic.circle(lon, lat, w / 160);
  pic.circle(lon, lat, w / 90);
  pic.circle(lon, lat, w / 60);
  pic.set_pen_width(1);
}

const ChartProcedure* shown_procedure() {
  const int i = g_cdu.chart_index;
  const int count = std::min<int>(g_cdu.chart_count, static_cast<int>(g_chart_procedures.size()));
  if (i < 0 || i >= count) return nullptr;
  return &g_chart_procedures[static_cast<std::size_t>(i)];
}

// The position texts carry the degree sign as a single byte; the picture
// takes UTF-8.
std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool inside(const chart::Box& b, double lat, double lon) {
  return lon > b.left && lon < b.right && lat > b.bottom && lat < b.top;
}

}  // namespace

void draw_vor_symbol(ChartPicture& p, float lat, float lon, bool picked) { vor_shape(p, lat, lon, picked, kVorCyan); }
void draw_chart_vor_symbol(ChartPicture& p, float lat, float lon, bool picked) {
  vor_shape(p, lat, lon, picked, kChartGreen);
}
void draw_isc_symbol(ChartPicture& p, float lat, float lon, bool picked) { triangle(p, lat, lon, picked, kIscOrange); }
void draw_chart_isc_symbol(ChartPicture& p, float lat, float lon, bool picked) {
  triangle(p, lat, lon, picked, kChartGreen);
}
void draw_ndb_symbol(ChartPicture& p, float lat, float lon, bool picked) {
  three_circles(p, lat, lon, picked, kNdbOlive);
}
void draw_chart_ndb_symbol(ChartPicture& p, float lat, float lon, bool picked) {
  three_circles(p, lat, lon, picked, kChartGreen);
}

void draw_fix_symbol(ChartPicture& pic, float lat, float lon, bool picked) {
  const double w = width_of(pic);
  if (w == 0) return;
  begin(pic, picked, kFixMagenta);
  const double s = w / 100;
  const double l = lon - s, r = lon + s, t = lat + s, b = lat - s;
  pic.line(r, t, r, b);
  pic.line(r, b, l, b);
  pic.line(l, b, l, t);
  pic.line(l, t, r, t);
  pic.line(r, t, l, b);
  pic.line(l, t, r, b);
  pic.set_pen_width(1);
}

namespace chart {

bool box_occupied(const Box& box) {
  const ExportSources& route = export_sources();
  const int n = route.point_count();
  for (int i = 0; i <= n; ++i) {
    const RoutePointExport pt = route.point(i);
    if (inside(box, pt.lat, pt.lon)) return true;
  }
  if (const ChartProcedure* p = shown_procedure()) {
    const int count = chart_point_count(*p);
    for (int j = 0; j < count; ++j) {
      const ChartPoint& c = p->points[static_cast<std::size_t>(j)];
      if (inside(box, c.lat, c.lon)) return true;
    }
  }
  return false;
}

std::array<Box, 4> north_mark_boxes(const ChartPicture& pic) {
  const double w = width_of(pic);
  const double u = w / 60;
  const double bw = 3 * u + pic.text_width("NORTH"), bh = 12 * u;
  const double left = pic.scale_left(), top = pic.scale_top(), right = left + w, bottom = top - w;
  return {{
      {left + u, top - u, left + u + bw, top - u - bh},
      {left + u, bottom + bh, left + u + bw, bottom},
      {right - bw, top - u, right, top - u - bh},
      {right - bw, bottom + bh, right, bottom},
  }};
}

int north_mark_choice(const ChartPicture& pic) {
  if (width_of(pic) == 0) return -1;
  const auto boxes = north_mark_boxes(pic);
  for (int k = 0; k < 4; ++k)
    if (!box_occupied(boxes[static_cast<std::size_t>(k)])) return k;
  return 0;  // every corner taken: the first one all the same
}

std::string altitude_text(std::int32_t alt, std::int32_t trans_alt) {
  char buf[32];
  if (alt >= trans_alt)
    std::snprintf(buf, sizeof buf, "FL%03ld", std::lround(alt / 100.0));
  else
    std::snprintf(buf, sizeof buf, "%05d", static_cast<int>(alt));
  return buf;
}

std::string constraint_text(std::string_view letter, std::int32_t a1, std::int32_t a2, std::int32_t ta) {
  const std::string_view l = rt::trim(letter);
  if (l == "A") return "AT OR ABOVE " + altitude_text(a1, ta);
  if (l == "B") return "AT OR BELOW " + altitude_text(a1, ta);
  if (l == "T") return "AT " + altitude_text(a1, ta);
  if (l == "M") return altitude_text(a1, ta) + " - " + altitude_text(a2, ta);
  if (l == "N") return "NO RESTRICTION";
  return {};
}

std::array<std::string, 4> label_lines() {
  std::string ident, letter;
  float lat = 0, lon = 0;
  std::int32_t a1 = 0, a2 = 0;
  const int index = g_chart_pick_index;
  if (g_chart_pick_list == 0) {
    const RoutePointExport pt = export_sources().point(index);
    ident = pt.ident, letter = pt.kind, lat = pt.lat, lon = pt.lon, a1 = pt.alt1, a2 = pt.alt2;
  } else if (g_chart_pick_list == 1) {
    // Any slot of the procedure shown, also one past its points.
    const ChartProcedure* p = shown_procedure();
    if (!p || index < 0 || index >= static_cast<int>(kChartPoints)) return {};
    const ChartPoint& c = p->points[static_cast<std::size_t>(index)];
    ident = std::string(rt::trim_nul_blank(c.ident.view())), letter = std::string(rt::trim_nul_blank(c.restriction.view()));
    lat = c.lat, lon = c.lon, a1 = c.alt1, a2 = c.alt2;
  } else {
    return {};
  }
  return {"ID - " + std::string(rt::trim(ident)), format_lat(lat), format_lon(lon),
          constraint_text(letter, a1, a2, g_fmc.trans_alt)};
}

namespace {

struct LabelSize {
  double width = 0;
  std::array<double, 4> heights{};
  double height = 0;
};

LabelSize measure(const ChartPicture& pic, const std::array<std::string, 4>& lines) {
  LabelSize s;
  for (std::size_t k = 0; k < 4; ++k) {
    s.width = std::max(s.width, pic.text_width(lines[k]));
    // An empty line keeps the height of a line of text.
    s.heights[k] = 1.25 * pic.text_height(lines[k].empty() ? std::string_view("X") : std::string_view(lines[k]));
    s.height += s.heights[k];
  }
  return s;
}

int choose_label(const ChartPicture& pic, const LabelSize& size) {
  const auto boxes = label_boxes(pic, size.width, size.height);
  // Top right, bottom right, bottom left; never top left.
  for (int k : {2, 3, 1})
    if (!box_occupied(boxes[static_cast<std::size_t>(k)])) return k;
  return 2;
}

}  // namespace

std::array<Box, 4> label_boxes(const ChartPicture& pic, double bw, double bh) {
  const double w = width_of(pic);
  const double m = w / 60;
  const double left = pic.scale_left(), top = pic.scale_top(), right = left + w, bottom = top - w;
  return {{
      {left + m, top - m, left + m + bw, top - m - bh},
      {left + m, bottom + m + bh, left + m + bw, bottom + m},
      {right - m - bw, top - m, right - m, top - m - bh},
      {right - m - bw, bottom + m + bh, right - m, bottom + m},
  }};
}

int label_choice(const ChartPicture& pic) {
  if (width_of(pic) == 0) return -1;
  auto lines = label_lines();
  for (auto& l : lines) l = latin1_to_utf8(l);
  return choose_label(pic, measure(pic, lines));
}

}  // namespace chart

void draw_north_mark(ChartPicture& pic) {
  const int k = chart::north_mark_choice(pic);
  if (k < 0) return;
  const double u = width_of(pic) / 60;
  const chart::Box b = chart::north_mark_boxes(pic)[static_cast<std::size_t>(k)];
  const bool left_side = k < 2;
  const double a = left_side ? b.left + u : b.right - u;
  const double c = left_side ? b.left + 2 * u : b.right - 2 * u;
  pic.set_colour(kNorthWhite);
  pic.set_pen_width(2);
  pic.line(a, b.top, a, b.bottom);
  pic.line(a, b.top, c, b.top - 6 * u);
  pic.line(c, b.top - 6 * u, a, b.top - 4 * u);
  pic.line(c, b.bottom, a, b.bottom + 2 * u);
  pic.line(c, b.bottom + 2 * u, a, b.bottom + 4 * u);
  pic.set_pen_width(1);
  pic.text(left_side ? b.left + 3 * u : b.left, b.bottom + pic.text_height("NORTH"), "NORTH");
}

void draw_chart_labels(ChartPicture& pic) {
  if (width_of(pic) == 0) return;
  auto lines = chart::label_lines();
  for (auto& l : lines) l = latin1_to_utf8(l);
  const chart::LabelSize size = chart::measure(pic, lines);
  const int k = chart::choose_label(pic, size);
  const chart::Box b = chart::label_boxes(pic, size.width, size.height)[static_cast<std::size_t>(k)];
  pic.set_colour(kLabelYellow);
  double y = b.top;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!lines[i].empty()) pic.text(b.left, y, lines[i]);
    y -= size.heights[i];
  }
}

void install_chart_symbols() {
  ChartSymbols& s = chart_symbols();
  s.draw_vor_symbol = draw_vor_symbol;
  s.draw_isc_symbol = draw_isc_symbol;
  s.draw_ndb_symbol = draw_ndb_symbol;
  s.draw_fix_symbol = draw_fix_symbol;
  s.draw_chart_vor_symbol = draw_chart_vor_symbol;
  s.draw_chart_isc_symbol = draw_chart_isc_symbol;
  s.draw_chart_ndb_symbol = draw_chart_ndb_symbol;
  s.draw_north_mark = draw_north_mark;
  s.draw_chart_labels = draw_chart_labels;
}

}  // namespace nc
