// Fuel feed, crossfeed and the fuel-low caution; engine start.

#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/msys.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/systems/systems_memory.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

namespace pv = panel::var;
namespace pk = panel::key;

constexpr double kFuelLowKg = 160.0;
constexpr double kEngineRunningN1 = 10.0;   // percent
constexpr double kStarterCutOutN1 = 45.0;   // percent
constexpr std::int32_t kStartSelectorLimit = 3;  // positions below allow a start

// Per tank: the caution was already given for this low-fuel episode with
// the pump off.  With the pump off the latch cannot hold from one tick to
// the next, so without this memory the chime and the master caution would
// come back every tick.  Cleared above the limit or with the pump on.
bool fuel_low_told[2] = {false, false};

void fuel_low_check(double kg, bool pump, bool& latch, bool& told) {
  if (kg < kFuelLowKg && !latch) {
    if (pump || !told) {
      request_sound(kSndCaution);
      state.master_caution = true;
    }
    if (!pump) told = true;
    latch = true;
    state.ATR_MSYS_WARN_FUEL = true;
  }
  if (kg > kFuelLowKg) latch = false;
  if (!pump) latch = false;
  if (kg > kFuelLowKg || pump) told = false;
}

}  // namespace

void detail::fuel_memory_reset() { fuel_low_told[0] = fuel_low_told[1] = false; }

void fuel_step() {
  AircraftState& s = state;
  const double left = sim_var(pv::kFuelLeftTank);
  const double right = sim_var(pv::kFuelRightTank);
  sim_key(pk::kFuelSelectorAll);
  if (s.ATR_FUEL_XFEED) sim_key(left > right ? pk::kCrossfeedLeft : pk::kCrossfeedRight);

  s.ATR_FUEL_LEFT = s.ATR_FUEL_LEFT_PUMP || (s.ATR_FUEL_RIGHT_PUMP && s.ATR_FUEL_XFEED);
  s.ATR_FUEL_RIGHT = s.ATR_FUEL_RIGHT_PUMP || (s.ATR_FUEL_LEFT_PUMP && s.ATR_FUEL_XFEED);

  const double per_unit = msys.fuel_weight_per_unit_kg;
  fuel_low_check(per_unit * left, s.ATR_FUEL_LEFT_PUMP, s.ATR_MSYS_WARN_FUEL_LEFT, fuel_low_told[0]);
  fuel_low_check(per_unit * right, s.ATR_FUEL_RIGHT_PUMP, s.ATR_MSYS_WARN_FUEL_RIGHT, fuel_low_told[1]);
  if (!s.ATR_MSYS_WARN_FUEL_LEFT && !s.ATR_MSYS_WARN_FUEL_RIGHT) s.ATR_MSYS_WARN_FUEL = false;

  const bool running1 = sim_var(pv::kEngine1N1) > kEngineRunningN1;
  const bool running2 = sim_var(pv::kEngine2N1) > kEngineRunningN1;
  if (running1 && running2)
    sim_key(pk::kFuelSelectorAll);
  else if (running1)
    sim_key(pk::kFuelSelectorLeft);
  else if (running2)
    sim_key(pk::kFuelSelectorRight);
}

void engine_start_step() {
  AircraftState& s = state;
  const bool selector = s.ATR_ENGS_SWITCH < kStartSelectorLimit;
  const bool power = s.ATR_MSYS_ELEC_DC_EMER_BUS;
  // Sent again on every tick while the conditions hold.
  if (s.ATR_FUEL_LEFT && power && s.ATR_ENGS_START1 && selector) sim_key(pk::kStarter1Toggle);
  if (s.ATR_FUEL_RIGHT && power && s.ATR_ENGS_START2 && selector) sim_key(pk::kStarter2Toggle);
  // The start buttons drop out once the gas generator passes 45 percent.
  if (sim_var(pv::kEngine1N1) > kStarterCutOutN1) s.ATR_ENGS_START1 = false;
  if (sim_var(pv::kEngine2N1) > kStarterCutOutN1) s.ATR_ENGS_START2 = false;
}

}  // namespace gp
