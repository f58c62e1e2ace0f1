// The gauge's active leg (FM_Change current_point, the point it flies to)
// moves only by its own sequencing or by the EXEC of a route, never at an
// entry and never at ERASE: a direct-to, an intercept or a hold waiting on
// LEGS leaves the gauge flying the route as executed.
//
// - Between keys, only time passing (the gauge's sequencing) or EXEC moves
//   the gauge's point.
// - Once a route is executed and flown, the gauge's point is the one the
//   route as executed has (the active route while a modification waits):
//   the pages and the gauge agree on the leg flown.

#include "navcomputer/pages/terminal/fuzz/key_invariants.h"
#include "sharedblocks/change.h"

namespace {

using nc::fuzz::KeyKind;
using nc::fuzz::KeyStep;

std::int32_t gauge_point(const nc::fuzz::FmcPicture& p) { return p.gauge_change.get(blocks::change::current_point); }

void point_moves_only_by_sequencing_or_exec(const KeyStep& s) {
  if (s.kind == KeyKind::exec || s.kind == KeyKind::time) return;
  NC_FUZZ_CHECK(gauge_point(s.before) == gauge_point(s.after),
                "the gauge's current point moved without an EXEC or its own sequencing");
}

void gauge_point_is_the_executed_one(const KeyStep& s) {
  const auto& a = s.after;
  if ((a.fmc.route_status != 1 && a.fmc.route_status != 2) || a.flags.route_executed == 0 || a.fmc.route_built == 0)
    return;
  const nc::FlightPlan& flown = a.fmc.route_status == 2 ? a.active : a.plan;
  NC_FUZZ_CHECK(gauge_point(a) == flown.plan_current_point,
                "the gauge flies another leg than the route as executed has active");
}

const bool registered =
    nc::fuzz::add_invariant("the gauge's point moves by sequencing or EXEC", point_moves_only_by_sequencing_or_exec) &&
    nc::fuzz::add_invariant("the gauge's point is the executed route's", gauge_point_is_the_executed_one);

}  // namespace
