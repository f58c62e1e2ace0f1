// Costs of the profile functions: on a file the size of an aircraft.cfg, and
// the reads of a program's start-up on a file just within the size limit of
// a profile (1 MB, parsed) and on one of 100 MB (refused unread).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/winsys/paths.h"
#include "platform/winsys/profile.h"
#include "platform/winsys/profile_cache.h"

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
    explicit TempFile(const std::string& text = aircraft_cfg()) {
        std::filesystem::create_directories(dir);
        std::ofstream(file, std::ios::binary) << text;
        // Older than any read, as a file on disk before the program starts.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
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

// A configuration file of about `megabytes` MB (a little under it): filler
// sections first, the sections a program reads at its end.
std::string large_config(int megabytes) {
    std::string text;
    const std::size_t size = (static_cast<std::size_t>(megabytes) << 20) - 8192;
    text.reserve(size + 4096);
    for (int s = 0; text.size() < size; ++s) {
        text += "[FILLER_" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 200; ++k)
            text += "entry_" + std::to_string(k) + "=" + std::to_string(s) + "," + std::to_string(k) + ",0.25,text\r\n";
    }
    for (const char* section : {"FMC_SIZE", "FMC_STARTUP", "FMC_MAIN", "FMC_AUTOPILOT", "FMC_WEIGHTS"}) {
        text += "[" + std::string(section) + "]\r\n";
        for (int k = 0; k < 6; ++k) text += "Key" + std::to_string(k) + "=" + std::to_string(k * 7) + "\r\n";
    }
    return text;
}

// The 29 key reads of a program's start-up, the first of them on a file not
// read before.
void BM_StartupReads(benchmark::State& state) {
    static std::map<int, std::string> texts;
    const int megabytes = static_cast<int>(state.range(0));
    if (!texts.count(megabytes)) texts[megabytes] = large_config(megabytes);
    TempFile tmp(texts[megabytes]);
    const std::string file = tmp.file.string();
    const char* sections[] = {"FMC_SIZE", "FMC_STARTUP", "FMC_MAIN", "FMC_AUTOPILOT", "FMC_WEIGHTS"};
    for (auto _ : state) {
        ws::drop_profile_cache();
        for (int read = 0; read < 29; ++read)
            benchmark::DoNotOptimize(ws::get_profile_int(file, sections[read % 5], "Key" + std::to_string(read % 6), 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts[megabytes].size()));
}
BENCHMARK(BM_StartupReads)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// Station loads read one key at a time until one is missing, as the
// weights are read from an aircraft.cfg.
void BM_StationLoads(benchmark::State& state) {
    const int stations = static_cast<int>(state.range(0));
    std::string text = "[WEIGHT_AND_BALANCE]\r\nempty_weight=24690\r\n";
    for (int n = 0; n < stations; ++n) text += "station_load." + std::to_string(n) + "=170, 11, -1.5, 0\r\n";
    TempFile tmp(text);
    const std::string file = tmp.file.string();
    for (auto _ : state) {
        ws::drop_profile_cache();
        int n = 0;
        while (ws::profile_value(file, "WEIGHT_AND_BALANCE", "station_load." + std::to_string(n))) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_StationLoads)->Arg(25)->Arg(4000)->Unit(benchmark::kMillisecond);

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
