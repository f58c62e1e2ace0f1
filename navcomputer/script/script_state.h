// The runner's state commands:
//   state NAME VALUE   an FmcState or EntryFlags number, current_page or scratchpad
//   show NAME          prints "NAME=VALUE"
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "navcomputer/route/route_commands.h"

namespace nc::script {

CommandResult run_state_command(const std::vector<std::string>& words, std::ostream& out);

}  // namespace nc::script
