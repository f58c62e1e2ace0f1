/*
 * Feeds the rest of the program from the route: the export link reads points, ends, holds and fix
 * data through one object, and the CDU reads idents and hold state through installed callbacks.
 * Point and end reads go through flown_plan(), which picks the active route while the gauge must
 * keep it and the working route otherwise. The free slot count and the CDU idents read the working
 * plan g_plan directly. install_route_hooks() connects all of this and adds the hold reset to the
 * start values.
 */
#include "navcomputer/route/route_export.h"

#include <algorithm>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"

namespace nc {

namespace {

// A route end's ident as the pages read it: NULs of a zeroed record read
// as blanks.
std::string end_ident(const rt::FixedString<4>& icao) {
  std::string s = icao.str();
  std::replace(s.begin(), s.end(), '\0', ' ');
  return s;
}

// NULs become blanks before the trim, so a zeroed ident is exported as an empty string.
RouteEndExport end_export(const RouteEnd& e) {
  return {std::string(rt::trim(end_ident(e.icao))), e.lat, e.lon, e.elevation};
}

// Clamps rather than rejects: index -5 reads slot 0, and one past the end reads slot
// kLastPlanIndex. Callers get a valid point but no sign that the index was off.
std::size_t slot(std::int32_t index) {
  return static_cast<std::size_t>(std::clamp<std::int32_t>(index, 0, kLastPlanIndex));
}

// The route the gauge flies: the active one while a modification (or a new
// origin) waits, whichever page's EXEC or the main cycle sends the route
// meanwhile.
FlightPlan& flown_plan() { return gauge_keeps_active_route() ? g_plan_active : g_plan; }

}  // namespace

std::int32_t RouteExportSources::point_count() const { return flown_plan().point_count; }
RouteEndExport RouteExportSources::origin() const { return end_export(flown_plan().origin); }
RouteEndExport RouteExportSources::destination() const { return end_export(flown_plan().destination); }

RoutePointExport RouteExportSources::point(std::int32_t index) const {
  const FlightPlan& p = flown_plan();
  const std::size_t i = slot(index);
  RoutePointExport e;
  e.ident = p.wpt_ident[i].str();
  e.lat = p.wpt_lat[i];
  e.lon = p.wpt_lon[i];
  e.type = p.wpt_type[i].str();
  e.eta = p.wpt_eta[i];
  e.kind = p.wpt_kind[i].str();
  e.alt1 = p.wpt_alt1[i];
  e.alt2 = p.wpt_alt2[i];
  e.cum_distance = p.cum_distance[i];
  e.target_speed = p.target_speed[i];
  e.freq = p.wpt_freq[i].str();
  e.hold = p.wpt_hold[i];
  return e;
}

// Writes into the plan the gauge flies, so during a modification the frequency goes to the active
// route and not to g_plan.
void RouteExportSources::set_point_freq(std::int32_t index, const std::string& freq) {
  flown_plan().wpt_freq[slot(index)] = freq;
}

VnavExport RouteExportSources::vnav() const {
  const VnavPoints v = vnav_points();
  return {v.toc_lat, v.toc_lon, v.tod_lat, v.tod_lon, v.toc_distance, v.tod_distance, g_plan.total_distance};
}

std::int32_t RouteExportSources::hold_count() const { return static_cast<std::int32_t>(flown_holds().size()); }
void RouteExportSources::stage_holds() { export_hold_points(); }

FixInfoExport RouteExportSources::fix_info() const {
  const FixInfo& f = g_fix_info;
  return {f.ident.str(), f.lat, f.lon, f.row_count, f.export_distance, f.export_radial};
}

RouteExportSources& route_export_sources() {
  // A function static lives until the program ends, so the pointer given to set_export_sources()
  // stays valid.
  static RouteExportSources sources;
  return sources;
}

// point_count is the index of the last point. A count at or above kLastRouteIndex gives 0, never a
// negative number.
std::int32_t free_route_slots() { return std::max<std::int32_t>(0, kLastRouteIndex - g_plan.point_count); }

void install_route_hooks() {
  install_plan_current_point_hooks();
  hooks().top_of_descent_passed = [] { return top_of_descent_passed(); };
  set_export_sources(&route_export_sources());
  // Both ident services return the text untrimmed, unlike the export, which trims it.
  cdu_services().route_origin_ident = [] { return end_ident(g_plan.origin.icao); };
  cdu_services().route_destination_ident = [] { return end_ident(g_plan.destination.icao); };
  cdu_services().hold_executed = [](int index) {
    // Tested before the cast: a negative index would turn into a huge std::size_t.
    if (index < 0 || index >= static_cast<int>(kHoldRecords)) return false;
    const HoldRecord& h = g_holds[static_cast<std::size_t>(index)];
    return h.executed != 0 && !hold_removal_pending(h);  // a removal waits for EXEC
  };
  // Wrapped, not replaced: other parts add their start values too.
  auto before = hooks().init_part_globals;
  // The old hook is captured by value because this assignment overwrites its slot; it runs first,
  // then the hold table is cleared.
  hooks().init_part_globals = [before] {
    if (before) before();
    g_holds = {};
    cancel_hold_removal();  // no hold left to remove
    g_hold_count = 0;
    g_current_hold_index = 0;
  };
}

}  // namespace nc
