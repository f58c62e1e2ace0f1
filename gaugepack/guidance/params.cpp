#include "gaugepack/guidance/params.h"

#include "gaugepack/core/host.h"
#include "gaugepack/fmclink/guidance_steps.h"

namespace gp {

GuidanceParams guidance_params;

namespace {

struct ParamKey {
  const char* key;
  int default_value;
  float scale;
  float GuidanceParams::*field;
};

// In reading order.
constexpr ParamKey kParamKeys[] = {
    {"MinHdgChange", 0, 0.1f, &GuidanceParams::min_heading_change},
    {"MaxApproachClimb", 3000, 1.0f, &GuidanceParams::max_capture_climb},
    {"MaxApproachDescent", -3000, 1.0f, &GuidanceParams::max_capture_descent},
    {"Rate1AltDiff", 25, 1.0f, &GuidanceParams::rate1_alt_diff},
    {"Rate1Multiplier", 40, 0.1f, &GuidanceParams::rate1_multiplier},
    {"Rate2AltDiff", 10, 1.0f, &GuidanceParams::rate2_alt_diff},
    {"Rate2Multiplier", 25, 0.1f, &GuidanceParams::rate2_multiplier},
    {"MaxTrimAmount", 50, 1.0f, &GuidanceParams::max_trim_amount},
};

constexpr float kMinTrimAmount = 50.0f;

}  // namespace

void read_fmc_autopilot_config() {
  ProfileReader& ini = profiles();
  for (const ParamKey& k : kParamKeys) {
    const int value = ini.get_int(kFmcConfigSection, k.key, k.default_value, kFmcConfigFile);
    guidance_params.*k.field = static_cast<float>(value) * k.scale;
  }
  if (guidance_params.max_trim_amount < kMinTrimAmount) guidance_params.max_trim_amount = kMinTrimAmount;
}

}  // namespace gp
