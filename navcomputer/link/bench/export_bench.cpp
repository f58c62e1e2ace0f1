// The cost of one main cycle's block export: a typical cycle queues a few
// dozen fields over the four writable blocks; the worst case fills the queue.
#include <benchmark/benchmark.h>

#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"

namespace {

using namespace nc;

void refresh(blocks::BlockId) {}

void BM_TypicalCycleExport(benchmark::State& state) {
  const char* perf[] = {"clbspd", "clbmach", "crzspd", "crzmach", "desspd", "desmach", "gw", "tgt_altitude"};
  for (auto _ : state) {
    add_change("CHNG", "panel_change");
    add_change("CHNG", "perf_change");
    add_change("CHNG", "eta");
    add_change("PANL", "lnav");
    add_change("PANL", "vnav");
    for (const char* f : perf) add_change("PERF", f);
    add_change("FLTP", "ALL");
    export_changes(g_changes, refresh);
    benchmark::DoNotOptimize(g_write.flight_plan.bytes.data());
  }
}
BENCHMARK(BM_TypicalCycleExport);

void BM_FullQueueAddAndExport(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("field" + std::to_string(i));
  for (auto _ : state) {
    for (const auto& n : names) add_change("PANL", n);
    add_change("PANL", "lnav");  // one more when full
    export_changes(g_changes, refresh);
  }
}
BENCHMARK(BM_FullQueueAddAndExport);

}  // namespace

BENCHMARK_MAIN();
