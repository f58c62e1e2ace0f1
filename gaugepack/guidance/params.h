#pragma once
// The guidance's tuning record, read from the FMC configuration file's
// section FMC_AUTOPILOT (read_fmc_autopilot_config in guidance_steps.h).

namespace gp {

struct GuidanceParams {
  float min_heading_change = 0.0f;       // degrees: dead band of the direct-leg heading
  float max_capture_climb = 3000.0f;     // ft/min
  float max_capture_descent = -3000.0f;  // ft/min
  float rate1_alt_diff = 25.0f;          // ft
  float rate1_multiplier = 4.0f;
  float rate2_alt_diff = 10.0f;  // ft
  float rate2_multiplier = 2.5f;
  float max_trim_amount = 100.0f;  // 100 until the first read; kept, read by no step
};

extern GuidanceParams guidance_params;

// The file, relative to the simulator's folder.
inline constexpr const char* kFmcConfigFile = ".\\Skyrail Software\\Waypoint Navigator\\FMC.cfg";
inline constexpr const char* kFmcConfigSection = "FMC_AUTOPILOT";

}  // namespace gp
