// The way along a loaded airway from the route's point to the exit fix.  An
// airway name may stand for several trails (records), some of them on
// other continents: two fixes follow each other only inside one record,
// and records meet only where they list one fix at one place.
#pragma once

#include <string_view>
#include <vector>

#include "navcomputer/navdata/lookup.h"

namespace nc {

// Farther than this from the route's point, an airway fix of its name is
// another fix of that name (nautical miles).
inline constexpr float kAirwayNamesakeNm = 25.0f;

// The airway position that is the point `ident` at lat/lon: the nearest of
// that name within kAirwayNamesakeNm; -1 when the airway does not pass it.
int airway_position_at(const AirwayResult& airway, std::string_view ident, float lat, float lon);

// The positions from `from` to the nearest position named `to_ident` that
// the airway reaches from there, in flying order, each place once; empty
// when the airway does not lead there (or `to_ident` is the fix at `from`).
std::vector<int> airway_path(const AirwayResult& airway, int from, std::string_view to_ident);

}  // namespace nc
