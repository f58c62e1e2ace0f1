// The VNAV profile of a long route: 100 points over about 1500 NM, 30 T, M
// and A constraints on the descent side (each re-anchors the walk back) and
// a climb to FL370 with full tanks (the last 3000 ft at the 500 ft/min
// floor).
#include <benchmark/benchmark.h>

#include "navcomputer/pages/perf/vnav/vnav_profile.h"
#include "navcomputer/route/recompute.h"

namespace {

using namespace nc;

float tas(float ias, std::int32_t altitude) {
  const double h = static_cast<float>(altitude);
  return static_cast<float>(((h * 0.000256 * h) / 1000000 + (h * 0.01072) / 1000 + 1) * ias);
}

FlightPlan long_route() {
  FlightPlan p;
  p.point_count = 99;
  p.origin.elevation = 0;
  p.destination.elevation = 500;
  for (std::size_t i = 0; i < 100; ++i) {
    p.wpt_lat[i] = 40.0f + 0.15f * static_cast<float>(i);
    p.wpt_lon[i] = -100.0f + 0.28f * static_cast<float>(i);
    p.wpt_kind[i] = "N";
  }
  // The last 30 points but the runway end descend in steps: T, M and A
  // constraints on the 3-degree path's side.
  const char kinds[] = {'T', 'M', 'A'};
  for (std::size_t i = 69; i < 99; ++i) {
    const auto left = static_cast<std::int32_t>(99 - i);
    p.wpt_kind[i] = std::string(1, kinds[i % 3]);
    p.wpt_alt1[i] = 1500 + left * 900;
    p.wpt_alt2[i] = 1500 + left * 900 + 2000;
  }
  g_plan = p;
  compute_legs();
  return g_plan;
}

void BM_VnavProfile(benchmark::State& state) {
  const FlightPlan base = long_route();
  vnav::Inputs in{.crz_alt = 37000, .tgt_clb_spd = 280, .tgt_des_spd = 290, .fuel_quantity = 100};
  const vnav::TasFunction f = tas;
  VnavPoints points;
  vnav::Stats stats;
  FlightPlan work = base;
  for (auto _ : state) {
    work.wpt_alt1 = base.wpt_alt1;
    stats = vnav::calc_vnav_profile(vnav::route_view(work), in, f, points);
    benchmark::DoNotOptimize(points);
  }
  state.counters["climb_steps"] = stats.climb_steps;
  state.counters["distance_calls"] = stats.distance_calls;
  state.counters["reanchors"] = stats.reanchors;
  state.counters["total_nm"] = base.total_distance;
  state.counters["toc_nm"] = points.toc_distance;
}
BENCHMARK(BM_VnavProfile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
