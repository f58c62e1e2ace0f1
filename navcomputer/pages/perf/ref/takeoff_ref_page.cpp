// TAKEOFF REF: the takeoff OAT, the assumed temperature and V1/VR/V2, the
// takeoff N1 of the rating in force and the preflight status; and V2 + 20
// with the maximum go-around N1, sent to the gauges every cycle.

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace nc {

namespace pn = blocks::panel;
namespace pf = blocks::performance;
namespace ch = blocks::change;
namespace fs = blocks::fs2k;
using namespace ref_entry;

namespace ref_entry {

// Infinities and NaN are turned into nothing here as well, so callers can compare, truncate and
// cast the result without testing for them again.
std::optional<double> number(std::string_view text) {
  const auto v = rt::try_text_to_double(text, rt::separators());
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::int16_t to_fahrenheit(std::int16_t celsius) {
  // With |n| up to 999 the product is at most 8991. Dividing by 5.0 keeps the fraction for the
  // rounding: -7 C gives -63 / 5.0 + 32 = 19.4, so 19 F.
  const auto times9 = static_cast<std::int16_t>(celsius * 9);  // |n| <= 999 fits
  return rt::cint(times9 / 5.0 + 32);
}

float go_around_n1(float temperature, float altitude, std::int32_t code) {
  // The service is looked up on each call, so a model installed later is picked up. Without one
  // the 0 returned means no figure, which go_around_limit refuses.
  const auto& f = route_services().calc_go_around_n1;
  return f ? n1_figure(f(temperature, altitude, code)) : 0.0f;
}

float climb_n1(float temperature, float altitude, std::int32_t rating) {
  const auto& f = route_services().calc_climb_n1;
  return f ? n1_figure(f(temperature, altitude, rating)) : 0.0f;
}

float continuous_n1(float temperature, float altitude) {
  const auto& f = route_services().calc_continuous_n1;
  return f ? n1_figure(f(temperature, altitude)) : 0.0f;
}

void store_oat(std::int16_t celsius, std::int16_t fahrenheit) {
  g_fmc.oat = celsius;
  g_fmc.oat_f = fahrenheit;
  g_flags.oat_entered = kTrue;
  g_performance_export.set(pf::oat, celsius);
  // The value is written to the export block first, then its change is queued by block and field
  // name.
  add_change("PERF", "oat");
  // An assumed temperature is one above the outside air: one that the new
  // OAT reaches is no longer assumed, and goes with the gauge's too.
  if (g_flags.sel_temp_entered == kTrue && g_fmc.sel_temp <= celsius) {
    // Only the flag is cleared; g_fmc.sel_temp keeps its old number, so readers have to test
    // sel_temp_entered first. With a SEL TEMP of 40, a new OAT of 39 leaves it in force and 40
    // drops it.
    g_flags.sel_temp_entered = kFalse;
    g_performance_export.set(pf::sel, kNoSelTemp);
    add_change("PERF", "sel");
  }
}

bool store_sel_temp(std::int16_t celsius, std::int16_t fahrenheit) {
  // The test comes before any write, so a refusal leaves the earlier SEL TEMP in force. With an
  // OAT of 20, 20 is refused and 21 is stored. Without an OAT there is nothing to compare with,
  // and store_oat makes the same comparison once one is entered.
  if (g_flags.oat_entered == kTrue && celsius <= g_fmc.oat) return false;
  g_fmc.sel_temp = celsius;
  g_fmc.sel_temp_f = fahrenheit;
  g_flags.sel_temp_entered = kTrue;
  g_performance_export.set(pf::sel, celsius);
  add_change("PERF", "sel");
  return true;
}

std::optional<float> go_around_limit() {
  if (g_flags.oat_entered == kFalse) return std::nullopt;
  // The third argument falls by 2 for each step of the rating: rating 0 asks for 24, 1 for 22 and
  // 2 for 20.
  const float n1 = go_around_n1(g_fmc.oat, static_cast<float>(g_plan.destination.elevation),
                                24 - 2 * static_cast<std::int32_t>(g_fmc.to_rating));
  // Written as a negated range so that a NaN fails it too, along with the 0 that go_around_n1
  // returns without a model.
  if (!(n1 > 0.0f && n1 <= kMostN1)) return std::nullopt;
  return n1;
}

std::string n1_pair(float value) { return rt::bounded_format(value, "00.0", 5) + " / " + rt::bounded_format(value, "00.0", 5); }

}  // namespace ref_entry

namespace {

std::string temperature_text(std::int16_t c, std::int16_t f) {
  return rt::format(c, "00") + kDegree + "C " + rt::format(f, "000") + kDegree + "F";
}

// 1L / 2L: the unit is told by the length (a sign counts); the Celsius
// and Fahrenheit figures of the entry, nothing when it is refused.
std::optional<std::pair<std::int16_t, std::int16_t>> typed_temperature() {
  const std::string s = g_frame.scratchpad;
  const bool signed_entry = !s.empty() && (s[0] == '-' || s[0] == '+');
  bool is_celsius = false;
  // Two digits are Celsius and three are Fahrenheit, with a sign adding one: "15" and "-05" are
  // Celsius, "059" and "-040" Fahrenheit. A lone "5" has no unit and is refused. The length is
  // taken untrimmed, so spaces count.
  if (s.size() == (signed_entry ? 3u : 2u)) is_celsius = true;
  else if (s.size() != (signed_entry ? 4u : 3u)) return std::nullopt;
  const auto v = number(s);
  if (!v) return std::nullopt;
  const double n = rt::fix(*v);
  // This bound has to come before the cast to 16 bits, and it also keeps the n x 9 in
  // to_fahrenheit within range.
  if (n < -999 || n > 999) return std::nullopt;
  const auto n16 = static_cast<std::int16_t>(n);
  // A Fahrenheit entry is judged by its rounded Celsius value: 59 gives 15, 157 gives 69.4 and
  // passes as 69, and 158 gives 70 and is refused below.
  const std::int16_t c = is_celsius ? n16 : rt::cint((5.0 / 9.0) * (n - 32));
  if (!usable_airport_celsius(c)) return std::nullopt;
  // A typed Fahrenheit figure is kept as typed, not worked back from the Celsius: 60 F is stored
  // with 16 C, although 16 C converts to 61 F.
  return std::pair{c, is_celsius ? to_fahrenheit(n16) : n16};
}

void temperature_key(bool sel) {
  const auto t = typed_temperature();
  if (!t) return show_fmc_message(kInvalidEntry);
  if (!sel) store_oat(t->first, t->second);
  else if (!store_sel_temp(t->first, t->second)) return show_fmc_message(kInvalidEntry);
  // Reached only after the entry was stored; a refused one is not cleared here and can be
  // corrected.
  g_frame.scratchpad.clear();
}

// A takeoff speed keeps V1 <= VR <= V2 with the others entered (not 0).
bool speeds_in_order(const std::int16_t& speed, std::int16_t n) {
  // The speed being changed is recognised by its address, so the argument must be the g_fmc field
  // itself. With a copy, none of the three would take the new value and the check would pass on
  // the old ones.
  const std::int16_t v1 = &speed == &g_fmc.takeoff_v1 ? n : g_fmc.takeoff_v1;
  const std::int16_t vr = &speed == &g_fmc.takeoff_vr ? n : g_fmc.takeoff_vr;
  const std::int16_t v2 = &speed == &g_fmc.takeoff_v2 ? n : g_fmc.takeoff_v2;
  const auto ordered = [](std::int16_t low, std::int16_t high) { return low == 0 || high == 0 || low <= high; };
  // V1 against V2 needs its own test because a VR of 0 passes both of the others: with V2 at 140
  // and no VR, a V1 of 145 is refused only here.
  return ordered(v1, vr) && ordered(vr, v2) && ordered(v1, v2);
}

// 1R to 3R: an empty scratchpad confirms the speed shown; 1 to 200 kt in
// order with the other two stores; anything else is refused.
void speed_entry(std::int16_t& speed, std::int16_t& confirmed, const char* field,
                 blocks::I32<blocks::BlockId::Panel> export_field) {
  if (rt::trim(g_frame.scratchpad).empty()) {
    confirmed = kTrue;
    g_panel_export.set(export_field, speed);
    add_change("PANL", field);
    return;
  }
  const auto v = number(g_frame.scratchpad);
  if (!v) return show_fmc_message(kInvalidEntry);
  const double n = rt::fix(*v);
  // The range is tested first, so the cast to 16 bits is made only for 1 to 200.
  if (n < 1 || n > 200 || !speeds_in_order(speed, static_cast<std::int16_t>(n)))
    return show_fmc_message(kInvalidEntry);
  speed = static_cast<std::int16_t>(n);
  confirmed = kTrue;
  g_panel_export.set(export_field, speed);
  add_change("PANL", field);
  g_frame.scratchpad.clear();
}

void draw_speed(CduText& t, int row, const char* label, std::int16_t speed, std::int16_t confirmed) {
  t.put_text(true, t.font_small, line_pos::label_right(row), label, kAlignRight);
  // A speed of 0 means none is set and draws as dashes; others are padded to three digits, so 95
  // shows as "095 KT".
  if (speed != 0) t.put_text(confirmed != 0, t.font_large, line_pos::data_right(row), rt::format(speed, "000") + " KT", kAlignRight);
  else t.put_text(true, t.font_large, line_pos::data_right(row), "--- KT", kAlignRight);
}

}  // namespace

void takeoff_n1_step() { update_takeoff_n1(0.0f); }

void draw_takeoff_ref_page() {
  CduText& t = cdu_text();
  t.put_text(true, t.font_large, line_pos::title, "TAKEOFF REF", kAlignCentre);
  t.put_text(true, t.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  t.put_text(true, t.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);

  t.put_text(true, t.font_small, line_pos::label_left(1), "OAT", kAlignLeft);
  // The placeholders are runs of NUL characters, so they are built by count and joined as
  // std::string; a C string would end at the first one.
  const std::string boxes_c(3, '\0'), boxes_f(4, '\0');
  t.put_text(true, t.font_large, line_pos::data_left(1),
             g_flags.oat_entered != 0 ? temperature_text(g_fmc.oat, g_fmc.oat_f)
                                      : boxes_c + kDegree + "C " + boxes_f + kDegree + "F",
             kAlignLeft);
  t.put_text(true, t.font_small, line_pos::label_left(2), "SEL TEMP", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(2),
             g_flags.sel_temp_entered != 0 ? temperature_text(g_fmc.sel_temp, g_fmc.sel_temp_f)
                                           : std::string("---") + kDegree + "C ----" + kDegree + "F",
             kAlignLeft);

  t.put_text(true, t.font_small, line_pos::label_left(3), "TO N1", kAlignLeft);
  std::string n1_text;
  if (g_flags.oat_entered == kTrue && g_flags.gw_entered == kTrue) {
    // Drawing refreshes to_n1_1 and to_n1_2, so this has to run before they are read. A to_n1_1 of
    // 0 leaves the line blank.
    takeoff_n1_step();
    if (g_fmc.to_n1_1 != 0) n1_text = rt::bounded_format(g_fmc.to_n1_1, "00.0", 5) + " / " + rt::bounded_format(g_fmc.to_n1_2, "00.0", 5) + "%";
  }
  t.put_text(true, t.font_large, line_pos::data_left(3), n1_text, kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(4), g_fmc.pos_init_complete == kFalse ? "< POS INIT" : "", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(5), g_fmc.perf_init_complete == kFalse ? "< PERF INIT" : "", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(6), "< INDEX", kAlignLeft);

  draw_speed(t, 1, "V1", g_fmc.takeoff_v1, g_flags.v1_entered);
  draw_speed(t, 2, "VR", g_fmc.takeoff_vr, g_flags.vr_entered);
  draw_speed(t, 3, "V2", g_fmc.takeoff_v2, g_flags.v2_entered);
  t.put_text(true, t.font_large, line_pos::data_right(4), g_fmc.route_status != 1 ? "ROUTE >" : "", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(5), g_fmc.dep_rwy_state == 0 ? "DEPARTURE >" : "", kAlignRight);

  // The V speeds and SEL TEMP do not count towards completion. The OAT does, though it has no
  // prompt of its own among the lines above.
  const bool complete = g_fmc.pos_init_complete == kTrue && g_fmc.perf_init_complete == kTrue &&
                        g_fmc.route_status == 1 && g_fmc.dep_rwy_state != 0 && g_flags.oat_entered == kTrue;
  const char* status = complete ? "PRE-FLT COMPLETE" : "PRE-FLT STATUS";
  t.put_text(true, t.font_small, line_pos::label_centre(4), status, kAlignCentre);
  const double w = t.text_width(t.font_small, status);
  // The rule is broken around the status text, centred on 254: a text 100 wide stops the left part
  // at 204 and starts the right one at 304.
  const auto inner_left = static_cast<std::int16_t>(rt::round_half_even(254 - w / 2));
  const auto inner_right = static_cast<std::int16_t>(rt::round_half_even(254 + w / 2));
  const std::int16_t y = t.position(line_pos::label_centre(4)).y;
  t.draw_divider_line(55, y, inner_left, y);
  t.draw_divider_line(inner_right, y, 450, y);
  t.draw_divider(t.position(line_pos::label_left(6)).y);
}

void takeoff_ref_lsk_1l() {
  entry_trap([] { temperature_key(false); });
}
void takeoff_ref_lsk_2l() {
  entry_trap([] { temperature_key(true); });
}
void takeoff_ref_lsk_1r() { speed_entry(g_fmc.takeoff_v1, g_flags.v1_entered, "v1", pn::v1); }
void takeoff_ref_lsk_2r() { speed_entry(g_fmc.takeoff_vr, g_flags.vr_entered, "vr", pn::vr); }
void takeoff_ref_lsk_3r() { speed_entry(g_fmc.takeoff_v2, g_flags.v2_entered, "v2", pn::v2); }

namespace {

// V2 + 20 from the takeoff tables: nothing without a gross weight, or for
// an origin or OAT outside them.
std::optional<std::int32_t> v2_plus_20() {
  // The OAT is read below without testing its flag; get_v2_plus_20 has already left when none is
  // entered.
  if (g_flags.gw_entered == kFalse) return std::nullopt;
  // The division drops the fraction towards zero: 2500 ft is row 2 and -500 ft is still row 0,
  // while -1000 ft gives -1 and is refused.
  const std::int32_t row = g_plan.origin.elevation / 1000;
  std::int32_t column = g_fmc.oat / 5;
  // Freezing temperatures share the first column: -12 C gives -2, raised to 0. So only the upper
  // bound of the column is tested below.
  if (column < 0) column = 0;
  const VSpeedTables& tables = nav_database().vspeeds;
  if (row < 0 || row >= VSpeedTables::rows || column >= VSpeedTables::columns) return std::nullopt;
  const std::int16_t region = tables.region_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  if (region < 0 || region >= VSpeedTables::regions) return std::nullopt;
  const float gw = g_fmc.gross_weight;
  // Columns run from heavy to light, with 0 for anything above 143. The upper limits belong to
  // their band: 110 takes column 4, 120 column 3.
  int weight_column = 0;
  if (gw <= 99) weight_column = 5;
  else if (gw <= 110) weight_column = 4;
  else if (gw <= 125) weight_column = 3;
  else if (gw <= 132) weight_column = 2;
  else if (gw <= 143) weight_column = 1;
  return tables.speed_table[static_cast<std::size_t>(region)][static_cast<std::size_t>(weight_column)][2] + 20;
}

}  // namespace

void get_v2_plus_20() {
  rt::trap_overflow_report("get_v2_plus_20", [] {
    if (g_flags.oat_entered == kFalse) return;
    // The go-around N1 is APPROACH REF's, sent whenever that page shows
    // one (an OAT is all it needs); none outside what an engine gives.
    const auto ga = go_around_limit();
    const auto v2 = v2_plus_20();
    // The two figures are independent, since V2 + 20 also needs a gross weight. One that is
    // missing is neither set nor queued, so the panel's block keeps its last value; with both
    // missing, panel_change is not raised either.
    if (!ga && !v2) return;
    if (ga) {
      g_panel_export.set(pn::max_ga_1, *ga);
      g_panel_export.set(pn::max_ga_2, *ga);
      add_change("PANL", "max_ga_1");
      add_change("PANL", "max_ga_2");
    }
    if (v2) {
      g_panel_export.set(pn::v2_plus_20, *v2);
      add_change("PANL", "v2_plus_20");
    }
    // Raised last, once the new figures are in the panel block.
    g_change_export.set(ch::panel_change, 2);
    add_change("CHNG", "panel_change");
  });
}

}  // namespace nc
