// What the route map shows: the view fitting around the route, the list's
// item texts, the route view from the FMC's own route, the live view from
// the exported flight plan, the holds and the FIX INFO drawing, and the zoom.
// The window (map_window.h) owns one and draws through its picture.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navcomputer/extras/map_canvas.h"

namespace nc {

enum class MapMode { Route, Live };

inline constexpr const char* kMapNotConnected = "FMC not connected to Aircraft!";

// A route point's list text: the ident padded with blanks or cut to 5
// characters, " - ", and the value as a decimal integer.
std::string map_item_text(std::string_view ident, std::int32_t value);

// How the live view reaches the gauge's blocks.
struct MapLink {
  std::function<bool()> all_linked;           // all five blocks linked
  std::function<void()> refresh_flight_plan;  // reads FM_Flight_Plan into its read copy
};
// The running program's link (no link: never linked).
MapLink program_map_link();

class MapView {
 public:
  explicit MapView(MapCanvas& canvas, MapLink link = program_map_link());

  // Fits the scale to 1.25 times the origin-to-destination distance around
  // the great-circle midpoint.  A fit of no size keeps the scale in use; the
  // first fit then shows one degree each way around the origin.  Returns
  // false when the fit had no size.
  bool fit_view();
  // The list's items: origin, points 1 to n - 1, destination.
  std::vector<std::string> route_items() const;
  // The selected item's text; nothing selected: no point is.
  void set_selected(std::optional<std::string> text) { selected_ = std::move(text); }

  // Draws by the mode.  `request` is true when the pilot asked for the
  // drawing (activation, option, list click, zoom, reset) and false for the
  // live view's timer: an unlinked request shows the message once, an
  // unlinked tick does nothing.  Returns false when the live view was not
  // drawn.
  bool draw(MapMode mode, bool request);
  void map_draw_route();
  bool map_draw_live(bool request);
  void map_draw_holds();
  void map_draw_fix();

  // The zoom: `start` becomes the top-left corner, `end` the bottom-right.
  // A rectangle of no width or height keeps the scale.  Returns whether the
  // scale changed.
  bool zoom(double start_x, double start_y, double end_x, double end_y);

  const MapScale& scale() const { return scale_; }
  bool has_scale() const { return has_scale_; }

 private:
  bool is_selected(std::string_view item) const { return selected_ && *selected_ == item; }
  void set_scale(const MapScale& s);
  // The route ends and points, from either source.
  void draw_end(double lat, double lon, const std::string& item);
  void draw_waypoint(double lat, double lon, const std::string& item);
  void draw_runway(int record);
  void draw_vnav_points(double toc_lat, double toc_lon, double tod_lat, double tod_lon);

  MapCanvas& canvas_;
  MapLink link_;
  MapScale scale_;
  bool has_scale_ = false;
  std::optional<std::string> selected_;
};

}  // namespace nc
