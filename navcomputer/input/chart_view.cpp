/*
 * Draws the map of one SID or STAR with the route around it into a square of the CDU's back
 * buffer, and turns a click on that map into a picked point. Drawing and picking both work out
 * their scale from the procedure at the chart index and its reference airport, so a click lands
 * where the eye sees it as long as neither has changed since the map was drawn. The pick is only
 * stored in two globals; the next drawing reads them to highlight the point. A picture object
 * lives for one drawing pass over the surface. The installer connects all this to the frame's and
 * the mouse's services.
 */
#include "navcomputer/input/chart_view.h"

#include <algorithm>
#include <cmath>

#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/cdu/cdu_images.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/input/cdu_mouse.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/navdata/geo_helpers.h"

namespace nc {

std::vector<ChartProcedure> g_chart_procedures;
// List 0 with index 0 highlights nothing, because the map gives symbols to route points from index
// 1 on; so no point looks picked before the first click.
std::int16_t g_chart_pick_list = 0;
std::int16_t g_chart_pick_index = 0;

namespace {

constexpr std::uint32_t kWhite = gfx::rgb(255, 255, 255);
constexpr std::uint32_t kGreen = gfx::rgb(0, 255, 0);
constexpr std::uint32_t kYellow = gfx::rgb(255, 255, 0);
constexpr std::uint32_t kRouteLeg = gfx::rgb(196, 0, 196);
// A procedure without points, or with all of them at the airport, is shown
// this far (degrees) around the airport.
constexpr double kSmallExtent = 0.1;
constexpr std::size_t kCircleSegments = 24;

std::string trimmed_text(std::string_view s) { return std::string(rt::trim(s)); }

// The procedure shown, or none when chart_index lies outside the array.
const ChartProcedure* shown_procedure() {
  const int i = g_cdu.chart_index;
  const int count = std::min<int>(g_cdu.chart_count, static_cast<int>(g_chart_procedures.size()));
  if (i < 0 || i >= count) return nullptr;
  return &g_chart_procedures[static_cast<std::size_t>(i)];
}

// The reference airport: the origin for SIDs, the destination for STARs.
RouteEndExport reference_airport() {
  return g_cdu.chart_kind == 0 ? export_sources().origin() : export_sources().destination();
}

struct Extent {
  double left, top, right, bottom;
};

// The square around the airport that holds the whole procedure.
Extent chart_extent(const ChartProcedure* p, const RouteEndExport& r) {
  double max_lat = -99999, min_lat = 99999, max_lon = -99999, min_lon = 99999;
  const int n = p ? chart_point_count(*p) : 0;
  for (int j = 0; j < n; ++j) {
    const ChartPoint& c = p->points[static_cast<std::size_t>(j)];
    max_lat = std::max<double>(max_lat, c.lat), min_lat = std::min<double>(min_lat, c.lat);
    max_lon = std::max<double>(max_lon, c.lon), min_lon = std::min<double>(min_lon, c.lon);
  }
  double e = 0;
  if (n > 0)
    e = std::max({std::fabs(r.lat - max_lat), std::fabs(r.lat - min_lat), std::fabs(r.lon - max_lon),
                  std::fabs(r.lon - min_lon)});
  // Written as !(e > 0) so that NaN is caught along with zero. The result is never a square of no
  // width, by which px and py would divide.
  if (!(e > 0) || !std::isfinite(e)) e = kSmallExtent;
  const double h = 1.15 * e;
  return {r.lon - h, r.lat + h, r.lon + h, r.lat - h};
}

// Latitude comes first here, but the picture takes x, the longitude, first; hence the swapped
// arguments. The radius is a fraction of the scale, so the circle keeps its pixel size whatever
// the procedure's extent.
void plain_circle(ChartPicture& pic, float lat, float lon, bool picked, std::uint32_t colour) {
  pic.set_pen_width(1);
  pic.set_colour(picked ? kYellow : colour);
  pic.circle(lon, lat, pic.scale_width() / 80);
}

// The colour serves only the plain circle; an installed routine gets the picked flag and chooses
// its own.
void draw_symbol(const ChartSymbols::Symbol& symbol, ChartPicture& pic, float lat, float lon, bool picked,
                 std::uint32_t colour) {
  if (symbol)
    symbol(pic, lat, lon, picked);
  else
    plain_circle(pic, lat, lon, picked, colour);
}

// Returns null without an active CDU or back buffer, or when the picture would not fit wholly
// inside the buffer; callers then draw nothing. The picture refers to the buffer and must not
// outlive it.
std::unique_ptr<SurfaceChartPicture> back_buffer_picture() {
  CduImages* images = active_cdu_images();
  if (!images || !images->back_buffer) return nullptr;
  const gfx::Rect area = chart_picture_rect();
  const gfx::Rect whole = images->back_buffer->rect();
  if (area.left < 0 || area.top < 0 || area.right > whole.right || area.bottom > whole.bottom ||
      area.width() <= 0 || area.height() <= 0)
    return nullptr;
  return std::make_unique<SurfaceChartPicture>(*images->back_buffer, area, kChartBackground);
}

}  // namespace

// Loops over points must take their limit from here: the stored count is a plain 16-bit field, and
// a value of 120 would otherwise index past the 100 array entries.
int chart_point_count(const ChartProcedure& p) {
  return std::clamp<int>(p.point_count, 0, static_cast<int>(kChartPoints));
}

// ---- the picture over a surface ----

SurfaceChartPicture::SurfaceChartPicture(gfx::Surface& surface, const gfx::Rect& area, std::uint32_t background)
    : s_(surface),
      area_(area),
      background_(background),
      saved_font_(surface.font()),
      saved_colour_(surface.fore_color()),
      saved_width_(surface.draw_width()),
      saved_transparency_(surface.font_transparency()) {
  // The chart's texts keep one size whatever the window's scale.
  gfx::DdFont f;
  f.name = "Arial";
  f.size_pt = kChartFontPoints;
  s_.set_font(f);
  s_.set_font_transparency(true);
}

SurfaceChartPicture::~SurfaceChartPicture() {
  s_.set_font(saved_font_);
  s_.set_fore_color(saved_colour_);
  s_.set_draw_width(saved_width_);
  s_.set_font_transparency(saved_transparency_);
}

// Left must differ from right and top from bottom, since the conversions below divide by the
// differences. Set the scale before drawing anything in user coordinates.
void SurfaceChartPicture::set_scale(double left, double top, double right, double bottom) {
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
}

void SurfaceChartPicture::clear() { s_.fill(area_, background_); }
void SurfaceChartPicture::set_colour(std::uint32_t colorref) { s_.set_fore_color(colorref); }
void SurfaceChartPicture::set_pen_width(int pixels) { s_.set_draw_width(pixels); }

// With the picture at pixel 15, 478 wide, and a scale from 10 to 12, x = 11 lies halfway and gives
// 15 + 239 = 254.
double SurfaceChartPicture::px(double x) const {
  return area_.left + (x - left_) / (right_ - left_) * area_.width();
}
// When top is the larger latitude both differences are negative and the quotient is positive, so a
// point further north gets a smaller pixel y without a special case.
double SurfaceChartPicture::py(double y) const {
  return area_.top + (y - top_) / (bottom_ - top_) * area_.height();
}
double SurfaceChartPicture::user_x(double pixel_x) const {
  return left_ + (pixel_x - area_.left) / area_.width() * (right_ - left_);
}
double SurfaceChartPicture::user_y(double pixel_y) const {
  return top_ + (pixel_y - area_.top) / area_.height() * (bottom_ - top_);
}

// A pixel line clipped to the picture (Liang-Barsky).
void SurfaceChartPicture::pixel_line(double x1, double y1, double x2, double y2) {
  // Infinite or NaN coordinates would pass through the clipping into lround, which has no defined
  // result for them.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // The right and bottom edges of the area are exclusive, so the last pixel that may be drawn is
  // one less.
  const double xmin = area_.left, xmax = area_.right - 1, ymin = area_.top, ymax = area_.bottom - 1;
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  // Each k is one edge in the order left, right, top, bottom. A negative p means the line enters
  // across that edge, a positive one that it leaves, and q is the start point's distance inside
  // it. From x 5 to 25 with the left edge at 15, p is -20 and q is -10, so t0 becomes 0.5 and the
  // drawn part begins at x 15.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
  for (int k = 0; k < 4; ++k) {
    // Parallel to this edge: the line is either wholly outside it or not limited by it. This also
    // avoids a division by zero.
    if (p[k] == 0) {
      if (q[k] < 0) return;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  // Wide pens are held inside the picture too.
  const double inset = (s_.draw_width() - 1) / 2.0;
  auto clampx = [&](double v) { return std::clamp(v, xmin + inset, xmax - inset); };
  auto clampy = [&](double v) { return std::clamp(v, ymin + inset, ymax - inset); };
  const int ax = static_cast<int>(std::lround(clampx(x1 + t0 * dx))), ay = static_cast<int>(std::lround(clampy(y1 + t0 * dy)));
  const int bx = static_cast<int>(std::lround(clampx(x1 + t1 * dx))), by = static_cast<int>(std::lround(clampy(y1 + t1 * dy)));
  s_.draw_line(ax, ay, bx, by);
}

void SurfaceChartPicture::line(double x1, double y1, double x2, double y2) {
  pixel_line(px(x1), py(y1), px(x2), py(y2));
}

void SurfaceChartPicture::circle(double x, double y, double radius) {
  const double cx = px(x), cy = py(y);
  // The radius is converted by the horizontal scale alone and used for both axes, so the figure
  // stays round in pixels even if the two scales differ.
  const double r = std::fabs(radius / (right_ - left_) * area_.width());
  // The corners of the unit circle, worked out once: circles are drawn by
  // the hundred in every chart frame.
  static const auto unit = [] {
    // One entry more than there are segments: the last corner repeats the first, so the drawing
    // loop can read k + 1 without wrapping round.
    std::array<std::array<double, 2>, kCircleSegments + 1> u{};
    const double step = 2 * 3.14159265358979 / kCircleSegments;
    for (std::size_t k = 0; k <= kCircleSegments; ++k) {
      const double a = static_cast<double>(k) * step;
      u[k] = {std::cos(a), std::sin(a)};
    }
    return u;
  }();
  for (std::size_t k = 0; k < kCircleSegments; ++k)
    pixel_line(cx + r * unit[k][0], cy + r * unit[k][1], cx + r * unit[k + 1][0], cy + r * unit[k + 1][1]);
}

void SurfaceChartPicture::text(double x, double y, std::string_view s) {
  const double x0 = px(x), y0 = py(y);
  const gfx::TextExtent e = gfx::measure_text(s_.font(), s);
  // A text that would reach past the picture is left out.
  if (!(x0 >= area_.left && y0 >= area_.top && x0 + e.width <= area_.right && y0 + e.height <= area_.bottom)) return;
  s_.draw_text(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), s);
}

// Measured in the font now set on the surface and turned back into user units. The absolute value
// keeps the size positive on a reversed axis, as latitude is here.
double SurfaceChartPicture::text_width(std::string_view s) const {
  return gfx::measure_text(s_.font(), s).width * std::fabs(right_ - left_) / area_.width();
}
double SurfaceChartPicture::text_height(std::string_view s) const {
  return gfx::measure_text(s_.font(), s).height * std::fabs(bottom_ - top_) / area_.height();
}

// ---- the view ----

ChartSymbols& chart_symbols() {
  static ChartSymbols symbols;
  return symbols;
}

gfx::Rect chart_picture_rect() {
  const double s = g_settings.window_scale;
  // Each edge is rounded by itself, so the side can vary by a pixel: at scale 1.5 the left edge
  // 22.5 becomes 22 and the right edge 739.5 becomes 740, 718 wide instead of 717. The clamp keeps
  // the conversion to int in range.
  auto p = [s](double v) { return static_cast<int>(std::clamp(std::nearbyint(v * s), -1e9, 1e9)); };
  return {p(kChartLeft), p(kChartTop), p(kChartLeft + kChartSize), p(kChartTop + kChartSize)};
}

void show_chart_view() {
  forget_drawn_texts();
  if (auto pic = back_buffer_picture()) pic->clear();
  g_cdu.chart_view_shown = true;
}

void draw_procedure_chart(ChartPicture& pic) {
  const ChartProcedure* p = shown_procedure();
  const RouteEndExport r = reference_airport();
  const Extent x = chart_extent(p, r);
  // The scale comes first, because the symbol sizes, the label offset d and every later coordinate
  // depend on it.
  pic.set_scale(x.left, x.top, x.right, x.bottom);
  pic.clear();
  const double d = std::fabs(pic.scale_width()) / 60;
  const ExportSources& route = export_sources();
  const int count = route.point_count();

  pic.set_pen_width(1);
  pic.set_colour(kWhite);
  // The text's top is one circle radius south of the airport, so the label starts at the circle's
  // lower edge.
  pic.text(r.lon, r.lat - d, r.icao);
  pic.circle(r.lon, r.lat, d);

  const ChartSymbols& sym = chart_symbols();
  // Only the points between the ends get symbols; the legs further down reach the ends through
  // origin() and destination().
  for (int i = 1; i <= count - 1; ++i) {
    const RoutePointExport pt = route.point(i);
    const bool picked = g_chart_pick_list == 0 && g_chart_pick_index == i;
    const std::string type = trimmed_text(pt.type);
    if (type == "VOR")
      draw_symbol(sym.draw_vor_symbol, pic, pt.lat, pt.lon, picked, gfx::rgb(0, 255, 255));
    else if (type == "ISC")
      draw_symbol(sym.draw_isc_symbol, pic, pt.lat, pt.lon, picked, gfx::rgb(255, 128, 0));
    else if (type == "NDB")
      draw_symbol(sym.draw_ndb_symbol, pic, pt.lat, pt.lon, picked, gfx::rgb(196, 196, 0));
    else
      draw_symbol(sym.draw_fix_symbol, pic, pt.lat, pt.lon, picked, kRouteLeg);
  }

  const int n = p ? chart_point_count(*p) : 0;
  for (int j = 0; j < n; ++j) {
    const ChartPoint& c = p->points[static_cast<std::size_t>(j)];
    const bool picked = g_chart_pick_list == 1 && g_chart_pick_index == j;
    // The kind of symbol follows from the length of the identifier alone. One with fewer than two
    // characters gets no symbol, though the procedure's line still runs through the point.
    const std::size_t len = trimmed_text(c.ident.view()).size();
    if (len == 3)
      draw_symbol(sym.draw_chart_vor_symbol, pic, c.lat, c.lon, picked, kGreen);
    else if (len > 3)
      draw_symbol(sym.draw_chart_isc_symbol, pic, c.lat, c.lon, picked, kGreen);
    else if (len == 2)
      draw_symbol(sym.draw_chart_ndb_symbol, pic, c.lat, c.lon, picked, kGreen);
  }

  if (n > 0) {
    pic.set_pen_width(1);
    pic.set_colour(kGreen);
    const auto pt = [&](int j) -> const ChartPoint& { return p->points[static_cast<std::size_t>(j)]; };
    // A SID runs from the airport to its first point and a STAR from its last point to the
    // airport. The name goes to the end away from the airport: with five points that is index 4
    // for a SID and 0 for a STAR.
    if (g_cdu.chart_kind == 0) pic.line(r.lon, r.lat, pt(0).lon, pt(0).lat);
    for (int j = 0; j + 1 < n; ++j) pic.line(pt(j).lon, pt(j).lat, pt(j + 1).lon, pt(j + 1).lat);
    if (g_cdu.chart_kind != 0) pic.line(pt(n - 1).lon, pt(n - 1).lat, r.lon, r.lat);
    const int named = g_cdu.chart_kind == 0 ? n - 1 : 0;
    pic.set_colour(g_chart_pick_list == 1 && g_chart_pick_index == named ? kYellow : kGreen);
    pic.text(pt(named).lon, pt(named).lat - d, trimmed_text(pt(named).ident.view()));
  }

  if (count >= 1) {
    pic.set_pen_width(1);
    pic.set_colour(kRouteLeg);
    const RouteEndExport dest = route.destination();
    const RouteEndExport origin = route.origin();
    const RoutePointExport before = route.point(count - 1);
    // rfind from position 0 tests only the start of the identifier. After a point beginning with
    // "MA" the leg to the destination is left out.
    if (trimmed_text(before.ident).rfind("MA", 0) != 0) pic.line(before.lon, before.lat, dest.lon, dest.lat);
    // With a count of 4 this draws 1 to 2 and 2 to 3; the lines around the loop add 3 to the
    // destination and the origin to 1. With a count of 1 it draws nothing.
    for (int i = 1; i <= count - 2; ++i) {
      const RoutePointExport a = route.point(i), b = route.point(i + 1);
      pic.line(a.lon, a.lat, b.lon, b.lat);
    }
    const RoutePointExport first = route.point(1);
    pic.line(origin.lon, origin.lat, first.lon, first.lat);
  }

  if (sym.draw_north_mark) sym.draw_north_mark(pic);
  if (sym.draw_chart_labels) sym.draw_chart_labels(pic);
}

void draw_procedure_chart() {
  if (auto pic = back_buffer_picture()) draw_procedure_chart(*pic);
}

void term_pic_MouseDown(std::int16_t button, std::int16_t, float x, float y) {
  if (button != 1) return;
  // Both loops share this best distance, so the winner is the nearest over the two lists. The
  // strict comparison keeps the earlier point on a tie: where a route point and a procedure point
  // coincide, the route point is picked.
  float best = 99999;
  const ExportSources& route = export_sources();
  for (int i = 0; i <= route.point_count(); ++i) {
    const RoutePointExport pt = route.point(i);
    const float d = calc_dist_course(y, x, pt.lat, pt.lon);
    if (d < best) {
      best = d;
      g_chart_pick_index = static_cast<std::int16_t>(i);
      g_chart_pick_list = 0;
    }
  }
  if (const ChartProcedure* p = shown_procedure()) {
    for (int j = 0; j < chart_point_count(*p); ++j) {
      const ChartPoint& c = p->points[static_cast<std::size_t>(j)];
      const float d = calc_dist_course(y, x, c.lat, c.lon);
      if (d < best) {
        best = d;
        g_chart_pick_index = static_cast<std::int16_t>(j);
        g_chart_pick_list = 1;
      }
    }
  }
}

void term_pic_MouseMove() {
  g_input.mouse_pointer = kPointerDefault;
  if (const auto& set = mouse_services().set_cursor) set(kPointerDefault, {});
}

bool chart_header(int index, std::string& procedure, std::string& transition, std::string& runway) {
  // The negative test must come before the cast, which would turn -1 into a huge index. On false
  // the three strings are left as they were.
  if (index < 0 || index >= g_cdu.chart_count || static_cast<std::size_t>(index) >= g_chart_procedures.size())
    return false;
  const ChartProcedure& p = g_chart_procedures[static_cast<std::size_t>(index)];
  procedure = p.name.str();
  transition = p.transition.str();
  runway = p.runway.str();
  return true;
}

void install_chart_view() {
  cdu_services().chart_header = chart_header;
  // The lambda selects the overload without arguments; the bare name would be ambiguous between
  // the two.
  cdu_services().draw_procedure_chart = [] { draw_procedure_chart(); };
  // The mouse hands a left press inside the picture over in its pixels.
  mouse_services().chart_pick = [](float cx, float cy) {
    const gfx::Rect area = chart_picture_rect();
    // The extent is worked out afresh by the rule the drawing uses, so the two must stay in step.
    // A press at cx 239 in a picture 478 wide gives the longitude of the centre, which is the
    // airport's.
    const Extent x = chart_extent(shown_procedure(), reference_airport());
    const double w = area.width(), h = area.height();
    if (w <= 0 || h <= 0) return;
    const double lon = x.left + cx / w * (x.right - x.left);
    const double lat = x.top + cy / h * (x.bottom - x.top);
    term_pic_MouseDown(1, 0, static_cast<float>(lon), static_cast<float>(lat));
  };
}

}  // namespace nc
