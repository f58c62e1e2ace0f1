// Connects the terminal-area pages to Navcomputer's start-up: once the
// application object exists, their routines and keys are registered.

#include <QCoreApplication>

#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"

namespace {

void install_terminal_pages() { nc::register_fix_info_page(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_terminal_pages)
