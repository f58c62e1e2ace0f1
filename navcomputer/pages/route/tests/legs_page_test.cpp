// The LEGS page: altitude and speed texts, rows by kind, row 1 from the
// aircraft, discontinuities, line 6 by state, RTE DATA rows and the EXEC bit.
#include <gtest/gtest.h>

#include <limits>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/tests/route_pages_fixture.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/number_text.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

using namespace line_pos;

// Building every test's route through one helper keeps the setup flags alike. The class adds no
// state of its own, so what a test changes in the globals is left to the base fixture.
class LegsPage : public RoutePagesTest {
 protected:
  void route_of(const char* line) {
    run(line);
    g_fmc.pos_init_complete = g_fmc.perf_init_complete = kTrue;
  }
};

// Only entry 3 of the legs list is written, so the text depends on nothing but two altitudes and a
// kind.
TEST_F(LegsPage, ConstraintTextsByAltitudeAndKind) {
  struct Case {
    std::int32_t a1, a2;
    const char* kind;
    const char* text;
  };
  // From 18000 ft up an altitude turns into a flight level in hundreds of feet: 17999 stays as it
  // is, 18000 gives FL180. Each altitude of a pair is judged alone, so 12000 and 25000 mix both
  // forms. N and blank add no letter, and a zero altitude gives dashes without its A.
  const Case cases[] = {
      {5000, 9000, "B", "5000 9000B"},     {12000, 25000, "B", "12000  FL250B"}, {19000, 25000, "B", "FL190  FL250B"},
      {9000, 24000, "B", "9000  FL240B"},  {18000, 0, "N", "FL180"},            {0, 0, "A", "-----"},
      {5000, 0, "N", "5000"},              {5000, 0, "A", "5000A"},             {5000, 0, "T", "5000T"},
      {25000, 0, "A", "FL250A"},           {17999, 0, " ", "17999"},
  };
  for (const Case& c : cases) {
    g_legs.legs_alt1[3] = c.a1;
    g_legs.legs_alt2[3] = c.a2;
    g_legs.legs_kind[3] = c.kind;
    std::int16_t k = 3;
    EXPECT_EQ(format_constraint_text(k), c.text) << c.a1 << "/" << c.a2 << c.kind;
  }
}

TEST_F(LegsPage, MachFromCalibratedAirspeed) {
  float cas = 280, h = 30000;
  EXPECT_NEAR(calc_mach_from_cas(cas, h), 0.74216f, 2e-5f);
  // At sea level calibrated and true airspeed agree in the standard atmosphere, so the result can
  // be checked by hand: 250 kt over a speed of sound of about 661.5 kt is 0.378.
  cas = 250, h = 0;
  EXPECT_NEAR(calc_mach_from_cas(cas, h), 0.378f, 1e-3f);
}

// One item is expected when speed and altitude share a font, two when they differ. A speed stored
// with 1000 added is shown large without the 1000, so 1250 reads 250. An altitude is large when
// its kind is A or T and medium for N.
TEST_F(LegsPage, SpeedAndAltitudeTextsTakeTheirFonts) {
  route_of("route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH");
  auto& p = g_plan;
  struct Case {
    std::int16_t speed;
    std::int32_t alt;
    const char* kind;
    float cum;  // cumulative distance (top of climb 100, top of descent at 300)
    // The right column, left to right: text and whether large.
    std::vector<std::pair<std::string, bool>> shown;
  };
  g_fmc.tgt_clb_mach = 0.78f;
  g_fmc.tgt_crz_mach = 0.74f;
  g_fmc.tgt_des_mach = 0.7f;
  p.total_distance = 400;
  // With 400 NM in all and 100 at either end, the climb ends at 100 and the descent starts at 400
  // - 100 = 300. The cumulative distances 50, 200 and 350 therefore pick the climb, cruise and
  // descent Mach. A speed with 1000 added ignores these targets: 1280 at 30000 ft is converted to
  // .742, but at 25000 ft stays 280.
  route_services().vnav_points = [] { return VnavPoints{100, 100}; };
  const Case cases[] = {
      {250, 12000, "N", 50, {{"250 / 12000", false}}},
      {1250, 12000, "N", 50, {{"250", true}, {" / 12000", false}}},
      {250, 5000, "T", 50, {{"250", false}, {" / 5000", true}}},
      {1250, 5000, "A", 50, {{"250", true}, {" / 5000A", true}}},
      {300, 31000, "N", 50, {{".780 / FL310", false}}},
      {300, 31000, "N", 200, {{".740 / FL310", false}}},
      {300, 31000, "N", 350, {{".700 / FL310", false}}},
      {1280, 30000, "N", 200, {{".742", true}, {" / FL300", false}}},
      {1280, 25000, "N", 200, {{"280", true}, {" / FL250", false}}},
      {0, 0, "N", 50, {{"--- / -----", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.speed << " at " << c.alt << c.kind << " cum " << c.cum);
    p.target_speed[2] = c.speed;
    p.wpt_alt1[2] = c.alt;
    p.wpt_kind[2] = c.kind;
    p.cum_distance[2] = c.cum;
    draw(200);
    const auto col = right_column(2);
    ASSERT_EQ(col.size(), c.shown.size());
    for (std::size_t i = 0; i < col.size(); ++i) {
      EXPECT_EQ(col[i].text, c.shown[i].first);
      EXPECT_EQ(col[i].font_size, c.shown[i].second ? cdu().text.font_large.size_pt : cdu().text.font_medium.size_pt);
    }
    if (col.size() == 2) {  // the speed ends where the altitude begins
      const bool large = col[1].font_size == cdu().text.font_large.size_pt;
      // The altitude is measured in the font it was drawn in, since the two sizes differ in width.
      // The column ends at x 450, and the tolerance of 0.51 allows for rounding to a whole pixel.
      const double w = cdu().text.text_width(large ? cdu().text.font_large : cdu().text.font_medium, col[1].text);
      EXPECT_NEAR(col[0].x, 450 - w, 0.51);
    }
  }
}

TEST_F(LegsPage, RowOneOfTheFirstPageComesFromTheAircraftWhileLinked) {
  route_of("route EDDF FFM ALPHA EDDH");
  draw(200);
  EXPECT_EQ(text(label_left(1)), "- - - HDG");
  EXPECT_EQ(text(label_centre(1)), "- - - NM");
  EXPECT_FALSE(item(data_left(1))->transparent);  // the active waypoint is opaque
  EXPECT_EQ(text(data_left(1)), "FFM");
  cdu_services().all_blocks_linked = [] { return true; };
  g_read.fs2k.set(blocks::fs2k::sim_latitude, 50.0537f);
  // One degree of longitude at this latitude is 60 x cos(50.05) = 38.5 NM. FFM lies almost due
  // east, so 90 less the variation of 3 gives the heading 087.
  g_read.fs2k.set(blocks::fs2k::sim_longitude, 7.6371f);  // one degree west of FFM
  g_read.fs2k.set(blocks::fs2k::sim_magvar, 3.0f);
  draw(200);
  EXPECT_EQ(text(label_left(1)), "087\xB0 HDG");
  EXPECT_EQ(text(label_centre(1)), "38.5 NM");
  // A variation out of all range leaves the heading's empty field.
  for (const float magvar : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()}) {
    // Just the digits give way to dashes; the degree sign and HDG stay.
    g_read.fs2k.set(blocks::fs2k::sim_magvar, magvar);
    draw(200);
    EXPECT_EQ(text(label_left(1)), "---\xB0 HDG") << magvar;
  }
  g_read.fs2k.set(blocks::fs2k::sim_magvar, 3.0f);
  // Row 2 shows the stored leg.
  EXPECT_EQ(text(label_left(2)), rt::format(g_legs.legs_course[2], "000") + "\xB0");
  EXPECT_EQ(text(label_centre(2)), rt::format(g_legs.legs_distance[2], "###.0") + " NM");
}

TEST_F(LegsPage, DiscontinuityShowsBoxesAndALabelBetweenDottedLines) {
  route_of("route EDDF FFM ALPHA BRAVO EDDH");
  // The flag belongs to the point before the gap. Rows 1 and 2 keep FFM and ALPHA, the boxes take
  // row 3, and BRAVO moves down to row 4.
  g_plan.connected[2] = kFalse;  // a gap after ALPHA
  g_fmc.route_status = 1;
  g_fmc.route_built = kTrue;
  g_frame.plan_map_mode = true;
  // Both values start out set, so the zeros checked at the end can only come from drawing a route
  // with a gap.
  g_cdu.exec_pending = 2;
  g_activate_pressed = kTrue;
  draw(200);
  EXPECT_EQ(text(label_left(3)), "THEN");
  // A box is stored as a zero character. The string is built by count because a literal would end
  // at its first zero.
  EXPECT_EQ(text(data_left(3)), std::string(5, '\0'));
  EXPECT_EQ(text(label_left(4)), "");
  EXPECT_EQ(text(label_centre(4)), "ROUTE DISCONTINUITY");
  EXPECT_EQ(text(data_left(4)), "BRAVO");
  // The label is centred on x 254, so each dotted line must stop half a label width from there:
  // the left one runs from 55 to 254 - half, the right one from 254 + half to 450.
  const double half = cdu().text.text_width(cdu().text.font_small, "ROUTE DISCONTINUITY") / 2;
  const std::int16_t y = 193;
  std::vector<LineItem> on_row;
  for (const LineItem& l : cdu().text.lines())
    if (l.y1 == y) on_row.push_back(l);
  ASSERT_EQ(on_row.size(), 2u);
  EXPECT_EQ(on_row[0].x1, 55);
  EXPECT_NEAR(on_row[0].x2, 254 - half, 0.51);
  EXPECT_NEAR(on_row[1].x1, 254 + half, 0.51);
  EXPECT_EQ(on_row[1].x2, 450);
  EXPECT_EQ(text(data_right(6)), "");  // neither STEP nor DATA
  EXPECT_EQ(g_cdu.exec_pending, 0);
  EXPECT_EQ(g_activate_pressed, kFalse);
}

TEST_F(LegsPage, PagesEndWithTheEndMark) {
  // Five rows fit on a page: FFM to DELTA fill the first, and the sixth entry opens page 2 with
  // the end mark and no label.
  route_of("route EDDF FFM ALPHA BRAVO CHARL DELTA EDDH");  // count 6
  g_fmc.map_ctr_point = 2;
  draw(200);
  EXPECT_EQ(g_page_counts.legs_page_count, 2);
  EXPECT_EQ(text(page_number), "1 / 2");
  EXPECT_EQ(text(data_left(5)), "DELTA");
  EXPECT_EQ(text(data_centre(2)), "<CTR>");
  draw(201);
  EXPECT_EQ(text(page_number), "2 / 2");
  EXPECT_EQ(text(data_left(1)), "-----");
  EXPECT_EQ(text(label_left(1)), "");
  EXPECT_EQ(text(data_left(2)), "");
  g_plan = FlightPlan{};  // an empty list: one page, no EXEC
  // Cleared beforehand, so the check below shows that drawing an empty route does not raise it.
  g_cdu.exec_pending = 0;
  draw(200);
  EXPECT_EQ(g_page_counts.legs_page_count, 1);
  EXPECT_EQ(g_cdu.exec_pending, 0);
}

// Each case writes every input again, so nothing carries over from the case before. Plan map mode
// gives STEP, a missing position init gives POS INIT, and otherwise the prompt switches between
// DATA and LEGS. A route status of 2 leaves the right side empty.
TEST_F(LegsPage, LineSixByState) {
  route_of("route EDDF FFM ALPHA EDDH");
  struct Case {
    std::int16_t direct, hold_at, rte_data, status;
    bool plan_map, pos;
    float intc;
    const char* label_l;
    const char* label_c;
    const char* label_r;
    std::string data_l, data_r;
    bool large_right;
  };
  const std::string boxes(5, '\0');
  const Case cases[] = {
      {1, 0, 0, 1, false, true, 0, "DIRECT TO", "", "INTC LEG", boxes, "TO " + boxes, true},
      {2, 0, 0, 1, false, true, 95, "", "", "INTC CRS", "< ERASE", "095 >", false},
      {3, 0, 0, 1, false, true, 1095, "", "", "INTC CRS", "< ERASE", "095 >", true},
      {0, -1, 0, 1, false, true, 0, "", "HOLD AT", "", boxes, "", true},  // no hold at PPOS offered
      {0, 0, 0, 1, true, true, 0, "", "", "", "", "STEP >", true},
      {0, 0, 0, 1, false, false, 0, "", "", "", "", "POS INIT >", true},
      {0, 0, 0, 1, false, true, 0, "", "", "", "", "DATA >", true},
      {0, 0, 1, 1, false, true, 0, "", "", "", "", "LEGS >", true},
      {0, 0, 0, 2, false, true, 0, "", "", "", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "direct " << c.direct << " hold " << c.hold_at << " prompt " << c.data_r);
    g_flags.legs_direct_mode = c.direct;
    g_flags.legs_hold_at_mode = c.hold_at;
    g_fmc.legs_rte_data = c.rte_data;
    g_fmc.route_status = c.status;
    g_fmc.route_built = kTrue;
    g_frame.plan_map_mode = c.plan_map;
    g_fmc.pos_init_complete = c.pos ? kTrue : kFalse;
    // The intercept course is coded like the speeds: 95 is shown small, while 1095 has 1000 added
    // and shows the same 095 large.
    g_route_page_state.intc_crs = c.intc;
    draw(200);
    EXPECT_EQ(text(label_left(6)), c.label_l);
    EXPECT_EQ(text(label_centre(6)), c.label_c);
    EXPECT_EQ(text(label_right(6)), c.label_r);
    EXPECT_EQ(text(data_left(6)), c.data_l == "" ? "<none>" : c.data_l);
    EXPECT_EQ(text(data_right(6)), c.data_r);
    EXPECT_EQ(item(data_right(6))->font_size,
              c.large_right ? cdu().text.font_large.size_pt : cdu().text.font_small.size_pt);
    EXPECT_FALSE(cdu().text.lines().empty());
  }
}

TEST_F(LegsPage, RteDataRowsShowEtaAndWindAlsoForHolds) {
  route_of("route EDDF FFM ALPHA EDDH");
  run("addhold 2");
  // Only plan point 2 gets an ETA and a wind. Row 3 is the hold at that point, so finding 0932 and
  // 270 / 45 there shows that a hold takes its data from its fix.
  g_plan.wpt_eta[2] = 932;
  g_plan.wpt_wind_dir[2] = 270;
  g_plan.wpt_wind_speed[2] = 45;
  g_fmc.legs_rte_data = 1;
  draw(200);
  EXPECT_EQ(text(label_centre(1)), "ETA");
  EXPECT_EQ(text(label_right(1)), "WIND");
  EXPECT_EQ(text(data_left(2)), "ALPHA");
  EXPECT_EQ(text(data_left(3)), "ALPHA");  // the hold entry: its fix, no HOLD AT
  EXPECT_EQ(text(label_left(3)), "");
  EXPECT_EQ(text(data_centre(3)), "0932 Z");
  EXPECT_EQ(text(data_right(3)), "270 / 45");
  EXPECT_EQ(item(data_right(3))->font_size, cdu().text.font_medium.size_pt);
  EXPECT_EQ(text(label_centre(2)), "");
}

TEST_F(LegsPage, ThePictureShowsBoxesAndDottedLines) {
  route_of("route EDDF FFM ALPHA BRAVO EDDH");
  g_plan.connected[2] = kFalse;
  // The renderer finds the page's drawing routine by name, so it is registered for this one pass
  // and replaced by an empty one afterwards.
  register_page_routine("draw_legs_page", draw_legs_page);
  g_frame.current_page = 200;
  cdu().renderer.render_cdu(true);
  register_page_routine("draw_legs_page", {});
  // The five boxes of row 3: across their middle, ten lit sides.
  const QImage& img = cdu().picture.image();
  int sides = 0;
  bool lit_before = false;
  // The scan counts changes from dark to lit, so a side several pixels wide counts once. Five
  // boxes with two upright sides each make ten.
  for (int x = 58; x < 160; ++x) {
    const QRgb c = img.pixel(x, 171);
    const bool lit = qGreen(c) > 100 && qRed(c) < 60;
    if (lit && !lit_before) ++sides;
    lit_before = lit;
  }
  EXPECT_EQ(sides, 10);
  // Dotted lines on label line 4 left and right of the label, not through it.
  EXPECT_TRUE(cdu().has_text(56, 192, 90, 195));
  EXPECT_TRUE(cdu().has_text(420, 192, 449, 195));
}

}  // namespace
}  // namespace nc::test

namespace nc::test {
namespace {

// A separate suite on the base fixture, because the route comes from `build_long_route` and not
// from `route_of`.
class RoutePagesTestLong : public RoutePagesTest {};

TEST_F(RoutePagesTestLong, TheLongRouteFillsTheLists) {
  build_long_route();
  // `point_count` is the index of the last point, so 98 means 99 points.
  EXPECT_EQ(g_plan.point_count, 98);
  EXPECT_EQ(g_hold_count, 5);
  draw(200);
  // Points, holds and gaps together need more than 99 entries, so the list stops at its limit
  // instead of growing past it.
  EXPECT_EQ(g_legs.legs_count, 99);  // 99 points, 5 holds, 2 gaps: the list is full
  EXPECT_EQ(g_cdu.exec_pending & 2, 0);
}

}  // namespace
}  // namespace nc::test
