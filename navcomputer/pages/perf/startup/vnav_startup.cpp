// Connects the VNAV profile engine to Navcomputer's start-up: the route's
// recompute calls it through the route services.

#include <QCoreApplication>

#include "navcomputer/pages/perf/vnav/vnav_profile.h"

namespace {

void install_vnav() { nc::vnav::install_vnav_services(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_vnav)
