// Hands the performance pages' routines and keys to the frame at start-up.

#include <QCoreApplication>

#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/cdu/page_records.h"

#include "navcomputer/pages/perf/cruise_figures.h"
#include "navcomputer/pages/perf/cruise_page.h"
#include "navcomputer/pages/perf/descent_page.h"
#include "navcomputer/pages/perf/perf_limits_page.h"
#include "navcomputer/route/perf_formulas.h"

namespace {

void install_perf_pages() {
  // The CRZ and DES pages start at the ECON speeds of the start values.
  auto before = nc::hooks().init_part_globals;
  nc::hooks().init_part_globals = [before] {
    if (before) before();
    nc::take_econ_page_speeds(nc::econ_speeds(), nc::g_crz_page, nc::g_des_page);
  };
  nc::register_perf_limits_page();
  nc::register_cruise_figures();
  nc::register_cruise_page();
  nc::register_descent_page();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_perf_pages)
