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
#include "gaugepack/fmclink/fuzz/fuzz_link.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/catalog.h"

namespace {

// The simulator's clock second moves on with every round.
class ClockSim final : public gp::fuzz::QuietSim {
 public:
  int second = 0;
  double lookup_var(int token) override { return token == 5 ? static_cast<double>(second % 60) : 1.0; }
};

ClockSim g_sim;

void set_up() {
  gp::fuzz::open_link(g_sim, "fmlfuzz");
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
      gp::fuzz::fill(view, blocks::block_size(id), data, size, at);
    }
    ++g_sim.second;
    gp::fmc_link_cycle();
    gp::fmc_launch_click(nullptr, 0);
    gp::fmc_callback(nullptr, 6, 0);
  }
  if (!gp::fmc_link_all_mapped()) std::abort();
  return 0;
}
