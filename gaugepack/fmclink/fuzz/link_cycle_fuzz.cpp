// Whatever Navcomputer leaves in the blocks: the fuzz input is laid over the
// five blocks it writes, then link cycles, clicks and frames run over them.
// No crash, no access past a block, and the link stays open.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gaugepack/core/host.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/catalog.h"

namespace {

class QuietSim final : public gp::SimLink {
 public:
  int second = 0;
  double lookup_var(int token) override { return token == 5 ? static_cast<double>(second % 60) : 1.0; }
  void trigger_key_event(std::uint32_t, std::uint32_t) override {}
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
  ws::setNamespace("fmlfuzz" + std::to_string(::getpid()));
  gp::set_sim(&g_sim);
  gp::set_windowing(&g_timers);
  gp::set_program_starter([](std::string_view, std::string_view) {});
  gp::fmc_callback(nullptr, 14, 0);
  if (gp::fmc_link.blocks_open != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  // The input, repeated, fills the five blocks in turn between cycles.
  for (int round = 0; round < 4 && size > 0; ++round) {
    std::size_t at = static_cast<std::size_t>(round) * 97 % size;
    for (blocks::BlockId id : blocks::kLinkedBlocks) {
      std::byte* view = gp::block_slot(id).view;
      if (view == nullptr) std::abort();
      for (std::size_t i = 0; i < blocks::block_size(id); ++i) {
        view[i] = std::byte(data[at]);
        at = (at + 1) % size;
      }
    }
    ++g_sim.second;
    gp::fmc_link_cycle();
    gp::fmc_launch_click(nullptr, 0);
    gp::fmc_callback(nullptr, 6, 0);
  }
  if (!gp::fmc_link_all_mapped()) std::abort();
  return 0;
}
