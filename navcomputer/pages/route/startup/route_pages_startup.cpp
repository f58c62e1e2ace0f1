// Connects the route pages to Navcomputer's start-up: once the application
// object exists, their routines and keys are registered, and the plan files
// are tied to the program's folder and its link to the gauge.

#include <QCoreApplication>

#include <cstring>
#include <filesystem>
#include <functional>

#include "navcomputer/app/app.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/link/link.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/route/import_export_page.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/pages/route/selection_page.h"
#include "navcomputer/route/clear_route.h"
#include "navcomputer/route/fs_plan_import.h"
#include "navcomputer/route/packed_io.h"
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

// The loaders write the blocks themselves while linked.
void load_plan(const std::filesystem::path& file) {
  if (!nc::load_fmc_file_at(file)) return;
  nc::g_route_page_state.legs_entry_point = nc::g_plan.plan_current_point;
}

bool load_empty_plan() {
  if (!nc::load_empty_fmc(nc::program_folder() + "\\Data\\empty.fmc")) return false;
  nc::g_route_page_state.legs_entry_point = nc::g_plan.plan_current_point;
  return true;
}

// A record of the packed forms as the owner of its plan slot.
template <class R>
nc::SavedPlanSlotOwner record_slot(R& record) {
  return {[&record](std::span<std::byte> slot) {
            nc::packed::Writer w(slot);
            w(record);
          },
          [&record](std::span<const std::byte> slot) {
            nc::packed::Reader r(slot);
            r(record);
          }};
}

// A 16-bit word as the owner of its slot; `take` says whether a loaded
// value is used.
nc::SavedPlanSlotOwner word_slot(std::function<std::int16_t*()> word, bool (*take)(std::int16_t) = nullptr) {
  return {[word](std::span<std::byte> slot) {
            if (std::int16_t* w = word()) std::memcpy(slot.data(), w, 2);
          },
          [word, take](std::span<const std::byte> slot) {
            std::int16_t v = 0;
            std::memcpy(&v, slot.data(), 2);
            std::int16_t* w = word();
            if (w != nullptr && (take == nullptr || take(v))) *w = v;
          }};
}

void own_plan_slots() {
  nc::own_saved_plan_slot("climb_page_state", record_slot(nc::g_clb_page));
  nc::own_saved_plan_slot("cruise_page_state", record_slot(nc::g_crz_page));
  nc::own_saved_plan_slot("descent_page_state", record_slot(nc::g_des_page));
  nc::own_saved_plan_slot("cdu intensity", word_slot([] { return &nc::g_settings.cdu_intensity; },
                                                     [](std::int16_t v) { return v >= 13 && v <= 255; }));
  const auto cycle = [](auto member) {
    return [member]() -> std::int16_t* {
      nc::MainCycle* c = nc::program_cycle();
      return c != nullptr ? &member(*c) : nullptr;
    };
  };
  nc::own_saved_plan_slot("re-read counter",
                          word_slot(cycle([](nc::MainCycle& c) -> std::int16_t& { return c.reload_countdown; }),
                                    [](std::int16_t v) { return v >= -1 && v < 20; }));
  nc::own_saved_plan_slot("clock stall count",
                          word_slot(cycle([](nc::MainCycle& c) -> std::int16_t& { return c.clock_stall_count(); })));
  nc::own_saved_plan_slot("clock last second",
                          word_slot(cycle([](nc::MainCycle& c) -> std::int16_t& { return c.last_sim_second(); })));
  nc::own_saved_plan_slot(
      "cycle current point",
      word_slot(cycle([](nc::MainCycle& c) -> std::int16_t& { return c.previous_current_point; })));
}

void install_route_pages() {
  nc::register_route_pages();
  nc::selection_hooks().import_fs_plan = nc::import_fs_plan_file;
  nc::selection_hooks().load_fmc_file = load_plan;
  nc::save_fmc_file_service() = save_plan;
  nc::window_scale_source() = [] { return nc::g_settings.window_scale; };
  nc::clear_route_hooks().load_empty_fmc = load_empty_plan;
  own_plan_slots();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_route_pages)
