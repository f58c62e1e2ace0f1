// Stall and overspeed warnings, panel lighting, the low-torque flag, the
// mixture hold and the CAT II monitor.

#include <cmath>
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "platform/panel/key_events.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

namespace pv = panel::var;
namespace pk = panel::key;

// Placard speeds in knots; a line applies while its condition holds and is
// exceeded above its speed.  0: the model has no such line.
constexpr std::uint32_t kFlapSteps[] = {0, 4000, 8000, 14000};  // flaps above
struct Placard {
  std::int32_t model;  // 0: any model not listed before
  std::uint32_t gear_extended;
  std::uint32_t flaps_above[4];  // for each of kFlapSteps
};
constexpr Placard kPlacards[] = {
    {kModel42300, 160, {170, 0, 150, 130}},
    {kModel42500, 170, {180, 0, 160, 150}},
    {0, 170, {0, 185, 0, 150}},
};

const Placard& placard_of(std::int32_t model) {
  for (const Placard& p : kPlacards) {
    if (p.model == model || p.model == 0) return p;
  }
  return kPlacards[std::size(kPlacards) - 1];
}

// Negative values (rolling backwards on a pushback) count as 0.
bool placard_exceeded(std::int32_t model, std::uint32_t flaps, std::uint32_t gear, std::uint32_t knots) {
  const Placard& p = placard_of(model);
  if (gear > 0 && knots > p.gear_extended) return true;
  for (std::size_t i = 0; i < std::size(kFlapSteps); ++i) {
    if (p.flaps_above[i] != 0 && flaps > kFlapSteps[i] && knots > p.flaps_above[i]) return true;
  }
  return false;
}

constexpr double kLowTorqueMinAirspeed = 60.0;
constexpr double kLowTorque = 0.6;

constexpr std::int32_t kMixtureInFlight = 250;  // lever units of 1/16384
constexpr std::int32_t kMixtureNudge = 128;
constexpr double kLeverUnits = 16384.0;  // full travel
constexpr double kHoldPropSpeed = 0.68;
constexpr double kMixtureLowerAbove = 0.02;

// The lever value of a mixture fraction moved by delta units.
std::int32_t nudged(double mixture, std::int32_t delta) {
  const double units = static_cast<double>(sim_trunc<std::int32_t>(mixture * -kLeverUnits));
  return sim_trunc<std::int32_t>(static_cast<double>(delta) - units);
}

// One engine's mixture on the ground: raised while the propeller turns
// slowly, lowered while it turns fast; a lever at cut-off is left alone, and
// nothing is sent for a lever the simulator reports as no number.
void hold_mixture(double prop_speed, double mixture, std::uint32_t event, bool lower_at_limit) {
  if (mixture == 0.0 || !std::isfinite(mixture)) return;
  if (prop_speed < kHoldPropSpeed) {
    sim_key(event, nudged(mixture, kMixtureNudge));
  } else if (prop_speed > kHoldPropSpeed &&
             (lower_at_limit ? mixture >= kMixtureLowerAbove : mixture > kMixtureLowerAbove)) {
    sim_key(event, nudged(mixture, -kMixtureNudge));
  }
}

constexpr double kGroundElevationUnit = 0.00390625;  // 1/256 metre
constexpr double kFeetPerMetre = 3.28083989501312;
constexpr std::int32_t kCat2GainAbove = 800;         // feet above ground

void cat2_invalid() {
  state.master_caution = true;
  state.aplt_msg_cat2_invalid = true;
  state.aplt_cat2_capable = false;
}

}  // namespace

void speed_limits_step() {
  const double stall = sim_var(pv::kStallWarning);
  const double overspeed = sim_var(pv::kOverspeedWarning);
  sound_requests[kSndStall] = stall != 0.0 ? 1 : 0;
  if (overspeed != 0.0) {
    sound_requests[kSndOverspeed] = 1;
    return;
  }
  const auto flaps = sim_trunc<std::uint32_t>(sim_var(pv::kFlapsPosition));
  const auto gear = sim_trunc<std::uint32_t>(sim_var(pv::kGearNose));
  const auto knots = sim_trunc<std::uint32_t>(sim_var(pv::kAirspeed));
  sound_requests[kSndOverspeed] = placard_exceeded(state.ATR_MSYS_MODEL, flaps, gear, knots) ? 1 : 0;
}

void panel_lighting_step() {
  const bool wanted = state.ATR_MSYS_ELEC_DC_EMER_BUS && state.ATR_CALL_DOME != 0;
  if (wanted != state.ATR_MSYS_LIGHTING) sim_key(pk::kPanelLightsToggle);
  state.ATR_MSYS_LIGHTING = wanted;
}

void low_torque_flag_step() {
  const double on_ground = sim_var(pv::kOnGround);
  const double airspeed = sim_var(pv::kAirspeed);
  const double torque = sim_var(pv::kEngine1Torque);
  const bool low = on_ground == 0.0 && airspeed > kLowTorqueMinAirspeed && torque < kLowTorque;
  const double flag = sim_var(pv::kFlag15);
  if (low && flag == 0.0) sim_key(pk::kFlag15On);
  if (!low && flag != 0.0) sim_key(pk::kFlag15Off);
}

void mixture_hold_step() {
  if (sim_var(pv::kOnGround) == 0.0) {
    sim_key(pk::kMixture1Set, kMixtureInFlight);
    sim_key(pk::kMixture2Set, kMixtureInFlight);
    return;
  }
  const double np1 = sim_var(pv::kPropeller1Speed);
  const double mixture1 = sim_var(pv::kMixture1);
  hold_mixture(np1, mixture1, pk::kMixture1Set, false);
  const double np2 = sim_var(pv::kPropeller2Speed);
  const double mixture2 = sim_var(pv::kMixture2);
  hold_mixture(np2, mixture2, pk::kMixture2Set, true);
}

void cat2_monitor_step() {
  if (sim_var(pv::kAutopilotMaster) == 0.0) return;
  const double altitude = sim_var(pv::kAltitudeMetres);
  const double ground = sim_var(pv::kGroundElevation);
  const auto height = sim_trunc<std::int32_t>((altitude - ground * kGroundElevationUnit) * kFeetPerMetre);
  const auto nav1 = sim_trunc<std::uint32_t>(sim_var(pv::kNav1Frequency));
  const auto nav2 = sim_trunc<std::uint32_t>(sim_var(pv::kNav2Frequency));
  const double signal1 = sim_var(pv::kNav1Signal);
  const double signal2 = sim_var(pv::kNav2Signal);
  const bool good = is_ils_frequency(nav1) && is_ils_frequency(nav2) && signal1 > 0.0 && signal2 > 0.0;

  if (height > kCat2GainAbove) {
    if (good)
      state.aplt_cat2_capable = true;
    else if (state.aplt_cat2_capable)
      cat2_invalid();
  } else if (state.aplt_cat2_capable && !good) {
    cat2_invalid();
  }
}

}  // namespace gp
