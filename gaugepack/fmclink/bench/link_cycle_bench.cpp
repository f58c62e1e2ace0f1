// One link cycle with a full route: 99 points, five holds, every change code
// set by Navcomputer so that all four blocks are remapped and answered.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/vnav_modes.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/bench/syscall_count.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace {

using blocks::BlockId;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;

class BenchSim final : public gp::test::SilentSim {
 public:
  int second = 0;
  double lookup_var(int token) override { return token == 5 ? static_cast<double>(second % 60) : token * 1.5; }
};

void fill_route() {
  auto plan = *gp::block_view<BlockId::FlightPlan>();
  plan.set(fp::num_wpt, 99);
  for (std::size_t i = 0; i < fp::kWptCount; ++i) {
    const auto w = fp::wpt(i);
    plan.set(w.ident, "WPT" + std::to_string(i));
    plan.set(w.lat, 45.0f + 0.1f * static_cast<float>(i));
    plan.set(w.lon, 7.0f + 0.1f * static_cast<float>(i));
    plan.set(w.frequency, 11000 + static_cast<std::int32_t>(i));
  }
  plan.set(fp::num_hold_pt, 5);
  auto panel = *gp::block_view<BlockId::Panel>();
  panel.set(blocks::panel::lnav, 1);
  panel.set(blocks::panel::nav1, 1);
  panel.set(blocks::panel::nav2, 1);
}

void BM_LinkCycleFullRoute(benchmark::State& st) {
  ws::setNamespace("fmlbench" + std::to_string(::getpid()));
  BenchSim sim;
  gp::set_sim(&sim);
  gp::fmc_callback(nullptr, 14, 0);
  fill_route();
  auto change = *gp::block_view<BlockId::Change>();
  std::int32_t point = 0;
  benchsys::SyscallCount calls;
  for (auto _ : st) {
    // Navcomputer changed every block and moved the active point.
    change.set(chg::fltplan_change, 2);
    change.set(chg::panel_change, 2);
    change.set(chg::perf_change, 2);
    change.set(chg::current_point, point);
    point = (point + 1) % 99;
    ++sim.second;
    gp::fmc_link_cycle();
  }
  calls.report(st);
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  gp::set_sim(nullptr);
}
BENCHMARK(BM_LinkCycleFullRoute);

void BM_LinkCycleQuiet(benchmark::State& st) {
  ws::setNamespace("fmlbenchq" + std::to_string(::getpid()));
  BenchSim sim;
  gp::set_sim(&sim);
  gp::fmc_callback(nullptr, 14, 0);
  fill_route();
  benchsys::SyscallCount calls;
  for (auto _ : st) {
    ++sim.second;
    gp::fmc_link_cycle();
  }
  calls.report(st);
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  gp::set_sim(nullptr);
}
BENCHMARK(BM_LinkCycleQuiet);

// The guidance flying a track leg: the aircraft 3 nm short of route point 50
// of 99, 5000 ft above ground at Mach 0.4, the lead point ahead.
class GuidedSim final : public gp::test::SilentSim {
 public:
  int second = 0;
  double lat = 0, lon = 0;
  double lookup_var(int token) override {
    switch (token) {
      case 5: return static_cast<double>(second % 60);
      case 71: return lat / 8.998430543236016e-06;
      case 72: return (lon < 0 ? lon + 360.0 : lon) / 1.2789763768842566e-12;
      case 73: return 5000.0 / 3.28084;
      case 64: return 0.4 / 3.2 / 1.52587890625e-05;
      case 350: return 15.0 / 256.0;
      case 61: return 250.0;
      default: return 0.0;
    }
  }
};

void guided_route(GuidedSim& sim, float first_leg_lon) {
  auto plan = *gp::block_view<BlockId::FlightPlan>();
  plan.set(fp::num_wpt, 98);
  plan.set(fp::dept_lat, 0.0f);
  plan.set(fp::dept_lon, 0.0f);
  plan.set(fp::cur_hold, fp::kNoHold);
  for (std::size_t i = 0; i < fp::kWptCount; ++i) {
    const auto w = fp::wpt(i);
    plan.set(w.lat, 0.0f);
    plan.set(w.lon, first_leg_lon + 0.5f * static_cast<float>(i));
    plan.set(w.hold_flag, 0);
  }
  auto panel = *gp::block_view<BlockId::Panel>();
  panel.set(blocks::panel::lnav, 1);
  gp::block_view<BlockId::Performance>()->set(blocks::performance::holding, 0);
  sim.lat = 0.0;
}

// Flies the track leg to route point 50; with `announced`, Navcomputer
// marks every block changed before each cycle.
void guided_track_leg(benchmark::State& st, bool announced) {
  ws::setNamespace("fmlbenchg" + std::to_string(::getpid()));
  GuidedSim sim;
  gp::set_sim(&sim);
  gp::fmc_callback(nullptr, 14, 0);
  guided_route(sim, 0.5f);
  sim.lon = 0.5 + 0.5 * 50 - 0.05;
  auto change = *gp::block_view<BlockId::Change>();
  change.set(chg::current_point, 50);
  gp::lateral = gp::LateralState{};
  ++sim.second;
  gp::fmc_link_cycle();  // places the lead point ahead
  benchsys::SyscallCount calls;
  for (auto _ : st) {
    if (announced) {
      change.set(chg::fltplan_change, 2);
      change.set(chg::panel_change, 2);
      change.set(chg::perf_change, 2);
    }
    ++sim.second;
    gp::fmc_link_cycle();
  }
  calls.report(st);
  if (change.get(chg::current_point) != 50) st.SkipWithError("sequenced off the leg");
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  gp::set_sim(nullptr);
}

void BM_LinkCycleGuidedTrackLeg(benchmark::State& st) { guided_track_leg(st, true); }
BENCHMARK(BM_LinkCycleGuidedTrackLeg);

// The same leg with nothing changed by Navcomputer: the steady state of a
// guided flight.
void BM_LinkCycleGuidedQuiet(benchmark::State& st) { guided_track_leg(st, false); }
BENCHMARK(BM_LinkCycleGuidedQuiet);

// The lead point 500 nm behind the aircraft on a long first leg: every
// cycle runs the whole pass cap.
void BM_LinkCycleAtPassCap(benchmark::State& st) {
  ws::setNamespace("fmlbenchp" + std::to_string(::getpid()));
  GuidedSim sim;
  gp::set_sim(&sim);
  gp::fmc_callback(nullptr, 14, 0);
  guided_route(sim, 10.0f);
  sim.lon = 500.0 / 60.0;
  auto change = *gp::block_view<BlockId::Change>();
  change.set(chg::current_point, 0);
  gp::lateral = gp::LateralState{};
  benchsys::SyscallCount calls;
  for (auto _ : st) {
    gp::lateral.leg_point_state = 0;
    ++sim.second;
    gp::fmc_link_cycle();
  }
  calls.report(st);
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  gp::set_sim(nullptr);
}
BENCHMARK(BM_LinkCycleAtPassCap);

}  // namespace

BENCHMARK_MAIN();

// VNAV in flight with every block remapped each cycle: 30000 ft over a
// 99-point route of 0.6 nm legs, the aircraft short of point 1.
class VnavSim final : public gp::test::SilentSim {
 public:
  int second = 0;
  double altitude = 30000.0;
  double lookup_var(int token) override {
    switch (token) {
      case 5: return static_cast<double>(second % 60);
      case 73: return altitude / 3.28084;
      case 74: return altitude;
      case 64: return 0.74 / 3.2 / 1.52587890625e-05;
      case 61: return 280.0;
      case 103: return 1.0;
      default: return 0.0;
    }
  }
};

void vnav_route(std::int32_t destype) {
  auto plan = *gp::block_view<BlockId::FlightPlan>();
  plan.set(fp::num_wpt, 98);
  plan.set(fp::cur_hold, fp::kNoHold);
  for (std::size_t i = 0; i < fp::kWptCount; ++i) {
    const auto w = fp::wpt(i);
    plan.set(w.lat, 0.01f * static_cast<float>(i));
    plan.set(w.lon, 0.0f);
    plan.set(w.speed, 0.0f);
  }
  auto panel = *gp::block_view<BlockId::Panel>();
  panel.set(blocks::panel::lnav, 1);
  panel.set(blocks::panel::vnav, 1);
  auto perf = *gp::block_view<BlockId::Performance>();
  namespace prf = blocks::performance;
  perf.set(prf::tgt_altitude, 3000.0f);
  // The MCP altitude is not lowered: passing the point starts no descent.
  perf.set(prf::mcp_altitude, 31000.0f);
  perf.set(prf::crz_altitude, 30000.0f);
  perf.set(prf::step_trigger, 2);  // the target stays where the bench puts it
  perf.set(prf::destype, destype);
  perf.set(prf::descent_pt, 999);
  perf.set(prf::holding, 0);
}

void vnav_cycles(benchmark::State& st, std::int32_t state, std::int32_t destype, double altitude) {
  ws::setNamespace("fmlbenchv" + std::to_string(::getpid()));
  VnavSim sim;
  sim.altitude = altitude;
  gp::set_sim(&sim);
  gp::fmc_callback(nullptr, 14, 0);
  vnav_route(destype);
  auto change = *gp::block_view<BlockId::Change>();
  gp::vnav_data.target_altitude = gp::vnav_data.previous_target = state == 1 ? 30000.0f : 3000.0f;
  if (state == 2) gp::block_view<BlockId::Performance>()->set(blocks::performance::mcp_altitude, 3000.0f);
  benchsys::SyscallCount calls;
  for (auto _ : st) {
    change.set(chg::fltplan_change, 2);
    change.set(chg::panel_change, 2);
    change.set(chg::perf_change, 2);
    change.set(chg::current_point, 1);
    change.set(chg::hold_status, 0);
    gp::vnav_state = state;
    gp::vnav_data.td_counter = 49;  // the top of descent is computed on this cycle
    gp::vnav_data.last_logged = state;
    ++sim.second;
    gp::fmc_link_cycle();
  }
  calls.report(st);
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  gp::set_sim(nullptr);
}

void BM_LinkCycleCruiseTopOfDescent(benchmark::State& st) { vnav_cycles(st, 1, 0, 30000.0); }
BENCHMARK(BM_LinkCycleCruiseTopOfDescent);

void BM_LinkCyclePathDescent(benchmark::State& st) { vnav_cycles(st, 2, 0, 20000.0); }
BENCHMARK(BM_LinkCyclePathDescent);
