// The recompute of a full route on the world database, and an insertion
// near the start of a long route.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "navcomputer/frame/fmc_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"

namespace {

std::filesystem::path data_folder() {
  const char* env = std::getenv("AV_SIMROOT");
  const std::filesystem::path root = env ? std::filesystem::path(env) : std::filesystem::path(NAVDATA_SIMROOT);
  return root / "Skyrail Software" / "Waypoint Navigator" / "Data";
}

void load_world() {
  static bool loaded = false;
  if (loaded) return;
  nc::nav_database() = nc::NavDatabase(data_folder());
  nc::nav_database().load_all();
  loaded = true;
}

// A route of `last` + 1 points: the first and last airports of the world
// table and intersections of the table in between, at distinct places.
nc::FlightPlan world_route(int last) {
  const auto& db = nc::nav_database();
  nc::FlightPlan p;
  for (std::size_t i = 0; i < nc::kPlanPoints; ++i) nc::clear_point(p, i);
  const auto& a = db.airports.front();
  const auto& b = db.airports.back();
  p.origin.icao = a.icao.view();
  p.destination.icao = b.icao.view();
  const std::size_t step = db.intersections.size() / static_cast<std::size_t>(last + 1);
  for (int i = 0; i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const auto& x = db.intersections[u * step];
    p.wpt_ident[u] = x.ident.view();
    p.wpt_lat[u] = x.lat;
    p.wpt_lon[u] = x.lon;
    p.wpt_via[u] = "DIRECT";
    p.wpt_type[u] = "ISC";
  }
  p.wpt_ident[0] = a.icao.view();
  p.wpt_ident[static_cast<std::size_t>(last)] = b.icao.view();
  p.point_count = static_cast<std::int16_t>(last);
  p.plan_current_point = 1;
  return p;
}

void BM_RecomputeFullRoute(benchmark::State& state) {
  load_world();
  nc::g_plan = world_route(99);
  nc::g_hold_count = 5;
  for (int k = 0; k < 5; ++k) {
    nc::g_holds[static_cast<std::size_t>(k)] = nc::HoldRecord{};
    nc::g_holds[static_cast<std::size_t>(k)].hold_fix = nc::g_plan.wpt_ident[static_cast<std::size_t>(10 + 15 * k)];
    nc::g_holds[static_cast<std::size_t>(k)].plan_index = static_cast<std::int16_t>(10 + 15 * k);
  }
  nc::g_flags.crz_alt_entered = nc::kTrue;
  nc::g_fmc.crz_alt = 20000;
  for (auto _ : state) {
    nc::recompute_route();
    benchmark::DoNotOptimize(nc::g_legs.legs_count);
  }
  nc::g_hold_count = 0;
}
BENCHMARK(BM_RecomputeFullRoute)->Unit(benchmark::kMicrosecond);

void BM_InsertAtOneOf98(benchmark::State& state) {
  load_world();
  const nc::FlightPlan route = world_route(97);
  nc::g_plan = route;
  nc::build_legs_list();
  nc::g_flags.crz_alt_entered = nc::kFalse;
  nc::g_waypoint_candidates.reset();
  nc::g_waypoint_candidates.entries.push_back(
      {static_cast<std::int32_t>(nc::nav_database().intersections.size() / 3), nc::candidate_intersection});
  nc::g_waypoint_candidates.candidate_count = 1;
  for (auto _ : state) {
    state.PauseTiming();
    nc::g_plan = route;
    state.ResumeTiming();
    nc::insert_waypoint(0, 1, "DIRECT", 0, 0, "N");
    benchmark::DoNotOptimize(nc::g_plan.point_count);
  }
}
BENCHMARK(BM_InsertAtOneOf98)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
