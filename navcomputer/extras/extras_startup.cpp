// Connects the splash and the screen helpers to Navcomputer's start-up.

#include <QCoreApplication>

#include "navcomputer/extras/screen_scaling.h"
#include "navcomputer/extras/splash.h"
#include "navcomputer/frame/extras_standins.h"

namespace {

void install_extras() {
  nc::ExtrasSlots& s = nc::extras_slots();
  s.is_small_fonts = nc::extras::is_small_fonts;
  s.load_splash = nc::extras::load_splash;
  s.unload_splash = nc::extras::unload_splash;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_extras)
