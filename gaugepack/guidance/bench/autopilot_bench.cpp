// The autopilot's share of the loops: one systems tick with every landed step
// and the mode machines flying LNAV on IAS, and one frame's LNAV coupling on
// a full route (two remaps of FM_Change each).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace {

using blocks::BlockId;
namespace fp = blocks::flight_plan;

// Stands in for the simulator: variables are read from a table the benchmark fills, and key events
// are counted instead of acted on.
class FlatSim final : public gp::test::SilentSim {
 public:
  std::array<double, 1024> vars{};
  long events = 0;
  double lookup_var(int token) override {
    // The sign is tested before the cast, since a negative token would turn into a huge index.
    // Tokens outside the table read 0, as do entries left unset.
    return token >= 0 && static_cast<std::size_t>(token) < vars.size() ? vars[static_cast<std::size_t>(token)] : 0.0;
  }
  void trigger_key_event(std::uint32_t, std::uint32_t) override { ++events; }
};

// Blocks linked, a 99-point route with LNAV available.
void link_route(const char* name) {
  // The process id keeps the names of two benchmark processes running at once apart.
  ws::setNamespace(name + std::to_string(::getpid()));
  gp::fmc_callback(nullptr, 14, 0);
  auto plan = *gp::block_view<BlockId::FlightPlan>();
  plan.set(fp::num_wpt, 98);
  for (std::size_t i = 0; i < fp::kWptCount; ++i) {
    // Both coordinates grow by 0.1 degree a point, so point 10 lies at 46.0, 8.0 and no two
    // neighbours coincide.
    plan.set(fp::wpt(i).lat, 45.0f + 0.1f * static_cast<float>(i));
    plan.set(fp::wpt(i).lon, 7.0f + 0.1f * static_cast<float>(i));
  }
  gp::block_view<BlockId::Panel>()->set(blocks::panel::lnav, 1);
  gp::block_view<BlockId::Performance>()->set(blocks::performance::hdg_var, 87.5f);
}

void unlink() {
  gp::closing_times() = gp::ClosingTimes{0, 0, 0, 0};
  gp::fmc_closing_road();
  // The simulator is a local of the calling benchmark, so the pointer must be dropped before that
  // function returns.
  gp::set_sim(nullptr);
}

void BM_SystemsTickInLnav(benchmark::State& st) {
  FlatSim sim;
  gp::set_sim(&sim);
  link_route("aptick");
  sim.vars[103] = sim.vars[114] = 1;  // autopilot and yaw damper on, in the air
  sim.vars[61] = 180;
  sim.vars[74] = 12000;
  sim.vars[24] = 0x0910;
  sim.vars[27] = 0x0910;
  gp::AircraftState& s = gp::state;
  // The reset comes before the fields below, which it would otherwise wipe.
  s = gp::AircraftState{};
  s.ATR_MSYS_ELEC_DC_EMER_BUS = s.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  // Current and old modes start equal, so the loop begins with no mode change between them.
  s.ATR_MSYS_APLT_HMODE = s.ATR_MSYS_APLT_OLD_HMODE = 5;
  s.ATR_MSYS_APLT_VMODE = s.ATR_MSYS_APLT_OLD_VMODE = 1;
  s.ATR_MSYS_APLT_IAS = 190;
  s.ATR_MSYS_FMC_LNAV = true;
  for (auto _ : st) {
    gp::msys_timer_proc(0, 0, 0, 0);
    benchmark::DoNotOptimize(gp::state);
  }
  // An average over the whole run: 300 events in 100 iterations give 3. Events sent during set-up
  // would count too.
  st.counters["keys_per_tick"] = static_cast<double>(sim.events) / static_cast<double>(st.iterations());
  unlink();
}
BENCHMARK(BM_SystemsTickInLnav);

void BM_LnavCouplingFrame(benchmark::State& st) {
  FlatSim sim;
  gp::set_sim(&sim);
  link_route("apframe");
  gp::state = gp::AircraftState{};
  gp::state.ATR_MSYS_ELEC_DC_EMER_BUS = true;
  gp::state.ATR_MSYS_FMC_LNAV = true;
  auto change = *gp::block_view<BlockId::Change>();
  std::int32_t point = 0;
  for (auto _ : st) {
    change.set(blocks::change::current_point, point);
    // Runs 0 to 98 and wraps, (98 + 1) % 99 = 0, so successive frames have different current
    // points.
    point = (point + 1) % 99;
    gp::lnav_coupling_step();
    benchmark::DoNotOptimize(gp::state.ATR_MSYS_FMC_DTRK);
  }
  st.counters["keys_per_frame"] = static_cast<double>(sim.events) / static_cast<double>(st.iterations());
  unlink();
}
BENCHMARK(BM_LnavCouplingFrame);

}  // namespace
