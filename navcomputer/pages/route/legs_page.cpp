// The LEGS page and its RTE DATA view: five legs a page with course,
// distance, speed and altitude (constraints large, predictions medium),
// holds, route discontinuities, the map-centre mark and the line-6 prompt
// of the LEGS state.

#include <array>
#include <cmath>
#include <string>

#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/route/route_keys.h"
#include "navcomputer/pages/route/route_page_state.h"
#include "navcomputer/pages/route/route_pages.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/number_text.h"
#include "sharedblocks/fs2k.h"

namespace nc {

namespace {

constexpr std::uint8_t kLegsExecBit = 2;
// The speed text is placed at kRightX less the altitude's width, so kRightX must agree with the x
// of the data_right positions or the two texts overlap or drift apart.
constexpr std::int16_t kCentreX = 254, kLeftX = 60, kRightX = 450;
const std::string kBoxes(5, '\0');
// One byte, the Latin-1 degree sign; in UTF-8 it would be two.
const std::string kDegree = "\xB0";

// The finished text of one display row; an empty string is a blank field. The RTE DATA view puts
// its wind in speed and leaves altitude empty.
struct LegsRow {
  std::string label_left, label_centre, label_right, data_left, data_centre;
  std::string speed, altitude;  // the right column
  bool speed_constraint = false;
  bool gap_before = false;      // "ROUTE DISCONTINUITY" on the label line
};

std::string fmt(double v, const char* pattern) { return rt::format(v, pattern); }

bool blank_ident(std::size_t k) { return rt::trim(g_legs.legs_ident[k].view()).empty(); }

// An unset callback counts as not linked; calling an empty std::function would throw.
bool all_linked() {
  const auto& linked = cdu_services().all_blocks_linked;
  return linked && linked();
}

// A stored speed above 1000 is a constraint with 1000 added: 1250 gives 250 and sets constraint. 1
// to 1000 is a prediction and 0 gives dashes. From 26000 up, by the leg's first altitude, both
// kinds are shown as Mach, so 1280 at 35000 reads about .82.
std::string speed_text(std::size_t k, bool& constraint) {
  const std::int16_t speed = g_legs.legs_speed[k];
  const std::int32_t alt = g_legs.legs_alt1[k];
  constraint = false;
  if (speed == 0) return "---";
  if (speed <= 1000) {
    if (alt < 26000) return fmt(speed, "000");
    const float cum = g_legs.legs_cum_distance[k];
    const VnavPoints v = vnav_points();
    float mach = g_fmc.tgt_des_mach;
    // toc_distance counts from the start of the route, tod_distance back from its end. With 500 in
    // total, 100 and 120, a leg at 50 takes the climb Mach, one at 100 to 380 the cruise Mach, and
    // one beyond 380 keeps the descent Mach set above.
    if (cum < v.toc_distance) mach = g_fmc.tgt_clb_mach;
    else if (cum <= g_plan.total_distance - v.tod_distance) mach = g_fmc.tgt_crz_mach;
    return fmt(mach, ".000");
  }
  constraint = true;
  float v = static_cast<float>(speed - 1000);
  if (alt < 26000) return fmt(v, "000");
  float h = static_cast<float>(alt);
  return fmt(calc_mach_from_cas(v, h), ".000");
}

// Only the first row of the first page is worked out live, from the aircraft's position to the
// point; the other rows show the course and distance stored in the list.
void course_labels(LegsRow& row, std::size_t k, bool first_row_of_first_page) {
  if (!first_row_of_first_page) {
    row.label_left = fmt(g_legs.legs_course[k], "000") + kDegree;
    row.label_centre = fmt(g_legs.legs_distance[k], "###.0") + " NM";
    return;
  }
  if (!all_linked()) {
    row.label_left = "- - - HDG";
    row.label_centre = "- - - NM";
    return;
  }
  const float d = calc_dist_course(g_read.fs2k.get(blocks::fs2k::sim_latitude),
                                   g_read.fs2k.get(blocks::fs2k::sim_longitude), g_legs.legs_lat[k], g_legs.legs_lon[k]);
  // A local copy takes the variation, and the label is made from it. Read it straight after the
  // distance call, before another calculation can replace the global.
  float course = last_true_course;
  calc_angle_diff(course, g_read.fs2k.get(blocks::fs2k::sim_magvar));
  // A variation or a position the simulator gives out of all range leaves
  // the fields empty.
  row.label_left = rt::bounded_format(course, "000") + kDegree + " HDG";
  row.label_centre = rt::bounded_format(d, "###.0", 7) + " NM";  // half the earth round is 10800.0
}

// A row after a blank entry (which may stand on the page before) carries
// the discontinuity on its label line.
LegsRow finish_gap(LegsRow& row, int k) {
  // The test on k comes first because entry 0 has no entry before it. A gap overwrites the labels
  // already set, even HOLD AT or THEN.
  if (k >= 1 && blank_ident(static_cast<std::size_t>(k - 1))) {
    row.label_left.clear();
    row.label_centre = "ROUTE DISCONTINUITY";
    row.gap_before = true;
  }
  return row;
}

// Entries 1 to count - 1 are legs and entry count is the row of dashes. The branches differ in
// what they fill: a blank entry returns early without speed or altitude, while a hold row has both
// but no course or distance.
LegsRow legs_row(int k, bool first_row_of_first_page) {
  LegsRow row;
  const int count = g_legs.legs_count;
  if (k > count - 1) {
    if (k == count) row.data_left = "-----";
    return row;
  }
  const auto u = static_cast<std::size_t>(k);
  if (k == g_fmc.map_ctr_point) row.data_centre = "<CTR>";
  const std::string ident(rt::trim(g_legs.legs_ident[u].view()));
  // A hold row is known by 999 in both fields. It must be tested before course_labels, which would
  // print the 999s as a course and a distance.
  if (g_legs.legs_course[u] == 999.0f && g_legs.legs_distance[u] == 999.0f) {
    row.label_left = "HOLD AT";
    row.data_left = ident;
  } else if (ident.empty()) {
    row.label_left = "THEN";
    row.data_left = kBoxes;
    return finish_gap(row, k);
  } else {
    course_labels(row, u, first_row_of_first_page);
    row.data_left = ident == "*INTC" ? "(INTC)" : ident;
  }
  row.speed = speed_text(u, row.speed_constraint);
  // format_constraint_text takes a non-const reference to a 16-bit index, so k needs a variable of
  // that type.
  std::int16_t entry = static_cast<std::int16_t>(k);
  row.altitude = " / " + std::string(rt::trim(format_constraint_text(entry)));
  return finish_gap(row, k);
}

LegsRow rte_data_row(int k, int r) {
  LegsRow row;
  const int count = g_legs.legs_count;
  // Any view value other than 1 leaves the legs blank here, since draw_legs_page sends every
  // non-zero value to this function.
  if (k > count - 1 || g_fmc.legs_rte_data != 1) {
    if (k == count) row.data_left = "-----";
    return row;
  }
  const auto u = static_cast<std::size_t>(k);
  if (r == 1) {
    row.label_centre = "ETA";
    row.label_right = "WIND";
  }
  row.data_left = std::string(rt::trim(g_legs.legs_ident[u].view()));
  // Figures the aircraft's own state makes no figure of keep their empty field.
  row.data_centre = eta_clock_text(g_legs.legs_eta[u]);
  row.speed = rt::bounded_format(g_legs.legs_wind_dir[u], "000") + " / " +
              rt::bounded_format(g_legs.legs_wind_speed[u], "00", 3);
  return row;
}

// The scan takes in entry 0, which no page shows, and entry legs_count, the row of dashes. Both
// need their connected flag set for the route to count as gapless. The clamp keeps the last index
// inside the array.
bool legs_have_discontinuity() {
  const int count = std::min<int>(g_legs.legs_count, kLegsEntries - 1);
  for (int i = 0; i <= count; ++i)
    if (g_legs.legs_connected[static_cast<std::size_t>(i)] == 0) return true;
  return false;
}

// Changes a copy of the position, so the y of the line is kept and the shared table stays as it
// is.
LinePosition at(int index, double x) {
  LinePosition p = cdu_text().position(index);
  p.x = static_cast<std::int16_t>(std::lround(x));
  return p;
}

// The right column of one row.
void draw_right_column(CduText& out, int r, const LegsRow& row) {
  std::string altitude = row.altitude;
  const char last = altitude.empty() ? ' ' : altitude.back();
  const int pos = line_pos::data_right(r);
  // The last letter tells a constraint from a prediction: A, B or T draws the altitude large. T is
  // only a marker and is removed before drawing and measuring, so the speed sits right against the
  // visible text.
  if (last == 'A' || last == 'B' || last == 'T') {
    if (last == 'T') altitude.pop_back();
    out.put_text(true, out.font_large, pos, altitude, kAlignRight);
    const double w = out.text_width(out.font_large, altitude);
    out.put_text(true, row.speed_constraint ? out.font_large : out.font_medium, at(pos, kRightX - w), row.speed,
                 kAlignRight);
  } else if (!row.speed_constraint) {
    // With both parts predicted one font serves, so a single string does. Mixed fonts need two
    // calls, the speed ending where the altitude begins.
    out.put_text(true, out.font_medium, pos, row.speed + altitude, kAlignRight);
  } else {
    out.put_text(true, out.font_medium, pos, altitude, kAlignRight);
    const double w = out.text_width(out.font_medium, altitude);
    out.put_text(true, out.font_large, at(pos, kRightX - w), row.speed, kAlignRight);
  }
}

std::int16_t label_y(int r) { return cdu_text().position(line_pos::label_left(r)).y; }

// Line 6 by the LEGS state; labels go with the other rows' labels.
void draw_line_6(CduText& out, LegsRow& l6, bool gap) {
  const std::int16_t y = label_y(6);
  const int left = line_pos::data_left(6), right = line_pos::data_right(6);
  if (g_flags.legs_direct_mode == 1) {
    l6.label_left = "DIRECT TO";
    l6.label_right = "INTC LEG";
    out.put_text(true, out.font_large, left, kBoxes, kAlignLeft);
    out.put_text(true, out.font_large, right, "TO " + kBoxes, kAlignRight);
    const double x1 = kLeftX + out.text_width(out.font_small, l6.label_left) + 5;
    const double x2 = kRightX - out.text_width(out.font_small, l6.label_right);
    out.draw_divider_line(static_cast<std::int16_t>(std::lround(x1)), y, static_cast<std::int16_t>(std::lround(x2)), y);
  } else if (g_flags.legs_direct_mode == 2 || g_flags.legs_direct_mode == 3) {
    l6.label_right = "INTC CRS";
    out.put_text(true, out.font_large, left, "< ERASE", kAlignLeft);
    const float crs = g_route_page_state.intc_crs;
    // A course typed by the pilot is stored with 1000 added: 1090 shows as a large 090, a computed
    // 90 as a small 090.
    const bool entered = crs >= 1000;
    out.put_text(true, entered ? out.font_large : out.font_small, right,
                 fmt(entered ? crs - 1000 : crs, "000") + " >", kAlignRight);
    const double x2 = kRightX - out.text_width(out.font_small, l6.label_right);
    out.draw_divider_line(65, y, static_cast<std::int16_t>(std::lround(x2)), y);
  } else if (g_flags.legs_hold_at_mode) {
    // HOLD AT takes a fix of the route; a hold at the present position
    // (no route point to hold at) is not offered.
    l6.label_centre = "HOLD AT";
    out.put_text(true, out.font_large, left, kBoxes, kAlignLeft);
    out.put_text(true, out.font_large, right, "", kAlignRight);
    const double half = out.text_width(out.font_small, l6.label_centre) / 2;
    out.draw_divider_line(55, y, static_cast<std::int16_t>(std::lround(kCentreX - half)), y);
    out.draw_divider_line(static_cast<std::int16_t>(std::lround(kCentreX + half)), y, kRightX, y);
  } else {
    if (route_modification_erasable()) out.put_text(true, out.font_large, left, "< ERASE", kAlignLeft);
    std::string prompt;
    // The first match wins. STEP needs a gapless route and plan map mode, then the missing
    // initialisations are asked for in order. With both complete, a gap or a route that is not
    // active and built leaves the prompt empty.
    if (!gap && g_frame.plan_map_mode) prompt = "STEP >";
    else if (!g_fmc.pos_init_complete) prompt = "POS INIT >";
    else if (!g_fmc.perf_init_complete) prompt = "PERF INIT >";
    else if (g_fmc.route_status == 1 && g_fmc.route_built && !gap)
      prompt = g_fmc.legs_rte_data == 0 ? "DATA >" : g_fmc.legs_rte_data == 1 ? "LEGS >" : "";
    out.put_text(true, out.font_large, right, prompt, kAlignRight);
    out.draw_divider(y);
  }
}

}  // namespace

void draw_legs_page() {
  // 1.-2. Rebuild and look for a gap.
  build_legs_list();
  const bool gap = legs_have_discontinuity();
  CduText& out = cdu_text();

  // 3.-4. Title and page count.
  const std::int16_t status = g_fmc.route_status;
  const char* title = status == 2 ? "MOD RTE LEGS" : status == 1 ? "ACT RTE LEGS" : "RTE LEGS";
  const int count = g_legs.legs_count;
  // Counts one row more than the legs, so the dashes for the next entry have a place: a count of 5
  // fits on one page, while 6 fills five rows and opens page 2. A count of 0 still gives 1.
  g_page_counts.legs_page_count = static_cast<std::int16_t>((count - 1) / 5 + 1);
  const int p = g_frame.current_page - 200;
  const std::string page_number = std::to_string(p + 1) + " / " + std::to_string(g_page_counts.legs_page_count);

  // 5. Rows 1 to 5 (index 6: line 6's labels).
  std::array<LegsRow, 7> rows;
  for (int r = 1; r <= 5; ++r) {
    // Page 200 is the first page, so its rows start at entry 1; on page 201 row 1 is entry 6.
    const int k = 5 * p + r;
    if (k < 1 || k >= static_cast<int>(kLegsEntries)) {
      if (k == count) rows[r].data_left = "-----";
      continue;
    }
    rows[r] = g_fmc.legs_rte_data == 0 ? legs_row(k, p == 0 && r == 1) : rte_data_row(k, r);
  }

  // 6. Line 6.
  draw_line_6(out, rows[6], gap);

  // 7. The rows.
  out.put_text(true, out.font_large, line_pos::title, title, kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, page_number, kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  for (int r = 1; r <= 6; ++r) out.put_text(true, out.font_small, line_pos::label_left(r), rows[r].label_left, kAlignLeft);
  for (int r = 1; r <= 6; ++r)
    out.put_text(true, out.font_small, line_pos::label_right(r), rows[r].label_right, kAlignRight);
  for (int r = 1; r <= 6; ++r)
    out.put_text(true, out.font_small, line_pos::label_centre(r), rows[r].label_centre, kAlignCentre);
  for (int r = 1; r <= 5; ++r) {
    const bool active = p == 0 && r == 1;
    out.put_text(!active, out.font_large, line_pos::data_left(r), rows[r].data_left, kAlignLeft);
  }
  for (int r = 1; r <= 5; ++r)
    out.put_text(true, out.font_large, line_pos::data_centre(r), rows[r].data_centre, kAlignCentre);
  for (int r = 1; r <= 5; ++r) draw_right_column(out, r, rows[r]);
  for (int r = 1; r <= 5; ++r) {
    if (!rows[r].gap_before) continue;
    // Measured in the label's own font, so the two line pieces stop at the edges of the centred
    // text.
    const double half = out.text_width(out.font_small, rows[r].label_centre) / 2;
    const std::int16_t y = label_y(r);
    out.draw_divider_line(55, y, static_cast<std::int16_t>(std::lround(kCentreX - half)), y);
    out.draw_divider_line(static_cast<std::int16_t>(std::lround(kCentreX + half)), y, kRightX, y);
  }

  // 8. The route's EXEC request.
  if (gap) {
    // The mask clears this page's bit and keeps the others: 3 becomes 1. The activation is
    // cancelled only if this page's request was pending.
    if (g_cdu.exec_pending & kLegsExecBit) {
      g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending & ~kLegsExecBit);
      g_activate_pressed = kFalse;
    }
  } else if (status != 1) {
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kLegsExecBit);
  }
  request_exec_for_modification();
}

// With a transition altitude of 18000, 24000 of kind A gives FL240A, and the pair 12000 and 10000
// gives 12000 10000B. An N is dropped, but a T stays for draw_right_column to read. An index
// outside the altitude arrays throws through at().
std::string format_constraint_text(std::int16_t& entry) {
  const auto k = static_cast<std::size_t>(entry);
  const std::int32_t a1 = g_legs.legs_alt1.at(k), a2 = g_legs.legs_alt2.at(k);
  const std::int32_t trans = g_fmc.trans_alt;
  if (a1 == 0) return "-----";
  const std::string first = a1 < trans ? fmt(a1, "#####") : "FL" + fmt(a1 / 100.0, "000");
  std::string text;
  if (a2 == 0) {
    text = std::string(rt::trim(first + std::string(g_legs.legs_kind[k].view())));
  } else {
    text = std::string(rt::trim(first)) + " " + (a2 < trans ? fmt(a2, "#####") : " FL" + fmt(a2 / 100.0, "000"));
    text = std::string(rt::trim(text)) + "B";
  }
  if (!text.empty() && text.back() == 'N') text.pop_back();
  return text;
}

// Takes knots and feet. delta is the ratio of outside to sea-level pressure and q the impact
// pressure over sea-level pressure; q / delta then gives the Mach number. At altitude 0 delta is 1
// and the result is cas / 661.4786; 280 at 35000 gives about .82. Neither argument is changed.
float calc_mach_from_cas(float& cas, float& altitude) {
  const double h = altitude, v = cas;
  const double delta = std::pow(1.0 - 6.875586e-6 * h, 5.2558797);
  const double q = std::pow(1.0 + std::pow(v / 661.4786, 2) / 5.0, 3.5) - 1.0;
  const double m = std::pow(5.0 * (std::pow(q / delta + 1.0, 2.0 / 7.0) - 1.0), 0.5);
  return static_cast<float>(m);
}

}  // namespace nc
