// Connects the hold pages to Navcomputer's start-up: once the application
// object exists, the page, its keys and the EXEC build are registered.

#include <QCoreApplication>

#include "navcomputer/pages/terminal/rte_hold_page.h"

namespace {

void install_hold_pages() { nc::register_hold_pages(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_hold_pages)
