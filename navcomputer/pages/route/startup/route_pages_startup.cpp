// Connects the route pages to Navcomputer's start-up: once the application
// object exists, their routines and keys are registered.

#include <QCoreApplication>

#include "navcomputer/pages/route/route_pages.h"

namespace {

void install_route_pages() { nc::register_route_pages(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route_pages)
