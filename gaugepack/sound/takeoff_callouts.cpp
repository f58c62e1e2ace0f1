/*
 * Each takeoff_callouts_step compares the simulator's current values with arm flags and the last
 * flap position kept in the shared aircraft state, and requests a sound when a threshold is met.
 * Speed calls arm and fire on the ground only. Positive climb arms on the ground and fires in the
 * air; the climb sequence waits until it has fired and the flaps read zero, then arms the approach
 * call. Flap calls come last, from a table chosen by model. With the callout option off, no flag
 * or position changes.
 */
#include <cstdint>

#include "gaugepack/core/aircraft_state.h"
#include "gaugepack/core/model_options.h"
#include "gaugepack/core/sim_link.h"
#include "gaugepack/core/sound_requests.h"
#include "gaugepack/core/steps.h"
#include "gaugepack/sound/callouts.h"
#include "gaugepack/systems/performance.h"
#include "platform/panel/variables.h"

namespace gp {

namespace {

namespace v = panel::var;

// NaN is not equal to itself, so an on-ground value that is NaN counts as airborne.
bool set_and_nonzero(double x) { return x == x && x != 0.0; }

// One flap position that a family calls out.
struct FlapCall {
  std::int32_t position;
  int slot;
};

constexpr FlapCall kFlaps42300[] = {{5461, kSndFlaps15}, {10922, kSndFlaps30}, {16384, kSndFlaps45}};
constexpr FlapCall kFlaps42500[] = {{7021, kSndFlaps15}, {11702, kSndFlaps25}, {16384, kSndFlaps35}};
constexpr FlapCall kFlaps72[] = {{8192, kSndFlaps15}, {16384, kSndFlaps30}};

// Flaps up is called on the ground only; every family shares it.
template <std::size_t N>
void flap_callouts(const FlapCall (&table)[N]) {
  const std::int32_t flaps = saturate_i32(sim_var(v::kFlapsPosition));
  const bool on_ground = set_and_nonzero(sim_var(v::kOnGround));
  if (flaps != state.ATR_MSYS_FLAPS) {
    if (flaps == 0) {
      if (on_ground) request_sound(kSndFlapsUp);
    } else {
      // Only an exact position calls, so values passed while the flaps travel stay silent: on the
      // 42-500, 0, 3000, 7021 requests flaps 15 once, at 7021.
      for (const FlapCall& call : table)
        if (call.position == flaps) request_sound(call.slot);
    }
  }
  state.ATR_MSYS_FLAPS = flaps;
}

struct SpeedCall {
  bool AircraftState::*armed;
  int slot;
};

constexpr SpeedCall kSpeedCalls[] = {
    {&AircraftState::ATR_MSYS_70_ARMED, kSndSeventyKnots},
    {&AircraftState::ATR_MSYS_V1_ARMED, kSndV1},
    {&AircraftState::ATR_MSYS_VR_ARMED, kSndRotate},
    {&AircraftState::ATR_MSYS_V2_ARMED, kSndV2},
};

}  // namespace

void flap_callouts_42300() { flap_callouts(kFlaps42300); }
void flap_callouts_42500() { flap_callouts(kFlaps42500); }
void flap_callouts_72() { flap_callouts(kFlaps72); }

void takeoff_callouts_step() {
  if (!state.opt_altitude_callouts) return;
  const bool on_ground = set_and_nonzero(sim_var(v::kOnGround));
  const double speed = sim_var(v::kAirspeed);
  const double vs = sim_var(v::kVerticalSpeed);
  const double flaps = sim_var(v::kFlapsPosition);
  const double nose_gear = sim_var(v::kGearNose);
  std::int32_t v1 = 0, vr = 0, v2 = 0;
  takeoff_speeds(v1, vr, v2);

  if (on_ground) {
    // Same order as kSpeedCalls, since one index serves both arrays.
    const std::int32_t speeds[] = {70, v1, vr, v2};
    for (std::size_t i = 0; i < std::size(kSpeedCalls); ++i) {
      // Arming and calling take separate steps: a roll first seen at 80 knots with the flag clear
      // never calls 70, as no lower speed armed it.
      bool& armed = state.*kSpeedCalls[i].armed;
      if (!armed) {
        if (speed < speeds[i]) armed = true;
      } else if (speed >= speeds[i]) {
        request_sound(kSpeedCalls[i].slot);
        armed = false;
      }
    }
    // Set again on each ground step, so every lift-off can call once.
    state.ATR_MSYS_POSCLB_ARMED = true;
  } else if (state.ATR_MSYS_POSCLB_ARMED && vs > 650.0) {
    request_sound(kSndPositiveClimb);
    state.ATR_MSYS_POSCLB_ARMED = false;
  }

  if (!state.ATR_MSYS_CLBSEQ_ARMED) {
    if (on_ground) state.ATR_MSYS_CLBSEQ_ARMED = true;
  } else if (!state.ATR_MSYS_POSCLB_ARMED && flaps == 0.0) {
    request_sound(kSndClimbSequence);
    state.ATR_MSYS_CLBSEQ_ARMED = false;
    state.ATR_MSYS_APPR_ARMED = true;
  }

  if (state.ATR_MSYS_APPR_ARMED && nose_gear == 16383.0) {
    request_sound(kSndApproach);
    state.ATR_MSYS_APPR_ARMED = false;
  }

  switch (state.ATR_MSYS_MODEL) {
    case kModel42300: flap_callouts_42300(); break;
    case kModel42500: flap_callouts_42500(); break;
    case kModel72200:
    case kModel72201:
    case kModel72202:
    case kModel72212:
    case kModel72500: flap_callouts_72(); break;
    default: break;
  }
}

}  // namespace gp
