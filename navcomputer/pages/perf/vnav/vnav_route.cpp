/*
 * Gathers what the profile computation works on: a view of the flight plan with its holds, the FMC
 * and simulator inputs, and the airspeed conversion. The profile writes its altitudes back through
 * the view's arrays, so the plan must outlive the view. The procedure a point belongs to then
 * helps decide whether the climb or the descent keeps its restriction.
 */
#include "navcomputer/pages/perf/vnav/vnav_route.h"

#include <algorithm>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/fs2k.h"

namespace nc::vnav {

RouteView route_view(FlightPlan& p) {
  RouteView v;
  v.point_count = std::clamp<std::int16_t>(p.point_count, 0, kLastPlanIndex);
  v.total_distance = p.total_distance;
  v.origin_elevation = p.origin.elevation;
  v.dest_elevation = p.destination.elevation;
  v.wpt_lat = p.wpt_lat;
  v.wpt_lon = p.wpt_lon;
  v.leg_course = p.leg_course;
  v.leg_distance = p.leg_distance;
  v.cum_distance = p.cum_distance;
  v.wpt_kind = p.wpt_kind;
  v.wpt_type = p.wpt_type;
  v.wpt_alt1 = p.wpt_alt1;
  v.wpt_alt2 = p.wpt_alt2;
  v.predicted_altitude = p.predicted_altitude;
  v.wpt_wind_speed = p.wpt_wind_speed;
  v.wpt_wind_dir = p.wpt_wind_dir;
  for (const HoldRecord& h : holds_in_use()) {
    v.holds.emplace_back(h.plan_index, h.hold_alt);
    const int next = h.plan_index + 1;
    // A hold on the last point has no leg to leave by: with 10 points, index 10 gives next 11, so
    // it stays in holds but gets no exit.
    if (h.plan_index < 0 || next > v.point_count) continue;
    v.hold_exits.push_back({h.plan_index, hold_true_inbound(h), p.leg_course[static_cast<std::size_t>(next)], h.tgt_spd});
  }
  return v;
}

Procedure RouteView::procedure(int i) const {
  const auto u = static_cast<std::size_t>(i);
  // A negative index turns into a huge unsigned one and also ends here, as en-route.
  if (u >= wpt_type.size()) return Procedure::EnRoute;
  const std::string_view t = wpt_type[u].view();
  if (t.starts_with("SID")) return Procedure::Departure;
  if (t.starts_with("STR")) return Procedure::Arrival;
  return Procedure::EnRoute;
}

// The comparison is strict, so a point exactly at the top of descent is not the climb's; minus
// infinity leaves only the departure's.
bool RouteView::climb_restriction(int i, float tod_at) const {
  return procedure(i) == Procedure::Departure || cum_distance[static_cast<std::size_t>(i)] < tod_at;
}

Inputs program_inputs() {
  Inputs in;
  in.crz_alt = g_fmc.crz_alt;
  in.tgt_clb_spd = g_fmc.tgt_clb_spd;
  in.tgt_des_spd = g_fmc.tgt_des_spd;
  in.arr_rwy_state = g_fmc.arr_rwy_state;
  in.magvar = g_read.fs2k.get(blocks::fs2k::sim_magvar);
  in.fuel_quantity = g_read.fs2k.get(blocks::fs2k::sim_fuel_quantity);
  in.crz_wind_dir = g_fmc.crz_wind_dir;
  in.crz_wind_speed = g_fmc.crz_wind_speed;
  return in;
}

TasFunction program_tas() {
  // Without an installed service, indicated airspeed passes for true airspeed at every altitude.
  if (const auto& f = route_services().calc_tas_from_ias) return f;
  return [](float ias, std::int32_t) { return ias; };
}

}  // namespace nc::vnav
