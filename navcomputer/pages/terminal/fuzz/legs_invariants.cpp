// A modification keeps the aircraft a leg to fly: once the working route has
// its active point before the destination, no key but the DELETE of that
// point leaves a MOD route whose active point is the destination or lies
// past the route (LEGS would show MOD RTE LEGS with no leg at all, its 1L
// the end of the route).

#include "navcomputer/pages/terminal/fuzz/key_invariants.h"

namespace {

using nc::fuzz::KeyKind;
using nc::fuzz::KeyStep;

bool has_a_leg(const nc::FlightPlan& p) { return p.plan_current_point >= 1 && p.plan_current_point < p.point_count; }

void modification_keeps_a_leg(const KeyStep& s) {
  if (s.after.fmc.route_status != 2 || !has_a_leg(s.before.plan)) return;
  if (s.kind == KeyKind::entry && s.entry == "DELETE") return;
  NC_FUZZ_CHECK(has_a_leg(s.after.plan), "a modification left the route without a leg to fly (MOD with no legs)");
}

const bool registered = nc::fuzz::add_invariant("a modification keeps a leg to fly", modification_keeps_a_leg);

}  // namespace
