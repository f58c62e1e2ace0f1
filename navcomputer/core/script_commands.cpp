#include "navcomputer/core/script_commands.h"

namespace nc {

namespace {
std::vector<ScriptCommand>& registry() {
  static std::vector<ScriptCommand> commands;
  return commands;
}
}  // namespace

void register_script_command(ScriptCommand command) { registry().push_back(std::move(command)); }

const std::vector<ScriptCommand>& script_commands() { return registry(); }

}  // namespace nc
