// Connects the reference pages to Navcomputer's start-up.

#include <QCoreApplication>

#include "navcomputer/pages/perf/ref/ref_pages.h"

namespace {

void install_ref_pages() { nc::register_ref_pages(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_ref_pages)
