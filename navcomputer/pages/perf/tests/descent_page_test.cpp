// The DES page's keys, its figures and its drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/descent_page.h"
#include "navcomputer/pages/perf/tests/preflight_fixture.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "navcomputer/route/flight_plan.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

namespace fs = blocks::fs2k;
namespace ch = blocks::change;

// Every page key here works on globals, so each test starts from a known page: state 1, no descent
// target (999), the 250 kt / 10000 ft restriction and an empty change queue. The base fixture is
// set up first and torn down last, and the globals are put back because they outlive the test.
class DescentPageTest : public PreflightTest {
 protected:
  void SetUp() override {
    PreflightTest::SetUp();
    g_des_page = {};
    g_des_page.des_page_state = 1;
    g_fmc.des_tgt_index = 999;
    g_frame.descent_capture_armed = false;
    vnav::spd_rest_speed = 250;
    vnav::spd_rest_alt = 10000;
    g_changes.clear();
  }
  void TearDown() override {
    g_des_page = {};
    g_frame.descent_capture_armed = false;
    g_changes.clear();
    PreflightTest::TearDown();
  }
  // Clearing the records first means that a text read afterwards comes from this drawing, not an
  // earlier one.
  void show() {
    g_frame.current_page = 1100;
    cdu_->text.clear_records();
    draw_descent_page();
  }
};

// Key 5L toggles between ECON (mode 0) and a selected speed (mode 1). Only the step into ECON
// works the speed out from the cost index, here 80 giving 299 kt and Mach 0.7609.
TEST_F(DescentPageTest, EconSpeedOfTheCostIndex) {
  g_flags.cost_index_entered = kTrue;
  g_fmc.cost_index = 80;
  g_des_page.des_speed_mode = 1;
  press(descent_lsk_5l, "");
  EXPECT_EQ(g_des_page.des_speed_mode, 0);
  EXPECT_EQ(g_des_page.des_page_cas, 299);
  EXPECT_NEAR(g_des_page.des_page_mach, 0.7609, 1e-4);
  // In ECON the key selects the speed as it is.
  g_des_page.des_page_cas = 280;
  press(descent_lsk_5l, "");
  EXPECT_EQ(g_des_page.des_speed_mode, 1);
  EXPECT_EQ(g_des_page.des_page_cas, 280);
  // DELETE without a cost index: the ECON speed of 80, as a selected speed.
  g_flags.cost_index_entered = 0;
  // With the index itself at 0, getting 299 again shows that the fallback of 80 was used and not
  // the stored field.
  g_fmc.cost_index = 0;
  press(descent_lsk_2l, "DELETE");
  EXPECT_EQ(g_des_page.des_page_cas, 299);
  EXPECT_NEAR(g_des_page.des_page_mach, 0.7609, 1e-4);
  EXPECT_EQ(g_des_page.des_speed_mode, 1);
  show();
  EXPECT_EQ(text(line_pos::data_left(5)), "< ECON");
}

// An entry is a Mach, a slash and a CAS, or either half alone. The missing half is converted at
// 26400 ft, so .74 brings 301 kt with it, while .74/280 keeps both typed values.
TEST_F(DescentPageTest, TargetSpeedEntries) {
  ASSERT_EQ(rounded_cas_from_mach(0.74f, 26400), 301);
  const struct {
    const char* typed;
    bool accepted;
    std::int16_t cas;
    float mach;
  } cases[] = {
      {".74", true, 301, 0.74f},
      {"/280", true, 280, stored_mach_from_cas(280, 26400)},
      {".74/280", true, 280, 0.74f},
      {"280/.74", false, 250, 0.6f},
      {".79", false, 250, 0.6f},
      {"/321", false, 250, 0.6f},
      {"/209", false, 250, 0.6f},
      {"ABC", false, 250, 0.6f},
  };
  // Each case starts from 250 kt, Mach 0.6 and ECON, so a refused entry must leave all three as
  // they were, and an accepted one must also switch to a selected speed.
  for (const auto& c : cases) {
    g_des_page.des_page_cas = 250;
    g_des_page.des_page_mach = 0.6f;
    g_des_page.des_speed_mode = 0;
    press(descent_lsk_2l, c.typed);
    EXPECT_EQ(g_des_page.des_page_cas, c.cas) << c.typed;
    EXPECT_FLOAT_EQ(g_des_page.des_page_mach, c.mach) << c.typed;
    EXPECT_EQ(g_des_page.des_speed_mode, c.accepted ? 1 : 0) << c.typed;
    EXPECT_EQ(g_frame.scratchpad, c.accepted ? "" : "INVALID ENTRY") << c.typed;
  }
}

// The restriction travels as one word, speed * 1000 + altitude / 100: 240/9000 gives 240000 + 90 =
// 240090. A half not typed keeps its current value, so 260 alone gives 260100 and /12000 gives
// 250120.
TEST_F(DescentPageTest, SpeedRestrictionTakesEffectAtOnce) {
  const struct {
    const char* typed;
    std::int32_t word;  // 0: refused
  } cases[] = {{"240/9000", 240090}, {"/500", 0}, {"/100000", 0}, {"209", 0},
               {"260", 260100},      {"/12000", 250120}, {"X/1", 0}, {"DELETE", 250100}};
  for (const auto& c : cases) {
    vnav::spd_rest_speed = 250;
    vnav::spd_rest_alt = 10000;
    g_changes.clear();
    // Emptied for each case, or the word of the case before could pass for this one. DELETE needs
    // this most, as its 250100 equals the starting restriction.
    g_change_export = {};
    press(descent_lsk_3l, c.typed);
    if (c.word != 0) {
      EXPECT_EQ(g_change_export.get(ch::spd_alt_rest), c.word) << c.typed;
      EXPECT_EQ(vnav::spd_rest_speed * 1000 + vnav::spd_rest_alt / 100, c.word) << c.typed;
      ASSERT_EQ(g_changes.size(), 1u) << c.typed;
      EXPECT_EQ(g_frame.scratchpad, "");
    } else {
      EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY") << c.typed;
      EXPECT_EQ(g_changes.size(), 0u) << c.typed;
      EXPECT_EQ(vnav::spd_rest_speed, 250);
      EXPECT_EQ(vnav::spd_rest_alt, 10000);
    }
  }
  EXPECT_EQ(g_des_page.des_page_state, 1);  // the restriction is no page change
}

// Follows a capture from key to execution. 5R toggles path and speed descent, 6R arms the capture
// only in a path descent, and EXEC then sends it. Each accepted change also moves the page state:
// 1 goes to 0, 3 goes to 2, and EXEC brings 2 back to 3.
TEST_F(DescentPageTest, PathSpeedAndCaptureAndTheirExecution) {
  g_fmc.crz_alt = 30000;
  g_read.fs2k.set(fs::sim_altitude, 29800.0f);
  press(descent_lsk_5r, "");
  EXPECT_EQ(g_des_page.des_path_mode, 1);
  EXPECT_EQ(g_des_page.des_page_state, 0);
  press(descent_lsk_6r, "");  // speed descent: no capture
  EXPECT_FALSE(g_frame.descent_capture_armed);
  show();
  EXPECT_EQ(text(line_pos::data_right(6)), "CAPTURE >");
  EXPECT_EQ(text(line_pos::data_right(5)), "PATH >");
  // Bit 32 marks a descent page change waiting for EXEC.
  EXPECT_NE(g_cdu.exec_pending & 32, 0);

  press(descent_lsk_5r, "");
  // An active page is set by hand, since only from state 3 does a change lead to 2.
  g_des_page.des_page_state = 3;
  press(descent_lsk_6r, "");
  EXPECT_TRUE(g_frame.descent_capture_armed);
  EXPECT_EQ(g_des_page.des_page_state, 2);
  show();
  // Once armed, the capture is no longer offered.
  EXPECT_EQ(text(line_pos::data_right(6)), "<none>");

  // Emptied so that a descent_capture entry found below can only come from EXEC.
  g_changes.clear();
  g_cdu.exec_pending = 32;
  handle_exec_key();
  bool queued = false;
  // Searched by name, so the test does not depend on what else EXEC queues or in which order.
  for (std::size_t i = 0; i < g_changes.size(); ++i) queued |= g_changes.at(i).field == "descent_capture";
  EXPECT_TRUE(queued);
  EXPECT_EQ(g_change_export.get(ch::descent_capture), 1);
  EXPECT_EQ(g_des_page.des_page_state, 3);
}

// Three positions on the 45th parallel, one degree of longitude apart, make each leg 60 * cos 45 =
// 42.43 NM: the aircraft at 5 E, ALPHA at 6 E and BRAVO at 7 E.
TEST_F(DescentPageTest, TargetFiguresAlongTheRoute) {
  auto& r = g_read.fs2k;
  g_plan = {};
  g_plan.wpt_ident[1] = "ALPHA";
  g_plan.wpt_lat[1] = 45.0f;
  g_plan.wpt_lon[1] = 6.0f;
  g_plan.wpt_ident[2] = "bravo";
  g_plan.wpt_lat[2] = 45.0f;
  g_plan.wpt_lon[2] = 7.0f;
  g_plan.target_speed[2] = 1240;
  g_plan.destination.icao = "LFLL";
  g_plan.plan_current_point = 1;
  r.set(fs::sim_latitude, 45.0f);
  r.set(fs::sim_longitude, 5.0f);
  r.set(fs::sim_altitude, 20000.0f);
  r.set(fs::sim_hour, 23);
  r.set(fs::sim_minute, 50);
  g_fmc.des_tgt_alt = 10000;
  g_fmc.ed_alt = 3000;
  const double leg = calc_dist_course(45.0f, 5.0f, 45.0f, 6.0f);
  // The time is the route's prediction for the point, as RTE DATA and
  // PROGRESS show it (to the nearest minute); the distance runs along the
  // route from the aircraft.
  g_plan.wpt_eta[1] = 2358.4f;
  // Predicted times are hhmm with a fraction of a minute, so 7.6 is past midnight and is shown
  // rounded as 0008.
  g_plan.wpt_eta[2] = 7.6f;
  // Active point = target: the direct distance.
  const std::string one = calc_descent_page_data(1);
  ASSERT_NEAR(leg, 42.43, 0.01);  // 8.5 minutes
  EXPECT_EQ(one, "2358 Z / 42.4 NM");
  EXPECT_NEAR(vertical_bearing, std::atan(10000.0 / (leg * 5280.0)) * 57.29578, 1e-3);

  g_fmc.des_tgt_index = 2;
  show();
  // The identifier is stored in lower case and drawn in capitals.
  EXPECT_EQ(text(line_pos::label_right(1)), "AT BRAVO");
  // The stored target speed 1240 is drawn as 240.
  EXPECT_EQ(text(line_pos::data_right(1)), "240 / 10000");
  EXPECT_EQ(text(line_pos::data_right(3)), "BRAVO / 10000");
  EXPECT_EQ(text(line_pos::data_left(1)), "3000");
  // Both legs count towards the second point: 42.43 + 42.43 = 84.86, shown as 84.9.
  EXPECT_EQ(text(line_pos::data_right(2)), "0008 Z / 84.9 NM");  // 00:07:36 predicted

  // At the target there is no bearing: the last one stays.
  const float kept = vertical_bearing;
  // The aircraft now sits on ALPHA, so the distance is zero and is written without a leading
  // digit.
  r.set(fs::sim_longitude, 6.0f);
  g_plan.wpt_eta[1] = 2350.0f;
  EXPECT_EQ(calc_descent_page_data(1).substr(0, 14), "2350 Z / .0 NM");
  EXPECT_EQ(vertical_bearing, kept);

  // No target point: labels name the destination, the data stay empty.
  g_fmc.des_tgt_index = 999;
  show();
  EXPECT_EQ(text(line_pos::label_right(2)), "TO LFLL");
  EXPECT_EQ(text(line_pos::data_right(2)), "<none>");
  // The altitude is still 3000 in the FMC state, but it is drawn only when there is a target
  // point.
  EXPECT_EQ(text(line_pos::data_left(1)), "<none>");
  g_plan = {};
}

}  // namespace
}  // namespace nc::test
