// Connects the terminal pages to Navcomputer's start-up: once the
// application object exists, their routines, keys and readers are
// registered.

#include <QCoreApplication>

#include "navcomputer/pages/terminal/terminal_pages.h"

namespace {

void install_terminal_pages() { nc::register_terminal_pages(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_terminal_pages)
