// Whatever Navcomputer leaves in the route, change, panel and performance
// blocks, and whatever the simulator reports: the input fills the four
// blocks, the cycle's simulator sample and the lateral state, then the hold
// arrival and the leg step run.  No crash, no hang, and every heading,
// course, cross-track distance and lead point they write is finite.
#include <unistd.h>

#include <cmath>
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
#include "gaugepack/guidance/lateral.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/performance.h"

namespace {

using blocks::BlockId;

class QuietSim final : public gp::SimLink {
 public:
  double lookup_var(int) override { return 0.0; }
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
  ws::setNamespace("latfuzz" + std::to_string(::getpid()));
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

// The output words as they were before the steps.
struct Outputs {
  std::uint32_t words[4];
};
std::byte* word(BlockId id, std::size_t offset) { return gp::block_slot(id).view + offset; }
constexpr struct {
  BlockId id;
  std::size_t offset;
} kOutputs[4] = {
    {BlockId::Performance, blocks::performance::hdg_var.offset},
    {BlockId::Change, blocks::change::crs_deviation.offset},
    {BlockId::FlightPlan, blocks::flight_plan::vpt[blocks::flight_plan::kVptLeadLat].offset},
    {BlockId::FlightPlan, blocks::flight_plan::vpt[blocks::flight_plan::kVptLeadLon].offset},
};

Outputs snapshot() {
  Outputs o{};
  for (int i = 0; i < 4; ++i) std::memcpy(&o.words[i], word(kOutputs[i].id, kOutputs[i].offset), 4);
  return o;
}

void check_written(const Outputs& before) {
  const Outputs after = snapshot();
  for (int i = 0; i < 4; ++i) {
    if (after.words[i] == before.words[i]) continue;
    float f;
    std::memcpy(&f, &after.words[i], 4);
    if (!std::isfinite(f)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  if (size == 0) return 0;
  std::size_t at = 0;
  for (BlockId id : {BlockId::FlightPlan, BlockId::Change, BlockId::Panel, BlockId::Performance})
    fill(gp::block_slot(id).view, blocks::block_size(id), data, size, at);
  for (int round = 0; round < 4; ++round) {
    gp::SimSample s;
    fill(reinterpret_cast<std::byte*>(&s), sizeof s, data, size, at);
    gp::sim_sample = s;
    gp::LateralState l;
    fill(reinterpret_cast<std::byte*>(&l), sizeof l, data, size, at);
    l.lnav_was_engaged = (data[at] & 1) != 0;
    gp::lateral = l;
    gp::fmc_link.fmc_fs2002 = data[at] & 2;
    const Outputs before = snapshot();
    gp::hold_arrival_step();
    gp::lnav_leg_step();
    check_written(before);
  }
  return 0;
}
