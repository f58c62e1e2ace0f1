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
#include "gaugepack/fmclink/fuzz/fuzz_link.h"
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


gp::fuzz::QuietSim g_sim;

void set_up() {
  gp::fuzz::open_link(g_sim, "latfuzz");
}

using gp::fuzz::fill;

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
