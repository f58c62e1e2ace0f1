// Made-up SIDs and STARs for a few airports, laid out over the real runway
// ends, fixes and VORs of the navigation database: a SID leaves on the
// runway heading to a fix near its own extended centreline (one record a
// runway end) and runs over a few
// fixes to its exit fix (the transition); a STAR runs from fixes 40-80 NM
// out to a fix about 15 NM before the runways. The output depends only on
// the database.
#pragma once

#include <string>
#include <vector>

#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/pages/terminal/procedure_file.h"

namespace content {

inline const std::vector<std::string> kProcedureAirports = {"EDDF", "EDDM", "EGLL", "EHAM", "KJFK", "LOWI", "LSZH"};

struct AirportProcedures {
  std::vector<nc::ProcedureFileRecord> sids, stars;
};

// Nothing when the airport is not in the database or has no runways.
AirportProcedures make_airport_procedures(const nc::NavDatabase& db, const std::string& icao);

}  // namespace content
