// The VIA and TO entries of the RTE rows: a fix typed as a TO goes in
// direct, an airway typed as a VIA waits for the TO of its exit fix and is
// then expanded into its fixes.
#pragma once

#include <cstdint>
#include <string>

#include "navcomputer/navdata/lookup.h"

namespace nc {

// `position`: the RTE display position (route row r at r + 3).
void enter_route_via(std::int16_t& position);
void enter_route_to(std::int16_t& position);

// Looks the fix up and inserts it before its own earlier occurrence or the
// destination, or opens the selection page when several fixes carry the
// ident.  False when the navigation data does not know it ("DATA NOT FOUND").
bool find_route_waypoint(std::string& ident);

// SELECT DESIRED WAYPOINT opened for `ident` (the RTE position of its TO
// entry, -1 from LEGS): remembered until a pick, or until the page is left
// without one (abandon_waypoint_selection: the ident back to the scratchpad
// and the RTE row and its offers as they were).
void remember_waypoint_selection(std::string_view ident, int rte_row, std::int16_t erase_offered, bool to_pending);
void abandon_waypoint_selection();

// Inserts the fixes of the loaded airway after its entry position `entry`
// up to and including `exit` (direction +1 or -1) at plan index
// `insert_at`, which ends past the last inserted fix.  False when a point
// or a created waypoint found no room (the caller restores the route).
bool expand_airway(std::int16_t& entry, std::int16_t& exit, std::int16_t& insert_at, std::int16_t& direction,
                   std::string& airway);

// The airway the last VIA/TO entry loaded, with its entry and exit fixes
// and their positions (9999: not on the airway).
AirwayResult& loaded_airway();

}  // namespace nc
