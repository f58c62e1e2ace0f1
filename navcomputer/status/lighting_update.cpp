// The automatic CDU lighting: the panel lights switch the night modes, and
// sunrise and sunset switch between day and night once per day or night, so
// that a mode the pilot picks afterwards stays until the next change.
#include <array>

#include "navcomputer/cdu/cdu_frame.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/link/main_cycle.h"
#include "navcomputer/status/lighting_rules.h"
#include "navcomputer/status/status_common.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/fs2k.h"

namespace nc {

using namespace status_detail;
namespace fs = blocks::fs2k;

namespace {

// Mode after the panel lights, by current mode (rows) and lts 0, 1, 2-3
// (columns); -1 leaves the mode unchanged.
constexpr std::array<std::array<std::int16_t, 3>, 4> kPanelLightModes = {{
    {-1, 3, 2},  // DAY
    {3, -1, 2},  // NIGHT
    {3, 1, -1},  // NIGHT LIGHT
    {3, 1, 2},   // NIGHT OFF
}};

}  // namespace

std::optional<std::int16_t> panel_light_mode(std::int16_t mode, std::int32_t lts) {
  if (mode < 0 || mode > 3) return std::nullopt;
  int column = 0;
  if (lts == 0) column = 0;
  else if (lts == 1) column = 1;
  else if (lts == 2 || lts == 3) column = 2;
  else return std::nullopt;
  const std::int16_t to = kPanelLightModes[static_cast<std::size_t>(mode)][static_cast<std::size_t>(column)];
  if (to < 0) return std::nullopt;
  return to;
}

SunTimes sun_times(std::int16_t day, float latitude, float longitude) {
  SunTimes t;
  const float setting = sun_rise_set(day, latitude, longitude, 0, false);
  const float rising = sun_rise_set(day, latitude, longitude, 0, true);
  t.never_sets = setting == -2.0f;
  t.never_rises = rising == -1.0f;
  t.sunset = setting;
  t.sunrise = rising + 0.3333333f;
  if (t.sunset >= 24.0f) t.sunset -= 24.0f;
  if (t.sunrise >= 24.0f) t.sunrise -= 24.0f;
  return t;
}

bool is_night(const SunTimes& t, double now) {
  const double set = t.sunset, rise = t.sunrise;
  if (set < rise) return now >= set && now < rise;
  if (set > rise) return (now >= set && now <= 24) || (now >= 0 && now < rise);
  return false;
}

bool is_day(const SunTimes& t, double now) {
  const double set = t.sunset, rise = t.sunrise;
  if (set < rise) return (now >= rise && now <= 24) || (now >= 0 && now < set);
  if (set > rise) return now > rise && now < set;
  return false;
}

void apply_sun(LightingStep& s, const SunTimes& t, double now) {
  auto to_night = [&s] {
    s.mode = 3;
    s.changed = true;
    s.night_applied = true;
    s.day_applied = false;
  };
  auto to_day = [&s] {
    s.mode = 0;
    s.changed = true;
    s.night_applied = false;
    s.day_applied = true;
  };
  if (s.mode == 0 && t.never_rises) to_night();
  if (s.mode != 0 && t.never_sets) to_day();
  if (s.mode == 0) {
    if (is_night(t, now) && !s.night_applied) to_night();
  } else {
    if (is_day(t, now) && !s.day_applied) to_day();
  }
}

void update_check_lighting() {
  rt::trap_overflow_report("update_check_lighting", [] {
    const MainCycle* cycle = status_cycle();
    if (cycle && cycle->panel_resend_pending) return;
    LightingStep s{g_settings.current_lighting_mode, false, g_settings.auto_night_applied, g_settings.auto_day_applied};
    if (!g_settings.lighting_override) {
      if (const auto to = panel_light_mode(s.mode, g_read.panel.get(blocks::panel::lts))) {
        s.mode = *to;
        s.changed = true;
      }
    }
    // The sun, when the simulator's day and position can be used.
    const auto day = whole<std::int16_t>(g_read.fs2k.get(fs::sim_day));
    const float lat = g_read.fs2k.get(fs::sim_latitude), lon = g_read.fs2k.get(fs::sim_longitude);
    if (day && std::isfinite(lat) && std::isfinite(lon)) {
      const double now = g_read.fs2k.get(fs::sim_hour) + g_read.fs2k.get(fs::sim_minute) / 60.0;
      apply_sun(s, sun_times(*day, lat, lon), now);
    }
    g_settings.auto_night_applied = s.night_applied;
    g_settings.auto_day_applied = s.day_applied;
    // A mode the pilot chose stays until the override is cleared.
    if (s.changed && s.mode != g_settings.current_lighting_mode && !g_settings.lighting_override) {
      g_frame.face_drawn = false;
      g_settings.current_lighting_mode = s.mode;
      reload_bitmaps();
      render_cdu(true);
    }
  });
}

}  // namespace nc
