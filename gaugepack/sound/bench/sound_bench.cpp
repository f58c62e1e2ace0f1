// One frame's sound work: the GPWS and takeoff callouts and the player with
// all 37 sounds loaded and idle, on the recording device.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/fsuipc_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/sound/sound_player.h"
#include "gaugepack/sound/tests/sound_fixture.h"
#include "platform/fsuipc/inproc_client.h"
#include "platform/fsuipc/server.h"
#include "platform/winsys/namespace.h"
#include "platform/winsys/windows.h"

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

// One pushback tick: two variables and one FSUIPC round trip to the server
// window, nothing to send.
static void BM_PushbackTick(benchmark::State& st) {
  ws::setNamespace("gpbench" + std::to_string(::getpid()));
  gp::test::Rig rig;
  fsuipc::Server server;
  const ws::HWND window = ws::CreateWindow({.className = "UIPCMAIN", .title = "FS"});
  server.attach(window);
  gp::fsuipc_link_open();
  if (!gp::fsuipc_link().isOpen()) st.SkipWithError("the link did not open");
  gp::state.ATR_MSYS_PUSH_CMD = 3;
  for (auto _ : st) {
    rig.sim.reads.clear();
    gp::pushback_step();
  }
  gp::fsuipc_link_mark_closed();
  server.detach();
  ws::DestroyWindow(window);
}
BENCHMARK(BM_PushbackTick);

BENCHMARK_MAIN();
