// The automatic CDU lighting: the panel-light table and the sun.
#include "navcomputer/settings/config.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/status/lighting_rules.h"
#include "navcomputer/status/status_updates.h"
#include "navcomputer/status/tests/status_fixture.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"

namespace nc::test {
namespace {

namespace fs = blocks::fs2k;

TEST(PanelLightTable, EachModeAndPanelLightSetting) {
  // Rows DAY, NIGHT, NIGHT LIGHT, NIGHT OFF; columns lts 0, 1, 2, 3; -1 unchanged.
  const int want[4][4] = {{-1, 3, 2, 2}, {3, -1, 2, 2}, {3, 1, -1, -1}, {3, 1, 2, 2}};
  for (std::int16_t mode = 0; mode < 4; ++mode)
    for (std::int32_t lts = 0; lts < 4; ++lts) {
      const auto got = panel_light_mode(mode, lts);
      EXPECT_EQ(got.value_or(-1), want[mode][lts]) << mode << " " << lts;
    }
  EXPECT_FALSE(panel_light_mode(0, 9).has_value());
}

TEST(SunLighting, NightAndDayBetweenSunsetAndTheLateSunrise) {
  const SunTimes t{18.5f, 6.3f, false, false};
  struct Case {
    std::int16_t mode;
    bool night_applied, day_applied;
    double now;
    std::int16_t want;
  } cases[] = {
      {0, false, true, 23.0, 3},  // night falls
      {3, true, false, 6.0, 3},   // still night
      {3, true, false, 6.4, 0},   // day breaks
      {0, true, false, 23.5, 0},  // already switched this night: the pilot's DAY stays
      {0, false, true, 12.0, 0},
  };
  for (const Case& c : cases) {
    LightingStep s{c.mode, false, c.night_applied, c.day_applied};
    apply_sun(s, t, c.now);
    EXPECT_EQ(s.mode, c.want) << c.now;
  }
  LightingStep polar{1, false, false, false};
  apply_sun(polar, SunTimes{-2.0f, -1.6666667f, true, false}, 1.0);
  EXPECT_EQ(polar.mode, 0);
  EXPECT_TRUE(polar.day_applied);
}

TEST_F(StatusTest, DayWithPanelLightsGoesToNightOffThenNight) {
  // Frankfurt at midsummer noon: daytime, the switch to day already made.
  g_read.fs2k.set(fs::sim_day, 172);
  g_read.fs2k.set(fs::sim_latitude, 50.03f);
  g_read.fs2k.set(fs::sim_longitude, 8.57f);
  g_read.fs2k.set(fs::sim_hour, 12);
  g_read.panel.set(blocks::panel::lts, 1);
  g_settings.auto_day_applied = true;
  g_frame.face_drawn = true;
  update_check_lighting();
  EXPECT_EQ(g_settings.current_lighting_mode, 3);
  EXPECT_FALSE(g_frame.face_drawn);
  update_check_lighting();
  EXPECT_EQ(g_settings.current_lighting_mode, 1);
  // A pending panel re-send holds the lighting.
  cycle.panel_resend_pending = true;
  g_read.panel.set(blocks::panel::lts, 0);
  update_check_lighting();
  EXPECT_EQ(g_settings.current_lighting_mode, 1);
}

TEST_F(StatusTest, TheOverrideHoldsAgainstTheSun) {
  // Frankfurt at midsummer 23:00: night falls, but the pilot chose DAY.
  g_read.fs2k.set(fs::sim_day, 172);
  g_read.fs2k.set(fs::sim_latitude, 50.03f);
  g_read.fs2k.set(fs::sim_longitude, 8.57f);
  g_read.fs2k.set(fs::sim_hour, 23);
  g_settings.auto_day_applied = true;
  g_settings.current_lighting_mode = 0;
  g_settings.lighting_override = true;
  update_check_lighting();
  EXPECT_EQ(g_settings.current_lighting_mode, 0);
}

TEST_F(StatusTest, AnUnusableDayOfYearSkipsOnlyTheSun) {
  g_read.fs2k.set(fs::sim_day, 40000);
  g_read.fs2k.set(fs::sim_hour, 23);
  g_read.panel.set(blocks::panel::lts, 2);
  g_settings.lighting_override = true;
  update_check_lighting();
  EXPECT_EQ(g_settings.current_lighting_mode, 0);
  g_settings.lighting_override = false;
  update_check_lighting();
  EXPECT_EQ(g_settings.current_lighting_mode, 2);
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
}  // namespace nc::test
