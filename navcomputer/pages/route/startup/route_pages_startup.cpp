// Connects the route pages to Navcomputer's start-up: once the application
// object exists, their routines and keys are registered, and the plan files
// are tied to the program's folder and its link to the gauge.

#include <QCoreApplication>

#include "navcomputer/frame/app.h"
#include "navcomputer/frame/config.h"
#include "navcomputer/frame/link.h"
#include "navcomputer/pages/route/import_export_page.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/pages/route/selection_page.h"
#include "navcomputer/route/fs_plan_import.h"
#include "navcomputer/route/saved_plan_file.h"

namespace {

nc::GaugeLink* linked_link() {
  nc::GaugeLink* link = nc::program_link();
  return link != nullptr && link->all_linked() ? link : nullptr;
}

std::string saved_plan_path(const std::string& name) {
  return nc::program_folder() + "\\Saved Plans\\" + name + ".fmc";
}

constexpr const char* kBlocks[] = {"Change", "Performance", "Panel", "FltPlan"};

bool save_plan(const std::string& name) {
  nc::GaugeLink* link = linked_link();
  // While linked the plan stores the blocks as they are now.
  if (link != nullptr)
    for (const char* block : kBlocks) link->map_shared_block(nc::BlockMode::Refresh, block);
  return nc::save_fmc_file(saved_plan_path(name), link == nullptr);
}

void load_plan(const std::string& name) {
  if (!nc::load_fmc_file(saved_plan_path(name))) return;
  nc::g_route_page_state.legs_entry_point = nc::g_plan.plan_current_point;
  if (nc::GaugeLink* link = linked_link()) {
    for (const char* block : kBlocks) link->map_shared_block(nc::BlockMode::Write, block);
    for (const char* block : kBlocks) link->map_shared_block(nc::BlockMode::Refresh, block);
  }
}

void install_route_pages() {
  nc::register_route_pages();
  nc::selection_hooks().import_fs_plan = nc::import_fs_plan;
  nc::selection_hooks().load_fmc_file = load_plan;
  nc::save_fmc_file_service() = save_plan;
  nc::window_scale_source() = [] { return nc::g_settings.window_scale; };
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route_pages)
