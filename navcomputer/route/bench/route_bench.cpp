// The recompute of a full route on the world database, and an insertion
// near the start of a long route.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/fs_plan_import.h"
#include "navcomputer/route/saved_plan_file.h"
#include "platform/runtime/fixed_text.h"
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

// A simulator plan of 99 waypoints (TOC and TOD lines besides) on the world
// table's first and last airports.
std::string plan99_text() {
  const nc::FlightPlan route = world_route(98);
  auto coord = [](float v, char pos, char neg) {
    const float a = v < 0 ? -v : v;
    const int d = static_cast<int>(a);
    return std::string(1, v < 0 ? neg : pos) + std::to_string(d) + "* " + std::to_string((a - d) * 60) + "'";
  };
  auto airport = [&](const nc::RouteEnd& e, float lat, float lon) {
    return std::string(e.icao.view()) + ", " + coord(lat, 'N', 'S') + ", " + coord(lon, 'E', 'W') + ", +000100.00";
  };
  std::string text = "[flightplan]\r\ndeparture_id=" + airport(route.origin, route.wpt_lat[0], route.wpt_lon[0]) +
                     "\r\ndestination_id=" + airport(route.destination, route.wpt_lat[98], route.wpt_lon[98]) + "\r\n";
  int line = 0;
  for (std::size_t i = 0; i <= 98; ++i) {
    if (i == 1 || i == 98)
      text += "waypoint." + std::to_string(line++) + "=" + (i == 1 ? "TOC" : "TOD") + ", U, N1* 0.00', E1* 0.00', +0,\r\n";
    text += "waypoint." + std::to_string(line++) + "=" + std::string(rt::trim(route.wpt_ident[i].view())) + ", I, " +
            coord(route.wpt_lat[i], 'N', 'S') + ", " + coord(route.wpt_lon[i], 'E', 'W') + ", +000000.00, J" +
            std::to_string(i) + "\r\n";
  }
  return text;
}

// The plan's file read, checked, imported and recomputed.
void import_plan_file(benchmark::State& state, const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() / ("import-bench-" + std::to_string(::getpid()) + ".pln");
  std::ofstream(path, std::ios::binary) << text;
  nc::g_flags.crz_alt_entered = nc::kFalse;
  for (auto _ : state) {
    if (!nc::import_fs_plan(path.string())) state.SkipWithError("plan refused");
    benchmark::DoNotOptimize(nc::g_plan.point_count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  std::filesystem::remove(path);
}

void BM_ImportFsPlan99(benchmark::State& state) {
  load_world();
  import_plan_file(state, plan99_text());
}
BENCHMARK(BM_ImportFsPlan99)->Unit(benchmark::kMicrosecond);

// The same plan grown to about N KB by keys of its own under [flightplan]
// (a plan file may have up to 1 MiB): the whole import, file read included.
void BM_ImportFsPlanOfKilobytes(benchmark::State& state) {
  load_world();
  std::string text = plan99_text();
  const auto bytes = static_cast<std::size_t>(state.range(0)) * 1024;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += "extra." + std::to_string(i) + "=1\r\n";
  import_plan_file(state, text);
}
BENCHMARK(BM_ImportFsPlanOfKilobytes)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

// A plan file of many keys under [flightplan] (up to the 1 MiB a file may
// have): the departure and destination, a route of two waypoints, and
// distinct keys besides, read and checked.  The time grows with the keys
// (each is found at once, never checked against every earlier one): the
// complexity the run reports is N, not N squared.
void BM_ReadFsPlanOfManyKeys(benchmark::State& state) {
  const auto keys = static_cast<std::size_t>(state.range(0));
  std::string text =
      "[flightplan]\r\ndeparture_id=EDDF, N50* 2.00', E8* 34.00', +000364.00\r\n"
      "destination_id=EDDM, N48* 21.00', E11* 47.00', +001487.00\r\n"
      "waypoint.0=EDDF, A, N50* 2.00', E8* 34.00', +000364.00,\r\n"
      "waypoint.1=EDDM, A, N48* 21.00', E11* 47.00', +001487.00,\r\n";
  for (std::size_t i = 0; i < keys; ++i) text += "extra." + std::to_string(i) + "=1\r\n";
  for (auto _ : state) {
    std::string fault;
    const auto plan = nc::read_fs_plan(text, &fault);
    if (!plan) state.SkipWithError(fault.c_str());
    benchmark::DoNotOptimize(plan);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(keys));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadFsPlanOfManyKeys)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

// Saving and loading a plan of a full route with holds (file write and
// read included; the load checks and applies the whole file).
void BM_SavePlan(benchmark::State& state) {
  load_world();
  nc::g_plan = world_route(99);
  nc::build_legs_list();
  const auto path = std::filesystem::temp_directory_path() / ("plan-bench-" + std::to_string(::getpid()) + ".fmc");
  for (auto _ : state) {
    if (!nc::save_fmc_file(path.string(), false)) state.SkipWithError("save failed");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SavePlan)->Unit(benchmark::kMicrosecond);

void BM_LoadPlan(benchmark::State& state) {
  load_world();
  nc::g_plan = world_route(99);
  nc::build_legs_list();
  const auto path = std::filesystem::temp_directory_path() / ("plan-bench-" + std::to_string(::getpid()) + ".fmc");
  nc::save_fmc_file(path.string(), false);
  for (auto _ : state) {
    if (!nc::load_fmc_file(path.string())) state.SkipWithError("load refused");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadPlan)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
