// The VNAV engine's commands of the CDU key-script runner:
//   vnav          prints the VnavPoints record
//   vnav export   queues the whole route for the gauge, as the route's EXEC does
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace nc::vnav {

// true when the words are a vnav command (and it was carried out).
bool run_vnav_command(const std::vector<std::string>& words, std::ostream& out);

}  // namespace nc::vnav
