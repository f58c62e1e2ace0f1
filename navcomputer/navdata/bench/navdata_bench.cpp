// Start-up load of the world database against a plain read of the same
// bytes, and the lookups on it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "navcomputer/navdata/lookup.h"

namespace {

std::filesystem::path simroot() {
    const char* env = std::getenv("AV_SIMROOT");
    return env ? std::filesystem::path(env) : std::filesystem::path(NAVDATA_SIMROOT);
}

std::filesystem::path data_folder() { return simroot() / "Skyrail Software" / "Waypoint Navigator" / "Data"; }

const nc::NavDatabase& world() {
    static const nc::NavDatabase db = [] {
        nc::NavDatabase d(data_folder());
        d.load_all();
        return d;
    }();
    return db;
}

void BM_StartupLoad(benchmark::State& state) {
    for (auto _ : state) {
        nc::NavDatabase db(data_folder());
        db.load_all();
        benchmark::DoNotOptimize(db.intersections.data());
    }
}
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMillisecond);

// The same files read into memory and nothing else.
void BM_ReadSameBytes(benchmark::State& state) {
    using namespace nc::dbfile;
    const std::string_view files[] = {cdu_keys, region_letters, vspeeds, airports, vors, ndbs, intersections,
                                      ident_indexes, airways};
    for (auto _ : state) {
        std::size_t total = 0;
        for (auto f : files)
            if (auto bytes = nc::read_whole_file(data_folder() / f)) total += bytes->size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadSameBytes)->Unit(benchmark::kMillisecond);

void BM_FindCandidates(benchmark::State& state, const char* ident) {
    const auto& db = world();
    nc::CandidateList list;
    for (auto _ : state) {
        list.reset();
        nc::find_waypoint_candidates(db, ident, list);
        benchmark::DoNotOptimize(list.entries.data());
    }
}
BENCHMARK_CAPTURE(BM_FindCandidates, three_letters_FFM, "FFM")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindCandidates, five_letters_ALGOI, "ALGOI")->Unit(benchmark::kMicrosecond);

void BM_IsKnownAirport(benchmark::State& state) {
    const auto& db = world();
    for (auto _ : state) benchmark::DoNotOptimize(nc::is_known_airport(db, "YSSY"));
}
BENCHMARK(BM_IsKnownAirport)->Unit(benchmark::kMicrosecond);

void BM_LoadAirway(benchmark::State& state, const char* name) {
    const auto& db = world();
    nc::AirwayResult r;
    r.from_ident = "XXXXX";
    r.to_ident = "YYYYY";
    for (auto _ : state) {
        nc::load_airway(db, name, r);
        benchmark::DoNotOptimize(r.fixes.data());
    }
    state.counters["fixes"] = r.fix_count();
}
BENCHMARK_CAPTURE(BM_LoadAirway, V16, "V16")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadAirway, L607, "L607")->Unit(benchmark::kMicrosecond);

void BM_ReadMagvar(benchmark::State& state) {
    const auto grid = simroot() / "SCENERY" / "magdec.bgl";
    float lat = 50.9f;
    for (auto _ : state) benchmark::DoNotOptimize(nc::read_magvar(grid, lat, 8.7f));
}
BENCHMARK(BM_ReadMagvar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
