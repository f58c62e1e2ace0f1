// Gives Navcomputer its extras once the application object exists: the chart
// view's symbols, north arrow and label, the help box's paging, the splash
// and the screen helpers.

#include <QCoreApplication>

#include "navcomputer/extras/cdu_menu.h"
#include "navcomputer/extras/chart_symbols.h"
#include "navcomputer/extras/exit_overlay.h"
#include "navcomputer/extras/help.h"
#include "navcomputer/extras/screen_scaling.h"
#include "navcomputer/extras/splash.h"
#include "navcomputer/core/extras_standins.h"

namespace {

void install_extras() {
  nc::install_chart_symbols();
  nc::install_help();
  nc::install_cdu_menu();
  nc::install_exit_overlay();
  nc::ExtrasSlots& s = nc::extras_slots();
  s.is_small_fonts = nc::extras::is_small_fonts;
  s.load_splash = nc::extras::load_splash;
  s.unload_splash = nc::extras::unload_splash;
  s.show_splash = nc::extras::show_splash;
  s.show_splash_at = nc::extras::show_splash_at;
  s.splash_size = nc::extras::splash_size;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_extras)
