// The cost of saving and restoring the whole aircraft state (done at every
// connect, post-install and pre-kill) through the process environment.
#include <benchmark/benchmark.h>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/persistence.h"

static void BM_StateSave(benchmark::State& st) {
  gp::AircraftState s;
  for (auto _ : st) gp::state_save(s);
}
BENCHMARK(BM_StateSave);

static void BM_StateRestore(benchmark::State& st) {
  gp::AircraftState s;
  gp::state_save(s);
  for (auto _ : st) {
    gp::state_restore(s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_StateRestore);

BENCHMARK_MAIN();
