// Electrical power: battery, ground power, DC generators and the buses they
// feed.  Runs first in every tick of the systems timer, in the order
// battery, external power, generators, buses; every later step of the tick
// reads the bus flags computed here.

#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/systems/systems_memory.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

namespace pv = panel::var;
namespace pk = panel::key;

constexpr std::uint32_t kFullCharge = 30;            // clock minutes
constexpr double kParkingBrakeSetAbove = 14000.0;
constexpr double kGroundPowerMaxGroundSpeed = 2.0;
constexpr double kGeneratorMinN1 = 5.0;              // percent
constexpr double kAcwGeneratorMinPropSpeed = 0.4;

// The clock minute the battery step saw last.  Not saved: a reload starts
// again at minute 0.
int battery_last_minute = 0;

// True (and remembered) when the truncated clock minute moved since the
// last look.
bool clock_minute_changed(double minute_var) {
  const int minute = sim_trunc<std::int32_t>(minute_var);
  if (minute == battery_last_minute) return false;
  battery_last_minute = minute;
  return true;
}

void keep_battery_master(bool on, double master) {
  if (on ? master == 0.0 : master != 0.0) sim_key(pk::kBatteryMasterToggle);
}

}  // namespace

void detail::electrical_memory_reset() { battery_last_minute = 0; }

void systems_memory_reset() {
  detail::electrical_memory_reset();
  detail::fuel_memory_reset();
}

void battery_step() {
  AircraftState& s = state;
  const double master = sim_var(pv::kBatteryMaster);
  const double electrical = sim_var(pv::kElectricalMaster);
  const double minute = sim_var(pv::kClockMinuteA);
  // The charge is an unsigned counter: draining a flat battery wraps it.
  auto charge = static_cast<std::uint32_t>(s.ATR_MSYS_ELEC_BATT_STATUS);

  if (s.ATR_ELEC_BATTERY == 0) {
    s.ATR_MSYS_ELEC_BATTERY = false;
    keep_battery_master(false, master);
  } else if (s.ATR_MSYS_ELEC_BATT_CHARGING) {
    s.ATR_MSYS_ELEC_BATTERY = true;
    keep_battery_master(true, master);
    if (charge < kFullCharge && clock_minute_changed(minute)) ++charge;
  } else {
    if (clock_minute_changed(minute)) --charge;
    s.ATR_MSYS_ELEC_BATTERY = charge != 0;
    keep_battery_master(s.ATR_MSYS_ELEC_BATTERY, master);
  }
  s.ATR_MSYS_ELEC_BATT_STATUS = static_cast<std::int32_t>(charge);

  if (master != electrical) sim_key(pk::kAvionicsMasterToggle);
  s.ATR_MSYS_ELEC_BATT_CHARGING = false;
}

void external_power_step() {
  AircraftState& s = state;
  const double on_ground = sim_var(pv::kOnGround);
  const double brake = sim_var(pv::kParkingBrake);
  const double ground_speed = sim_var(pv::kGroundSpeed);

  const bool available = on_ground != 0.0 && brake > kParkingBrakeSetAbove &&
                         ground_speed < kGroundPowerMaxGroundSpeed && s.ATR_ELEC_BATTERY != 0;
  s.ATR_MSYS_ELEC_EXTPWR = available;
  if (available) s.ATR_MSYS_ELEC_BATT_CHARGING = true;
  s.ATR_MSYS_ELEC_DC_EXT = available && s.ATR_ELEC_DC_EXT != 0;
  s.ac_ext_in_use = available && s.ATR_ACWP_EXT && s.ATR_ELEC_BATTERY != 0;

  // The ground power cart: exit 3 toggles with each connection and removal.
  const bool in_use = s.ATR_MSYS_ELEC_DC_EXT || s.ac_ext_in_use;
  if (in_use != s.ground_power_connected) {
    sim_key(pk::kExitToggle);
    sim_key(pk::kSelect3);
    s.ground_power_connected = in_use;
  }
}

void generators_step() {
  AircraftState& s = state;
  const double n1_1 = sim_var(pv::kEngine1N1);
  const double n1_2 = sim_var(pv::kEngine2N1);
  // DC external power takes both generators off line.
  s.ATR_MSYS_ELEC_GEN1 = n1_1 > kGeneratorMinN1 && s.ATR_ELEC_GEN1 != 0 && !s.ATR_MSYS_ELEC_DC_EXT;
  s.ATR_MSYS_ELEC_GEN2 = n1_2 > kGeneratorMinN1 && s.ATR_ELEC_GEN2 != 0 && !s.ATR_MSYS_ELEC_DC_EXT;
  if (s.ATR_MSYS_ELEC_GEN1 || s.ATR_MSYS_ELEC_GEN2) s.ATR_MSYS_ELEC_BATT_CHARGING = true;
}

void buses_step() {
  AircraftState& s = state;
  // Essential, emergency and standby buses hang on the battery alone.
  const bool battery = s.ATR_MSYS_ELEC_BATTERY;
  s.ATR_MSYS_ELEC_DC_ESS_BUS = s.ATR_MSYS_ELEC_DC_EMER_BUS = s.ATR_MSYS_ELEC_AC_STBY_BUS = battery;

  // External DC power feeds bus 1 directly and bus 2 only through the tie.
  const bool tie = s.ATR_ELEC_BTC == 0 || s.ATR_ELEC_BTC == 1;
  const bool gen1 = s.ATR_MSYS_ELEC_GEN1;
  const bool gen2 = s.ATR_MSYS_ELEC_GEN2;
  const bool ext = s.ATR_MSYS_ELEC_DC_EXT;
  const bool bus1 = gen1 || (gen2 && tie) || ext;
  const bool bus2 = gen2 || (gen1 && tie) || (ext && tie);
  s.ATR_MSYS_ELEC_DC_BUS_1 = s.ATR_MSYS_ELEC_AC_BUS_1 = bus1;
  s.ATR_MSYS_ELEC_DC_BUS_2 = s.ATR_MSYS_ELEC_AC_BUS_2 = bus2;

  // AC external power reaches ACW bus 1 directly and bus 2 through the tie.
  const double np1 = sim_var(pv::kPropeller1Speed);
  const double np2 = sim_var(pv::kPropeller2Speed);
  s.acw_gen1_online = (np1 > kAcwGeneratorMinPropSpeed && s.ATR_ACWP_GEN1) || s.ac_ext_in_use;
  s.acw_gen2_online = np2 > kAcwGeneratorMinPropSpeed && s.ATR_ACWP_GEN2;
  s.ATR_MSYS_ELEC_ACW_BUS_1 = s.acw_gen1_online || (s.acw_gen2_online && s.ATR_ACWP_BTC_POS);
  s.ATR_MSYS_ELEC_ACW_BUS_2 = s.acw_gen2_online || (s.acw_gen1_online && s.ATR_ACWP_BTC_POS);

  // The simulator's avionics switch follows whether any DC bus has power.
  const bool any = bus1 || bus2 || battery;
  const double avionics = sim_var(pv::kAvionicsMaster);
  if (any ? avionics == 0.0 : avionics != 0.0) sim_key(pk::kAvionicsMasterToggle);
}

}  // namespace gp
