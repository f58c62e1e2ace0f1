// Connects the preflight pages to Navcomputer's start-up: once the
// application object exists, their routines and keys are registered.

#include <QCoreApplication>

#include "navcomputer/pages/perf/preflight_pages.h"

namespace {

void install_preflight_pages() { nc::register_preflight_pages(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_preflight_pages)
