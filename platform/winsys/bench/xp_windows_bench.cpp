// Cost of the look-ups Navcomputer's 100 ms watch and the link cycles make:
// FindWindow by title among some windows, and an atom look-up.
#include "platform/winsys/atoms.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Builds the windows and the atom for one benchmark and takes them down again: the windows are
// shut down before their runtime folder is removed.
struct Registry {
    explicit Registry(int windows) {
        // The process id in the namespace keeps overlapping runs apart. It is set before the first
        // window is created, so that every window and the atom land in it.
        ws::setNamespace(std::string("benchxp").append(std::to_string(getpid())));
        for (int i = 0; i < windows; ++i)
            ws::CreateWindow({.className = std::string("C").append(std::to_string(i)),
                              .title = std::string("W").append(std::to_string(i))});
        // The window looked for is created after the fillers, so Arg(64) searches among 65
        // windows.
        ws::CreateWindow({.className = "ThunderRT6FormDC", .title = "ATR FMC"});
        ws::GlobalAddAtom("QNVLINKFMC");
    }
    ~Registry() {
        ws::ShutdownWindows();
        std::filesystem::remove_all(ws::runtimeFolder());
    }
};

void BM_FindWindowByTitle(benchmark::State& state) {
    // Built before the loop, so the set-up is not timed.
    Registry reg(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ws::FindWindow(std::nullopt, "ATR FMC"));
}
BENCHMARK(BM_FindWindowByTitle)->Arg(8)->Arg(64);

void BM_GlobalFindAtom(benchmark::State& state) {
    Registry reg(0);
    for (auto _ : state) benchmark::DoNotOptimize(ws::GlobalFindAtom("QNVLINKFMC"));
}
BENCHMARK(BM_GlobalFindAtom);

} // namespace

BENCHMARK_MAIN();
