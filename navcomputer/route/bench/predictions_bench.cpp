// The predictions over a full route: the one-second simulated flight of
// predict_waypoints (after every route or performance change) and the ETA
// chain of update_eta (every cycle), with the stand-in performance
// functions (1500 ft/min, 85 % N1, a constant fuel flow).

#include <benchmark/benchmark.h>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/recompute.h"

namespace {

// 100 points, 99 legs of about 15 NM north-east from 40N 10W: some 1,500 NM,
// cruise at FL250 with a 20 kt wind, descent from 100 NM out.
void long_route() {
  nc::FlightPlan& p = nc::g_plan;
  p = nc::FlightPlan{};
  p.point_count = nc::kLastPlanIndex;
  float cum = 0;
  for (std::size_t i = 0; i < nc::kPlanPoints; ++i) {
    p.wpt_lat[i] = 40.0f + 0.18f * static_cast<float>(i);
    p.wpt_lon[i] = -10.0f + 0.18f * static_cast<float>(i);
    p.wpt_wind_speed[i] = 20;
    p.wpt_wind_dir[i] = 270;
    if (i == 0) continue;
    p.leg_course[i] = 35;
    p.leg_distance[i] = 15.2f;
    cum += 15.2f;
    p.cum_distance[i] = cum;
  }
  p.total_distance = cum;
  p.plan_current_point = 1;
  p.origin.lat = 40.0f;
  p.origin.lon = -10.0f;
  nc::route_services() = nc::RouteServices{};
  nc::route_services().vnav_points = [] { return nc::VnavPoints{60, 100}; };
  nc::g_fmc = nc::FmcState{};
  nc::g_fmc.crz_alt = 25000;
  nc::g_fmc.tgt_clb_spd = 240;
  nc::g_fmc.tgt_crz_spd = 250;
  nc::g_fmc.tgt_des_spd = 260;
  nc::g_read.fs2k.set(blocks::fs2k::sim_latitude, 40.1f);
  nc::g_read.fs2k.set(blocks::fs2k::sim_longitude, -9.9f);
  nc::g_read.fs2k.set(blocks::fs2k::sim_ground_speed, 280.0f);
  nc::g_read.fs2k.set(blocks::fs2k::sim_hour, 14);
}

void BM_PredictWaypoints(benchmark::State& state) {
  long_route();
  for (auto _ : state) {
    nc::predict_waypoints();
    benchmark::ClobberMemory();
  }
  state.counters["flight_min"] = nc::g_plan.cum_time[nc::kLastPlanIndex];
  state.counters["fuel_last_leg"] = nc::g_plan.leg_fuel[nc::kLastPlanIndex];
  state.counters["total_nm"] = nc::g_plan.total_distance;
}
BENCHMARK(BM_PredictWaypoints)->Unit(benchmark::kMillisecond);

void BM_UpdateEta(benchmark::State& state) {
  long_route();
  nc::predict_waypoints();
  for (auto _ : state) {
    nc::update_eta();
    nc::g_changes.clear();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UpdateEta)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
