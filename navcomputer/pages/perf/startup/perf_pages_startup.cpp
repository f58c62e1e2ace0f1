// Hands the performance pages' routines and keys to the frame at start-up.

#include <QCoreApplication>

#include "navcomputer/pages/perf/cruise_figures.h"
#include "navcomputer/pages/perf/cruise_page.h"
#include "navcomputer/pages/perf/descent_page.h"
#include "navcomputer/pages/perf/perf_limits_page.h"

namespace {

void install_perf_pages() {
  nc::register_perf_limits_page();
  nc::register_cruise_figures();
  nc::register_cruise_page();
  nc::register_descent_page();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_perf_pages)
