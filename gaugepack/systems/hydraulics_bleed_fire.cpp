// Hydraulic pumps, engine bleed air and the discharge of the fire bottles.

#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

namespace pv = panel::var;

constexpr double kHydraulicsEngineRunningN1 = 10.0;  // percent
constexpr std::int32_t kBottleIdle = -1;
constexpr std::int32_t kDischargeTicks = 30;  // 3 s

// A charged bottle whose counter the fire panel set to 0 discharges for 30
// ticks and is then empty.  A counter at or beyond the end (from a foreign
// saved state) ends the discharge too, rather than running on for good.
void discharge(bool& agent, std::int32_t& counter) {
  if (!agent) return;
  if (counter > kBottleIdle && counter < kDischargeTicks) ++counter;
  if (counter >= kDischargeTicks) {
    counter = kBottleIdle;
    agent = false;
  }
}

}  // namespace

void hydraulics_step() {
  AircraftState& s = state;
  s.ATR_MSYS_HYDR_BLUE = s.ATR_MSYS_ELEC_ACW_BUS_1 && s.ATR_HYDR_BLUE_PUMP;
  s.ATR_MSYS_HYDR_GREEN = s.ATR_MSYS_ELEC_ACW_BUS_2 && s.ATR_HYDR_GREEN_PUMP;
  s.ATR_MSYS_HYDR_AUX = s.ATR_MSYS_ELEC_DC_BUS_2 && s.ATR_HYDR_AUX_PUMP;
  s.ATR_MSYS_HYDR_HYDRAULICS = s.ATR_MSYS_HYDR_BLUE || s.ATR_MSYS_HYDR_GREEN || s.ATR_MSYS_HYDR_AUX;
}

void bleed_step() {
  AircraftState& s = state;
  const double n1_1 = sim_var(pv::kEngine1N1);
  const double n1_2 = sim_var(pv::kEngine2N1);
  // A set bleed button means that bleed is switched off.
  s.ATR_MSYS_BLEED_1 = n1_1 > kHydraulicsEngineRunningN1 && !s.ATR_ABLD_BLEED1;
  s.ATR_MSYS_BLEED_2 = n1_2 > kHydraulicsEngineRunningN1 && !s.ATR_ABLD_BLEED2;
  s.ATR_MSYS_BLEEDAIR = s.ATR_MSYS_BLEED_1 || s.ATR_MSYS_BLEED_2;
}

void fire_bottles_step() {
  discharge(state.ATR_FIRE_AGENT1, state.ATR_FIRE_AGENT1_CNT);
  discharge(state.ATR_FIRE_AGENT2, state.ATR_FIRE_AGENT2_CNT);
}

}  // namespace gp
