// The FIX INFO page on the route fixture: the fix lookup, the row entries,
// copies and deletions, what the page draws, the refresh of the main cycle
// and what reaches the shared blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "navcomputer/cdu/cdu_cycle.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/tests/cdu_fixture.h"
#include "navcomputer/link/tests/fake_host.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/terminal/fix_info/fix_info_page.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

using namespace line_pos;
namespace fp = blocks::flight_plan;

class FixInfoPage : public RouteTest {
 protected:
  void SetUp() override {
    cdu_ = std::make_unique<Cdu>();
    RouteTest::SetUp();
    g_fmc.trans_alt = 18000;
    g_fix_info = FixInfo{};
    g_fix_erase_prompt = 0;
    g_fix_copy_text.clear();
    g_fix_copy_row = 0;
    g_read.fs2k = {};
    aircraft(50.0333f, 8.5706f);  // at EDDF
    register_fix_info_page();
    g_frame.current_page = kFixInfoPageCode;
  }
  void TearDown() override {
    RouteTest::TearDown();
    cdu_.reset();
  }
  void aircraft(float lat, float lon) {
    g_read.fs2k.set(blocks::fs2k::sim_latitude, lat);
    g_read.fs2k.set(blocks::fs2k::sim_longitude, lon);
  }
  void press(int key, const std::string& entry) {
    static void (*const keys[])() = {fix_info_lsk_1l, fix_info_lsk_2l, fix_info_lsk_3l,
                                     fix_info_lsk_4l, fix_info_lsk_5l, fix_info_lsk_6l};
    g_frame.scratchpad = entry;
    keys[key - 1]();
  }
  void draw() {
    cdu_->text.clear_records();
    draw_fix_info_page();
  }
  std::string text(int position, int x = -1) const { return cdu_->text_at(position, x); }
  // Three rows of crossings, as a search would leave them.
  void three_rows() {
    g_fix_info.ident = "ABC";
    for (std::size_t r = 0; r < 3; ++r) {
      g_fix_info.row_radial[r] = 90.0f + 10 * static_cast<float>(r);
      g_fix_info.row_distance[r] = 12.7f + static_cast<float>(r);
      g_fix_info.export_radial[r] = 100.0f + static_cast<float>(r);
      g_fix_info.export_distance[r] = kFixExportUnused;
    }
    g_fix_info.row_count = 3;
  }
  std::unique_ptr<Cdu> cdu_;
};

TEST_F(FixInfoPage, FixLookupOrder) {
  run("route EDDF FUL ALPHA EDDH");
  // A route point that is also a navaid (two VORs FUL): the route point wins.
  press(1, "FUL");
  EXPECT_EQ(g_fix_info.ident.view(), "FUL  ");
  EXPECT_FLOAT_EQ(g_fix_info.lat, g_plan.wpt_lat[1]);
  EXPECT_EQ(g_change_export.get(blocks::change::fix_type), 5);
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP fix_info", "CHNG fix_type", "CHNG fltplan_change"}));
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fix_erase_prompt, -1);
  EXPECT_GT(g_fix_info.distance_from, 0.0f);

  struct Case {
    const char* entry;
    const char* ident;  // "" when none is taken
    int fix_type;
    const char* scratchpad;
  } cases[] = {
      {"HAM", "HAM  ", 1, ""},        // one VOR
      {"FW", "FW   ", 2, ""},         // one NDB
      {"BRAVO", "BRAVO", 3, ""},      // one intersection
      {"EDDH", "EDDH ", 5, ""},       // the destination is a route point
      {"YSSY", "YSSY ", 4, ""},       // an airport off the route
      {"ZZZZ", "", 0, "DATA NOT FOUND"},
      {"DFED", "", 0, "DATA NOT FOUND"},  // straddles two airport index entries
      {"DDF", "", 0, "DATA NOT FOUND"},   // part of one
  };
  for (const Case& c : cases) {
    g_fix_info = FixInfo{};
    g_change_export.set(blocks::change::fix_type, 0);
    g_cdu.saved_scratchpad.clear();
    press(1, c.entry);
    EXPECT_EQ(g_frame.scratchpad, c.scratchpad) << c.entry;
    EXPECT_EQ(g_change_export.get(blocks::change::fix_type), c.fix_type) << c.entry;
    if (*c.ident) {
      EXPECT_EQ(g_fix_info.ident.view(), c.ident) << c.entry;
    } else {
      EXPECT_EQ(g_fix_info.ident.view(), "     ") << c.entry;
      EXPECT_EQ(g_cdu.saved_scratchpad, c.entry);
    }
  }
}

TEST_F(FixInfoPage, AmbiguousIdentOpensTheSelectionAndLongRouteNamesAreCut) {
  press(1, "FUL");
  EXPECT_EQ(g_frame.current_page, 700);
  EXPECT_EQ(g_selection_mode, "Fix");
  EXPECT_EQ(g_frame.scratchpad, "");

  run("route EDDF ALPHA EDDH");
  g_plan.wpt_ident[1] = "LONGNAM";
  g_frame.current_page = kFixInfoPageCode;
  press(1, "LONGNAM");
  EXPECT_EQ(g_fix_info.ident.view(), "LONGN");
  EXPECT_EQ(g_change_export.get(blocks::change::fix_type), 5);
}

TEST_F(FixInfoPage, RowEntries) {
  run("route EDDF FUL ALPHA EDDH");
  press(1, "FUL");
  struct Case {
    const char* entry;
    const char* scratchpad;  // after the press
  } cases[] = {
      {"/1000", "INVALID ENTRY"}, {"/0", "INVALID ENTRY"},  {"/-5", "INVALID ENTRY"},
      {"090/0", "INVALID ENTRY"}, {"400/5", "INVALID ENTRY"}, {"ABC", "INVALID ENTRY"},
      {"360", "INVALID ENTRY"}, {"-1", "INVALID ENTRY"},
  };
  for (const Case& c : cases) {
    g_cdu.saved_scratchpad.clear();
    press(2, c.entry);
    EXPECT_EQ(g_frame.scratchpad, c.scratchpad) << c.entry;
    if (std::string(c.scratchpad) == "INVALID ENTRY") {
      EXPECT_EQ(g_cdu.saved_scratchpad, c.entry);
    }
    EXPECT_EQ(g_fix_info.row_count, 0) << c.entry;
  }
  // Accepted entries: searched, whether the route crosses them or not.
  press(3, "/999.9");
  EXPECT_FLOAT_EQ(g_fix_entered_distance, 999.9f);
  EXPECT_EQ(g_frame.scratchpad, "INTERCEPT NOT AVAILABLE");
  EXPECT_EQ(g_cdu.saved_scratchpad, "/999.9");
  press(2, "0");
  EXPECT_FLOAT_EQ(g_fix_entered_radial, 0.0f);
  EXPECT_NE(g_frame.scratchpad, "INVALID ENTRY");
  // A fixed point: the whole parts of radial and distance.
  press(4, "090/5.9");
  EXPECT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fix_info.row_count, 3);
  EXPECT_FLOAT_EQ(g_fix_info.row_distance[2], 5.0f);
  EXPECT_FLOAT_EQ(g_fix_info.row_radial[2], 90.0f);
  EXPECT_NEAR(g_fix_info.row_lon[2], g_fix_info.lon + 5.0f / (60 * std::cos(g_fix_info.lat * 3.14159265f / 180)),
              0.05f);
}

TEST_F(FixInfoPage, RadialAndDistanceRowsFindTheirCrossings) {
  run("route EDDF FUL ALPHA EDDH");
  // The route's predictions: the crossing's ETA lies between those of the
  // leg's ends.
  g_plan.wpt_eta[1] = 1210.0f;
  g_plan.wpt_eta[2] = 1230.0f;
  g_plan.wpt_eta[3] = 1250.0f;
  press(1, "BRAVO");
  g_changes.clear();
  press(2, "270");  // true 280: west onto the ALPHA-EDDH leg
  ASSERT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fix_info.row_count, 1);
  EXPECT_EQ(g_fix_info.row_leg[0], 2);
  EXPECT_TRUE(is_on_course(g_fix_info.lat, g_fix_info.lon, g_fix_info.row_lat[0], g_fix_info.row_lon[0], 280.0f));
  EXPECT_GT(g_fix_info.row_dtg[0], 0.0f);
  EXPECT_GT(g_fix_info.row_eta[0], 1230.0f);
  EXPECT_LT(g_fix_info.row_eta[0], 1250.0f);
  EXPECT_FLOAT_EQ(g_fix_info.export_distance[0], kFixExportUnused);
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP fix_info", "CHNG fltplan_change"}));

  press(3, "/40");
  ASSERT_EQ(g_frame.scratchpad, "");
  EXPECT_EQ(g_fix_info.row_count, 2);
  EXPECT_NEAR(g_fix_info.row_distance[1], 40.0f, 1.0f);
  EXPECT_FLOAT_EQ(g_fix_info.export_distance[1], 40.0f);

  press(5, "");
  EXPECT_EQ(g_fix_info.abeam_valid, -1);
  draw();
  EXPECT_EQ(text(label_left(5)), "ABEAM");
  // A second 5L copies the abeam point.
  press(5, "");
  EXPECT_EQ(g_frame.scratchpad.substr(0, 5), "BRAVO");
  EXPECT_EQ(g_fix_copy_row, 3);

  // No crossing at all: the entry kept for CLR.
  press(4, "/500");
  EXPECT_EQ(g_frame.scratchpad, "INTERCEPT NOT AVAILABLE");
  EXPECT_EQ(g_cdu.saved_scratchpad, "/500");
  EXPECT_EQ(g_fix_info.row_count, 2);
}

TEST_F(FixInfoPage, CopyDeleteAndErase) {
  press(2, "");
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  three_rows();
  press(2, "");
  EXPECT_EQ(g_frame.scratchpad, "ABC090/12");
  EXPECT_EQ(g_fix_copy_text, "ABC090/12");
  EXPECT_EQ(g_fix_copy_row, 0);

  g_changes.clear();
  press(3, "DELETE");
  EXPECT_EQ(g_fix_info.row_count, 2);
  EXPECT_FLOAT_EQ(g_fix_info.row_radial[1], 110.0f);
  EXPECT_FLOAT_EQ(g_fix_info.export_radial[1], 102.0f);
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP fix_info", "CHNG fltplan_change"}));
  draw();
  EXPECT_EQ(text(data_left(4)), "---");
  EXPECT_EQ(text(data_left(3)), "110\xB0/ 15");

  // 6L clears also without the prompt; the fix type stays.
  g_change_export.set(blocks::change::fix_type, 3);
  g_fix_erase_prompt = 0;
  press(6, "X");
  EXPECT_EQ(g_fix_info, FixInfo{});
  EXPECT_EQ(g_frame.scratchpad, "X");  // ERASE takes no entry: it stays
  three_rows();
  g_fix_info.abeam_valid = -1;
  press(5, "X");  // nor does ABM, which would copy over it
  EXPECT_EQ(g_frame.scratchpad, "INVALID ENTRY");
  EXPECT_EQ(g_cdu.saved_scratchpad, "X");
  EXPECT_EQ(g_change_export.get(blocks::change::fix_type), 3);
  three_rows();
  press(1, "DELETE");
  EXPECT_EQ(g_fix_info, FixInfo{});
}

TEST_F(FixInfoPage, Formats) {
  EXPECT_EQ(fix_format_row(0, 0), "---");
  EXPECT_EQ(fix_format_row(5, 1000), "");
  EXPECT_EQ(fix_format_row(5, 12.7f), "005\xB0/ 13");
  EXPECT_EQ(fix_format_dtg(99.96f), "100.0");
  EXPECT_EQ(fix_format_dtg(5.04f), "05.0");
  EXPECT_EQ(fix_format_dtg(150.4f), "150");
  EXPECT_EQ(fix_format_dtg(999.0f), "");
  EXPECT_EQ(fix_format_dtg(0.0f), "");
  EXPECT_EQ(fix_format_altitude(18000, 18000), "FL180");
  EXPECT_EQ(fix_format_altitude(17999, 18000), "17999");
  EXPECT_EQ(fix_format_altitude(4500, 18000), "04500");
  EXPECT_EQ(fix_format_eta(1432.75f), "1432.4");
  EXPECT_EQ(fix_format_eta(5.0f), "0005.0");
  EXPECT_EQ(fix_format_rad_dis(0, 0, true), "");
  EXPECT_EQ(fix_format_rad_dis(45, 0.46f, true), "045\xB0/ .5");
  EXPECT_EQ(fix_format_rad_dis(45, 123.4f, true), "045\xB0/ 123");
  EXPECT_EQ(fix_format_rad_dis(45, 1234, true), "045\xB0/ ");
  EXPECT_EQ(fix_format_rad_dis(45, 1234, false), "");
}

TEST_F(FixInfoPage, DrawsTheWholePage) {
  draw();
  EXPECT_EQ(text(title), "FIX INFO");
  EXPECT_EQ(text(data_left(1)), "-----");
  EXPECT_EQ(text(data_centre(1)), "<none>");
  EXPECT_EQ(text(data_left(5)), "< ABM");
  EXPECT_EQ(text(data_left(6)), "<none>");
  EXPECT_EQ(text(label_centre(2), 175), "ETA");
  EXPECT_EQ(text(label_centre(2), 285), "DTG");
  three_rows();
  g_fix_info.radial_from = 200;
  g_fix_info.distance_from = 42.26f;
  g_fix_info.row_eta[0] = 1432.75f;
  g_fix_info.row_dtg[0] = 150.4f;
  g_fix_info.row_altitude[0] = 18000;
  g_fix_erase_prompt = -1;
  draw();
  EXPECT_EQ(text(data_left(1)), "ABC");
  EXPECT_EQ(text(data_centre(1)), "200\xB0/ 42.3");
  EXPECT_EQ(text(data_centre(2), 175), "1432.4");
  EXPECT_EQ(text(data_centre(2), 285), "150");
  EXPECT_EQ(text(data_right(2)), "FL180");
  EXPECT_EQ(text(data_right(3)), "<none>");
  EXPECT_EQ(text(data_left(6)), "< ERASE");
  // After clear_fix_info the ident is five NULs, drawn as they are.
  clear_fix_info();
  EXPECT_EQ(g_fix_info.ident.view(), std::string(5, '\0'));
}

TEST_F(FixInfoPage, RefreshRunsFromTheCycleAndRemovesPassedRows) {
  run("route EDDF FUL ALPHA EDDH");
  three_rows();
  g_fix_info.lat = 50.5f;
  g_fix_info.lon = 9.6f;
  // The three rows on the FUL-ALPHA leg, the aircraft just past the first.
  for (std::size_t r = 0; r < 3; ++r) {
    const float t = 0.2f + 0.3f * static_cast<float>(r);
    g_fix_info.row_lat[r] = g_plan.wpt_lat[1] + t * (g_plan.wpt_lat[2] - g_plan.wpt_lat[1]);
    g_fix_info.row_lon[r] = g_plan.wpt_lon[1] + t * (g_plan.wpt_lon[2] - g_plan.wpt_lon[1]);
  }
  g_read.change.set(blocks::change::current_point, 2);
  aircraft(g_plan.wpt_lat[1] + 0.3f * (g_plan.wpt_lat[2] - g_plan.wpt_lat[1]),
           g_plan.wpt_lon[1] + 0.3f * (g_plan.wpt_lon[2] - g_plan.wpt_lon[1]));
  g_changes.clear();
  ASSERT_TRUE(run_update("update_fix_intersections"));
  EXPECT_EQ(g_fix_info.row_count, 2);
  EXPECT_FLOAT_EQ(g_fix_info.row_radial[0], 100.0f);
  EXPECT_EQ(queued(), (std::vector<std::string>{"FLTP fix_info", "CHNG fltplan_change"}));
  EXPECT_EQ(g_change_export.get(blocks::change::fltplan_change), 2);
  EXPECT_GT(g_fix_info.row_dtg[1], 0.0f);
  EXPECT_GT(g_fix_info.distance_from, 0.0f);
}

TEST_F(FixInfoPage, ExportFillsTheBlockArea) {
  FakeHost host;
  host.create_all();
  g_fix_info.ident = "ABC";
  g_fix_info.lat = 50.5f;
  g_fix_info.lon = 9.5f;
  g_fix_info.row_count = 1;
  g_fix_info.export_distance = {12.5f, 7.0f, 7.0f};
  g_fix_info.export_radial = {kFixExportUnused, 7.0f, 7.0f};
  add_change("FLTP", "fix_info");
  export_changes(g_changes, [](BlockId) {});
  const auto& w = g_write.flight_plan;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.bytes.data()) + 6112, 8), std::string("ABC\0\0\0\0\0", 8));
  EXPECT_FLOAT_EQ(w.get(fp::fix_info.lat), 50.5f);
  EXPECT_EQ(w.get(fp::fix_info.rows), 1);
  float at_6132 = 0;
  std::memcpy(&at_6132, w.bytes.data() + 6132, 4);
  EXPECT_FLOAT_EQ(at_6132, 12.5f);  // the distances come first
  for (std::size_t k : {1u, 2u}) EXPECT_FLOAT_EQ(w.get(fp::fix_info.distance[k]), 100000.0f);
  for (std::size_t k : {0u, 1u, 2u}) EXPECT_FLOAT_EQ(w.get(fp::fix_info.radial[k]), 100000.0f);
}

}  // namespace
}  // namespace nc::test
