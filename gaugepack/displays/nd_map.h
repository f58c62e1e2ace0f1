#pragma once
// The map layer of the arc pictures: the route of the shared flight plan
// with its holds, and the symbols of the DME stations, placed by distance
// and bearing from the aircraft in a heading-up frame whose origin is the
// aircraft symbol.  Also the readers of the shared blocks the navigation
// display needs, each of which gives "nothing" for an unmapped block or a
// value that cannot be trusted.

#include <cstdint>
#include <optional>

#include "gaugepack/displays/efis_frame.h"
#include "platform/gfx/canvas.h"

namespace gp {

// A point at distance r (units) and relative bearing b (degrees, 0 ahead,
// positive right).
gfx::PointF nd_polar(float r, float b);

// FM_Panel lnav; -1 (no route) while the block is not mapped.
std::int32_t nd_lnav();
// current_point of FM_Change / FM_Flight_Plan when it lies within 0 to 98.
std::optional<int> nd_change_point();
std::optional<int> nd_plan_point();
// FM_Change crs_deviation, when mapped and finite.
std::optional<float> nd_cross_track();

struct NdLatLon {
  double lat;
  double lon;
};
// The position of point i (-1 is the departure header), when the block is
// mapped, i lies within -1 to 98 and both coordinates are finite.
std::optional<NdLatLon> nd_point_position(int i);
// Distance to the route point i, in nautical miles, as above.
std::optional<double> nd_point_distance(int i);

// The route and its holds; nothing while lnav is -1.
void nd_route_map(const DisplayUnit& unit, gfx::Canvas& canvas);
// The DME stations tuned on NAV1 and NAV2 within the selected range.
void nd_dme_symbols(const DisplayUnit& unit, gfx::Canvas& canvas);

}  // namespace gp
