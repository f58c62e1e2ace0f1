/*
 * Chooses the part of the map to show and draws the route on the canvas, either from the export
 * sources or from the read copy of the flight plan block. Both views clear the canvas, reset its
 * pen, and draw ends, waypoints, runways, legs, climb and descent points, FIX INFO and holds
 * before the refresh; the live view adds the aircraft. The scale set by a fit or a zoom stays in
 * force until the next one. Runways and FIX INFO rows come from the block in both views, though
 * the live view alone asks for it to be read again.
 */
#include "navcomputer/extras/map_view.h"

#include <algorithm>
#include <cmath>

#include "navcomputer/app/app.h"
#include "navcomputer/link/export_sources.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/link/link.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/holds.h"
#include "platform/winsys/services.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace nc {

namespace fp = blocks::flight_plan;

namespace {

// The route's last possible point index, and the block's last record.
constexpr std::int32_t kLastRoutePoint = 99;
constexpr std::int32_t kLastBlockRecord = static_cast<std::int32_t>(fp::kWptCount) - 1;
constexpr int kMaxFixRows = 3;
// A radial or distance of this size or more marks a FIX INFO row that has
// none: the gauge's start values hold 99999, the FMC writes 100000.
constexpr float kNoRowValue = 99999.0f;
// The radials' reach.
constexpr float kRadialLength = 360.0f;

// Accepts 270, and refuses 99999, 100000 and NaN.
bool row_value(float v) { return std::isfinite(v) && std::fabs(v) < kNoRowValue; }

// Equal edges would make the canvas divide by zero. Reversed edges pass, as they merely mirror the
// map.
bool usable(const MapScale& s) {
  return std::isfinite(s.left) && std::isfinite(s.right) && std::isfinite(s.top) && std::isfinite(s.bottom) &&
         s.left != s.right && s.top != s.bottom;
}

// The point at `distance` NM from (lat, lon) on `course`.
void point_from(float lat, float lon, float course, float distance, float& out_lat, float& out_lon) {
  // The latitude must be worked out first, since the longitude is calculated from it.
  out_lat = calc_point_lat(lat, course, distance);
  out_lon = calc_point_lon(lat, lon, course, out_lat, distance);
}

}  // namespace

// "KSEA" with 433 gives "KSEA  - 433". The text is also the key by which is_selected() finds a
// point, so the list and both views must build it here; points with the same ident and value are
// highlighted together.
std::string map_item_text(std::string_view ident, std::int32_t value) {
  std::string text(ident.substr(0, 5));
  std::replace(text.begin(), text.end(), '\0', ' ');
  text.resize(5, ' ');
  return text + " - " + std::to_string(value);
}

// The link is looked up at each call, so one that appears or goes away later is noticed.
MapLink program_map_link() {
  return {[] {
            const GaugeLink* link = program_link();
            return link && link->all_linked();
          },
          [] {
            if (GaugeLink* link = program_link()) link->map_shared_block(BlockMode::Refresh, "FltPlan");
          }};
}

// The canvas is held by reference and must outlive the view.
MapView::MapView(MapCanvas& canvas, MapLink link) : canvas_(canvas), link_(std::move(link)) {}

// Keeps the view's scale and the canvas's the same; symbol sizes come from the first and pixel
// positions from the second.
void MapView::set_scale(const MapScale& s) {
  scale_ = s;
  has_scale_ = true;
  canvas_.set_scale(s);
}

bool MapView::fit_view() {
  const RouteEndExport o = export_sources().origin();
  const RouteEndExport e = export_sources().destination();
  // The course is kept to itself: the pages' last_true_course stays as it was.
  const DistCourse dc = dist_course(o.lat, o.lon, e.lat, e.lon);
  const float d = dc.distance;
  float c = dc.course;
  // Brings the course into 0 to 360: 365 becomes 5 and -10 becomes 350.
  if (c >= 360) c -= 360;
  if (c < 0) c += 360;
  float mid_lat = 0, mid_lon = 0;
  point_from(o.lat, o.lon, c, d / 2, mid_lat, mid_lon);
  // The reach from the midpoint to each edge. A route of 200 NM gives 125 NM, so the view spans
  // 250 NM and leaves 25 NM beyond each end.
  const float half = 1.25f * d / 2;
  float w_lat, w_lon, e_lat, e_lon, n_lat, n_lon, s_lat, s_lon;
  point_from(mid_lat, mid_lon, 270.0f, half, w_lat, w_lon);
  point_from(mid_lat, mid_lon, 90.0f, half, e_lat, e_lon);
  point_from(mid_lat, mid_lon, 0.00000001f, half, n_lat, n_lon);
  point_from(mid_lat, mid_lon, 180.0f, half, s_lat, s_lon);
  // The west and east points supply the longitudes of the side edges, the north and south points
  // the latitudes of top and bottom.
  const MapScale fitted{w_lon, n_lat, e_lon, s_lat};
  // Origin and destination at the same place give a distance of 0, and coordinates that are not
  // finite also end up here as no fit.
  if (std::isfinite(d) && d > 0 && usable(fitted)) {
    set_scale(fitted);
    return true;
  }
  if (!has_scale_) {
    // A coordinate that is not finite counts as 0, so the first scale is usable in any case. An
    // origin at latitude 47 gives a top of 47.5 and a bottom of 46.5.
    const double lat = std::isfinite(o.lat) ? o.lat : 0.0, lon = std::isfinite(o.lon) ? o.lon : 0.0;
    set_scale({lon - 0.5, lat + 0.5, lon + 0.5, lat - 0.5});
  }
  return false;
}

std::vector<std::string> MapView::route_items() const {
  const ExportSources& route = export_sources();
  // n is the index of the last point, not a number of items. The limit keeps every index passed to
  // point() within 0 to 99.
  const std::int32_t n = std::clamp(route.point_count(), 0, kLastRoutePoint);
  std::vector<std::string> items;
  const RouteEndExport o = route.origin();
  items.push_back(map_item_text(o.icao, o.elevation));
  // Points 0 and n are left out because origin and destination have items of their own; with n at
  // 0 or 1 the list holds just those two.
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    const RoutePointExport p = route.point(i);
    items.push_back(map_item_text(p.ident, p.alt1));
  }
  const RouteEndExport e = route.destination();
  items.push_back(map_item_text(e.icao, e.elevation));
  return items;
}

// Changes the scale without drawing, so the caller has to draw afterwards. A drag from right to
// left gives left > right and is accepted.
bool MapView::zoom(double start_x, double start_y, double end_x, double end_y) {
  const MapScale z{start_x, start_y, end_x, end_y};
  if (!usable(z)) return false;
  set_scale(z);
  return true;
}

bool MapView::draw(MapMode mode, bool request) {
  if (mode == MapMode::Route) {
    map_draw_route();
    return true;
  }
  return map_draw_live(request);
}

void MapView::draw_end(double lat, double lon, const std::string& item) {
  const double w = scale_.width();
  // The colour chosen here also applies to the circle below, so a selected end is teal in both
  // text and outline.
  if (is_selected(item)) {
    canvas_.set_colour(kMapTeal);
    canvas_.text(lon, lat, item);
  } else {
    canvas_.set_colour(kMapBlack);
  }
  // A radius taken from the scale's width keeps its size on the screen at any zoom: here one
  // sixtieth of the picture's width.
  canvas_.circle(lon, lat, w / 60);
}

void MapView::draw_waypoint(double lat, double lon, const std::string& item) {
  const double w = scale_.width();
  if (is_selected(item)) {
    canvas_.set_colour(kMapTeal);
    canvas_.text(lon, lat, item);
  } else {
    canvas_.set_colour(kMapMagenta);
  }
  canvas_.circle(lon, lat, w / 80);
  canvas_.dot(lon, lat);
}

// Draws from the block even in the route view; record 0 is used for departure and 1 for arrival.
void MapView::draw_runway(int record) {
  const fp::Rwy r = fp::rwy(static_cast<std::size_t>(record));
  const auto& block = g_read.flight_plan;
  canvas_.set_colour(kMapBlack);
  canvas_.line(block.get(r.lon), block.get(r.lat), block.get(r.opp_lon), block.get(r.opp_lat));
}

void MapView::draw_vnav_points(double toc_lat, double toc_lon, double tod_lat, double tod_lon) {
  const double w = scale_.width();
  canvas_.set_colour(kMapDarkGreen);
  canvas_.set_pen_width(2);
  canvas_.circle(toc_lon, toc_lat, w / 40);
  canvas_.circle(tod_lon, tod_lat, w / 40);
  canvas_.text(toc_lon, toc_lat, "Top of Climb");
  canvas_.text(tod_lon, tod_lat, "Top of Descent");
  // The wide pen must not carry over to what is drawn next.
  canvas_.set_pen_width(1);
  canvas_.dot(toc_lon, toc_lat);
  canvas_.dot(tod_lon, tod_lat);
}

void MapView::map_draw_route() {
  canvas_.clear();
  canvas_.set_scale(scale_);
  // clear() leaves the pen settings alone, so those of the previous drawing are undone here.
  canvas_.set_pen_width(1);
  canvas_.set_dotted(false);
  canvas_.set_filled(false);
  const ExportSources& route = export_sources();
  const std::int32_t n = std::clamp(route.point_count(), 0, kLastRoutePoint);
  const RouteEndExport o = route.origin();
  const RouteEndExport e = route.destination();
  draw_end(o.lat, o.lon, map_item_text(o.icao, o.elevation));
  draw_end(e.lat, e.lon, map_item_text(e.icao, e.elevation));
  std::vector<RoutePointExport> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  // Fetched once, ends included, for both the waypoints and the legs.
  for (std::int32_t i = 0; i <= n; ++i) points.push_back(route.point(i));
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    const RoutePointExport& p = points[static_cast<std::size_t>(i)];
    draw_waypoint(p.lat, p.lon, map_item_text(p.ident, p.alt1));
  }
  if (g_fmc.arr_rwy_state != 0) draw_runway(1);
  if (g_fmc.dep_rwy_state != 0) draw_runway(0);
  canvas_.set_colour(kMapMagenta);
  // The legs do include points 0 and n: with n = 5 there are four waypoints and five legs, and
  // with n = 0 no leg.
  for (std::int32_t i = 0; i <= n - 1; ++i) {
    const RoutePointExport& a = points[static_cast<std::size_t>(i)];
    const RoutePointExport& b = points[static_cast<std::size_t>(i) + 1];
    canvas_.line(a.lon, a.lat, b.lon, b.lat);
  }
  const VnavExport v = route.vnav();
  draw_vnav_points(v.toc_lat, v.toc_lon, v.tod_lat, v.tod_lon);
  map_draw_fix();
  map_draw_holds();
  canvas_.refresh();
}

bool MapView::map_draw_live(bool request) {
  // Tested before clear(), so an unlinked call leaves the last picture standing. A missing
  // all_linked function counts as unlinked.
  if (!link_.all_linked || !link_.all_linked()) {
    if (request) ws::message_box(kMapNotConnected);
    return false;
  }
  canvas_.clear();
  canvas_.set_scale(scale_);
  canvas_.set_pen_width(1);
  canvas_.set_dotted(false);
  canvas_.set_filled(false);
  // Must come before the first read of the block, or the drawing would show the values of an
  // earlier read.
  if (link_.refresh_flight_plan) link_.refresh_flight_plan();
  const auto& block = g_read.flight_plan;
  draw_end(block.get(fp::dept_lat), block.get(fp::dept_lon),
           map_item_text(block.get(fp::dept_id), block.get(fp::dept_alt)));
  draw_end(block.get(fp::dest_lat), block.get(fp::dest_lon),
           map_item_text(block.get(fp::dest_id), block.get(fp::dest_alt)));
  // Records past the block's last one are left out, whatever num_wpt says.
  const std::int32_t num = std::clamp(block.get(fp::num_wpt), 0, kLastBlockRecord + 1);
  // num plays the part of n in the route view: 5 gives waypoints 1 to 4 and legs up to record 5.
  // The second limit keeps the index inside the block.
  for (std::int32_t i = 1; i <= std::min(num - 1, kLastBlockRecord); ++i) {
    const fp::Wpt r = fp::wpt(static_cast<std::size_t>(i));
    draw_waypoint(block.get(r.lat), block.get(r.lon), map_item_text(block.get(r.ident), block.get(r.alt1)));
  }
  // This view goes by the runway record itself: a latitude of 0 means there is no runway to draw.
  if (block.get(fp::rwy(1).lat) != 0) draw_runway(1);
  if (block.get(fp::rwy(0).lat) != 0) draw_runway(0);
  canvas_.set_colour(kMapMagenta);
  for (std::int32_t i = 0; i <= num - 1 && i + 1 <= kLastBlockRecord; ++i) {
    const fp::Wpt a = fp::wpt(static_cast<std::size_t>(i));
    const fp::Wpt b = fp::wpt(static_cast<std::size_t>(i) + 1);
    canvas_.line(block.get(a.lon), block.get(a.lat), block.get(b.lon), block.get(b.lat));
  }
  draw_vnav_points(block.get(fp::vpt[fp::kVptTocLat]), block.get(fp::vpt[fp::kVptTocLon]),
                   block.get(fp::vpt[fp::kVptTodLat]), block.get(fp::vpt[fp::kVptTodLon]));
  // The aircraft.
  canvas_.set_colour(kMapNavy);
  // Filled with black and outlined in navy, and drawn after the legs so that it covers them.
  canvas_.set_filled(true);
  canvas_.circle(g_read.fs2k.get(blocks::fs2k::sim_longitude), g_read.fs2k.get(blocks::fs2k::sim_latitude),
                 scale_.width() / 80);
  canvas_.set_filled(false);
  map_draw_fix();
  map_draw_holds();
  canvas_.refresh();
  return true;
}

void MapView::map_draw_holds() {
  const double r = scale_.width() / 40;
  canvas_.set_colour(kMapDarkGreen);
  canvas_.set_pen_width(1);
  canvas_.set_dotted(false);
  // The count is limited to the size of g_holds before it is used as an index.
  const int count = std::clamp<int>(g_hold_count, 0, static_cast<int>(kHoldRecords));
  for (int k = 0; k < count; ++k) {
    const HoldRecord& h = g_holds[static_cast<std::size_t>(k)];
    canvas_.set_filled(false);
    canvas_.circle(h.fix_lon, h.fix_lat, r);
    canvas_.circle(h.c1_lon, h.c1_lat, r);
    canvas_.circle(h.c2_lon, h.c2_lat, r);
    canvas_.circle(h.c3_lon, h.c3_lat, r);
    // Entry points are filled discs, which sets them apart from the outlined fix, corner and guide
    // points.
    canvas_.set_filled(true);
    if (h.entry_last >= 0) {  // false for NaN as well
      // entry_last is an index held as a float: 2.7 gives points 0 to 2. Limiting it to 5 before
      // the conversion keeps a huge value from overflowing the int and reading past the entry
      // arrays.
      const int last = static_cast<int>(std::min(std::floor(h.entry_last), 5.0f));
      for (int j = 0; j <= last; ++j)
        canvas_.circle(h.entry_lon[static_cast<std::size_t>(j)], h.entry_lat[static_cast<std::size_t>(j)], r);
    }
    canvas_.set_filled(false);
    // The array holds three latitudes followed by three longitudes, so point 1 is at latitude [1]
    // and longitude [4].
    for (std::size_t g = 0; g < 3; ++g) canvas_.circle(h.guide_pts[3 + g], h.guide_pts[g], r);
  }
  canvas_.set_filled(false);
}

void MapView::map_draw_fix() {
  const double w = scale_.width();
  const FixInfo& fix = g_fix_info;
  const auto& block = g_read.flight_plan;
  canvas_.set_colour(kMapDarkGreen);
  canvas_.set_pen_width(1);
  canvas_.set_dotted(false);
  canvas_.set_filled(false);
  canvas_.circle(fix.lon, fix.lat, w / 80);
  // Limits the row count from the block to the three rows read below.
  const int rows = std::clamp<int>(block.get(fp::fix_info.rows), 0, kMaxFixRows);
  for (int k = 0; k < rows; ++k) {
    const float radial = block.get(fp::fix_info.radial[static_cast<std::size_t>(k)]);
    const float distance = block.get(fp::fix_info.distance[static_cast<std::size_t>(k)]);
    // A radial takes precedence: a row with both values gets the line and no circle.
    if (row_value(radial)) {
      float lat = 0, lon = 0;
      point_from(fix.lat, fix.lon, radial, kRadialLength, lat, lon);
      canvas_.set_dotted(true);
      canvas_.line(fix.lon, fix.lat, lon, lat);
    } else if (row_value(distance)) {
      canvas_.set_dotted(true);
      // The radius is in map units: a distance of 30 gives 0.5.
      canvas_.circle(fix.lon, fix.lat, distance / 60.0);
    }
  }
  // The rows may have left dotting on, and the abeam line is to be solid.
  canvas_.set_dotted(false);
  if (fix.abeam_valid != 0) {
    canvas_.set_colour(kMapDarkRed);
    canvas_.circle(fix.abeam_lon, fix.abeam_lat, w / 100);
    canvas_.line(fix.lon, fix.lat, fix.abeam_lon, fix.abeam_lat);
  }
}

}  // namespace nc
