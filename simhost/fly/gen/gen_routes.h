#pragma once
// The parts of a drawn route crews fly: a SID's or STAR's place in the
// FMC's lists, a VOR on the way, an airway on from it.

#include <optional>
#include <string>
#include <vector>

#include "simhost/fly/gen/flight_gen.h"
#include "simhost/fly/gen/gen_draws.h"

namespace fly::gen {

// Whether a record serves the runway (its own, or "ALL").
bool serves(const Procedure& p, const std::string& runway);
// The record `chosen` of `list` (one of its records) with its rows as the
// FMC lists them once `runway` is picked: the procedures serving the
// runway, each name once in the file's order, and the chosen one's
// transitions serving it, in the file's order.
PickedProcedure picked(const std::vector<Procedure>& list, const Procedure& chosen, const std::string& runway);

// The VOR nearest the middle of the way from a to b, at least `least_nm`
// from either end and no more than a third of the way off the straight line.
std::optional<Beacon> via_between(const World& w, double alat, double alon, double blat, double blon, double least_nm = 15);

// An airway on from the fix `from` towards a point: one trail of the
// airway through the fix (its ident once on it), followed one to six fixes
// while each brings the point nearer, to an exit fix at least 20 NM on and
// 25 NM or more short of the point; none where no airway goes so.
std::optional<RouteStep> airway_towards(const World& w, const Beacon& from, double lat, double lon, Draws& r);

// The turn (degrees, either way) at b from the leg a-b onto b-c.
double turn_deg(double alat, double alon, double blat, double blon, double clat, double clon);

}  // namespace fly::gen
