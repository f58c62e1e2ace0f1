// The climb speeds, the time to the climb target with the T/C sent to the
// gauges, and the CLB page's keys, draw and EXEC on a recording CDU.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/input/exec_key.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/packed_io.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/message_sink.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/performance.h"

namespace nc::test {
namespace {

namespace ch = blocks::change;
namespace pf = blocks::performance;
namespace fp = blocks::flight_plan;
namespace fs = blocks::fs2k;
using namespace line_pos;

// Drives the climb page through the same globals the program uses: a test fills the plan, the
// simulator values and the page record, then calls a calculation directly or presses a line key.
// Results are read back from the page record, the scratchpad, the export blocks, the change queue
// and the text recorded by the CDU. SetUp clears the state the tests share, but inside a test it
// carries over from step to step, so the order of presses and calls matters. The change queue only
// grows here, so tests clear it before counting what the next step sends.
class ClimbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cdu_ = std::make_unique<Cdu>();
    register_climb_pages();
    g_changes.clear();
    g_plan = {};
    g_clb_page = {};
    g_performance_export = {};
    g_change_export = {};
    g_flight_plan_export = {};
    toc_passed = 0;
    vnav::spd_rest_speed = 250;
    vnav::spd_rest_alt = 10000;
    // Typed climb speeds are held to this row: 200 kt is under the 210 minimum and M.90 over the
    // .82 maximum, so TargetSpeedEntries expects both to be refused.
    g_fmc.min_clb_spd = 210;
    g_fmc.max_clb_spd = 340;
    g_fmc.min_clb_mach = 0.4f;
    g_fmc.max_clb_mach = 0.82f;
    rt::set_message_sink([this](std::string_view text, std::string_view) { messages_.emplace_back(text); });
  }
  // The sink's lambda captures this fixture, so it has to be replaced before the fixture is
  // destroyed, or a later message would write into a dead object.
  void TearDown() override {
    rt::set_message_sink({});
    cdu_.reset();
  }

  // Four points along the equator, one degree (60 NM) apart, heading east;
  // the aircraft at the origin at `altitude`, 12:00 on the clock.
  void fly(float altitude, std::int32_t current_point = 1) {
    // The count is the index of the last point, not the number of points: 3 here goes with entries
    // 0 to 3, and the cumulative distances run 0, 60, 120, 180 NM.
    g_plan.point_count = 3;
    for (int i = 0; i <= 3; ++i) {
      const auto u = static_cast<std::size_t>(i);
      g_plan.wpt_lon[u] = static_cast<float>(i);
      g_plan.leg_course[u] = 90;
      g_plan.leg_distance[u] = i == 0 ? 0.0f : 60.0f;
      g_plan.cum_distance[u] = 60.0f * static_cast<float>(i);
      g_plan.cum_time[u] = 10.0f * static_cast<float>(i);
    }
    // Altitude and height above ground get the same value, which puts the terrain at sea level.
    // Latitude and longitude are not written here, so a test that moves the aircraft has to set
    // them itself.
    g_read.fs2k.set(fs::sim_altitude, altitude);
    g_read.fs2k.set(fs::sim_height_agl, altitude);
    g_read.fs2k.set(fs::sim_fuel_quantity, 100.0f);
    g_read.fs2k.set(fs::sim_heading_true, 90.0f);
    g_read.fs2k.set(fs::sim_hour, 12);
    g_read.change.set(ch::current_point, current_point);
    // Overwrites the page's CAS on each call, so a test that needs another climb speed must set it
    // after fly.
    g_clb_page.clb_page_cas = 280;
  }

  // Earlier records are dropped first, so text() can only find what this drawing wrote.
  void draw() {
    g_frame.current_page = 900;
    cdu_->text.clear_records();
    draw_current_page(768);
  }
  std::string text(int position) const { return cdu_->text_at(position); }
  // Counts repeats too, which lets a test tell a change sent once from one sent twice.
  int queued(std::string_view field) const {
    int n = 0;
    for (std::size_t i = 0; i < g_changes.size(); ++i) n += g_changes.at(i).field == field;
    return n;
  }
  // The pad is replaced on each press, so a message left by a refused entry does not become the
  // next entry. Afterwards the scratchpad holds the outcome: empty when taken, the message when
  // refused.
  void press(const std::string& pad, const char* key) {
    g_frame.current_page = 900;
    g_frame.scratchpad = pad;
    dispatch_lsk(key);
  }
  // Reads the block being sent out. What the gauge holds is in g_read.flight_plan, which the tests
  // set by hand to play the gauge's answer.
  float toc_lat() const { return g_flight_plan_export.get(fp::vpt[fp::kVptTocLat]); }
  float toc_lon() const { return g_flight_plan_export.get(fp::vpt[fp::kVptTocLon]); }

  std::unique_ptr<Cdu> cdu_;
  std::vector<std::string> messages_;
};

TEST_F(ClimbTest, ClimbSpeedsByModeAndInput) {
  g_settings.weight_limits[0] = 100;
  g_settings.weight_limits[1] = 150;
  struct Case {
    std::int16_t mode;
    float input;  // cost index or gross weight
    std::int16_t cas;
    float mach;
  };
  // In mode 0 the input is the cost index, in modes 1 and 2 the gross weight. A weight band
  // includes its upper edge: 125 still gives 280 kt and 125.1 gives 290, 150 still gives 290 and
  // 150.1 gives 300. Cost indexes 199 and 200 share a CAS of 335 because it is a whole number, but
  // their Machs differ in the fourth decimal.
  const Case cases[] = {{0, 0, 271, 0.7272f},     {0, 20, 283, 0.7423f},    {0, 100, 318, 0.7663f},
                        {0, 200, 335, 0.7795f},   {0, 199, 335, 0.7794f},   {1, 125, 280, 0.6908f},
                        {1, 125.1f, 290, 0.7138f}, {1, 150, 290, 0.7138f},   {1, 150.1f, 300, 0.7367f},
                        {2, 100, 230, 0.5736f},   {2, 140, 240, 0.5973f},   {2, 160, 250, 0.6209f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " input " << c.input);
    g_clb_page.climb_mode = c.mode;
    g_fmc.cost_index = static_cast<std::int16_t>(c.input);
    g_fmc.gross_weight = c.input;
    g_flags.cost_index_entered = g_flags.gw_entered = kTrue;
    // False computes the page values without sending them, which the empty queue after the loop
    // confirms.
    calc_climb_speed(false);
    EXPECT_EQ(g_clb_page.clb_page_cas, c.cas);
    EXPECT_NEAR(g_clb_page.clb_page_mach, c.mach, 0.00006);
  }
  EXPECT_EQ(g_changes.size(), 0u);
}

TEST_F(ClimbTest, ClimbSpeedWithoutInputKeepsThePageValuesAndStillExports) {
  // The record's order is page state, climb mode, Mach, CAS, altitude; the other tests fill it the
  // same way.
  g_clb_page = {0, 0, 0.7f, 290, 0};
  g_flags.cost_index_entered = kFalse;
  calc_climb_speed(true);
  EXPECT_EQ(g_clb_page.clb_page_cas, 290);
  EXPECT_EQ(g_fmc.tgt_clb_spd, 290);
  EXPECT_FLOAT_EQ(g_fmc.tgt_clb_mach, 0.7f);
  EXPECT_EQ(g_performance_export.get(pf::clbspd), 290);
  EXPECT_EQ(queued("clbspd") + queued("clbmach") + queued("perf_change"), 3);
}

TEST_F(ClimbTest, OnTheGroundDashesAndNothingPlaced) {
  fly(50);
  g_fmc.clb_tgt_alt = 35000;
  EXPECT_EQ(dist_time_climb(888), "---- Z / --.- NM");
  EXPECT_EQ(g_changes.size(), 0u);
}

// Follows one T/C through its life: placed while the climb has far to go, withdrawn close to
// cruise, and not placed again after that.
TEST_F(ClimbTest, TopOfClimbIsPlacedAlongTheRouteAndWithdrawnOnceNearCruise) {
  fly(30000);
  g_fmc.clb_tgt_alt = 35000;
  const std::string text = dist_time_climb(888);
  EXPECT_EQ(text.substr(0, 2), "12");
  EXPECT_EQ(text.substr(4, 5), " Z / ");
  EXPECT_EQ(queued("vpt"), 1);
  EXPECT_NEAR(toc_lat(), 0.0f, 0.01f);
  // A tenth of a degree of longitude is 6 NM on the equator.
  EXPECT_GT(toc_lon(), 0.1f);  // ahead of the aircraft on the first leg

  g_changes.clear();
  // 34400 ft leaves 600 ft to climb and the T/C is still sent; 34600 ft below leaves 400 ft and
  // withdraws it.
  fly(34400);
  dist_time_climb(888);
  EXPECT_EQ(queued("vpt"), 1) << "still 500 ft below: placed";
  EXPECT_EQ(toc_passed, 0);

  g_changes.clear();
  fly(34600);
  g_read.flight_plan.set(fp::vpt[fp::kVptTocLat], -90.0f);  // the gauge took the withdrawal
  EXPECT_EQ(dist_time_climb(888), "---- Z / --.- NM");
  // Latitude -90 with longitude 0 stands for no T/C. Both coordinates go out under a single vpt
  // change.
  EXPECT_EQ(toc_lat(), -90.0f);
  EXPECT_EQ(toc_lon(), 0.0f);
  EXPECT_EQ(queued("vpt"), 1);
  EXPECT_EQ(toc_passed, kTrue);
  g_changes.clear();
  // Back far below cruise, but toc_passed is still set: the field stays dashed and nothing is
  // queued.
  fly(20000);
  EXPECT_EQ(dist_time_climb(888), "---- Z / --.- NM");
  EXPECT_EQ(g_changes.size(), 0u);
}

TEST_F(ClimbTest, NoPlacementOffTheRouteButTheTextStays) {
  // Neither value names a point ahead on the route: 0 is the origin and 7777 lies past the last
  // point, 3. Time and distance are still shown, only the placement is dropped.
  for (std::int32_t current : {0, 7777}) {
    g_changes.clear();
    fly(30000, current);
    g_fmc.clb_tgt_alt = 35000;
    EXPECT_NE(dist_time_climb(888), "---- Z / --.- NM");
    EXPECT_EQ(queued("vpt"), 0) << current;
  }
  // A climb far longer than the 180 NM route.
  g_changes.clear();
  fly(1000, 3);
  g_read.fs2k.set(fs::sim_longitude, 2.9f);  // 6 NM before the last point
  g_clb_page.clb_page_cas = 250;
  g_fmc.clb_tgt_alt = 37000;
  EXPECT_NE(dist_time_climb(888), "---- Z / --.- NM");
  EXPECT_EQ(queued("vpt"), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ClimbTest, ACruiseAltitudeTheClimbReachesOnlyPastTheTopOfDescentIsUnable) {
  // The top of descent 150 NM before the end of the 180 NM route: 30 NM
  // ahead of the aircraft at the origin.
  route_services().vnav_points = [] { return VnavPoints{.tod_distance = 150}; };
  g_plan.total_distance = 180;
  set_plan_current_point(1);
  g_fmc.clb_tgt_alt = 35000;
  struct Case {
    const char* what;
    float altitude;
    const char* pad;
    bool shown;
    const char* saved;
  };
  // The rows run in order and depend on each other. The second shows the message and moves FL330
  // to the saved scratchpad, the third stays quiet because it was already told, the fourth makes
  // the climb reachable and so rearms the message, and the fifth shows it again, now saving an
  // empty pad.
  const Case cases[] = {
      {"reachable: nothing", 34000, "FL330", false, ""},
      {"beyond the point: the message, the entry kept", 1000, "FL330", true, "FL330"},
      {"still beyond it after CLR: told once", 1000, "", false, "FL330"},
      {"reachable again", 34000, "", false, "FL330"},
      {"beyond it again: the message again", 1000, "", true, ""},
  };
  g_cdu.saved_scratchpad = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fly(c.altitude);
    g_read.fs2k.set(fs::sim_latitude, 0.0f);
    g_read.fs2k.set(fs::sim_longitude, 0.0f);
    g_frame.scratchpad = c.pad;
    dist_time_climb(888);
    EXPECT_EQ(g_frame.scratchpad, c.shown ? kUnableCruiseAltitude : c.pad);
    EXPECT_EQ(g_cdu.saved_scratchpad, c.saved);
  }
  route_services().vnav_points = {};
}

// A route point's time is the route's prediction for it (RTE DATA's,
// PROGRESS's), whatever the active point: the time to the active point is
// part of it; its distance runs from the aircraft along the route.
TEST_F(ClimbTest, ConstraintTargetAddsTheLegsBeyondTheActivePoint) {
  fly(5000);
  g_fmc.clb_tgt_alt = 6000;
  set_plan_current_point(1);
  // Times are hhmm with decimal minutes, so 1208.4 is shown as 1208 and 1231.5 as 1232.
  const float etas[] = {1150.0f, 1208.4f, 1219.6f, 1231.5f};
  for (std::size_t i = 0; i < 4; ++i) g_plan.wpt_eta[i] = etas[i];
  EXPECT_EQ(dist_time_climb(1), "1208 Z / 60.0 NM");
  EXPECT_EQ(dist_time_climb(3), "1232 Z / 180.0 NM");
  // A target already behind falls back to the active point, here point 1 with its 1208 and 60 NM.
  EXPECT_EQ(dist_time_climb(0), "1208 Z / 60.0 NM") << "before the active point";
  // A direct-to made active point 3: its ETA and the way straight to it.
  set_plan_current_point(3);
  g_plan.wpt_eta[3] = 1227.0f;
  const std::string direct = dist_time_climb(3);
  EXPECT_EQ(direct.substr(0, 6), "1227 Z");
  // None of the constraint targets above sends a T/C.
  EXPECT_EQ(queued("vpt"), 0);
}

TEST_F(ClimbTest, SpeedRestrictionCode) {
  // Speed times 1000 plus the altitude in hundreds of feet: 250 and 10000 give 250000 + 100.
  EXPECT_EQ(spd_alt_rest_code(250, 10000), 250100);
  EXPECT_EQ(spd_alt_rest_code(240, 8000), 240080);
  // 99950 ft rounded to hundreds would be 1000, which would spill into the speed and read as
  // 251000; the altitude part stays at 999.
  EXPECT_EQ(spd_alt_rest_code(250, 99950), 250999);
  EXPECT_EQ(spd_alt_rest_code(250, 99999), 250999);
}

TEST_F(ClimbTest, StartUpPage) {
  g_clb_page.clb_page_state = 0;
  g_fmc.trans_alt = 18000;
  // Cleared so that the bit tested at the end can only come from the drawing.
  g_cdu.exec_pending = 0;
  draw();
  EXPECT_EQ(text(title), "ECON CLB");
  EXPECT_EQ(text(data_left(1)), std::string(5, '\0'));  // no cruise altitude: the entry boxes
  EXPECT_EQ(text(data_left(2)), "000 / .000");
  EXPECT_EQ(text(data_left(3)), "250 / 10000");
  EXPECT_EQ(text(data_left(4)), "<none>");
  EXPECT_EQ(text(data_left(5)), "< MAX RATE");
  EXPECT_EQ(text(label_right(2)), "TO T/C");
  EXPECT_EQ(text(data_right(2)), "---- Z / --.- NM");
  EXPECT_NE(g_cdu.exec_pending & 64, 0);
}

TEST_F(ClimbTest, ConstraintTargetOnTheRightSide) {
  fly(5000);
  // Stored in lower case, shown in capitals.
  g_plan.wpt_ident[2] = "bbb";
  g_fmc.trans_alt = 18000;
  g_fmc.clb_tgt_index = 2;
  g_fmc.clb_tgt_alt = 18000;
  set_plan_current_point(1);
  draw();
  EXPECT_EQ(text(label_right(1)), "AT BBB");
  EXPECT_EQ(text(data_right(1)), "18000");  // at the transition altitude: feet
  EXPECT_EQ(text(label_right(2)), "TO BBB");
  EXPECT_EQ(text(data_right(2)).substr(6), " / 120.0 NM");
}

TEST_F(ClimbTest, CruiseAltitudeEntries) {
  // Three digits are hundreds of feet and five are feet, while four are refused. 001 therefore
  // means 100 ft, no higher than this field, and is refused too. The maximum itself is accepted:
  // 370 passes, 371 does not.
  g_plan.origin.elevation = 100;
  g_fmc.max_crz_alt = 37000;  // the start value: no trip computed
  g_fmc.trans_alt = 18000;
  struct Case {
    const char* entry;
    std::int32_t alt;
    const char* pad;
  } cases[] = {{"350", 35000, ""}, {"35000", 35000, ""}, {"3500", 0, "INVALID ENTRY"}, {"370", 37000, ""},
               {"371", 0, "INVALID ENTRY"}, {"001", 0, "INVALID ENTRY"}, {"", 0, "INVALID ENTRY"},
               {"ABC", 0, "INVALID ENTRY"}};
  for (const Case& c : cases) {
    g_clb_page = {1, 0, 0, 0, 0};
    press(c.entry, "1L");
    EXPECT_EQ(g_clb_page.clb_page_alt, c.alt) << c.entry;
    EXPECT_EQ(g_frame.scratchpad, c.pad) << c.entry;
    if (*c.pad == 0) {
      // Only the altitude changes: every mode and speed stays as it was.
      for (const std::int16_t mode : {0, 1, 2, 3}) {
        g_clb_page = {1, mode, 0.7f, 280, 0};
        press(c.entry, "1L");
        EXPECT_EQ(g_clb_page.climb_mode, mode) << c.entry;
        EXPECT_EQ(g_clb_page.clb_page_cas, 280) << c.entry;
        EXPECT_EQ(g_clb_page.clb_page_alt, c.alt) << c.entry;
      }
    } else {
      EXPECT_EQ(g_clb_page.climb_mode, 0) << c.entry;  // a refused entry changes nothing
      if (*c.entry) {
        EXPECT_EQ(g_cdu.saved_scratchpad, c.entry);
      }
    }
  }
  g_clb_page.clb_page_alt = 35000;
  draw();
  EXPECT_EQ(text(data_left(1)), "FL350");
}

// The cruise altitude PERF INIT refuses is refused on CLB too: above the
// trip's highest cruise altitude (INVALID ENTRY), under the route's
// restrictions (UNABLE CRZ ALTITUDE), with the entry kept.
TEST_F(ClimbTest, CruiseAltitudeRefusedAsOnPerfInit) {
  g_plan.origin.elevation = 100;
  g_fmc.max_crz_alt = 19500;
  g_plan.point_count = 3;
  g_plan.wpt_kind[1] = "A";
  // The restriction's own altitude is still allowed: 080 passes, while 07900, 100 ft lower, is
  // refused.
  g_plan.wpt_alt1[1] = 8000;
  struct Case {
    const char* entry;
    std::int32_t alt;
    const char* pad;
  } cases[] = {{"195", 19500, ""},         {"250", 0, "INVALID ENTRY"}, {"19600", 0, "INVALID ENTRY"},
               {"080", 8000, ""},          {"060", 0, "UNABLE CRZ ALTITUDE"},
               {"07900", 0, "UNABLE CRZ ALTITUDE"}};
  for (const Case& c : cases) {
    g_clb_page = {1, 0, 0, 0, 0};
    press(c.entry, "1L");
    EXPECT_EQ(g_clb_page.clb_page_alt, c.alt) << c.entry;
    EXPECT_EQ(g_frame.scratchpad, c.pad) << c.entry;
    if (*c.pad != 0) {
      EXPECT_EQ(g_cdu.saved_scratchpad, c.entry) << c.entry;
    }
    g_frame.scratchpad.clear();
  }
}

TEST_F(ClimbTest, TargetSpeedEntries) {
  // A part typed alone gets its partner computed, so 280 brings M.6908 and /.74 brings 301 kt.
  // When both are typed they are kept as they are, even if they are not the same speed. A refused
  // entry leaves both at zero.
  struct Case {
    const char* entry;
    std::int16_t cas;
    float mach;
    bool refused;
  } cases[] = {{"280", 280, 0.6908f, false}, {"/.74", 301, 0.74f, false}, {"280/.74", 280, 0.74f, false},
               {"200", 0, 0, true},          {"/.9", 0, 0, true},          {"2x0", 0, 0, true}};
  for (const Case& c : cases) {
    g_clb_page = {1, 0, 0, 0, 0};
    press(c.entry, "2L");
    EXPECT_EQ(g_clb_page.clb_page_cas, c.cas) << c.entry;
    EXPECT_NEAR(g_clb_page.clb_page_mach, c.mach, 0.00006) << c.entry;
    EXPECT_EQ(g_frame.scratchpad, c.refused ? "INVALID ENTRY" : "") << c.entry;
  }
  g_clb_page = {1, 0, 0, 0, 0};
  press("280", "2L");
  draw();
  EXPECT_EQ(text(data_left(2)), "280 / .691");
  EXPECT_EQ(text(title), "280 KT CLB");
  // At this altitude the title names the Mach instead of the CAS.
  g_read.fs2k.set(fs::sim_altitude, 26000.0f);
  g_clb_page.clb_page_mach = 0.74f;
  draw();
  EXPECT_EQ(text(title), "M.740 CLB");
}

TEST_F(ClimbTest, SpeedRestrictionEntries) {
  // These presses build on each other: an altitude typed alone keeps the speed in force, which is
  // why /99999 gives 240999 after 240/8000.
  press("240/8000", "3L");
  EXPECT_EQ(g_change_export.get(ch::spd_alt_rest), 240080);
  EXPECT_EQ(queued("spd_alt_rest"), 1);
  press("/999", "3L");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  press("/99999", "3L");
  EXPECT_EQ(g_change_export.get(ch::spd_alt_rest), 240999);
  press("DELETE", "3L");
  EXPECT_EQ(g_change_export.get(ch::spd_alt_rest), 250100);
  EXPECT_EQ(vnav::spd_rest_alt, 10000);
  // The descent flies the restriction below its altitude: within the
  // descent row too.
  g_fmc.max_des_spd = 240;
  press("250/9000", "3L");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_change_export.get(ch::spd_alt_rest), 250100);
  // A speed typed alone keeps the altitude: 240 with the 10000 ft restored by DELETE gives 240100.
  press("240", "3L");
  EXPECT_EQ(g_change_export.get(ch::spd_alt_rest), 240100);
  g_fmc.max_des_spd = 0;

  // A value outside the limits still recomputes the route's target speeds;
  // text that is not a number does not.
  g_plan.point_count = 2;
  g_fmc.tgt_crz_spd = 300;
  press("/999", "3L");
  EXPECT_EQ(g_plan.target_speed[1], 300);
  // Zeroed as a marker: had the next press recomputed the route, the 300 would be back.
  g_plan.target_speed[1] = 0;
  press("2X0", "3L");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_plan.target_speed[1], 0);
}

TEST_F(ClimbTest, ModeKeysAndTheActiveClimbModifiedThenExecuted) {
  // State 3 is the active climb. The first mode key takes it to 2, modified, and reports it; the
  // second finds it modified already and sends nothing more.
  g_clb_page = {3, 0, 0.74f, 280, 35000};
  press("", "5L");
  press("", "5L");
  EXPECT_EQ(g_clb_page.clb_page_state, 2);
  EXPECT_EQ(queued("climb_status"), 1) << "modified once";
  draw();
  EXPECT_EQ(text(title), "MOD MAX RATE CLB");
  g_changes.clear();
  g_frame.current_page = 900;
  // Executing a modified page returns it to 3, copies mode and state to the FMC, and puts the
  // page's altitude in force as the cruise altitude.
  handle_exec_key();
  EXPECT_EQ(g_clb_page.clb_page_state, 3);
  EXPECT_EQ(g_fmc.clb_state, 3);
  EXPECT_EQ(g_fmc.clb_mode, 1);
  EXPECT_EQ(g_change_export.get(ch::climb_status), 0);
  EXPECT_EQ(queued("climb_status"), 1);
  EXPECT_EQ(g_fmc.crz_alt, 35000);
  draw();
  EXPECT_EQ(text(title), "ACT MAX RATE CLB");

  // The executed record as a saved plan stores it: the page's altitude, in
  // force now, is no entry of the page any more.
  std::array<std::byte, packed::size_of<ClimbPageRecord>> bytes{};
  packed::Writer w(bytes);
  w(g_clb_page);
  ClimbPageRecord back{};
  packed::Reader rd(bytes);
  rd(back);
  EXPECT_EQ(back, (ClimbPageRecord{3, 1, 0.74f, 280, 0}));
}

TEST_F(ClimbTest, ExecWithoutCruiseAltitudeKeepsTheOneInForce) {
  g_fmc.crz_alt = 31000;
  g_clb_page = {0, 3, 0.7f, 280, 0};
  // Drawing the page sets this bit; it is set by hand here because the test does not draw.
  g_cdu.exec_pending = 64;
  g_frame.current_page = 900;
  handle_exec_key();
  EXPECT_EQ(g_fmc.crz_alt, 31000);
  EXPECT_EQ(queued("crz_altitude"), 0);
  EXPECT_EQ(queued("clbspd"), 1);
  EXPECT_EQ(g_fmc.tgt_clb_spd, 280);
  // A page that was never active goes from 0 to 1, unlike the modified active climb, which goes
  // from 2 to 3.
  EXPECT_EQ(g_clb_page.clb_page_state, 1);
}

}  // namespace
}  // namespace nc::test
