// Whatever Navcomputer leaves in FM_Panel, FM_Performance, FM_Change and
// FM_Flight_Plan, whatever the simulator reports and whatever modes the panel
// set: the fuzz input fills all of them, then the mode machines and the LNAV
// coupling run.  No crash, no undefined conversion, and the desired track
// stays within 0 to 360.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/host.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/fmc_gauge.h"
#include "gaugepack/fmclink/fuzz/fuzz_link.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "platform/winsys/namespace.h"

namespace {

// Simulator variables answered from the fuzz input, NaN and infinities too.
class FuzzSim final : public gp::fuzz::QuietSim {
 public:
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  double lookup_var(int token) override {
    if (size < sizeof(double)) return 0.0;
    double v;
    const std::size_t at = (static_cast<std::size_t>(token) * 7) % (size - sizeof(double) + 1);
    std::memcpy(&v, data + at, sizeof v);
    return v;
  }
};

FuzzSim g_sim;

void set_up() {
  gp::fuzz::open_link(g_sim, "apfuzz");
}

void fill(blocks::BlockId id, const std::uint8_t* data, std::size_t size, std::size_t& at) {
  std::byte* dst = gp::block_slot(id).view;
  if (dst == nullptr) std::abort();
  gp::fuzz::fill(dst, blocks::block_size(id), data, size, at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  if (size < 8) return 0;
  g_sim.data = data;
  g_sim.size = size;
  std::size_t at = 0;
  for (blocks::BlockId id : {blocks::BlockId::Panel, blocks::BlockId::Performance, blocks::BlockId::Change,
                             blocks::BlockId::FlightPlan})
    fill(id, data, size, at);
  gp::AircraftState& s = gp::state;
  s = gp::AircraftState{};
  s.ATR_MSYS_APLT_VMODE = data[0] % 7 - 1;
  s.ATR_MSYS_APLT_OLD_VMODE = data[1] % 7 - 1;
  s.ATR_MSYS_APLT_HMODE = data[2] % 8 - 1;
  s.ATR_MSYS_APLT_OLD_HMODE = data[3] % 8 - 1;
  s.ATR_MSYS_ELEC_DC_EMER_BUS = (data[4] & 1) != 0;
  s.ATR_MSYS_FMC_LNAV = (data[4] & 2) != 0;
  s.aplt_vs_sent = (data[4] & 4) != 0;
  s.ATR_MSYS_LIGHTING = (data[4] & 8) != 0;
  std::memcpy(&s.ATR_MSYS_APLT_IAS, data + 5, 2);
  s.ATR_MSYS_FMC_DTRK = -1;
  for (int tick = 0; tick < 3; ++tick) {
    gp::autopilot_mode_step();
    gp::lnav_coupling_step();
    const std::int32_t t = s.ATR_MSYS_FMC_DTRK;
    if (t != -1 && (t < 0 || t > 360)) std::abort();
  }
  return 0;
}
