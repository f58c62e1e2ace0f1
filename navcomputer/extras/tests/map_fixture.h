// A route for the map window's tests, benchmark and pictures: EDDF to EDDM
// with waypoints between, the same route in the flight-plan read copy, a
// runway record at each end, the tops of climb and descent, holds at the
// first waypoints, FIX INFO rows at a fix beside the route, and the aircraft
// a third of the way along.
#pragma once

#include <string>
#include <vector>

#include "navcomputer/extras/map_view.h"
#include "navcomputer/link/export_sources.h"

namespace nc::test {

struct MapRoute : ExportSources {
  RouteEndExport from, to;
  std::vector<RoutePointExport> points;  // 0 the origin ... last the destination
  VnavExport v;
  std::int32_t point_count() const override { return static_cast<std::int32_t>(points.size()) - 1; }
  RouteEndExport origin() const override { return from; }
  RouteEndExport destination() const override { return to; }
  RoutePointExport point(std::int32_t i) const override {
    return i >= 0 && i < static_cast<std::int32_t>(points.size()) ? points[static_cast<std::size_t>(i)]
                                                                   : RoutePointExport{};
  }
  VnavExport vnav() const override { return v; }
};

struct MapFixture {
  int waypoints = 3;  // between origin and destination
  int holds = 1;      // 0 to 5
  int fix_rows = 2;   // 0 to 3: a radial row, a distance row, another radial
  bool runways = true;
  bool abeam = true;
};

// Installs the route as the export sources and fills the read copies, the
// hold table and the FIX INFO record.  The caller keeps `route` alive.
void build_map_fixture(MapRoute& route, const MapFixture& f = {});
// Empties everything build_map_fixture filled.
void clear_map_fixture();

// A link that is always up (or down), counting the block refreshes.
struct FakeMapLink {
  bool linked = true;
  int refreshes = 0;
  MapLink link() {
    return {[this] { return linked; }, [this] { ++refreshes; }};
  }
};

}  // namespace nc::test
