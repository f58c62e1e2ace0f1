// The rules of the automatic CDU lighting, apart from the blocks.
#pragma once

#include <cstdint>
#include <optional>

namespace nc {

// The mode the panel lights (FM_Panel lts) ask for from a mode (0 DAY,
// 1 NIGHT, 2 NIGHT LIGHT, 3 NIGHT OFF); nothing when the mode stays.
std::optional<std::int16_t> panel_light_mode(std::int16_t mode, std::int32_t lts);

// Sunset and sunrise of the day in UTC hours (sunrise 20 minutes late),
// each below 24.
struct SunTimes {
  float sunset = 0, sunrise = 0;
  bool never_sets = false, never_rises = false;
};
SunTimes sun_times(std::int16_t day, float latitude, float longitude);
bool is_night(const SunTimes& t, double now);
bool is_day(const SunTimes& t, double now);

// One cycle's lighting decision.
struct LightingStep {
  std::int16_t mode = 0;
  bool changed = false;
  bool night_applied = false, day_applied = false;
};
// The sun's part: a switch to night or day once per night or day.
void apply_sun(LightingStep& step, const SunTimes& t, double now);

}  // namespace nc
