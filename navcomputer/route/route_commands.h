// The key-script runner's route commands:
//   route ORIGIN IDENT ... DEST     a new working route, then a recompute
//   insert INDEX IDENT [VIA ALT1 ALT2 KIND]
//   delete INDEX
//   addhold INDEX [ALT]             a hold record at a route point
//   recompute
//   print plan|rows|legs
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace nc {

enum class CommandResult {
  Done,
  Failed,   // a known command that could not be carried out (message written)
  Unknown,  // not a route command, or a malformed one
};

// `words` is the command line split at blanks; the command name is matched
// without regard to letter case.
CommandResult run_route_command(const std::vector<std::string>& words, std::ostream& out);

void print_plan(std::ostream& out);
void print_rows(std::ostream& out);
void print_legs(std::ostream& out);

}  // namespace nc
