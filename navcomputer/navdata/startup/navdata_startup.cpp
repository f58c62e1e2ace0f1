// Connects the navigation database to Navcomputer's start-up: once the
// application object exists, the frame's database hook is installed; the
// frame calls it at its place in the start-up order.

#include <QCoreApplication>

#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/navdata/nav_globals.h"

namespace {

void install_navdata_hooks() {
    nc::hooks().load_databases = [] {
        nc::load_navigation_database(QCoreApplication::applicationDirPath().toStdString());
    };
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_navdata_hooks)
