// Gives the chart view its symbols, north arrow and label once the
// application object exists.

#include <QCoreApplication>

#include "navcomputer/extras/chart_symbols.h"

namespace {
void install() { nc::install_chart_symbols(); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
