// APPROACH REF: gross weight, go-around N1 at the destination, the arrival
// runway with its ILS and front course, Vref for flaps 15/30/40, and the
// flap pick or typed VREF that the gauges get.

#include <cmath>
#include <string>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_database.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/perf/ref/ref_pages.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/route_lists.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/panel.h"

namespace nc {

namespace pn = blocks::panel;
namespace ch = blocks::change;
using namespace ref_entry;

namespace {

void pick_flap(std::int16_t flap) {
  g_fmc.app_flap = flap;
  g_fmc.vref_entry = 0;
  g_panel_export.set(pn::vref_flap, flap);
  g_change_export.set(ch::panel_change, 2);
  add_change("PANL", "vref_flap");
  add_change("CHNG", "panel_change");
}

// The VREF in force: the typed one, else the picked flap's; 0 for none.
std::int16_t vref_in_force() {
  if (g_fmc.vref_entry != 0) return g_fmc.vref_entry;
  switch (g_fmc.app_flap) {
    case 15: return g_fmc.vref_15;
    case 30: return g_fmc.vref_30;
    case 40: return g_fmc.vref_40;
    default: return 0;
  }
}

bool has_vref_in_force() {
  return g_fmc.vref_entry != 0 || g_fmc.app_flap == 15 || g_fmc.app_flap == 30 || g_fmc.app_flap == 40;
}

std::string trimmed_upper(std::string_view s) { return rt::to_upper(rt::trim_nul_blank(s)); }

// The runway's magnetic course in whole degrees, 1 to 360: its ILS front
// course where it has one, else its own heading (both true in the runway
// table), less the variation at the threshold.
double approach_front_course(const RunwayRecord& rwy) {
  const bool ils = rwy.ils_freq > 0 && rwy.front_course != 0;
  const float true_course = ils ? rwy.front_course : rwy.heading;
  const double c = rt::round_half_even(magnetic_course(true_course, read_magvar(nav_database(), rwy.lat, rwy.lon)));
  return c <= 0 ? c + 360 : c;
}

}  // namespace

std::int16_t calc_vref(float gross_weight, std::int16_t flap) {
  const float m = rt::to_single(gross_weight / 2.204622622);
  const float x = rt::to_single(std::fabs(static_cast<double>(m) - 70.0) / 5.0 + 1.0);
  const double x2 = static_cast<double>(x) * static_cast<double>(x);
  double v = 0;
  switch (flap) {
    case 15: v = (x2 * -0.2202) - (x * 5.744) + 183.09; break;
    case 30: v = (x2 * -0.2024) - (x * 5.0595) + 164.43; break;
    case 40: v = (x2 * -0.1369) - (x * 5.3274) + 160.34; break;
    default: return 0;
  }
  return rt::fix_int16(rt::to_single(v));
}

void update_Vref() {
  rt::trap_overflow_report("update_Vref", [] {
    if (g_flags.gw_entered == kTrue) {
      g_fmc.vref_15 = calc_vref(g_fmc.gross_weight, 15);
      g_fmc.vref_30 = calc_vref(g_fmc.gross_weight, 30);
      g_fmc.vref_40 = calc_vref(g_fmc.gross_weight, 40);
    }
    if (!has_vref_in_force()) return;
    const std::int16_t vref = vref_in_force();
    // The panel copy is read before this cycle's writes land, so it can
    // still show a value from before the last one sent: send again unless
    // the gauge holds the value and it was the last one sent.
    if (vref == g_read.panel.get(pn::vref) && vref == g_panel_export.get(pn::vref)) return;
    g_panel_export.set(pn::vref, vref);
    g_change_export.set(ch::panel_change, 2);
    add_change("PANL", "vref");
    add_change("CHNG", "panel_change");
  });
}

void draw_approach_ref_page() {
  CduText& t = cdu_text();
  t.put_text(true, t.font_large, line_pos::title, "APPROACH REF", kAlignCentre);
  t.put_text(true, t.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  t.put_text(true, t.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);

  t.put_text(true, t.font_small, line_pos::label_left(1), "GROSS WT", kAlignLeft);
  std::string weight(3, '\0');
  if (g_flags.gw_entered != 0) {
    if (g_settings.Units == 0) weight = rt::bounded_format(g_fmc.gross_weight, "000.0");
    else if (g_settings.Units == 1) weight = rt::bounded_format(lbs_to_kg(g_fmc.gross_weight), "000.0");
    else weight.clear();
  }
  t.put_text(true, t.font_large, line_pos::data_left(1), weight, kAlignLeft);

  t.put_text(true, t.font_small, line_pos::label_left(2), "GA N1", kAlignLeft);
  std::string ga = "--.- / --.-%";
  if (const auto n1 = go_around_limit()) ga = n1_pair(*n1) + "%";
  t.put_text(true, t.font_large, line_pos::data_left(2), ga, kAlignLeft);

  // The arrival runway (the index names an entry while the state is not 0;
  // a stray one ends the page here, as any error in a draw does).
  std::string dest = std::string(rt::trim_nul_blank(g_plan.destination.icao.str()));
  std::string label4 = dest, data4, label5, data5, data5r;
  if (g_fmc.arr_rwy_state != 0) {
    const RunwayRecord& rwy = nav_database().arrival_runways.at(static_cast<std::size_t>(g_fmc.arr_rwy_index));
    const std::string ident = trimmed_upper(rwy.ident.view());
    label4 += " " + ident;
    data4 = rt::format(rwy.length, "#0000") + " FT";
    if (rwy.ils_ident.view() != no_ils_ident.view()) {
      label5 = trimmed_upper(rwy.ils_ident.view()) + " " + ident;
      data5 = rt::format(rwy.ils_freq, "000.00");
    }
    data5r = rt::format(approach_front_course(rwy), "000") + kDegree;
  }
  t.put_text(true, t.font_small, line_pos::label_left(4), label4, kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(4), data4, kAlignLeft);
  t.put_text(true, t.font_small, line_pos::label_left(5), label5, kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(5), data5, kAlignLeft);
  t.put_text(true, t.font_small, line_pos::label_left(6), "", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(6), "< INDEX", kAlignLeft);

  t.put_text(true, t.font_small, line_pos::label_right(1), "VREF", kAlignRight);
  if (g_flags.gw_entered == kTrue) update_Vref();
  const std::int16_t vrefs[3] = {g_fmc.vref_15, g_fmc.vref_30, g_fmc.vref_40};
  const char* flaps[3] = {"15", "30", "40"};
  t.put_text(true, t.font_small, line_pos::label_centre(1), "FLAPS", kAlignCentre);
  for (int i = 0; i < 3; ++i) {
    t.put_text(true, t.font_large, line_pos::data_right(i + 1),
               g_flags.gw_entered == kTrue ? rt::bounded_format(vrefs[i], "000") + " KT" : std::string("--- KT"), kAlignRight);
    t.put_text(true, t.font_large, line_pos::data_centre(i + 1), std::string(flaps[i]) + kDegree, kAlignCentre);
  }
  t.put_text(true, t.font_small, line_pos::label_right(4), g_fmc.app_flap != 0 ? "FLAP / VREF" : "", kAlignRight);
  std::string flap_vref;
  if (g_fmc.app_flap == 15 || g_fmc.app_flap == 30 || g_fmc.app_flap == 40)
    flap_vref = std::to_string(g_fmc.app_flap) + kDegree + "/" + rt::bounded_format(vref_in_force(), "000") + " KT";
  t.put_text(true, t.font_large, line_pos::data_right(4), flap_vref, kAlignRight);
  t.put_text(true, t.font_small, line_pos::label_right(5), "FRONT CRS", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(5), data5r, kAlignRight);
  t.draw_divider(t.position(line_pos::label_left(6)).y);
}

void approach_ref_lsk_1r() { pick_flap(15); }
void approach_ref_lsk_2r() { pick_flap(30); }
void approach_ref_lsk_3r() { pick_flap(40); }

void approach_ref_lsk_4r() {
  const auto refuse = [] {
    g_cdu.saved_scratchpad = std::string(rt::trim(g_frame.scratchpad));
    g_frame.scratchpad = kInvalidEntry;
  };
  const auto v = number(g_frame.scratchpad);
  if (!v) return refuse();
  const double n = rt::fix(*v);
  if (n < 1 || n > 299) return refuse();
  g_fmc.vref_entry = static_cast<std::int16_t>(n);
  g_frame.scratchpad.clear();
}

}  // namespace nc
