// The gauge's route changes only by the EXEC that executes it, and ERASE
// brings back the route as last executed without sending anything.
//
// - While a route is active (ACT or MOD), the route points and the holds in
//   the gauge's block change only at an EXEC that executes the route, or at
//   the EXEC of a hold on RTE HOLD (which sends the holds, not a waiting
//   modification).
// - After every key the gauge flies the route the pages call active, point
//   for point and its count included: the executed one while a
//   modification waits.
// - ERASE of a modification brings back the points (idents, places,
//   restrictions), the holds (fix, route point, level, turn, executed), the
//   procedures and runways of the route as last executed, and the gauge's
//   route and holds stay as they were.
// - A hold's level is no entry of its own: the route's check gives it the
//   altitude of its fix (a restriction there, else the profile's).  A hold
//   brought back by ERASE keeps its level while the profile at its fix is
//   the one it was executed with; once the profile in force has moved (a
//   cruise altitude executed on CLB or CRZ, or entered on PERF INIT, while
//   the modification waited), it is at the level that profile gives its
//   fix, and the route it comes back with is worked through under the
//   cruise altitude in force.

#include <algorithm>
#include <cstddef>
#include <string>

#include "navcomputer/pages/terminal/fuzz/key_invariants.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"

namespace {

using nc::fuzz::KeyKind;
using nc::fuzz::KeyStep;

bool routed(std::int16_t status) { return status == 1 || status == 2; }

bool executes_route(const KeyStep& s) {
  return s.kind == KeyKind::exec && s.before.fmc.route_status == 2 && s.after.fmc.route_status == 1;
}
bool executes_hold(const KeyStep& s) {
  return s.kind == KeyKind::exec && s.before.page >= 1500 && s.before.page <= 1599 &&
         (s.before.exec_pending & 16) != 0;
}

void gauge_changes_only_at_exec(const KeyStep& s) {
  if (!routed(s.before.fmc.route_status) || !routed(s.after.fmc.route_status)) return;
  const auto before = nc::fuzz::gauge_route_shape(s.before.gauge_plan);
  const auto after = nc::fuzz::gauge_route_shape(s.after.gauge_plan);
  if (!executes_route(s)) NC_FUZZ_CHECK(before == after, "the gauge's route changed without its EXEC");
  if (!executes_route(s) && !executes_hold(s))
    NC_FUZZ_CHECK(nc::fuzz::gauge_hold_fixes(s.before.gauge_plan) == nc::fuzz::gauge_hold_fixes(s.after.gauge_plan),
                  "the gauge's holds changed without an EXEC");
}

bool on_route(const nc::FlightPlan& p, int i) { return i >= 0 && i <= std::min<int>(p.point_count, nc::kLastPlanIndex); }

// What the route's check leaves at a point for a hold there: its
// restriction and the profile's altitudes.
struct PointProfile {
  std::string kind;
  std::int32_t alt1 = 0, alt2 = 0, predicted = 0;
  bool operator==(const PointProfile&) const = default;
};
PointProfile point_profile(const nc::FlightPlan& p, int i) {
  if (!on_route(p, i)) return {"?"};
  const auto u = static_cast<std::size_t>(i);
  return {std::string(p.wpt_kind[u].view()), p.wpt_alt1[u], p.wpt_alt2[u], p.predicted_altitude[u]};
}

// The level the route's check gives a hold at point i: the altitude there
// to the nearest thousand feet; at an "at or below" fix whose ceiling the
// path passes under, the path's altitude there.
std::int32_t profile_level(const nc::FlightPlan& p, int i) {
  const auto u = static_cast<std::size_t>(i);
  const std::int32_t predicted = p.predicted_altitude[u];
  const bool under_ceiling = p.wpt_kind[u] == "B" && predicted > 0 && predicted < p.wpt_alt1[u];
  return nc::round_hold_altitude(under_ceiling ? predicted : p.wpt_alt1[u]);
}

// True when the route's check ran on the route as it stands and took the
// cruise altitude in force (it then set the profile and the holds' levels).
bool judged_by_the_check(const nc::fuzz::FmcPicture& a) {
  return a.flags.crz_alt_entered != 0 && !a.gap && !nc::route_cruise_altitude_unable();
}

// The holds as ERASE brings them back: each at its fix and route point,
// with its turn and its executed state, as `was` holds them; its level the
// recorded one while the profile at its fix is unchanged, and the level the
// profile in force gives its fix whenever the check judged the route.
void holds_back(const nc::fuzz::FmcPicture& a, const nc::fuzz::ExecutedRoute& was) {
  auto now = nc::fuzz::hold_shapes(a.plan, a.holds, a.hold_count);
  auto then = nc::fuzz::hold_shapes(was.plan, was.holds, was.hold_count);
  NC_FUZZ_CHECK(now.size() == then.size(), "ERASE did not bring back the holds at their fixes and levels");
  const bool judged = judged_by_the_check(a);
  for (std::size_t k = 0; k < now.size(); ++k) {
    const int i = a.holds[k].plan_index;
    const bool same_profile = point_profile(a.plan, i) == point_profile(was.plan, was.holds[k].plan_index);
    if (same_profile || !judged)
      NC_FUZZ_CHECK(now[k].level == then[k].level, "ERASE did not bring back the holds at their fixes and levels");
    if (judged)
      NC_FUZZ_CHECK(on_route(a.plan, i) && now[k].level == profile_level(a.plan, i),
                    "ERASE brought back a hold at another level than the profile in force gives its fix");
    now[k].level = then[k].level = 0;
  }
  NC_FUZZ_CHECK(now == then, "ERASE did not bring back the holds at their fixes and levels");
}

// The route the check judged is worked through under the cruise altitude
// in force: every point without a restriction between the top of climb and
// the top of descent is at that altitude.
void route_at_the_cruise_altitude(const nc::fuzz::FmcPicture& a) {
  if (!judged_by_the_check(a)) return;
  const nc::FlightPlan& p = a.plan;
  const nc::VnavPoints v = nc::vnav_points();
  const float tod_at = p.total_distance - v.tod_distance;
  for (int i = 1; i < std::min<int>(p.point_count, nc::kLastPlanIndex); ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (p.wpt_kind[u] != "N" || p.cum_distance[u] < v.toc_distance || p.cum_distance[u] > tod_at) continue;
    NC_FUZZ_CHECK(p.wpt_alt1[u] == a.fmc.crz_alt, "ERASE brought back a route off the cruise altitude in force");
  }
}

// ERASE brought back the route's points and restrictions and its holds at
// their fixes and levels, as `was` holds them.
void route_and_holds_back(const nc::fuzz::FmcPicture& a, const nc::fuzz::ExecutedRoute& was) {
  NC_FUZZ_CHECK(nc::fuzz::route_shape(a.plan) == nc::fuzz::route_shape(was.plan),
                "ERASE did not bring back the route's points and restrictions");
  holds_back(a, was);
  route_at_the_cruise_altitude(a);
}

// A hold the gauge flies ends (hold status 100) only by the EXEC of the
// route that leaves it.
void hold_ends_only_at_exec(const KeyStep& s) {
  namespace ch = blocks::change;
  const bool ended = s.after.gauge_change.get(ch::hold_status) == 100 && s.before.gauge_change.get(ch::hold_status) != 100;
  if (ended) NC_FUZZ_CHECK(executes_route(s), "the gauge was told to leave its hold without an EXEC");
}

// ERASE of a direct-to or intercept: the working route, its holds and
// restrictions as the direct-to found them, active again when it was
// active and unmodified then, and nothing sent but the status.
void erase_of_a_direct_to(const KeyStep& s) {
  // LEGS 6L while the direct-to waits (RTE's ERASE takes back the whole
  // modification, which the executed route's check judges).
  const bool pending = s.before.flags.legs_direct_mode == 2 || s.before.flags.legs_direct_mode == 3;
  const bool on_legs = s.before.page >= 200 && s.before.page <= 299;
  if (s.kind != KeyKind::erase || !pending || !on_legs || s.after.flags.legs_direct_mode != 0 ||
      !s.before_direct_to.known)
    return;
  const nc::fuzz::ExecutedRoute& d = s.before_direct_to;
  const auto& a = s.after;
  route_and_holds_back(a, d);
  if (d.fmc.route_status == 1) NC_FUZZ_CHECK(a.fmc.route_status == 1, "ERASE of a direct-to left the active route MOD");
  NC_FUZZ_CHECK(nc::fuzz::gauge_route_shape(s.before.gauge_plan) == nc::fuzz::gauge_route_shape(a.gauge_plan) &&
                    nc::fuzz::gauge_hold_fixes(s.before.gauge_plan) == nc::fuzz::gauge_hold_fixes(a.gauge_plan) &&
                    s.before.gauge_change.get(blocks::change::hold_status) == a.gauge_change.get(blocks::change::hold_status),
                "ERASE of a direct-to sent a route, holds or a hold status to the gauge");
}

void gauge_flies_the_active_route(const KeyStep& s) {
  const auto& a = s.after;
  if (!routed(a.fmc.route_status) || a.flags.route_executed == 0 || a.fmc.route_built == 0) return;
  const nc::FlightPlan& flown = a.fmc.route_status == 2 ? a.active : a.plan;
  // Point for point, the last one included: a route the gauge cannot carry
  // whole is never executed.
  NC_FUZZ_CHECK(a.gauge_plan.get(blocks::flight_plan::num_wpt) == flown.point_count,
                "the gauge holds another number of points than the ACT route");
  NC_FUZZ_CHECK(nc::fuzz::gauge_route_shape(a.gauge_plan) == nc::fuzz::route_shape(flown),
                "the gauge flies another route than the ACT one");
}

// ERASE of a modification (MOD back to ACT), or of a new origin (the route
// cleared, then back to ACT).
bool is_erase(const KeyStep& s) {
  if (s.kind == KeyKind::exec || s.after.fmc.route_status != 1) return false;
  return s.before.fmc.route_status == 2 || (s.kind == KeyKind::erase && s.before.fmc.route_status != 1);
}

void erase_brings_back_the_executed_route(const KeyStep& s) {
  if (!is_erase(s) || !s.executed.known) return;
  const nc::fuzz::ExecutedRoute& x = s.executed;
  const auto& a = s.after;
  route_and_holds_back(a, x);
  const nc::FmcState& f = a.fmc;
  const nc::FmcState& e = x.fmc;
  NC_FUZZ_CHECK(f.dep_proc_name == e.dep_proc_name && f.dep_trans_name == e.dep_trans_name &&
                    f.arr_proc_name == e.arr_proc_name && f.arr_trans_name == e.arr_trans_name &&
                    f.dep_rwy_ident == e.dep_rwy_ident && f.arr_rwy_ident == e.arr_rwy_ident &&
                    f.dep_proc_state == e.dep_proc_state && f.arr_proc_state == e.arr_proc_state,
                "ERASE did not bring back the procedures and runways");
  NC_FUZZ_CHECK(nc::fuzz::gauge_route_shape(s.before.gauge_plan) == nc::fuzz::gauge_route_shape(a.gauge_plan) &&
                    nc::fuzz::gauge_hold_fixes(s.before.gauge_plan) == nc::fuzz::gauge_hold_fixes(a.gauge_plan),
                "ERASE sent a route or holds to the gauge");
}

const bool registered = nc::fuzz::add_invariant("gauge changes only at EXEC", gauge_changes_only_at_exec) &&
                        nc::fuzz::add_invariant("gauge flies the ACT route", gauge_flies_the_active_route) &&
                        nc::fuzz::add_invariant("ERASE brings back the executed route", erase_brings_back_the_executed_route) &&
                        nc::fuzz::add_invariant("a hold ends only at EXEC", hold_ends_only_at_exec) &&
                        nc::fuzz::add_invariant("ERASE of a direct-to", erase_of_a_direct_to);

}  // namespace
