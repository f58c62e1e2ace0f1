// Whatever the other process and the simulator hand the displays: the fuzz
// input is laid over the route blocks and the traffic table, and gives the
// simulator's heading, altitude and speeds (any double, infinities and NaN
// among them).  The arc with the map and the TCAS picture are drawn on the
// recording canvas: no crash, no read past a block or the table, no hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/tests/silent_sim.h"
#include "gaugepack/displays/efis_frame.h"
#include "gaugepack/displays/efis_pictures.h"
#include "gaugepack/displays/tcas.h"
#include "gaugepack/fmclink/block_slots.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/winsys/namespace.h"
#include "sharedblocks/catalog.h"

namespace {

class InputSim final : public gp::test::SilentSim {
 public:
  double values[8] = {};
  double lookup_var(int token) override { return values[static_cast<unsigned>(token) % 8]; }
};

InputSim g_sim;

void set_up() {
  ws::setNamespace("ndfuzz" + std::to_string(::getpid()));
  gp::set_sim(&g_sim);
  if (!gp::fmc_link_open_blocks()) std::abort();
  gp::state.ATR_MSYS_ELEC_DC_ESS_BUS = true;
  gp::state.opt_tcas = true;
  gp::state.ATR_DSPP_MAP = gp::state.ATR_DSPP_RNAV = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  if (size < sizeof g_sim.values + 4) return 0;
  std::memcpy(g_sim.values, data, sizeof g_sim.values);
  gp::state.ATR_DSPP_RANGE = data[64] % 6;
  gp::state.ATR_MSYS_TCAS_MODE = data[65] % 4;
  gp::state.ATR_DSPP_BRG1 = data[66] % 4;
  gp::state.ATR_DSPP_BRG2 = data[67] % 4;
  data += sizeof g_sim.values + 4;
  size -= sizeof g_sim.values + 4;
  if (size == 0) return 0;

  // The rest, repeated, over the three route blocks and the table.
  std::size_t at = 0;
  for (blocks::BlockId id : {blocks::BlockId::FlightPlan, blocks::BlockId::Change, blocks::BlockId::Panel}) {
    std::byte* view = gp::block_slot(id).view;
    if (view == nullptr) std::abort();
    for (std::size_t i = 0; i < blocks::block_size(id); ++i, at = (at + 1) % size) view[i] = std::byte(data[at]);
  }
  gp::TrafficTable table;
  for (std::size_t i = 0; i < table.bytes.size(); ++i, at = (at + 1) % size) table.bytes[i] = data[at];

  gp::DisplayUnit unit;
  unit.kind = gp::kKindNavigation;
  gp::efis_snapshot(unit);
  gfx::RecordingCanvas nd;
  gp::nd_draw_arc(unit, nd, true);
  gp::nd_draw_rose(unit, nd);
  gfx::RecordingCanvas tcas;
  gp::tcas_draw_on(tcas, 84, 83, gp::TcasInstance::second, table);
  return 0;
}
