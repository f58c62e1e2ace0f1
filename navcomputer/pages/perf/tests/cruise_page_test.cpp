// The CRZ page's keys and its drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/pages/perf/cruise_page.h"
#include "navcomputer/pages/perf/tests/preflight_fixture.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/progress_data.h"
#include "platform/runtime/number_text.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

using Handler = void (*)();
namespace fs = blocks::fs2k;

class CruisePageTest : public PreflightTest {
 protected:
  void SetUp() override {
    PreflightTest::SetUp();
    g_crz_page = {};
    g_crz_page.crz_page_state = 1;
    g_fmc.max_crz_alt = 37000;
    g_fmc.crz_state = 1;
    g_changes.clear();
  }
  void TearDown() override {
    g_crz_page = {};
    g_changes.clear();
    PreflightTest::TearDown();
  }
  void show() {
    g_frame.current_page = 1000;
    cdu_->text.clear_records();
    draw_cruise_page();
  }
};

TEST_F(CruisePageTest, AltitudeEntries) {
  const struct {
    const char* typed;
    std::int32_t stored;  // 0: refused
  } cases[] = {{"350", 35000}, {"35000", 35000}, {"370", 37000}, {"37001", 0}, {"3500", 0},
               {"FL350", 0},   {"DELETE", 0},    {"", 0},         {"3X0", 0},  {"-10", 0}};
  for (const auto& c : cases) {
    g_crz_page.crz_page_alt = 0;
    g_crz_page.crz_page_alt_entered = 0;
    press(cruise_lsk_1l, c.typed);
    EXPECT_EQ(g_crz_page.crz_page_alt, c.stored) << c.typed;
    if (c.stored != 0) {
      EXPECT_EQ(g_frame.scratchpad, "") << c.typed;
      EXPECT_EQ(g_crz_page.crz_page_alt_entered, kTrue);
      EXPECT_EQ(g_crz_page.crz_page_state, 0);
    } else {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY") << c.typed;
      EXPECT_EQ(g_cdu.saved_scratchpad, c.typed);
      EXPECT_EQ(g_crz_page.crz_page_alt_entered, 0);
    }
  }
}

TEST_F(CruisePageTest, TargetSpeedEntries) {
  const struct {
    bool alt_entered;
    const char* typed;
    bool accepted;
    std::int16_t cas;  // expected after, with 0.700 / 270 before
    float mach;
  } cases[] = {
      // Within the cruise row of PERF LIMITS (220 to 340 kt, M.65 to .82 by
      // default): the typed parts, and the speed a part typed alone gives
      // at the page's level (31000 ft entered, else 26400 ft) not above the
      // maximum; anything else is refused.  The minimum at a level is the
      // lower of its two (220 kt at 26400 ft, where M.65 is 262 kt).
      {false, "250", true, 250, stored_mach_from_cas(250, 26400)},  // M.62
      {true, "250", true, 250, stored_mach_from_cas(250, 31000)},
      {false, "179", false, 270, 0.7f},
      {false, "341", false, 270, 0.7f},
      {true, "180", false, 270, 0.7f},
      {false, "300", true, 300, stored_mach_from_cas(300, 26400)},
      {false, "340", false, 270, 0.7f},  // M.83 at 26400 ft
      {false, "/.78", true, rounded_cas_from_mach(0.78f, 26400), 0.78f},
      {true, "/.64", false, 270, 0.7f},
      {true, "/.78", true, rounded_cas_from_mach(0.78f, 31000), 0.78f},
      {false, "/.83", false, 270, 0.7f},
      {false, "280/.74", true, 280, 0.74f},
      {false, "200/.74", false, 270, 0.7f},
      {false, "280/.60", false, 270, 0.7f},
      {false, "280/.90", false, 270, 0.7f},
      {false, "ABC", false, 270, 0.7f},
  };
  for (const auto& c : cases) {
    g_crz_page.crz_page_cas = 270;
    g_crz_page.crz_page_mach = 0.7f;
    g_crz_page.crz_speed_mode = 2;
    g_crz_page.crz_page_alt = 31000;
    g_crz_page.crz_page_alt_entered = c.alt_entered ? kTrue : 0;
    press(cruise_lsk_2l, c.typed);
    EXPECT_EQ(g_crz_page.crz_page_cas, c.cas) << c.typed;
    EXPECT_FLOAT_EQ(g_crz_page.crz_page_mach, c.mach) << c.typed;
    EXPECT_EQ(g_crz_page.crz_speed_mode, c.accepted ? 1 : 2) << c.typed;
    EXPECT_EQ(g_frame.scratchpad, c.accepted ? "" : "INVALID ENTRY") << c.typed;
  }
}

// A slow aircraft's limits (180 kt / M.40 to 250 kt / M.55) at the levels
// it cruises at: a speed or Mach typed alone is taken wherever the part
// typed lies within its row and the speed it gives at the level is not above
// the maximum; the minimum's Mach binds only up where it is the slower of
// the two (M.40 is 217 kt at FL110, 163 kt at FL250).
TEST_F(CruisePageTest, TypedSpeedsAtTheLevelsOfASlowAircraft) {
  const struct {
    std::int32_t level;
    const char* typed;
    bool accepted;
  } cases[] = {
      {8000, "205", true},    {9000, "210", true},   {11000, "210", true},  {14000, "180", true},
      {25000, "210", true},   {11000, "250", true},  {11000, "179", false}, {11000, "251", false},
      {25000, "240", false},  // M.58
      {11000, "/.45", true},  {25000, "/.42", true},  // 244 kt; 172 kt
      {11000, "/.55", false},                          // 300 kt
      {11000, "/.39", false}, {25000, "/.56", false},
      {11000, "210/.40", true}, {11000, "210/.39", false}, {11000, "260/.45", false},
  };
  g_fmc.min_crz_spd = 180, g_fmc.min_crz_mach = 0.4f, g_fmc.max_crz_spd = 250, g_fmc.max_crz_mach = 0.55f;
  for (const auto& c : cases) {
    const std::string what = std::string(c.typed) + " at " + std::to_string(c.level) + " ft";
    g_crz_page.crz_page_cas = 200;
    g_crz_page.crz_page_mach = 0.45f;
    g_crz_page.crz_speed_mode = 0;
    g_crz_page.crz_page_alt = c.level;
    g_crz_page.crz_page_alt_entered = kTrue;
    press(cruise_lsk_2l, c.typed);
    EXPECT_EQ(g_frame.scratchpad, c.accepted ? "" : "INVALID ENTRY") << what;
    EXPECT_EQ(g_crz_page.crz_speed_mode, c.accepted ? 1 : 0) << what;
    if (!c.accepted) {
      EXPECT_EQ(g_crz_page.crz_page_cas, 200) << what;
      EXPECT_EQ(g_cdu.saved_scratchpad, c.typed) << what;
      continue;
    }
    // The pair shown is one speed at the level.
    const std::string typed = c.typed;
    if (typed.find('/') == std::string::npos) {
      EXPECT_FLOAT_EQ(g_crz_page.crz_page_mach, stored_mach_from_cas(g_crz_page.crz_page_cas, c.level)) << what;
    } else if (typed[0] == '/') {
      EXPECT_EQ(g_crz_page.crz_page_cas, rounded_cas_from_mach(g_crz_page.crz_page_mach, c.level)) << what;
    }
  }
}

// ECON without a page CRZ ALT (or cost index) is still ECON, at the level in
// force; a change on the active page makes it MOD and tells the gauge.
TEST_F(CruisePageTest, EconAndLrcModesAndThePageStateStep) {
  g_crz_page.crz_speed_mode = 1;
  g_crz_page.crz_page_cas = 270;
  g_crz_page.crz_page_mach = 0.7f;
  g_crz_page.crz_page_state = 3;
  g_flags.cost_index_entered = kTrue;
  press(cruise_lsk_5l, "");
  EXPECT_EQ(g_crz_page.crz_speed_mode, 0);
  EXPECT_NE(g_crz_page.crz_page_cas, 270);
  EXPECT_EQ(g_crz_page.crz_page_cas, rounded_cas_from_mach(g_crz_page.crz_page_mach, 26400));
  EXPECT_EQ(g_crz_page.crz_page_state, 2);
  EXPECT_EQ(g_fmc.crz_state, 2);
  ASSERT_EQ(g_changes.size(), 1u);
  EXPECT_EQ(g_changes.at(0).field, "cruise_status");

  // LRC without a CRZ ALT on the page: at the route's cruise altitude.
  g_fmc.gross_weight = 40;
  g_fmc.crz_alt = 18000;
  g_flags.crz_alt_entered = kTrue;
  press(cruise_lsk_6l, "");
  EXPECT_EQ(g_crz_page.crz_speed_mode, 2);
  // The table's LRC here (.441) lies under the cruise minimum of PERF
  // LIMITS (220 / .65): raised to it as one speed, M.65 at FL180.
  EXPECT_NEAR(g_crz_page.crz_page_mach, 0.65f, 0.002f);
  EXPECT_GE(g_crz_page.crz_page_mach, g_fmc.min_crz_mach);
  EXPECT_NEAR(g_crz_page.crz_page_cas, cas_from_mach(g_crz_page.crz_page_mach, 18000), 1.0);
  EXPECT_EQ(g_crz_page.crz_page_state, 0);

  g_crz_page.crz_page_alt = 33000;
  g_crz_page.crz_page_alt_entered = kTrue;
  press(cruise_lsk_6l, "");
  EXPECT_FLOAT_EQ(g_crz_page.crz_page_mach, 0.73f);
  EXPECT_EQ(g_crz_page.crz_page_cas, rounded_cas_from_mach(0.73f, 33000));
}

TEST_F(CruisePageTest, StepAltitudeAndItsSavings) {
  press(cruise_lsk_1r, "");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  // At the optimum x = 2.
  EXPECT_NEAR(step_penalty(35000, 35000, false), 0.2939, 1e-4);
  EXPECT_NEAR(step_penalty(35000, 35000, true), -0.1582, 1e-4);
  g_fmc.opt_alt = 35000;
  g_fmc.opt_alt_penalty = 1.0f;
  press(cruise_lsk_1r, "350");  // page state 1: set B
  EXPECT_EQ(g_crz_page.step_alt, 35000);
  EXPECT_EQ(g_crz_page.step_savings_valid, kTrue);
  EXPECT_NEAR(g_crz_page.step_savings, 1.1582, 1e-4);
  EXPECT_EQ(g_crz_page.crz_page_state, 1);  // no page-state step
  press(cruise_lsk_1r, "");
  EXPECT_EQ(g_frame.scratchpad, "35000");
  press(cruise_lsk_1r, "DELETE");
  EXPECT_EQ(g_crz_page.step_entered, 0);
  EXPECT_EQ(g_crz_page.step_savings_valid, 0);
  // Modified while the cruise is not active: no savings.
  g_crz_page.crz_page_state = 0;
  g_fmc.crz_state = 1;
  press(cruise_lsk_1r, "33000");
  EXPECT_EQ(g_crz_page.step_entered, kTrue);
  EXPECT_EQ(g_crz_page.step_savings_valid, 0);
  press(cruise_lsk_1r, "37100");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
}

TEST(CruiseTimeText, TenSecondIntervalsOfTheMinute) {
  EXPECT_EQ(ten_second_time(1432.75f), "1432.4");
  EXPECT_EQ(ten_second_time(10.0f), "0010.0");
  EXPECT_EQ(ten_second_time(5.0f), "0005.0");
  EXPECT_EQ(ten_second_time(1259.999f), "1259.5");
}

TEST_F(CruisePageTest, DrawnFiguresAndExecLight) {
  g_fmc.crz_alt = 35000;
  g_crz_page.crz_page_state = 0;
  g_read.fs2k.set(fs::sim_altitude, 34000.0f);
  g_flags.crz_alt_entered = kTrue;
  // In cruise 120 NM (2 degrees of longitude on the equator) before the T/D
  // the gauge holds, at 480 kt over the ground from 14:32.
  g_read.flight_plan.set(blocks::flight_plan::vpt[blocks::flight_plan::kVptTodLat], 0.0f);
  g_read.flight_plan.set(blocks::flight_plan::vpt[blocks::flight_plan::kVptTodLon], 2.0f);
  g_read.fs2k.set(fs::sim_latitude, 0.0f);
  g_read.fs2k.set(fs::sim_longitude, 0.0f);
  g_read.fs2k.set(fs::sim_tas, 480.0f);
  g_read.fs2k.set(fs::sim_airspeed, 480.0f / (1 + 0.01072 * 35 + 0.000256 * 35 * 35));
  g_read.fs2k.set(fs::sim_heading_true, 90.0f);
  g_read.fs2k.set(fs::sim_hour, 14);
  g_read.fs2k.set(fs::sim_minute, 32);
  show();
  EXPECT_EQ(text(line_pos::data_right(2)), "----.- Z / --- NM");
  EXPECT_EQ(text(line_pos::data_right(1)), "-----");
  // No altitude entered on the page: the one in force.
  EXPECT_EQ(text(line_pos::data_left(1)), "FL350");
  EXPECT_EQ(text(line_pos::title), "ECON CRZ");
  EXPECT_NE(g_cdu.exec_pending & 4, 0);
  g_read.fs2k.set(fs::sim_altitude, 34950.0f);
  g_crz_page.crz_page_alt = 35000;
  g_crz_page.crz_page_alt_entered = kTrue;
  g_crz_page.crz_page_state = 3;
  g_crz_page.step_savings_valid = kTrue;
  g_crz_page.step_savings = -0.25f;
  show();
  EXPECT_EQ(text(line_pos::data_right(2)), "1447.0 Z / 120 NM");
  // No T/D sent yet: the empty field, never 0 NM at the present time.
  g_read.flight_plan.set(blocks::flight_plan::vpt[blocks::flight_plan::kVptTodLat], -90.0f);
  g_read.flight_plan.set(blocks::flight_plan::vpt[blocks::flight_plan::kVptTodLon], 0.0f);
  show();
  EXPECT_EQ(text(line_pos::data_right(2)), "----.- Z / --- NM");
  EXPECT_EQ(text(line_pos::data_left(1)), "FL350");
  EXPECT_EQ(text(line_pos::title), "ACT ECON CRZ");
  EXPECT_EQ(text(line_pos::label_right(4)), "PENALTY");
  EXPECT_EQ(text(line_pos::data_right(4)), ".3%");
  EXPECT_EQ(text(line_pos::label_left(4)), "<none>");  // no route

  // With a route, the destination and its fuel from the progress figures.
  g_fmc.route_built = kTrue;
  g_plan.destination.icao = "lfll";
  show();
  EXPECT_EQ(text(line_pos::label_left(4)), "FUEL AT LFLL");
  EXPECT_EQ(text(line_pos::data_left(4)), g_progress.dest_fuel > 0 ? rt::format(g_progress.dest_fuel, "00.0") : "--.-");
  g_plan = {};
  g_fmc.route_built = 0;
}

}  // namespace
}  // namespace nc::test
