// The CRZ page's figures: TO T/D 3000 NM out at 101 kt, a step climb from
// FL250 to FL370 with full tanks, and the two cruise speed routines at
// 37000 ft and at 80000 ft (where the lowering runs to its floor).
#include <benchmark/benchmark.h>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/perf/cruise_figures.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace {

using namespace nc;
namespace fs = blocks::fs2k;
namespace fp = blocks::flight_plan;

void set_aircraft(float altitude) {
  // Values left by an earlier benchmark are dropped, so whatever isn't set below starts from its
  // default.
  g_read = {};
  auto& r = g_read.fs2k;
  r.set(fs::sim_altitude, altitude);
  r.set(fs::sim_hour, 12);
  r.set(fs::sim_latitude, 0.0f);
  r.set(fs::sim_longitude, 0.0f);
  // Both points lie on the equator, where a degree of longitude is about 60 NM, so 50 degrees make
  // the 3000 NM. At another latitude the same 50 degrees would be shorter.
  g_read.flight_plan.set(fp::vpt[fp::kVptTodLat], 0.0f);
  g_read.flight_plan.set(fp::vpt[fp::kVptTodLon], 50.0f);  // 3000 NM east
  g_fmc.crz_alt = static_cast<std::int32_t>(altitude);
}

void BM_TopOfDescent3000NmAt101Kt(benchmark::State& state) {
  set_aircraft(0.0f);
  // At 101 kt the 3000 NM take about 29.7 hours, so an arrival time counted from hour 12 runs past
  // midnight.
  g_read.fs2k.set(fs::sim_tas, 101.0f);
  g_read.fs2k.set(fs::sim_airspeed, 101.0f);
  g_crz_page = {};
  for (auto _ : state) {
    distance_time_crz();
    benchmark::DoNotOptimize(g_fmc.td_dist);
  }
}
BENCHMARK(BM_TopOfDescent3000NmAt101Kt);

void BM_StepClimbFl250ToFl370(benchmark::State& state) {
  set_aircraft(25000.0f);
  g_read.fs2k.set(fs::sim_fuel_quantity, 100.0f);
  g_fmc.tgt_clb_spd = 250;
  g_crz_page = {};
  // The flag and the altitude together make up the step entry; here it asks for 12000 ft above the
  // aircraft's 25000. The benchmark before it calls the same routine with the page cleared.
  g_crz_page.step_entered = kTrue;
  g_crz_page.step_alt = 37000;
  for (auto _ : state) {
    distance_time_crz();
    benchmark::DoNotOptimize(g_crz_page.step_point_eta);
  }
}
BENCHMARK(BM_StepClimbFl250ToFl370);

void BM_LrcSpeed(benchmark::State& state) {
  g_crz_page = {};
  // The benchmark argument is the altitude in feet.
  g_crz_page.crz_page_alt = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    calc_lrc_speed(120.0f, g_crz_page.crz_page_alt);
    benchmark::DoNotOptimize(g_crz_page.crz_page_mach);
  }
}
BENCHMARK(BM_LrcSpeed)->Arg(37000)->Arg(80000);

void BM_EconSpeed(benchmark::State& state) {
  g_crz_page = {};
  g_crz_page.crz_page_alt = static_cast<std::int32_t>(state.range(0));
  // calc_econ_cruise_speed takes no arguments, so the altitude, the cost index and their entered
  // flags all have to be in the globals before the loop.
  g_crz_page.crz_page_alt_entered = kTrue;
  g_flags.cost_index_entered = kTrue;
  g_fmc.cost_index = 80;
  for (auto _ : state) {
    calc_econ_cruise_speed();
    benchmark::DoNotOptimize(g_crz_page.crz_page_mach);
  }
}
BENCHMARK(BM_EconSpeed)->Arg(37000)->Arg(80000);

}  // namespace
BENCHMARK_MAIN();
