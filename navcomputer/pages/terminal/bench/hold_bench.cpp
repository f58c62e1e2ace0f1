// The hold construction with a parallel entry whose outbound search runs to
// its step limit, and the hold progress of one frame of ACT RTE HOLD.

#include <benchmark/benchmark.h>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/terminal/hold_build.h"
#include "navcomputer/pages/terminal/hold_progress.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "sharedblocks/fs2k.h"

namespace {

constexpr float kBenchSpeed = 210;     // kt
constexpr float kBenchArrival = 288;   // true course into the fix

// A right-hand hold at 50 N 8 E, inbound north, entered from the parallel
// sector next to the direct one, where no outbound length closes the
// intercept: the search runs all its steps.
void set_up_hold() {
  nc::g_holds = {};
  nc::g_hold_count = 1;
  nc::HoldRecord& h = nc::g_holds[0];
  h.hold_fix = "FUL";
  h.turn_dir = "R";
  h.fix_lat = 50, h.fix_lon = 8;
  h.inbd_crs = 0;
  h.leg_dist = 4;
  h.leg_time = 60;
  h.tgt_spd = kBenchSpeed;
  h.hold_alt = 5000;
  h.plan_index = 2;
  nc::g_plan.leg_course[2] = kBenchArrival;
}

}  // namespace

static void BM_BuildHoldParallelToTheLimit(benchmark::State& state) {
  set_up_hold();
  for (auto _ : state) {
    std::int16_t index = 0;
    nc::build_hold(index);
    nc::g_changes.clear();
    benchmark::DoNotOptimize(nc::g_holds[0].entry_lat[2]);
  }
}
BENCHMARK(BM_BuildHoldParallelToTheLimit)->Unit(benchmark::kMicrosecond);

static void BM_HoldProgress(benchmark::State& state) {
  set_up_hold();
  nc::g_holds[0].tgt_spd = 210;
  nc::g_holds[0].hold_alt = 5000;
  std::int16_t index = 0;
  nc::build_hold(index);
  nc::g_plan.point_count = 99;
  nc::g_plan.plan_current_point = 1;
  for (std::size_t k = 0; k < nc::kPlanPoints; ++k) nc::g_plan.leg_fuel[k] = 50;
  namespace fs = blocks::fs2k;
  nc::g_read.fs2k.set(fs::sim_latitude, 49.98f);
  nc::g_read.fs2k.set(fs::sim_longitude, 8.05f);
  nc::g_read.fs2k.set(fs::sim_ground_speed, 210.0f);
  nc::g_read.fs2k.set(fs::sim_fuel_weight, 12.0f);
  nc::g_read.fs2k.set(fs::sim_fuel_flow, 1.4f);
  nc::g_read.fs2k.set(fs::sim_hour, 10);
  nc::g_read.fs2k.set(fs::sim_minute, 50);
  for (auto _ : state) {
    nc::calc_hold_progress(index);
    benchmark::DoNotOptimize(nc::g_holds[0].fix_eta);
  }
}
BENCHMARK(BM_HoldProgress)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
