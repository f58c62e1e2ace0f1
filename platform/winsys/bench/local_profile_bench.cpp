// Costs of the profile functions on a file the size of an aircraft.cfg.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"

namespace {

std::string aircraft_cfg() {
    std::string text = "[fltsim.0]\r\ntitle=ATR 42-300\r\nsim=ATR42\r\n\r\n";
    for (int s = 0; s < 30; ++s) {
        text += "[SECTION_" + std::to_string(s) + "] // generated\r\n";
        for (int k = 0; k < 12; ++k)
            text += "key_" + std::to_string(k) + " = " + std::to_string(s * k) + ".0, 1.5, -2.0 // note\r\n";
        text += "\r\n";
    }
    text += "[WEIGHT_AND_BALANCE]\r\nempty_weight = 24690.0 // basic\r\n";
    for (int n = 0; n < 25; ++n)
        text += "station_load." + std::to_string(n) + " = \"170.00, 11.00, -1.50, 0.00, Row\"\r\n";
    return text;
}

struct TempFile {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ws_bench_" + std::to_string(::getpid()));
    std::filesystem::path file = dir / "Aircraft.cfg";
    TempFile() {
        std::filesystem::create_directories(dir);
        std::ofstream(file, std::ios::binary) << aircraft_cfg();
    }
    ~TempFile() { std::filesystem::remove_all(dir); }
};

void BM_DocumentGetLastSection(benchmark::State& state) {
    const ws::IniDocument doc{aircraft_cfg()};
    for (auto _ : state) benchmark::DoNotOptimize(doc.get("weight_and_balance", "station_load.24"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.bytes().size()));
}
BENCHMARK(BM_DocumentGetLastSection);

void BM_GetProfileIntFromFile(benchmark::State& state) {
    TempFile tmp;
    const std::string file = tmp.file.string();
    for (auto _ : state)
        benchmark::DoNotOptimize(ws::get_profile_int(file, "WEIGHT_AND_BALANCE", "station_load.24", 0));
}
BENCHMARK(BM_GetProfileIntFromFile);

void BM_ResolveMixedCasePath(benchmark::State& state) {
    TempFile tmp;
    const std::string path = (tmp.dir / "AIRCRAFT.CFG").string();
    for (auto _ : state) benchmark::DoNotOptimize(ws::resolve_path(path));
}
BENCHMARK(BM_ResolveMixedCasePath);

void BM_WriteProfileString(benchmark::State& state) {
    TempFile tmp;
    const std::string file = tmp.file.string();
    int n = 0;
    for (auto _ : state)
        ws::write_profile_string(file, "WEIGHT_AND_BALANCE", "station_load.3", std::to_string(n++ % 1000) + ", 11");
}
BENCHMARK(BM_WriteProfileString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
