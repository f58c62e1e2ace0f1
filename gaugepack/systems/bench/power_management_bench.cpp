// One frame of power management in cruise at its busiest: a two-half table
// looked up once per engine, both power levers and both condition levers in
// their notches (the condition-lever notch forced on for the 72-200).
#include <benchmark/benchmark.h>

#include "gaugepack/core/steps.h"
#include "gaugepack/core/tests/fakes.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/systems/power_management.h"
#include "platform/panel/variables.h"

namespace {

namespace pv = panel::var;

// Variables by token in a flat table, as a simulator would answer them.
class TableSim final : public gp::test::SilentSim {
 public:
  double values[1024] = {};
  double lookup_var(int token) override { return token >= 0 && token < 1024 ? values[token] : 0.0; }
  void trigger_key_event(std::uint32_t, std::uint32_t) override { ++events; }
  long events = 0;
};

void BM_PowerManagementCruiseBothNotches(benchmark::State& st) {
  gp::test::Rig rig;
  TableSim sim;
  gp::set_sim(&sim);
  gp::state.ATR_MSYS_MODEL = 72200;  // two lookups: one per engine
  gp::load_performance_record();
  gp::state.ATR_MSYS_ZFW = 15000;
  gp::state.ATR_CSTD_PL_AVAIL = gp::state.ATR_CSTD_CL_AVAIL = true;
  gp::state.ATR_CSTD_PL1_NOTCH = gp::state.ATR_CSTD_PL2_NOTCH = true;
  gp::state.ATR_CSTD_CL1_NOTCH = gp::state.ATR_CSTD_CL2_NOTCH = true;
  gp::state.ATR_MSYS_PMGT_KNOB = 3;
  sim.values[pv::kAltitude] = 17250;
  sim.values[pv::kOutsideTemperature] = -12.5;
  sim.values[pv::kFuelRightTank] = sim.values[pv::kFuelLeftTank] = 400;
  sim.values[pv::kFuelWeightPerUnit] = 6.7;
  sim.values[pv::kThrottle1Keys] = sim.values[pv::kThrottle2Keys] = 12000;
  sim.values[pv::kPropeller1Keys] = sim.values[pv::kPropeller2Keys] = 9000;
  double t = 0;
  for (auto _ : st) {
    t += 0.001;
    sim.values[pv::kEngine1Torque] = 0.7 + 0.01 * (t - static_cast<int>(t));
    sim.values[pv::kEngine2Torque] = 0.72;
    sim.values[pv::kPropeller1Speed] = sim.values[pv::kPropeller2Speed] = 0.79;
    gp::power_management_step();
    benchmark::DoNotOptimize(gp::state.pm_target_torque1);
  }
  gp::set_sim(nullptr);
  st.counters["events_per_frame"] = static_cast<double>(sim.events) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_PowerManagementCruiseBothNotches);

}  // namespace

BENCHMARK_MAIN();
