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
#include "gaugepack/fmclink/fuzz/fuzz_link.h"
#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/thrust.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/winsys/namespace.h"

namespace {


gp::fuzz::QuietSim g_sim;

void set_up() {
  gp::fuzz::open_link(g_sim, "thrfuzz");
}

using gp::fuzz::fill;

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
