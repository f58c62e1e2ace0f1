// Whatever Navcomputer leaves in FM_Panel and FM_Performance, and whatever the
// simulator reports: the fuzz input fills both blocks and the cycle's
// simulator sample, then the thrust step runs.  No crash, no undefined
// conversion, and the levers stay within their travel.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gaugepack/core/host.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/thrust.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/winsys/namespace.h"

namespace {

class QuietSim final : public gp::SimLink {
 public:
  double lookup_var(int) override { return 0.0; }
  void trigger_key_event(std::uint32_t, std::uint32_t value) override {
    if (static_cast<std::int32_t>(value) < 0 || value > 16300) std::abort();
  }
  bool calculator_precompile(const char*, const void**, std::uint32_t*) override { return false; }
  void calculator_execute(const void*, const char**) override {}
  void panel_window_toggle(std::uint32_t) override {}
  void panel_window_open(std::uint32_t) override {}
  void panel_window_close(std::uint32_t) override {}
};

class NoTimers final : public gp::Windowing {
 public:
  gp::WindowHandle find_window(const char*) override { return 0; }
  void set_timer(gp::WindowHandle, std::uintptr_t, std::uint32_t, gp::TimerProc) override {}
  void kill_timer(gp::WindowHandle, std::uintptr_t) override {}
};

QuietSim g_sim;
NoTimers g_timers;

void set_up() {
  ws::setNamespace("thrfuzz" + std::to_string(::getpid()));
  gp::set_sim(&g_sim);
  gp::set_windowing(&g_timers);
  gp::set_program_starter([](std::string_view, std::string_view) {});
  gp::fmc_callback(nullptr, 14, 0);
  if (gp::fmc_link.blocks_open != 1) std::abort();
}

void fill(std::byte* dst, std::size_t n, const std::uint8_t* data, std::size_t size, std::size_t& at) {
  for (std::size_t i = 0; i < n; ++i) {
    dst[i] = std::byte(data[at]);
    at = (at + 1) % size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  if (size == 0) return 0;
  std::size_t at = 0;
  for (int round = 0; round < 3; ++round) {
    fill(gp::block_slot(blocks::BlockId::Panel).view, blocks::block_size(blocks::BlockId::Panel), data, size, at);
    fill(gp::block_slot(blocks::BlockId::Performance).view, blocks::block_size(blocks::BlockId::Performance), data,
         size, at);
    gp::SimSample s;
    fill(reinterpret_cast<std::byte*>(&s), sizeof s, data, size, at);
    s.sim_value_123 = 1;
    gp::sim_sample = s;
    gp::vnav_state = static_cast<std::int32_t>(data[at] % 9) - 1;
    gp::fmc_link.fmc_fs2002 = data[at] & 1;
    gp::thrust_step();
    for (float lever : gp::thrust.throttle_lever)
      if (!(lever >= 0.0f && lever <= 16300.0f)) std::abort();
  }
  return 0;
}
