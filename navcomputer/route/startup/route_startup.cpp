// Connects the route to Navcomputer's start-up: once the application
// object exists, the route's hooks and services are installed.

#include <QCoreApplication>

#include "navcomputer/route/route_export.h"

namespace {

void install_route() { nc::install_route_hooks(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route)
