// Gives the CDU window its extras once the application object exists: the
// chart view's symbols, north arrow and label, and the help box's paging.

#include <QCoreApplication>

#include "navcomputer/extras/chart_symbols.h"
#include "navcomputer/extras/help.h"

namespace {
void install() {
  nc::install_chart_symbols();
  nc::install_help();
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
