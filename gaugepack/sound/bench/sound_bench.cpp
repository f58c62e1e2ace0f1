// One frame's sound work: the GPWS and takeoff callouts and the player with
// all 37 sounds loaded and idle, on the recording device.
#include <benchmark/benchmark.h>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/sound/sound_player.h"
#include "gaugepack/sound/tests/sound_fixture.h"

static void BM_SoundFrameIdle(benchmark::State& st) {
  gp::test::SoundRig rig;
  rig.open_all_gates();
  gp::state.ATR_MSYS_GPWS = gp::state.ATR_MSYS_CALLOUTS = true;
  gp::state.ATR_MSYS_MODEL = 72500;
  rig.init();
  for (int slot = 0; slot < gp::kSoundSlotCount; ++slot)
    if (gp::sound_slot(slot) == nullptr) st.SkipWithError("a sound did not load");
  // Cruising at 5000 ft above the ground, level.
  rig.rig.sim.vars[73] = 1600.0;
  rig.rig.sim.vars[61] = 200.0;
  rig.rig.sim.vars[332] = 0.0;
  for (auto _ : st) {
    rig.rig.sim.reads.clear();
    gp::gpws_callouts_step();
    gp::takeoff_callouts_step();
    gp::sound_player_step();
  }
}
BENCHMARK(BM_SoundFrameIdle);

BENCHMARK_MAIN();
