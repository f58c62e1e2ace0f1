#include "gaugepack/guidance/vertical.h"

#include <cmath>
#include <cstdlib>

#include "gaugepack/core/sim_link.h"
#include "gaugepack/fmclink/block_slots.h"
#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/link_cycle.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/params.h"
#include "gaugepack/guidance/vnav_state.h"
#include "platform/panel/key_events.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/performance.h"

namespace gp {

VerticalState vertical;

namespace {

using blocks::BlockId;
namespace ap = blocks::autopilot;
namespace chg = blocks::change;
namespace prf = blocks::performance;

std::int32_t current_mode() {
  const auto a = block_view<BlockId::Autopilot>();
  return a ? a->get(ap::ap_mode) : 0;
}

void set_mode(std::int32_t mode) {
  if (auto a = block_view<BlockId::Autopilot>()) a->set(ap::ap_mode, mode);
}

void set_target_vs(std::int32_t vs) {
  if (auto a = block_view<BlockId::Autopilot>()) a->set(ap::ap_target_vs, vs);
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Counts 1, 2, 3 and restarts: true on the third call.
bool third_call(std::int32_t& counter) {
  if (counter < 0 || counter > 2) counter = 0;
  if (++counter < 3) return false;
  counter = 0;
  return true;
}

// The pitch-unchanged gate of the trim actuators: a pitch equal to the
// actuator's previous sample lets one call through, then holds until the
// pitch moves, so the trim does not pile up against a pitch sample that has
// not caught up yet.  A new pitch command opens it as well: an aircraft
// whose attitude holds perfectly still (the trim step last sent was too
// small to move it) would otherwise never be trimmed again, and fly on at
// that attitude away from every commanded pitch.
bool pitch_gate_open(float pitch, float previous) {
  if (pitch != previous) {
    vertical.pitch_unchanged = false;
    return true;
  }
  if (vertical.pitch_unchanged && vertical.gate_command == vertical.pitch_command) return false;
  vertical.pitch_unchanged = true;
  vertical.gate_command = vertical.pitch_command;
  return true;
}

// x = ((x_now - previous) x k + x_now + x) x 0.5; a non-finite result
// starts the filter again from the present value.
float lead_filter(float now, float previous, float filtered, float k) {
  const float f = ((now - previous) * k + now + filtered) * 0.5f;
  return std::isfinite(f) ? f : finite_or_zero(now);
}

void send_trim(std::int32_t step_up, bool up, bool disconnect) {
  if (sim_sample.sim_autopilot_on != 1) return;
  std::int32_t t = vertical.trim_value + (up ? step_up : -step_up);
  if (t > kTrimLimit) t = kTrimLimit;
  if (t < -kTrimLimit) t = -kTrimLimit;
  vertical.trim_value = t;
  sim_key(panel::key::kElevatorTrimSet, t);
  if (disconnect) sim_key(panel::key::kElevatorTrimDisconnect, 0);
}

bool pitch_within_gate() {
  return std::fabs(sim_sample.sim_pitch_up - vertical.pitch_command) <= 2.5f;
}

// --- Pitch for speed: one law, four rows -----------------------------------

enum class SpeedOutput { Takeoff, Climb, Descent, LevelChange };

struct SpeedLaw {
  float speed_band;       // kt either side of the target
  float lead;             // lead factor k of x_pred = (x - previous) x k + x
  float large_step;       // degrees, when the error is above the threshold
  float small_step;       // degrees otherwise
  float speed_threshold;  // kt
  SpeedOutput output;
};

constexpr float kMachBand = 0.01f;
constexpr float kMachThreshold = 0.1f;
// The climb's minimum rate (below) gives way to the speed once the speed
// itself (not its lead-filtered figure, which a tenth of a knot's fall a
// cycle puts 36 kt lower) has fallen to three quarters of its target and
// is not rising: about 1.25 times the clean stall at the weights flown (a
// 42-300 at 50 % fuel stalled at 107 kt banked 19 degrees near FL250, its
// climb speed there 176 kt).  Near the ceiling a climb held at 500 ft/min above
// FL150 bled the speed from 176 kt to the stall, the floor raising the
// nose faster than the speed law lowered it (and, the pitch run more than
// 2.5 degrees ahead of the aircraft's, the speed law not acting at all).
// Above that speed the floor holds as it always did (the FMC's climb and
// its top of descent met in the climb are reckoned with it), and so it does
// while the speed rises (the acceleration after the take-off).
constexpr float kFloorYieldsPart = 0.75f;
constexpr float kMachAltitude = 26000.0f;

constexpr SpeedLaw kSpeedLaws[] = {
    {2.0f, 30.0f, 0.1f, 0.05f, 10.0f, SpeedOutput::Takeoff},
    {4.0f, 120.0f, 0.1f, 0.05f, 10.0f, SpeedOutput::Climb},
    {4.0f, 120.0f, 0.1f, 0.05f, 10.0f, SpeedOutput::Descent},
    {4.0f, 120.0f, 0.1f, 0.05f, 10.0f, SpeedOutput::LevelChange},
};

struct SpeedTarget {
  bool by_mach;
  float centre;     // band centre, kt or Mach
  float reference;  // the error is taken against this value
};

// Returns false on the calls that do not act.
bool fly_speed(const SpeedLaw& law, CommandSamples& s, const SpeedTarget& target) {
  if (!third_call(s.counter)) return false;
  const float speed = finite_or_zero(sim_sample.sim_airspeed);
  const float mach = finite_or_zero(sim_sample.sim_mach);
  if (s.previous < 100.0f) s.previous = speed;
  if (s.previous_mach < 0.1f) s.previous_mach = mach;
  const float speed_pred = (speed - s.previous) * law.lead + speed;
  const float mach_pred = (mach - s.previous_mach) * law.lead + mach;
  const float rising = target.by_mach ? mach - s.previous_mach : speed - s.previous;
  s.previous = speed;
  s.previous_mach = mach;
  const float x = target.by_mach ? mach_pred : speed_pred;
  const float band = target.by_mach ? kMachBand : law.speed_band;
  const float now = target.by_mach ? mach : speed;
  s.slow = std::isfinite(target.centre) && now <= target.centre * kFloorYieldsPart && !(rising > 0.0f);
  if (!pitch_within_gate() || !std::isfinite(target.centre)) return true;
  const float threshold = target.by_mach ? kMachThreshold : law.speed_threshold;
  const float step = std::fabs(x - target.reference) > threshold ? law.large_step : law.small_step;
  if (x >= target.centre + band)
    set_pitch_command(vertical.pitch_command + step);  // too fast: pitch up
  else if (x <= target.centre - band)
    set_pitch_command(vertical.pitch_command - step);
  return true;
}

void write_speed_outputs(std::int32_t spd, const float* mach) {
  auto p = block_view<BlockId::Performance>();
  if (!p) return;
  p->set(prf::spd_var, spd);
  if (mach != nullptr) p->set(prf::mach_var, finite_or_zero(*mach));
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

// --- The vertical modes ------------------------------------------------------

using ModeStep = void (*)();

void level_flight_step() {
  pitch_for_vertical_speed(0.0f);
  trim_to_pitch();
}

// Mode to the step it runs each cycle; null: nothing.
constexpr ModeStep kModeSteps[] = {
    nullptr,                // 0 off
    altitude_hold_step,     // 1 hold after a capture
    level_flight_step,      // 2 level flight
    vs_to_altitude_step,    // 3 vertical speed, then capture
    altitude_hold_step,     // 4 hold at the altitude on entry
    nullptr,                // 5 level change flies pitch for speed
    altitude_capture_step,  // 6 capture, then 1
    nullptr,                // 7 VNAV flies pitch for speed
    altitude_capture_step,  // 8 VNAV capture, then 9
    altitude_hold_step,     // 9 VNAV hold
    vs_to_altitude_step,    // 10 vertical speed without capture
};

bool sets_hold_altitude(std::int32_t mode) { return mode == 3 || mode == 6 || mode == 8 || mode == 10; }

float rounded_hundreds(float altitude) {
  const float a = std::trunc(altitude * 0.01f) * 100.0f;
  return altitude - a >= 50.0f ? a + 100.0f : a;
}

}  // namespace

void set_pitch_command(float pitch) {
  if (!std::isfinite(pitch)) pitch = vertical.pitch_command;
  vertical.pitch_command = pitch < kPitchMin ? kPitchMin : pitch > kPitchMax ? kPitchMax : pitch;
  if (auto c = block_view<BlockId::Change>()) c->set(chg::FltDir_Vertical, vertical.pitch_command);
}

void vertical_guidance_step() {
  auto a = block_view<BlockId::Autopilot>();
  if (!a) return;
  a->set(ap::ap_engaged, sim_sample.sim_autopilot_on != 0 ? 1 : 0);
  const std::int32_t mode = a->get(ap::ap_mode);
  if (mode == 0) {
    vertical.previous_mode = 0;
    return;
  }
  if (mode == 5 || mode == 7) return;
  if (vertical.previous_mode == 0) {
    std::int32_t t = sim_trunc<std::int32_t>(sim_sample.sim_trim_value);
    vertical.trim_value = t > kTrimLimit ? kTrimLimit : t < -kTrimLimit ? -kTrimLimit : t;
    const float pitch = sim_sample.sim_pitch_up;
    if (std::isfinite(pitch)) vertical.pitch_command = pitch < kPitchMin ? kPitchMin : pitch > kPitchMax ? kPitchMax : pitch;
  }
  if (mode == 4 && vertical.previous_mode != 4 && std::isfinite(sim_sample.sim_altitude))
    vertical.hold_altitude = rounded_hundreds(sim_sample.sim_altitude);
  vertical.hold_vertical_speed = static_cast<float>(a->get(ap::ap_target_vs));
  vertical.previous_mode = mode;
  if (sets_hold_altitude(mode)) vertical.hold_altitude = static_cast<float>(a->get(ap::ap_target_alt));
  if (mode > 0 && mode < static_cast<std::int32_t>(std::size(kModeSteps)) && kModeSteps[mode] != nullptr)
    kModeSteps[mode]();
}

float capture_vertical_speed() {
  const float altitude = sim_sample.sim_altitude;
  if (!std::isfinite(altitude)) return 0.0f;
  const GuidanceParams& g = guidance_params;
  const float e = std::fabs(altitude - vertical.hold_altitude);
  float v = e >= g.rate1_alt_diff ? e * g.rate1_multiplier : e >= g.rate2_alt_diff ? e * g.rate2_multiplier : e;
  if (current_mode() == 1) v *= 0.5f;
  if (altitude < vertical.hold_altitude) return v;
  if (altitude > vertical.hold_altitude) return -v;
  return 0.0f;
}

void vs_to_altitude_step() {
  const float altitude = sim_sample.sim_altitude;
  const float hold = vertical.hold_altitude;
  const float factor = hold <= 10000.0f ? 1.0f : hold <= 15000.0f ? 0.75f : 0.5f;
  const float edge = hold - finite_or_zero(sim_sample.sim_vertical_speed) * factor;
  const bool below = altitude < hold;
  const bool above = altitude > hold;
  if (!below && !above) return;
  const bool short_of_band = below ? altitude < edge : altitude > edge;
  const bool in_band = below ? altitude > edge : altitude < edge;
  if (short_of_band) {
    // Never away from the target: a descent asked for below it (or a climb
    // above it) is flown level.
    const float v = below ? std::fmax(vertical.hold_vertical_speed, 0.0f) : std::fmin(vertical.hold_vertical_speed, 0.0f);
    pitch_for_vertical_speed(v);
    trim_to_pitch();
  } else if (in_band && current_mode() == 3) {
    set_mode(6);
  }
}

void altitude_capture_step() {
  const float altitude = sim_sample.sim_altitude;
  const float hold = vertical.hold_altitude;
  if (!std::isfinite(altitude) || altitude == hold) return;
  const GuidanceParams& g = guidance_params;
  float v = capture_vertical_speed();
  if (vertical.hold_vertical_speed > 0.0f) v = std::fmin(v, vertical.hold_vertical_speed);
  if (vertical.hold_vertical_speed < 0.0f) v = std::fmax(v, vertical.hold_vertical_speed);
  const float scale = altitude < hold && hold <= 15000.0f ? 0.75f : 1.0f;
  v = std::fmin(std::fmax(v, g.max_capture_descent * scale), g.max_capture_climb * scale);
  pitch_for_vertical_speed(v);
  trim_to_pitch();
  if (std::fabs(hold - altitude) >= 10.0f) return;
  const std::int32_t mode = current_mode();
  if (mode == 6) set_mode(1);
  if (mode == 8) {
    set_mode(9);
    if (vnav_state == 3) vnav_state = 5;
    else if (vnav_state == 4) vnav_state = 6;
    else if (vnav_state == 10 || vnav_state == 11) vnav_state = 1;
  }
  set_target_vs(0);
}

void altitude_hold_step() {
  const float altitude = sim_sample.sim_altitude;
  const float hold = vertical.hold_altitude;
  if (!std::isfinite(altitude) || altitude == hold) return;
  pitch_for_vertical_speed(capture_vertical_speed());
  trim_to_pitch();
  if (std::fabs(altitude - hold) <= 50.0f) return;
  set_mode(current_mode() == 9 ? 8 : 6);
  auto a = block_view<BlockId::Autopilot>();
  if (a && a->get(ap::ap_target_vs) == 0) a->set(ap::ap_target_vs, altitude < hold ? 1000 : -1000);
}

void pitch_for_vertical_speed(float target_vs) {
  CommandSamples& s = vertical.vs_command;
  if (!third_call(s.counter)) return;
  const float target = finite_or_zero(target_vs);
  const float vs = finite_or_zero(sim_sample.sim_vertical_speed);
  if (s.previous == 0.0f) s.previous = vs;
  s.filtered = lead_filter(vs, s.previous, s.filtered, 24.0f);
  s.previous = vs;
  float pitch = vertical.pitch_command;
  if (pitch_within_gate()) {
    const float e = std::fabs(s.filtered - target);
    const float step = e >= 500.0f ? 0.1f : e >= 250.0f ? 0.05f : 0.02f;
    if (s.filtered >= target + 5.0f) pitch -= step;
    else if (s.filtered <= target - 5.0f) pitch += step;
  }
  set_pitch_command(pitch);
}

void trim_to_pitch() {
  TrimSamples& t = vertical.trim;
  const float pitch = sim_sample.sim_pitch_up;
  if (!std::isfinite(pitch) || pitch == vertical.pitch_command) return;
  if (!pitch_gate_open(pitch, t.previous_pitch)) return;
  t.pitch = lead_filter(pitch, t.previous_pitch, t.pitch, 120.0f);
  t.previous_pitch = pitch;
  std::int32_t step = sim_trunc<std::int32_t>(std::fabs(vertical.pitch_command - t.pitch) * 100.0f);
  const std::int32_t most = current_mode() == 1 ? 27 : 50;
  if (step > most) step = most;
  if (t.pitch == vertical.pitch_command) return;
  send_trim(step, t.pitch < vertical.pitch_command, true);
}

namespace {

// The climb and descent trim steps: gate, filters and the trim movement;
// adjust moves pitch_command from the filtered vertical speed.
template <class Adjust>
void speed_trim_step(TrimSamples& t, bool disconnect, Adjust adjust) {
  const float pitch = sim_sample.sim_pitch_up;
  if (!std::isfinite(pitch)) return;
  if (!pitch_gate_open(pitch, t.previous_pitch)) return;
  const float vs = finite_or_zero(sim_sample.sim_vertical_speed);
  t.vs = lead_filter(vs, t.previous_vs, t.vs, 90.0f);
  t.previous_vs = vs;
  t.pitch = lead_filter(pitch, t.previous_pitch, t.pitch, 90.0f);
  t.previous_pitch = pitch;
  const float e = std::fabs(vertical.pitch_command - pitch);
  adjust(t.vs);
  const std::int32_t step = e >= 0.5f ? 48 : 30;
  if (t.pitch == vertical.pitch_command) return;
  send_trim(step, t.pitch < vertical.pitch_command, disconnect);
}

}  // namespace

void climb_trim_step(std::int32_t floor) {
  speed_trim_step(vertical.climb_trim, true, [floor](float v) {
    if (floor != 1) return;
    const float altitude = sim_sample.sim_altitude;
    const float least = altitude < 15000.0f ? 1000.0f : altitude < 25000.0f ? 500.0f : 250.0f;
    if (v < least && !vertical.floor_yields) set_pitch_command(vertical.pitch_command + 0.04f);
  });
}

void descent_trim_step(std::int32_t floor) {
  speed_trim_step(vertical.descent_trim, false, [floor](float v) {
    if (floor == 1 && v > -250.0f) set_pitch_command(vertical.pitch_command - 0.04f);
    if (v < -4000.0f) set_pitch_command(vertical.pitch_command + 0.04f);
  });
}

void takeoff_pitch_for_speed(std::int32_t speed) {
  const float s = static_cast<float>(speed);
  if (!fly_speed(kSpeedLaws[0], vertical.takeoff_speed, {false, s, s})) return;
  const float zero = 0.0f;
  write_speed_outputs(speed, &zero);
}

void climb_pitch_for_speed(float altitude, std::int32_t speed, float mach) {
  const float s = static_cast<float>(speed);
  SpeedTarget target{false, s, s};
  if (altitude >= kMachAltitude) {
    target = {true, mach, mach};
  } else if (altitude > 18000.0f) {
    const float cas = static_cast<float>(mach_to_cas(kMachAltitude, mach));
    target.centre = s + (cas - s) * (altitude - 18000.0f) / 8000.0f;
  }
  const bool acted = fly_speed(kSpeedLaws[1], vertical.climb_speed, target);
  vertical.floor_yields = vertical.climb_speed.slow;
  if (!acted) return;
  if (target.by_mach) {
    write_speed_outputs(mach_to_cas(altitude, mach), &mach);
  } else {
    const float zero = 0.0f;
    write_speed_outputs(saturate_i32(target.centre), &zero);
  }
}

void descent_pitch_for_speed(std::int32_t speed, float mach) {
  const float altitude = sim_sample.sim_altitude;
  const float s = static_cast<float>(speed);
  const bool by_mach = altitude >= kMachAltitude;
  const SpeedTarget target = by_mach ? SpeedTarget{true, mach, mach} : SpeedTarget{false, s, s};
  if (!fly_speed(kSpeedLaws[2], vertical.descent_speed, target)) return;
  const float zero = 0.0f;
  write_speed_outputs(by_mach ? mach_to_cas(altitude, mach) : speed, &zero);
}

void level_change_pitch_for_speed(std::int32_t speed, float mach, std::int32_t kind) {
  const float s = static_cast<float>(speed);
  const bool by_mach = kind == 2;
  const SpeedTarget target = by_mach ? SpeedTarget{true, mach, mach} : SpeedTarget{false, s, s};
  const bool acted = fly_speed(kSpeedLaws[3], vertical.level_speed, target);
  vertical.floor_yields = vertical.level_speed.slow;
  if (!acted) return;
  if (by_mach) write_speed_outputs(mach_to_cas(sim_sample.sim_altitude, mach), nullptr);
}

}  // namespace gp
