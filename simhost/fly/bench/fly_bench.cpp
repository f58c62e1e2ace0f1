// The short flight as a benchmark: its wall time and how many times faster
// than real time it flies (simulated seconds over wall seconds), the
// simulator stand-in and Navcomputer pinned to one core together.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fsys = std::filesystem;

// "fly short: simulated 0:40:56 in 63.8 s of wall time, ..." -> seconds simulated.
double simulated_seconds(const std::string& out) {
    const auto at = out.find("simulated ");
    int h = 0, m = 0, s = 0;
    if (at == std::string::npos || std::sscanf(out.c_str() + at, "simulated %d:%d:%d", &h, &m, &s) != 3) return 0;
    return h * 3600.0 + m * 60.0 + s;
}

void BM_ShortFlight(benchmark::State& state) {
    const fsys::path out_dir = fsys::temp_directory_path() / ("fly_bench_" + std::to_string(::getpid()));
    const std::string pin = ::access("/usr/bin/taskset", X_OK) == 0 ? "/usr/bin/taskset -c 0 " : "";
    const std::string cmd = "AV_NAMESPACE=flybench" + std::to_string(::getpid()) + " QT_QPA_PLATFORM=offscreen " + pin + "'" +
                            FLY_PROGRAM + "' '" + FLY_FLIGHTS + "/short.flight' --simroot '" + FLY_SIMROOT + "' --out '" +
                            out_dir.string() + "' 2>/dev/null";
    double simulated = 0, wall = 0;
    bool passed = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[1024];
            while (std::fgets(buf, sizeof buf, p)) out += buf;
            passed = ::pclose(p) == 0;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        simulated += simulated_seconds(out);
        wall += seconds;
    }
    fsys::remove_all(out_dir);
    state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["times_real_time"] = wall > 0 ? simulated / wall : 0;
    state.counters["passed"] = passed ? 1 : 0;
    if (simulated == 0) state.SkipWithError("the flight did not fly (is the simulator root laid out?)");
}
BENCHMARK(BM_ShortFlight)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
