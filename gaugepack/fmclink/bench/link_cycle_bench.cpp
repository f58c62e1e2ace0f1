// One link cycle with a full route: 99 points, five holds, every change code
// set by Navcomputer so that all four blocks are remapped and answered.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "platform/winsys/atoms.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"

namespace {

using blocks::BlockId;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;

class BenchSim final : public gp::SimLink {
 public:
  int second = 0;
  double lookup_var(int token) override { return token == 5 ? static_cast<double>(second % 60) : token * 1.5; }
  void trigger_key_event(std::uint32_t, std::uint32_t) override {}
  bool calculator_precompile(const char*, const void**, std::uint32_t*) override { return false; }
  void calculator_execute(const void*, const char**) override {}
  void panel_window_toggle(std::uint32_t) override {}
  void panel_window_open(std::uint32_t) override {}
  void panel_window_close(std::uint32_t) override {}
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
  for (auto _ : st) {
    ++sim.second;
    gp::fmc_link_cycle();
  }
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  gp::set_sim(nullptr);
}
BENCHMARK(BM_LinkCycleQuiet);

}  // namespace

BENCHMARK_MAIN();
