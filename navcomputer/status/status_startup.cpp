// Connects the status updates, the FSUIPC link and the gate jump to the
// program's start-up.
#include <QCoreApplication>

#include "navcomputer/link/fsuipc_link.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/route/gate_jump.h"

namespace {

void install_status() {
  nc::register_status_updates();
  nc::install_fsuipc_hooks();
  nc::key_services().jump_to_gate = [] { nc::jump_to_gate(); };
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_status)
