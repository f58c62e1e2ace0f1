#pragma once
// Vertical guidance: the commanded pitch, the vertical modes of FM_Autopilot
// and the elevator-trim actuators that make the aircraft follow the pitch.

#include <cstdint>

namespace gp {

// One command step's every-third-call counter and its lead-filter samples.
struct CommandSamples {
  std::int32_t counter = 0;
  float previous = 0.0f;   // vertical speed (or airspeed) sample
  float filtered = 0.0f;   // lead-filtered value
  float previous_mach = 0.0f;
  // As last read: the speed (or its Mach) at three quarters of its target
  // or under it, and not rising.
  bool slow = false;
};

// One trim actuator's samples: pitch, and the vertical speed for the climb
// and descent steps.
struct TrimSamples {
  float previous_pitch = 0.0f;
  float pitch = 0.0f;  // lead-filtered
  float previous_vs = 0.0f;
  float vs = 0.0f;  // lead-filtered
};

struct VerticalState {
  float pitch_command = 0.0f;  // degrees, nose up positive, -5..20
  std::int32_t trim_value = 0;  // -16383..16383
  float hold_altitude = 0.0f;
  float hold_vertical_speed = 0.0f;
  std::int32_t previous_mode = 0;
  CommandSamples vs_command;
  CommandSamples takeoff_speed, climb_speed, descent_speed, level_speed;
  TrimSamples trim, climb_trim, descent_trim;
  bool pitch_unchanged = false;  // shared by the three trim actuators
  // The climb's minimum rate gives way to the speed: set by the climb's
  // pitch for speed each cycle before the climb trim step reads it.
  bool floor_yields = false;
  float gate_command = 0.0f;     // the pitch command when the gate last let a still pitch through
};

extern VerticalState vertical;

inline constexpr float kPitchMin = -5.0f;
inline constexpr float kPitchMax = 20.0f;
inline constexpr std::int32_t kTrimLimit = 16383;

float capture_vertical_speed();
void vs_to_altitude_step();
void altitude_capture_step();
void altitude_hold_step();
void pitch_for_vertical_speed(float target_vs);
void trim_to_pitch();
void climb_trim_step(std::int32_t floor);
void descent_trim_step(std::int32_t floor);

void takeoff_pitch_for_speed(std::int32_t speed);
void climb_pitch_for_speed(float altitude, std::int32_t speed, float mach);
void descent_pitch_for_speed(std::int32_t speed, float mach);
void level_change_pitch_for_speed(std::int32_t speed, float mach, std::int32_t kind);

// Sets pitch_command (limited) and publishes it as FltDir_Vertical.
void set_pitch_command(float pitch);

}  // namespace gp
