// The runway records the FMC sends in FM_Flight_Plan (record 0 the
// departure, record 1 the arrival runway): the chosen end and its opposite.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "navcomputer/pages/terminal/procedure_lists.h"

namespace nc {

struct RunwayExport {
  std::string ident;
  float lat = 0, lon = 0, opp_lat = 0, opp_lon = 0, heading = 0, opp_heading = 0;
  bool opposite_found = false;
};

// The ident of the runway's other end: the letter pairs swap ("NE/SW" and
// "SW/NE"), a number gains or loses 18 with L and R swapped ("09L" - "27R",
// "04C" - "22C", "18" - "36"); nothing when no number leads the ident.
std::optional<std::string> opposite_runway_ident(std::string_view ident);

// The record of entry `index` of the kind's runway list as it stands; the
// opposite end is searched in the airport's whole list (the last match
// counts). Without such a runway the opposite is the chosen end itself,
// heading + 180. The list is left as it was. Throws rt::RuntimeError for an
// index outside the list or an ident without a derivable opposite.
RunwayExport make_runway_record(ProcedureKind kind, std::int16_t index);

// Stages record 0 (Sid) or 1 (Star) in the flight-plan export, sets
// fltplan_change 1 and queues ("FLTP", "rwy") and ("CHNG", "fltplan_change").
void send_runway_record(ProcedureKind kind, const RunwayExport& record);

}  // namespace nc
