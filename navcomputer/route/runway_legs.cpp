/*
 * Builds the arrival end of the working route: an extension point "RX-", the runway threshold
 * "RW", a missed approach point "MA-" and then the destination. The picked runway and extension
 * distance come from g_fmc. The calc functions leave a position, name and altitude in
 * g_computed_point, and the insert functions copy them into g_plan. insert_runway_legs() comes
 * first, then insert_runway_extension(), which also places the missed approach point. Holds refer
 * to points by plan index, so they are renumbered with each insertion.
 */
#include "navcomputer/route/runway_legs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/locale_settings.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "platform/runtime/numeric.h"

namespace nc {

// Shared scratch for the computed points: each calc call overwrites it, so it must be copied into
// the plan before the next one.
ComputedPoint g_computed_point;

static_assert(packed::size_of<ComputedPoint> == kComputedPointFileSize);

std::array<std::byte, kComputedPointFileSize> pack(const ComputedPoint& point) {
  std::array<std::byte, kComputedPointFileSize> out{};
  packed::Writer w(out);
  w(point);
  return out;
}

ComputedPoint unpack_computed_point(std::span<const std::byte, kComputedPointFileSize> bytes) {
  ComputedPoint c;
  packed::Reader r(bytes);
  r(c);
  return c;
}

namespace {

constexpr std::int16_t kArrivalsPage = 500;
// The 3-degree path, with 5280 feet to the nautical mile as the vertical
// profile counts it.
const double kGlideSlope = std::tan(3.0 * 3.14159265358979 / 180.0);
constexpr double kFeetPerNm = 5280.0;

std::string runway_ident(const RunwayRecord& r) { return std::string(r.ident.view()); }

// The first point 0 to n whose trimmed ident is `ident`; -1 when none.
int find_point(const FlightPlan& p, int n, std::string_view ident) {
  // The bound is inclusive because point_count is the index of the last point, not a number of
  // points.
  for (int i = 0; i <= n; ++i)
    if (rt::trim(p.wpt_ident[static_cast<std::size_t>(i)].view()) == ident) return i;
  return -1;
}

std::string computed_ident(std::string_view prefix, const RunwayRecord& r) {
  return (std::string(prefix) + std::string(rt::trim(r.ident.view())));
}

// An insertion shifts the tail up, so the last index after it, point_count + slots, must not pass
// kLastRouteIndex. A negative count is refused.
bool route_has_room(const FlightPlan& p, int slots) {
  return p.point_count >= 0 && p.point_count + slots <= kLastRouteIndex;
}

// The fields every computed runway point gets from g_computed_point.
void write_computed_point(FlightPlan& p, std::size_t x, std::string_view freq) {
  // ETA, wind, VIA and connections are not set here; the callers take them from neighbouring
  // points or from the route's state.
  p.wpt_ident[x] = g_computed_point.name.view();
  p.wpt_name[x] = g_computed_point.name.view();
  p.wpt_lat[x] = g_computed_point.lat;
  p.wpt_lon[x] = g_computed_point.lon;
  p.wpt_alt1[x] = g_computed_point.altitude;
  p.wpt_alt2[x] = 0;
  p.wpt_type[x] = "RWY";
  p.wpt_freq[x] = freq;
  p.wpt_kind[x] = "T";
  p.leg_course[x] = p.leg_distance[x] = p.cum_time[x] = p.cum_distance[x] = 0;
  p.target_speed[x] = 0;
}

// The latitude must be computed first, since the longitude formula takes the new latitude as
// input.
void position_from_threshold(const RunwayRecord& r, float course, float distance) {
  g_computed_point.lat = calc_point_lat(r.lat, course, distance);
  g_computed_point.lon = calc_point_lon(r.lat, r.lon, course, g_computed_point.lat, distance);
}

// Folds zero and negative courses up by one turn: -90 becomes 270, and 0 becomes 360.
float positive_course(float course) { return course <= 0 ? course + 360.0f : course; }

}  // namespace

// Returns a pointer into the database's runway table, not a copy, so it belongs to the table as
// loaded now. An index outside the table gives nullptr, which the callers treat as no pick.
const RunwayRecord* picked_arrival_runway() {
  const auto& table = nav_database().arrival_runways;
  const std::int16_t i = g_fmc.arr_rwy_index;
  if (i < 0 || static_cast<std::size_t>(i) >= table.size()) return nullptr;
  return &table[static_cast<std::size_t>(i)];
}

// Searches backwards from the point before the destination and stops short of the origin, so the
// last "RW" point wins. "RX-" and "MA-" points have the type RWY too, but fail the prefix test.
// With no match the result is the destination's index, or 0 for a negative count.
int landing_point(const FlightPlan& plan) {
  const int n = std::min<int>(plan.point_count, kLastPlanIndex);
  for (int i = n - 1; i >= 1; --i) {
    const auto u = static_cast<std::size_t>(i);
    const std::string_view ident = rt::trim(plan.wpt_ident[u].view());
    if (rt::trim(plan.wpt_type[u].view()) == "RWY" && ident.size() > 2 && ident.substr(0, 2) == "RW") return i;
  }
  return std::max(n, 0);
}

std::string ils_frequency_text(float mhz, bool has_ils) {
  if (!has_ils) return "000.00";
  char buf[32];
  // Seven significant digits hide the float's rounding noise: 110.3 prints as "110.3". The text is
  // then cut to the six characters of the frequency field, so 110.125 becomes "110.12".
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(mhz));
  std::string s(buf);
  if (s.size() > 6) s.resize(6);
  for (char& c : s)
    if (c == '.') c = g_decimal_separator;
  return s;
}

// Height of the path at the given distance plus the field elevation, rounded to a foot and then
// cut to whole hundreds. For 12 NM and 400 ft: 63360 ft times tan 3° is about 3320.6, plus 400
// rounds to 3721, giving 3700.
std::int32_t three_degree_altitude(float rwy_ext, std::int32_t elevation) {
  const double h = rt::round_half_even(static_cast<double>(rwy_ext) * kFeetPerNm * kGlideSlope + elevation);
  return static_cast<std::int32_t>(std::trunc(h / 100.0) * 100.0);
}

void calc_runway_extension_point() {
  const RunwayRecord* r = picked_arrival_runway();
  if (!r) return;
  g_computed_point.name = "RX-" + runway_ident(*r);
  // The point lies before the threshold, so the distance runs along the reverse of the heading: a
  // heading of 270 uses 90, and 180 uses 360.
  position_from_threshold(*r, positive_course(r->heading - 180.0f), g_fmc.rwy_ext);
  g_computed_point.altitude = three_degree_altitude(g_fmc.rwy_ext, g_plan.destination.elevation);
}

void calc_missed_approach_point() {
  const RunwayRecord* r = picked_arrival_runway();
  if (!r) return;
  g_computed_point.name = "MA-" + runway_ident(*r);
  // Measured from the landing threshold along the heading, so the runway's length in feet is added
  // to the extension. A 10560 ft runway with 12 NM gives 2 + 12 = 14.
  const float distance = static_cast<float>(r->length) / static_cast<float>(kFeetPerNm) + g_fmc.rwy_ext;
  position_from_threshold(*r, positive_course(r->heading), distance);
  g_computed_point.altitude = three_degree_altitude(g_fmc.rwy_ext, g_plan.destination.elevation);
}

// Puts the threshold in the destination's slot and moves the destination up by one. With
// point_count 5, the runway becomes point 5 and the destination point 6.
EditResult insert_runway_legs() {
  FlightPlan& p = g_plan;
  const RunwayRecord* r = picked_arrival_runway();
  if (!r || p.point_count < 1 || !route_has_room(p, 1)) return EditResult::Refused;
  const int n = p.point_count;
  const auto s = static_cast<std::size_t>(n);

  renumber_holds_after_insert(static_cast<std::int16_t>(n));
  move_point(p, s, s + 1);
  const std::string ident = "RW" + runway_ident(*r);
  p.wpt_ident[s] = ident;
  p.wpt_name[s] = ident;
  p.wpt_lat[s] = r->lat;
  p.wpt_lon[s] = r->lon;
  p.wpt_type[s] = "RWY";
  p.wpt_freq[s] = ils_frequency_text(r->ils_freq, r->ils_freq > 0);
  p.wpt_alt1[s] = p.destination.elevation;
  p.wpt_alt2[s] = 0;
  p.wpt_kind[s] = "T";
  p.leg_course[s] = p.leg_distance[s] = p.cum_time[s] = p.cum_distance[s] = 0;
  p.target_speed[s] = 0;
  p.wpt_eta[s] = p.wpt_wind_speed[s] = p.wpt_wind_dir[s] = 0;
  // A VIA is stored with the point its leg leaves, so the leg into the runway is set on the point
  // before.
  p.wpt_via[s - 1] = "DIRECT";
  // With route_status at -1 the runway joins the route directly. In any other state a
  // discontinuity is left before it and the route becomes a modification.
  if (g_fmc.route_status == -1) {
    p.connected[s - 1] = kTrue;
  } else {
    p.connected[s - 1] = kFalse;
    change_route_to_mod();
  }
  // The count goes up before duplicates are removed, so that the moved destination is within the
  // route by then.
  p.point_count = static_cast<std::int16_t>(n + 1);
  remove_duplicate_points();
  g_frame.current_page = kArrivalsPage;
  return EditResult::Done;
}

// Puts the extension point in front of the point before the destination, or rebuilds the one
// already there, then does the same for the missed approach point. At least two points after the
// origin are needed, because n - 2 is read below.
EditResult insert_runway_extension() {
  FlightPlan& p = g_plan;
  const RunwayRecord* r = picked_arrival_runway();
  if (!r || p.point_count < 2) return EditResult::Refused;
  const int n = p.point_count;
  int x = find_point(p, n, computed_ident("RX-", *r));
  const bool missed_exists = find_point(p, n, computed_ident("MA-", *r)) >= 0;
  // Both points are checked here, so that the pair goes in whole or not at all.
  if (!route_has_room(p, (x < 0 ? 1 : 0) + (missed_exists ? 0 : 1))) return EditResult::Refused;

  const bool added = x < 0;
  if (added) {
    renumber_holds_after_insert(static_cast<std::int16_t>(n - 1));
    // The destination moves first; the other way round, the runway would overwrite it. With n = 6,
    // 6 goes to 7, 5 goes to 6, and the extension takes slot 5.
    move_point(p, static_cast<std::size_t>(n), static_cast<std::size_t>(n + 1));
    move_point(p, static_cast<std::size_t>(n - 1), static_cast<std::size_t>(n));
    x = n - 1;
  }
  calc_runway_extension_point();
  const auto u = static_cast<std::size_t>(x);
  write_computed_point(p, u, ils_frequency_text(r->ils_freq, r->ils_freq != 0));
  // For a new point, n - 2 is the point just before it, whose ETA and wind serve as its starting
  // values.
  const auto from = static_cast<std::size_t>(n - 2);
  p.wpt_eta[u] = p.wpt_eta[from];
  p.wpt_wind_speed[u] = p.wpt_wind_speed[from];
  p.wpt_wind_dir[u] = p.wpt_wind_dir[from];
  if (x >= 1) p.wpt_via[u - 1] = "DIRECT";
  // A new point stands between discontinuities once the route was active;
  // a point rebuilt in its place (a new RWY EXT) keeps its connections, so
  // that the change can be executed.
  const std::int16_t joined = g_fmc.route_status == -1 ? kTrue : kFalse;
  if (added) {
    p.connected[u] = joined;
    if (x >= 1) p.connected[u - 1] = joined;
  }
  if (joined == kFalse) change_route_to_mod();
  if (added) {
    p.point_count = static_cast<std::int16_t>(n + 1);
    remove_duplicate_points();
  }
  // Reads point_count afresh to find the destination, so it must come after the count was raised
  // above.
  insert_missed_approach();
  g_frame.current_page = kArrivalsPage;
  return EditResult::Done;
}

// Places the point in the destination's slot, just before the destination, or refreshes an
// existing one. Only a new point needs a free slot, so a rebuild works on a full route too.
EditResult insert_missed_approach() {
  FlightPlan& p = g_plan;
  const RunwayRecord* r = picked_arrival_runway();
  if (!r || p.point_count < 1) return EditResult::Refused;
  const int n = p.point_count;
  int x = find_point(p, n, computed_ident("MA-", *r));
  const bool added = x < 0;
  if (added && !route_has_room(p, 1)) return EditResult::Refused;
  if (added) {
    renumber_holds_after_insert(static_cast<std::int16_t>(n));
    move_point(p, static_cast<std::size_t>(n), static_cast<std::size_t>(n + 1));
    x = n;
  }
  calc_missed_approach_point();
  const auto u = static_cast<std::size_t>(x);
  // The count is not raised yet, so after an insertion the destination is at n + 1; on a rebuild
  // it is still at n.
  const auto destination = static_cast<std::size_t>(added ? n + 1 : n);
  write_computed_point(p, u, "000.00");
  p.wpt_eta[u] = p.wpt_eta[destination];
  p.wpt_wind_speed[u] = p.wpt_wind_speed[destination];
  p.wpt_wind_dir[u] = p.wpt_wind_dir[destination];
  // Joined on both sides whatever the route status, unlike the runway and extension points, so
  // this insert adds no discontinuity.
  p.connected[u] = kTrue;
  if (x >= 1) {
    p.wpt_via[u - 1] = "DIRECT";
    p.connected[u - 1] = kTrue;
  }
  if (added) {
    p.point_count = static_cast<std::int16_t>(n + 1);
    remove_duplicate_points();
  }
  return EditResult::Done;
}

}  // namespace nc
