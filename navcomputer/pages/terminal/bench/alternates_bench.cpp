// The nearest-airport scan over the laid-out world database.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/terminal/alternates/alternates.h"

namespace {

void BM_NearestAirports(benchmark::State& state) {
  // The AV_SIMROOT environment variable, when set, takes the place of the simulator root fixed at
  // build time.
  const char* env = std::getenv("AV_SIMROOT");
  const std::filesystem::path root = env ? std::filesystem::path(env) : std::filesystem::path(ALTERNATES_SIMROOT);
  // Static, because the benchmark library may enter this function several times and for both
  // arguments. The first entry loads the database and later ones find it filled.
  static nc::NavDatabase db(root / "Skyrail Software" / "Waypoint Navigator" / "Data");
  if (db.airports.empty()) db.load_all();
  if (db.airports.empty()) {
    state.SkipWithError("no world database");
    return;
  }
  std::array<nc::AlternateEntry, 5> rows{};
  for (auto _ : state) {
    // Frankfurt (dense), or the middle of the Pacific (nothing near).
    auto index = state.range(0) == 0 ? nc::scan_nearest(db.airports, 50.0333f, 8.5706f, rows)
                                     : nc::scan_nearest(db.airports, 0.0f, -150.0f, rows);
    benchmark::DoNotOptimize(index);
  }
  // Reported beside the time, so that results from databases of different sizes are not compared
  // as equals.
  state.counters["airports"] = static_cast<double>(db.airports.size());
}
BENCHMARK(BM_NearestAirports)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
