// The guidance's reckonings it asks many times a cycle: a leg's great-circle
// distance and course, and where a turn over the ground ends.  Asked again
// with the same figures (the legs' ends, the same turn read twice in a
// cycle) and with new ones each time (the aircraft moved).
#include <benchmark/benchmark.h>

#include <optional>

#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/ground_turn.h"

namespace {

void BM_LegDistanceAskedAgain(benchmark::State& st) {
  for (auto _ : st) {
    benchmark::DoNotOptimize(gp::gc_distance_course(47.6895f, 8.43695f, 48.10333f, 10.64333f));
    benchmark::DoNotOptimize(gp::last_course);
  }
}
BENCHMARK(BM_LegDistanceAskedAgain);

void BM_LegDistanceFromMovingAircraft(benchmark::State& st) {
  float lat = 47.6895f;
  for (auto _ : st) {
    lat += 1e-5f;
    if (lat > 48.0f) lat = 47.6895f;
    benchmark::DoNotOptimize(gp::gc_distance_course(lat, 8.43695f, 48.10333f, 10.64333f));
  }
}
BENCHMARK(BM_LegDistanceFromMovingAircraft);

// A 167-degree left turn at 115 kt true in 54 kt from 092, begun after two
// seconds of rolling in.
const gp::ground_turn::Air kAir = gp::ground_turn::air(115, 0.55, 92, 54);

void BM_TurnEndAskedAgain(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(gp::ground_turn::turn_end(kAir, {0, 0, 83}, 83, -1, 2, 268));
}
BENCHMARK(BM_TurnEndAskedAgain);

void BM_TurnEndFromMovingAircraft(benchmark::State& st) {
  double east = 0;
  for (auto _ : st) {
    east += 1e-4;
    benchmark::DoNotOptimize(gp::ground_turn::turn_end(kAir, {east, 0, 83}, 83, -1, 2, 268));
  }
}
BENCHMARK(BM_TurnEndFromMovingAircraft);

}  // namespace
