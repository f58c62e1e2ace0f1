// One TO entry that expands airway V16 from BOS to PRX into the route
// KBOS - KDFW of the world database: the airway load, the fix lookups, the
// insertions with the duplicate pass, the recompute and the rows.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/route/route_keys.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/route_lists.h"

namespace {

std::filesystem::path data_folder() {
  const char* env = std::getenv("AV_SIMROOT");
  const std::filesystem::path root = env ? std::filesystem::path(env) : std::filesystem::path(NAVDATA_SIMROOT);
  return root / "Skyrail Software" / "Waypoint Navigator" / "Data";
}

void type_and_press(const char* text, void (*key)()) {
  nc::g_frame.current_page = 100;
  nc::g_frame.scratchpad = text;
  key();
  if (nc::g_plan.point_count >= 1) nc::g_fmc.route_built = nc::kTrue;
}

// Everything the entry changes, to start each round from the same state.
struct State {
  nc::FlightPlan plan = nc::g_plan;
  nc::FmcState fmc = nc::g_fmc;
  nc::EntryFlags flags = nc::g_flags;
  std::array<rt::FixedString<8>, nc::kRteColumnSlots> via = nc::g_rte_via_column;
  decltype(nc::g_rte_to_column) to = nc::g_rte_to_column;
  std::int32_t created = nc::g_created_waypoint_count;
  void restore() const {
    nc::g_plan = plan;
    nc::g_fmc = fmc;
    nc::g_flags = flags;
    nc::g_rte_via_column = via;
    nc::g_rte_to_column = to;
    nc::g_created_waypoint_count = created;
  }
};

void BM_AirwayEntryV16(benchmark::State& state) {
  nc::nav_database() = nc::NavDatabase(data_folder());
  nc::nav_database().load_all();
  nc::g_fmc = nc::FmcState{};
  nc::apply_start_values(nc::g_fmc);
  nc::g_plan = nc::FlightPlan{};
  for (std::size_t i = 0; i < nc::kPlanPoints; ++i) nc::clear_point(nc::g_plan, i);
  type_and_press("KBOS", nc::route_lsk_1l);
  type_and_press("KDFW", nc::route_lsk_1r);
  type_and_press("BOS", nc::route_lsk_4r);
  type_and_press("V16", nc::route_lsk_5l);
  const State before;
  int points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before.restore();
    nc::g_frame.current_page = 100;
    nc::g_frame.scratchpad = "PRX";
    state.ResumeTiming();
    nc::route_lsk_5r();
    points = nc::g_plan.point_count;
    benchmark::DoNotOptimize(nc::g_route_rows.row_count);
  }
  state.counters["points"] = points;
  if (points < 80) state.SkipWithError("the airway was not expanded");
}
BENCHMARK(BM_AirwayEntryV16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
