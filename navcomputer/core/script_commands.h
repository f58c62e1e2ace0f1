// Commands that Navcomputer's parts add to the CDU key-script runner.  A part
// registers its handler at start-up; the runner offers every line it does
// not know itself to the handlers in turn.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace nc {

enum class ScriptCommandResult {
  done,
  failed,   // a known command that could not be carried out (its message written)
  unknown,  // not this handler's command, or a malformed one
};

// `words` is the line split at blanks.
using ScriptCommand = std::function<ScriptCommandResult(const std::vector<std::string>& words, std::ostream& out)>;

void register_script_command(ScriptCommand command);
const std::vector<ScriptCommand>& script_commands();

}  // namespace nc
