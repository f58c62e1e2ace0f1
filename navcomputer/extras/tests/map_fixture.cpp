/*
 * Builds one flight from a single curved path and puts it in each place the map reads, so the
 * route view and the live view show the same picture. build_map_fixture first clears the shared
 * state, then fills the route's points, and only then copies them into the flight-plan block and
 * the hold table, which index those points. The tops, the FIX INFO abeam point and the aircraft
 * come from the same path function. The state is global, so clear_map_fixture has to run before
 * the route object goes away.
 */
#include "navcomputer/extras/tests/map_fixture.h"

#include <algorithm>
#include <cmath>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/holds.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {

namespace fp = blocks::flight_plan;

namespace {

constexpr float kFromLat = 50.0333f, kFromLon = 8.5706f, kToLat = 48.3538f, kToLon = 11.7861f;

// The point at fraction t of the way, bent a little to the north.
void along(float t, float& lat, float& lon) {
  // The sine is practically zero at both ends, so the path starts and ends at the airports.
  // Halfway it adds its full 0.25 degree: 49.19 becomes 49.44.
  lat = kFromLat + (kToLat - kFromLat) * t + 0.25f * std::sin(3.14159265f * t);
  lon = kFromLon + (kToLon - kFromLon) * t;
}

std::string name_of(int i, int waypoints) {
  static const char* names[] = {"ASPAT", "DKB", "ROKIL", "MIQ", "BETOS"};
  // i counts from 1, because the caller names both ends itself. Up to five waypoints it stays
  // inside the table; longer routes get W1, W2 and so on.
  if (waypoints <= 5) return names[i - 1];
  return "W" + std::to_string(i);
}

}  // namespace

void build_map_fixture(MapRoute& route, const MapFixture& f) {
  // Without this, a build with runways off would keep the runway records of an earlier build.
  clear_map_fixture();
  route.from = {"EDDF", kFromLat, kFromLon, 364};
  route.to = {"EDDM", kToLat, kToLon, 1487};
  route.points.clear();
  // n is the index of the destination and also the number of legs. With no waypoints it is 1, so
  // the division below still works.
  const int n = f.waypoints + 1;
  for (int i = 0; i <= n; ++i) {
    RoutePointExport p;
    const float t = static_cast<float>(i) / static_cast<float>(n);
    along(t, p.lat, p.lon);
    p.ident = i == 0 ? "EDDF" : i == n ? "EDDM" : name_of(i, f.waypoints);
    // Waypoint 1 gets 6000, waypoint 2 gets 7000, and from waypoint 19 on the cap of 24000 holds.
    p.alt1 = i == 0 || i == n ? 0 : std::min(5000 + 1000 * i, 24000);
    route.points.push_back(p);
  }
  along(0.25f, route.v.toc_lat, route.v.toc_lon);
  along(0.75f, route.v.tod_lat, route.v.tod_lon);
  set_export_sources(&route);

  auto& b = g_read.flight_plan;
  b.set(fp::dept_id, "EDDF");
  b.set(fp::dept_lat, kFromLat), b.set(fp::dept_lon, kFromLon), b.set(fp::dept_alt, 364);
  b.set(fp::dest_id, "EDDM");
  b.set(fp::dest_lat, kToLat), b.set(fp::dest_lon, kToLon), b.set(fp::dest_alt, 1487);
  // This is the index of the last record, not a count: three waypoints give 4, for records 0 to 4.
  // A route longer than the block is cut at its last record.
  const int records = std::min(n, static_cast<int>(fp::kWptCount) - 1);
  b.set(fp::num_wpt, records);
  for (int i = 0; i <= records; ++i) {
    const RoutePointExport& p = route.points[static_cast<std::size_t>(i)];
    const fp::Wpt r = fp::wpt(static_cast<std::size_t>(i));
    b.set(r.ident, p.ident), b.set(r.lat, p.lat), b.set(r.lon, p.lon), b.set(r.alt1, p.alt1);
  }
  if (f.runways) {
    b.set(fp::rwy(0).ident, "25C");
    b.set(fp::rwy(0).lat, 50.0450f), b.set(fp::rwy(0).lon, 8.5869f);
    b.set(fp::rwy(0).opp_lat, 50.0325f), b.set(fp::rwy(0).opp_lon, 8.5347f);
    b.set(fp::rwy(1).ident, "08L");
    b.set(fp::rwy(1).lat, 48.3640f), b.set(fp::rwy(1).lon, 11.7510f);
    b.set(fp::rwy(1).opp_lat, 48.3700f), b.set(fp::rwy(1).opp_lon, 11.8020f);
    g_fmc.dep_rwy_state = 2;
    g_fmc.arr_rwy_state = 1;
  }
  b.set(fp::vpt[fp::kVptTocLat], route.v.toc_lat), b.set(fp::vpt[fp::kVptTocLon], route.v.toc_lon);
  b.set(fp::vpt[fp::kVptTodLat], route.v.tod_lat), b.set(fp::vpt[fp::kVptTodLon], route.v.tod_lon);

  // Holds at the first waypoints: a racetrack to the east of the fix.
  g_hold_count = static_cast<std::int16_t>(std::clamp(f.holds, 0, 5));
  // With five waypoints, five holds land on points 1 to 5. With three they land on 1, 1, 2, 2 and
  // 3, so holds can share a fix.
  for (int k = 0; k < g_hold_count; ++k) {
    HoldRecord& h = g_holds[static_cast<std::size_t>(k)];
    // Spread over the waypoints (the first when there are none).
    const int at = std::clamp(1 + k * std::max(n - 1, 1) / 5, 0, n);
    const RoutePointExport& p = route.points[static_cast<std::size_t>(at)];
    h.hold_fix = p.ident;
    h.fix_lat = p.lat, h.fix_lon = p.lon;
    h.c1_lat = p.lat, h.c1_lon = p.lon + 0.12f;
    h.c2_lat = p.lat - 0.06f, h.c2_lon = p.lon + 0.12f;
    h.c3_lat = p.lat - 0.06f, h.c3_lon = p.lon;
    h.entry_type = 2;
    // Even holds end at entry point 2 and odd ones at 5. All six points are filled either way, so
    // drawing past the end would show.
    h.entry_last = k % 2 == 0 ? 2.0f : 5.0f;
    for (std::size_t j = 0; j < 6; ++j) {
      h.entry_lat[j] = p.lat + 0.02f * static_cast<float>(j);
      h.entry_lon[j] = p.lon - 0.03f * static_cast<float>(j);
    }
    // Latitudes go into elements 0 to 2, longitudes into 3 to 5.
    for (std::size_t g = 0; g < 3; ++g) {
      h.guide_pts[g] = p.lat - 0.03f;
      h.guide_pts[3 + g] = p.lon + 0.04f * static_cast<float>(g);
    }
  }

  // FIX INFO at a fix north of the middle of the route.
  float mid_lat = 0, mid_lon = 0;
  along(0.5f, mid_lat, mid_lon);
  g_fix_info.ident = "FIXIN";
  g_fix_info.lat = mid_lat + 0.6f, g_fix_info.lon = mid_lon;
  g_fix_info.abeam_valid = f.abeam ? -1 : 0;
  g_fix_info.abeam_lat = mid_lat, g_fix_info.abeam_lon = mid_lon;
  const float radial[3] = {180.0f, kFixExportUnused, 240.0f};
  const float distance[3] = {kFixExportUnused, 30.0f, kFixExportUnused};
  const int rows = std::clamp(f.fix_rows, 0, 3);
  b.set(fp::fix_info.rows, rows);
  for (std::size_t k = 0; k < 3; ++k) {
    // Rows past the count get the unused mark too, since a cleared 0 would read as a real radial
    // or distance.
    const bool used = static_cast<int>(k) < rows;
    b.set(fp::fix_info.radial[k], used ? radial[k] : kFixExportUnused);
    b.set(fp::fix_info.distance[k], used ? distance[k] : kFixExportUnused);
  }

  float ac_lat = 0, ac_lon = 0;
  along(1.0f / 3, ac_lat, ac_lon);
  g_read.fs2k.set(blocks::fs2k::sim_latitude, ac_lat);
  g_read.fs2k.set(blocks::fs2k::sim_longitude, ac_lon);
}

void clear_map_fixture() {
  set_export_sources(nullptr);
  g_read = {};
  g_holds = {};
  g_hold_count = 0;
  clear_fix_info();
  // Only the two runway states are reset; the rest of g_fmc keeps its values.
  g_fmc.dep_rwy_state = 0;
  g_fmc.arr_rwy_state = 0;
}

}  // namespace nc::test
