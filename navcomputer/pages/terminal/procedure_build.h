// Building a chosen SID or STAR record into the working route and taking
// procedure points out again. A builder that fails puts the route back as
// it was before the build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "navcomputer/pages/terminal/procedure_lists.h"
#include "navcomputer/route/clear_route.h"

namespace nc {

// Constraint of a leg: (altitude 1, altitude 2, kind).
struct LegConstraint {
  std::int32_t alt1 = 0, alt2 = 0;
  char kind = 'N';
  bool operator==(const LegConstraint&) const = default;
};
LegConstraint leg_constraint(const ProcedureLeg& leg);

// "<transition>.<runway>" of a transition entry, both trimmed.
std::string record_key(const ProcedureTransition& t);
// "<procedure>.<transition>" of the current selection of a kind.
std::string procedure_via(ProcedureKind kind);

// Leg readers (trapped): read the record of the selected procedure whose
// key matches, then build it into the route and recompute.
void get_sid_segments(std::string_view key);
void get_star_segments(std::string_view key);

// Builders over sid_legs / star_legs (untrapped; failures throw).
void build_sid_legs();
void build_star_legs();

// Removes every point of type "SID" (the "STR" points go with the route's
// delete_star_points).
void delete_sid_points();
// First point of type "RWY", else point_count.
std::int16_t find_runway_point();

}  // namespace nc
