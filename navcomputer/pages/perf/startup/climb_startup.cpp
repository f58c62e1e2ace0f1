// Connects the CLB page to Navcomputer's start-up.

#include <QCoreApplication>

#include "navcomputer/pages/perf/climb/climb.h"

namespace {

void install_climb_pages() { nc::register_climb_pages(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_climb_pages)
