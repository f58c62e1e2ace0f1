// The key-script runner's arrival-runway commands:
//   runway IDENT [EXT]   the ARRIVALS pick: the destination's runways, the
//                        runway legs and extension (12 NM or EXT), recompute
//   rwyext EXT           a RWY EXT entry (1 to 25 NM), recompute
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "navcomputer/route/route_commands.h"

namespace nc {

CommandResult run_runway_command(const std::vector<std::string>& words, std::ostream& out);

}  // namespace nc
