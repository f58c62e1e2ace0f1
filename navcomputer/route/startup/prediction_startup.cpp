// Connects the runway legs, the performance formulas and the predictions to
// Navcomputer's start-up: the predictions and ETAs join the route and the
// cycle, the ECON speeds end the start values, and the runner takes the
// arrival-runway commands.

#include <QCoreApplication>

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/core/script_commands.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/runway_commands.h"

namespace {

void install_predictions_part() {
  nc::install_predictions();
  nc::register_update("update_eta", nc::update_eta);
  nc::install_perf_formulas();
  nc::register_script_command([](const std::vector<std::string>& words, std::ostream& out) {
    switch (nc::run_runway_command(words, out)) {
      case nc::CommandResult::Done: return nc::ScriptCommandResult::done;
      case nc::CommandResult::Failed: return nc::ScriptCommandResult::failed;
      case nc::CommandResult::Unknown: break;
    }
    return nc::ScriptCommandResult::unknown;
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_predictions_part)
