// Connects the navigation database to Navcomputer's start-up: once the
// application object exists, the frame's database hook is installed; the
// frame calls it at its place in the start-up order.

#include <QCoreApplication>
#include <QStringList>

#include <filesystem>

#include "navcomputer/core/frame_hooks.h"
#include "platform/winsys/paths.h"
#include "navcomputer/navdata/nav_globals.h"

namespace {

// The folder the program was started from, as the start-up reads its
// settings and copies the variation grid there: the path it was started
// by, not the one a link leads to (the simulator root a program is started
// in may link to the files of another).
std::filesystem::path started_folder() { return ws::started_program_folder(); }

void install_navdata_hooks() {
    nc::hooks().load_databases = [] { nc::load_navigation_database(started_folder()); };
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_navdata_hooks)
