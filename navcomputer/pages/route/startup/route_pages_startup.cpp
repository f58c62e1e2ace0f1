// Connects the route pages to Navcomputer's start-up: once the application
// object exists, their routines and keys are registered.

#include <QCoreApplication>

#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/pages/route/selection_page.h"
#include "navcomputer/route/fs_plan_import.h"

namespace {

void install_route_pages() {
  nc::register_route_pages();
  nc::selection_hooks().import_fs_plan = nc::import_fs_plan;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route_pages)
