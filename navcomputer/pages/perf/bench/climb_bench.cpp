// The climb page's share of the worst 500 ms cycle: dist_time_climb from the
// ground to FL370 with full tanks on a 100-point route, with both target
// searches; and one PROGRESS frame's figures.
#include <benchmark/benchmark.h>

#include "navcomputer/frame/fmc_state.h"
#include "navcomputer/frame/frame_hooks.h"
#include "navcomputer/frame/link_state.h"
#include "navcomputer/frame/page_records.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/progress/progress.h"
#include "navcomputer/pages/perf/vnav/targets.h"
#include "navcomputer/route/flight_plan.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace {

using namespace nc;
namespace fs = blocks::fs2k;

void long_route_on_the_ground() {
  FlightPlan& p = g_plan;
  p = {};
  p.point_count = 99;
  for (std::size_t i = 0; i < 100; ++i) {
    p.wpt_lat[i] = 40.0f + 0.15f * static_cast<float>(i);
    p.wpt_lon[i] = -100.0f + 0.28f * static_cast<float>(i);
    p.wpt_ident[i] = "WPT";
    p.leg_course[i] = 55;
    p.leg_distance[i] = i ? 15.0f : 0.0f;
    p.cum_distance[i] = 15.0f * static_cast<float>(i);
    p.cum_time[i] = 2.0f * static_cast<float>(i);
    p.leg_fuel[i] = 100;
  }
  p.total_distance = 1485;
  g_read.fs2k.set(fs::sim_altitude, 100.0f);
  g_read.fs2k.set(fs::sim_height_agl, 100.0f);
  g_read.fs2k.set(fs::sim_latitude, 40.0f);
  g_read.fs2k.set(fs::sim_longitude, -100.0f);
  g_read.fs2k.set(fs::sim_fuel_quantity, 100.0f);
  g_read.fs2k.set(fs::sim_ground_speed, 150.0f);
  g_read.fs2k.set(fs::sim_fuel_weight, 20.0f);
  g_read.change.set(blocks::change::current_point, 1);
  set_plan_current_point(1);
  g_fmc.crz_alt = 37000;
  g_fmc.clb_tgt_alt = 37000;
  g_fmc.clb_tgt_index = 888;
  g_clb_page.clb_page_cas = 280;
}

void BM_DistTimeClimbToFL370(benchmark::State& state) {
  long_route_on_the_ground();
  state.SetLabel(dist_time_climb(888));
  for (auto _ : state) {
    toc_passed = 0;
    vnav::calc_climb_target_altitude(1, false);
    vnav::calc_descent_target_altitude(1, false);
    g_fmc.clb_tgt_index = 888;
    g_fmc.clb_tgt_alt = 37000;
    benchmark::DoNotOptimize(dist_time_climb(888));
  }
}
BENCHMARK(BM_DistTimeClimbToFL370)->Unit(benchmark::kMicrosecond);

void BM_CalcProgress(benchmark::State& state) {
  long_route_on_the_ground();
  for (auto _ : state) {
    calc_progress();
    benchmark::DoNotOptimize(g_read);
  }
}
BENCHMARK(BM_CalcProgress)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
