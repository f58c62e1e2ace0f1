// Start-up load of the world database against a plain read of the same
// bytes, and the lookups on it.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>

#include "navcomputer/navdata/input_file.h"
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
// One load in a fresh heap, as at program start: run alone in its own
// process (--benchmark_filter=BM_StartupLoad/once); compare with
// BM_ReadSameBytes/once.
BENCHMARK(BM_StartupLoad)->Name("BM_StartupLoad/once")->Iterations(1)->Unit(benchmark::kMillisecond);

// Each reader alone.
void BM_Reader(benchmark::State& state, void (nc::NavDatabase::*reader)()) {
    for (auto _ : state) {
        nc::NavDatabase db(data_folder());
        (db.*reader)();
        benchmark::DoNotOptimize(db.errors.data());
    }
}
BENCHMARK_CAPTURE(BM_Reader, airports, &nc::NavDatabase::load_airports)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Reader, intersections, &nc::NavDatabase::load_intersections)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Reader, vors, &nc::NavDatabase::load_vors)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Reader, ndbs, &nc::NavDatabase::load_ndbs)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Reader, ident_indexes, &nc::NavDatabase::load_ident_indexes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Reader, airway_index, &nc::NavDatabase::load_airway_index)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Reader, vspeed_tables, &nc::NavDatabase::load_vspeed_tables)->Unit(benchmark::kMicrosecond);

// The same bytes the start-up readers read, into memory and nothing else:
// every file whole except the airway file, of which only the header and
// index. The bytes are kept until all are read, as the tables are.
void BM_ReadSameBytes(benchmark::State& state) {
    using namespace nc::dbfile;
    const std::string_view files[] = {cdu_keys, region_letters, vspeeds, airports, vors, ndbs, intersections,
                                      ident_indexes};
    for (auto _ : state) {
        std::size_t total = 0;
        std::vector<std::vector<std::uint8_t>> kept;
        for (auto f : files)
            if (auto bytes = nc::read_whole_file(data_folder() / f)) {
                total += bytes->size();
                kept.push_back(std::move(*bytes));
            }
        const nc::InputFile awy(data_folder() / airways, nc::record_file_max_size);
        std::int32_t length = 0;
        if (awy.read_at(0, &length, 4) && length > 0) {
            std::string index(static_cast<std::size_t>(length), '\0');
            awy.read_at(12, index.data(), index.size());
            total += index.size();
            benchmark::DoNotOptimize(index.data());
        }
        benchmark::DoNotOptimize(kept.data());
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadSameBytes)->Name("BM_ReadSameBytes/once")->Iterations(1)->Unit(benchmark::kMillisecond);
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

// The tables are built once per process. Between iterations, freed table
// memory would go back to the kernel and every iteration would pay for the
// first touch of ~4.5 MB of fresh pages, which the plain-read baseline
// escapes by reusing its buffers; keeping freed memory in the heap makes
// both measure reading and decoding. Set NAVDATA_BENCH_DEFAULT_MALLOC=1 to
// measure with the allocator's defaults.
int main(int argc, char** argv) {
    if (!std::getenv("NAVDATA_BENCH_DEFAULT_MALLOC")) {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
