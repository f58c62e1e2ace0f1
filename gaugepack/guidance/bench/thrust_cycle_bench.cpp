// The link cycle of gp_fmclink_bench with the thrust step serving each of its
// inputs (VNAV, N1 hold, level change and the N1 request) in every cycle,
// with a full route and every block remapped.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/guidance/thrust.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace {

using blocks::BlockId;
namespace chg = blocks::change;
namespace fp = blocks::flight_plan;
namespace pnl = blocks::panel;

// Guidance running (123 = 1), autopilot on (103), engines spooling.
class BenchSim final : public gp::test::SilentSim {
 public:
  int second = 0;
  double n1 = 60.0;
  double lookup_var(int token) override {
    switch (token) {
      case 5: return static_cast<double>(second % 60);
      case 103:
      case 123: return 1.0;
      case 74: return 12000.0;
      case 626:
      case 645: return n1;
      default: return token * 1.5;
    }
  }
  void trigger_key_event(std::uint32_t, std::uint32_t) override { ++events; }
  long events = 0;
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
  panel.set(pnl::lnav, 1);
  panel.set(pnl::nav1, 1);
  panel.set(pnl::nav2, 1);
}

void BM_LinkCycleWithEveryThrustInput(benchmark::State& st) {
  ws::setNamespace("thrbench" + std::to_string(::getpid()));
  BenchSim sim;
  gp::set_sim(&sim);
  gp::fmc_callback(nullptr, 14, 0);
  fill_route();
  auto change = *gp::block_view<BlockId::Change>();
  auto panel = *gp::block_view<BlockId::Panel>();
  std::int32_t point = 0;
  for (auto _ : st) {
    change.set(chg::fltplan_change, 2);
    change.set(chg::panel_change, 2);
    change.set(chg::perf_change, 2);
    change.set(chg::current_point, point);
    point = (point + 1) % 99;
    ++sim.second;
    sim.n1 = 60.0 + (sim.second % 30);
    // All four inputs active; VNAV climbing on the computed N1, N1 hold on
    // the computed N1, the go-around request above the reduction height.
    panel.set(pnl::vnav, 1);
    panel.set(pnl::N1_hold, 2);
    panel.set(pnl::lvl_change, 1);
    panel.set(pnl::n1_request, 2);
    gp::vnav_state = 0;
    gp::fmc_link_cycle();
  }
  st.counters["events_per_cycle"] = static_cast<double>(sim.events) / static_cast<double>(st.iterations());
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  gp::set_sim(nullptr);
}
BENCHMARK(BM_LinkCycleWithEveryThrustInput);

}  // namespace

BENCHMARK_MAIN();
