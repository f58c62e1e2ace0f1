// One tick of the systems timer with every step built, over a simulator
// whose variables sit in a flat table, in a busy state: in the air, both
// engines and generators running, crossfeed on, the left tank low and the
// autopilot engaged on an ILS for the CAT II monitor.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/fsuipc_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "platform/fsuipc/inproc_client.h"
#include "platform/fsuipc/server.h"
#include "platform/panel/variables.h"
#include "platform/winsys/bench/syscall_count.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

namespace {

namespace pv = panel::var;

class TableSim final : public gp::test::SilentSim {
 public:
  std::array<double, 1024> vars{};
  std::uint64_t keys = 0;
  double lookup_var(int token) override {
    return token >= 0 && static_cast<std::size_t>(token) < vars.size() ? vars[static_cast<std::size_t>(token)] : 0.0;
  }
  void trigger_key_event(std::uint32_t, std::uint32_t) override { ++keys; }
};

void busy(TableSim& sim) {
  auto& v = sim.vars;
  v[pv::kOnGround] = 0;
  v[pv::kClockMinuteA] = 17;
  v[pv::kBatteryMaster] = v[pv::kElectricalMaster] = v[pv::kAvionicsMaster] = 1;
  v[pv::kEngine1N1] = v[pv::kEngine2N1] = 85;
  v[pv::kPropeller1Speed] = v[pv::kPropeller2Speed] = 0.85;
  v[pv::kEngine1Torque] = 0.7;
  v[pv::kFuelLeftTank] = 20;  // low
  v[pv::kFuelRightTank] = 600;
  v[pv::kAirspeed] = 180;
  v[pv::kFlapsPosition] = 5000;
  v[pv::kMixture1] = v[pv::kMixture2] = 1;
  v[pv::kAutopilotMaster] = 1;
  v[pv::kAltitudeMetres] = 900;
  v[pv::kGroundElevation] = 100 * 256;
  v[pv::kNav1Frequency] = 0x1090;
  v[pv::kNav2Frequency] = 0x1110;
  v[pv::kNav1Signal] = v[pv::kNav2Signal] = 1;

  gp::AircraftState& s = gp::state;
  s = gp::AircraftState{};
  s.ATR_MSYS_MODEL = gp::kModel72500;
  s.ATR_ELEC_BATTERY = s.ATR_ELEC_GEN1 = s.ATR_ELEC_GEN2 = 1;
  s.ATR_MSYS_ELEC_BATT_STATUS = 12;
  s.ATR_ACWP_GEN1 = s.ATR_ACWP_GEN2 = s.ATR_ACWP_BTC_POS = true;
  s.ATR_FUEL_LEFT_PUMP = s.ATR_FUEL_RIGHT_PUMP = s.ATR_FUEL_XFEED = true;
  s.ATR_HYDR_BLUE_PUMP = s.ATR_HYDR_GREEN_PUMP = s.ATR_HYDR_AUX_PUMP = true;
  s.ATR_CALL_DOME = 1;
  s.ATR_FIRE_AGENT1 = s.ATR_FIRE_AGENT2 = true;
  s.ATR_FIRE_AGENT1_CNT = s.ATR_FIRE_AGENT2_CNT = -1;
  gp::msys.fuel_weight_per_unit_kg = 6.7 * gp::kSimWeightToKg;
}

void BM_SystemsTick(benchmark::State& st) {
  TableSim sim;
  gp::set_sim(&sim);
  busy(sim);
  // The FSUIPC window of the simulator: the pushback step reads its state
  // through the module's link on every tick.
  ws::setNamespace("gptick" + std::to_string(::getpid()));
  fsuipc::Server server;
  const ws::HWND window = ws::CreateWindow({.className = "UIPCMAIN", .title = "FS"});
  server.attach(window);
  gp::fsuipc_link_open();
  if (!gp::fsuipc_link().isOpen()) st.SkipWithError("the FSUIPC link did not open");
  benchsys::SyscallCount calls;
  for (auto _ : st) {
    gp::msys_timer_proc(0, 0, 0, 0);
    benchmark::DoNotOptimize(gp::state);
  }
  calls.report(st);
  benchmark::DoNotOptimize(gp::sound_requests);
  st.counters["keys_per_tick"] = static_cast<double>(sim.keys) / static_cast<double>(st.iterations());
  gp::fsuipc_link_mark_closed();
  server.detach();
  ws::DestroyWindow(window);
  gp::set_sim(nullptr);
}
BENCHMARK(BM_SystemsTick);

}  // namespace

BENCHMARK_MAIN();
