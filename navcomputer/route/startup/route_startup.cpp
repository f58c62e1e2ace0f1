// Connects the route to Navcomputer's start-up: once the application
// object exists, the route's hooks and services are installed.

#include <QCoreApplication>

#include "navcomputer/core/script_commands.h"
#include "navcomputer/route/fs_plan_import.h"
#include "navcomputer/route/gate_jump.h"
#include "navcomputer/route/route_commands.h"
#include "navcomputer/route/route_export.h"

namespace {

void install_route() {
  nc::install_route_hooks();
  nc::import_fs_plan_service() = nc::import_fs_plan;
  nc::register_script_command([](const std::vector<std::string>& words, std::ostream& out) {
    switch (nc::run_route_command(words, out)) {
      case nc::CommandResult::Done: return nc::ScriptCommandResult::done;
      case nc::CommandResult::Failed: return nc::ScriptCommandResult::failed;
      case nc::CommandResult::Unknown: break;
    }
    return nc::ScriptCommandResult::unknown;
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route)
