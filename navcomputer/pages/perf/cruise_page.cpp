// The CRZ page.

#include "navcomputer/pages/perf/cruise_page.h"

#include <cmath>
#include <string_view>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/cdu/phase_speeds.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/pages/perf/cruise_figures.h"
#include "navcomputer/pages/perf/page_state.h"
#include "navcomputer/pages/perf/progress/progress.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/progress_data.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/perf_formulas.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace nc {
namespace {

namespace fs = blocks::fs2k;
namespace ch = blocks::change;

constexpr std::uint8_t kExecBit = 4;
const std::string kCruiseNoAltitude = "-----";
constexpr double kCruiseLowestSpeed = 180, kCruiseHighestSpeed = 340;
constexpr double kCruiseLowestMach = 0.4, kCruiseHighestMach = 0.82;

// penalty(x) = c4 x^4 - c3 x^3 + c2 x^2 - c1 x + c0
struct PenaltyCoefficients {
  double c4, c3, c2, c1, c0;
};
constexpr PenaltyCoefficients kSetA{0.0095, 0.2159, 2.036, 5.3696, 4.4643};
constexpr PenaltyCoefficients kSetB{0.0147, 0.3564, 3.0573, 8.0955, 6.4196};

std::string cruise_altitude_text(std::int32_t alt) {
  if (alt < g_fmc.trans_alt) return rt::format(static_cast<std::int64_t>(alt), "00000");
  return "FL" + rt::format(static_cast<std::int64_t>(alt / 100), "000");
}

void page_state_step() {
  step_page_state(g_crz_page.crz_page_state, g_fmc.crz_state, ch::cruise_status, "cruise_status");
}


// An altitude of three characters (flight level) or five (feet), not above
// the maximum cruise altitude; nothing otherwise. Raises on a non-number.
bool parse_altitude(std::string_view pad, std::int32_t& alt) {
  if (pad.size() != 3 && pad.size() != 5) return false;
  const double v = std::trunc(rt::text_to_double(pad));
  const double feet = pad.size() == 3 ? v * 100.0 : v;
  refresh_trip_altitude_quietly();  // TRIP as the route stands
  if (!(feet >= 0.0) || feet > g_fmc.max_crz_alt) return false;
  alt = static_cast<std::int32_t>(feet);
  return true;
}

// Runs an entry under the trap; a refusal or an error is INVALID ENTRY.
template <class Body>
void entry(Body&& body) {
  bool accepted = false;
  if (rt::trap_and_leave([&] { accepted = body(); }) && accepted) return;
  show_fmc_message("INVALID ENTRY");
}

// A selected speed is the pilot's: one outside the cruise row of PERF
// LIMITS is refused, never changed later without a word.  A pair is two
// targets, each within its limits; a speed or Mach typed alone is the one
// speed flown at the page's level, judged as one_speed_within says (the
// row's minimum there is the lower of its two, its maximum too).
bool enter_speed(const std::string& pad) {
  CruisePageRecord& p = g_crz_page;
  const std::size_t slash = pad.find('/');
  std::int16_t cas = p.crz_page_cas;
  float mach = p.crz_page_mach;
  if (slash == std::string::npos) {
    const double v = std::trunc(rt::text_to_double(pad));
    if (v < kCruiseLowestSpeed || v > kCruiseHighestSpeed) return false;
    cas = static_cast<std::int16_t>(v);
    mach = stored_mach_from_cas(cas, cruise_level());
  } else if (slash == 0) {
    // Converted at the level flown, PERF INIT's when none was entered here.
    const double m = rt::text_to_double(std::string_view(pad).substr(1));
    if (!(m >= kCruiseLowestMach && m <= kCruiseHighestMach)) return false;
    mach = static_cast<float>(m);
    cas = rounded_cas_from_mach(mach, cruise_level());
  } else {
    const double v = std::trunc(rt::text_to_double(std::string_view(pad).substr(0, slash)));
    const double m = rt::text_to_double(std::string_view(pad).substr(slash + 1));
    if (v < kCruiseLowestSpeed || v > kCruiseHighestSpeed || !(m >= kCruiseLowestMach && m <= kCruiseHighestMach)) return false;
    cas = static_cast<std::int16_t>(v);
    mach = static_cast<float>(m);
  }
  const SpeedBand band = speed_band(SpeedPhase::cruise);
  if (slash == std::string::npos ? !one_speed_within(cas, mach, true, band)
      : slash == 0               ? !one_speed_within(cas, mach, false, band)
                                 : !pair_within(cas, mach, band))
    return false;
  p.crz_page_cas = cas;
  p.crz_page_mach = mach;
  p.crz_speed_mode = 1;
  page_state_step();
  g_frame.scratchpad.clear();
  return true;
}

std::string cruise_wind_text() {
  const auto& r = g_read.fs2k;
  double dir = r.get(fs::sim_wind_direction);
  double speed = r.get(fs::sim_wind_speed);
  if (g_frame.fs2002_present == 1) {
    dir -= read_magvar(nav_database(), r.get(fs::sim_latitude), r.get(fs::sim_longitude));
    if (dir < 0) dir = 0;
    speed = rt::round_half_even(speed / 2.0);
  }
  return rt::bounded_format(dir, "000") + "\xB0/ " + rt::bounded_format(speed, "000");
}

}  // namespace

std::string ten_second_time(float t) {
  const double whole = std::trunc(t);
  const double tens = std::trunc((t - whole) * 60.0 / 10.0);
  return rt::format(whole, "0000") + "." + rt::format(std::min(tens, 5.0), "0");
}

double step_penalty(std::int32_t opt_alt, std::int32_t step_alt, bool set_b) {
  const PenaltyCoefficients& c = set_b ? kSetB : kSetA;
  const double x = (opt_alt - step_alt + 2000.0) / 2000.0 + 1.0;
  return c.c4 * x * x * x * x - c.c3 * x * x * x + c.c2 * x * x - c.c1 * x + c.c0;
}

void draw_cruise_page() {
  CduText& out = cdu_text();
  CruisePageRecord& p = g_crz_page;
  const auto& r = g_read.fs2k;
  static constexpr const char* kPrefix[] = {"", "", "MOD ", "ACT "};
  std::string title = (p.crz_page_state >= 0 && p.crz_page_state <= 3) ? kPrefix[p.crz_page_state] : "";
  if (p.crz_speed_mode == 0) title += "ECON ";
  else if (p.crz_speed_mode == 2) title += "LRC ";
  else if (p.crz_speed_mode == 1) {
    if (r.get(fs::sim_altitude) < 26000.0f) title += rt::format(static_cast<std::int64_t>(p.crz_page_cas), "000") + " KT ";
    else title += "M" + rt::format(p.crz_page_mach, ".000") + " ";
  }
  out.put_text(true, out.font_large, line_pos::title, title + "CRZ", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "1 / 1", kAlignCentre);

  out.put_text(true, out.font_small, line_pos::label_left(1), "CRZ ALT", kAlignLeft);
  // The page's own altitude while it is a modification, else the one in
  // force; the boxes only while there is none at all.
  std::string crz_alt(5, '\0');
  if (p.crz_page_alt_entered != 0) crz_alt = cruise_altitude_text(p.crz_page_alt);
  else if (g_flags.crz_alt_entered != 0 && g_fmc.crz_alt > 0) crz_alt = cruise_altitude_text(g_fmc.crz_alt);
  out.put_text(true, out.font_large, line_pos::data_left(1), crz_alt, kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(2), "TGT SPD", kAlignLeft);
  out.put_text(p.crz_page_state != 3, out.font_large, line_pos::data_left(2),
               rt::format(static_cast<std::int64_t>(p.crz_page_cas), "000") + " / " +
                   rt::format(p.crz_page_mach, ".000"),
               kAlignLeft);
  g_fmc.turb_n1 = calc_turb_n1(g_fmc.crz_alt, g_fmc.gross_weight);
  const std::string n1 = rt::bounded_format(g_fmc.turb_n1, "00.0", 5);
  out.put_text(true, out.font_small, line_pos::label_left(3), "TURB N1", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(3), n1 + "/ " + n1 + "%", kAlignLeft);
  if (g_fmc.route_built != 0) {
    // The label names the destination whose fuel the figure is: PROGRESS's,
    // of the route flown (a new destination waiting for EXEC is not yet it).
    calc_progress();
    std::string icao(rt::trim_nul_blank(g_progress.dest_ident.view()));
    for (char& c : icao) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.put_text(true, out.font_small, line_pos::label_left(4), "FUEL AT " + icao, kAlignLeft);
    // As on PROGRESS: no fuel left, or none that is a figure, is the empty field.
    const float fuel = g_settings.Units == 1 ? lbs_to_kg(g_progress.dest_fuel) : g_progress.dest_fuel;
    out.put_text(true, out.font_large, line_pos::data_left(4), fuel > 0 ? rt::bounded_format(fuel, "00.0") : "--.-",
                 kAlignLeft);
  }
  if (p.crz_speed_mode == 1 || p.crz_speed_mode == 2)
    out.put_text(true, out.font_large, line_pos::data_left(5), "< ECON", kAlignLeft);
  if (p.crz_speed_mode == 0 || p.crz_speed_mode == 1)
    out.put_text(true, out.font_large, line_pos::data_left(6), "< LRC", kAlignLeft);

  // An altitude not known is dashes of the altitude's width: with OPT / MAX
  // between them the line's three fields fit its 24 columns in any state.
  out.put_text(true, out.font_small, line_pos::label_right(1), "STEP TO", kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_right(1),
               p.step_entered != 0 ? cruise_altitude_text(p.step_alt) : kCruiseNoAltitude, kAlignRight);
  out.put_text(true, out.font_small, line_pos::label_right(2), p.step_entered != 0 ? "STEP POINT" : "TO T/D",
               kAlignRight);
  // Figures only in cruise at an entered altitude, computed for this draw;
  // a distance of 0 (no T/D ahead, a ground speed too low to reach it) or a
  // figure that does not fit is the empty field, never a time that reads
  // as one.
  std::string figures = "----.- Z / --- NM";
  if (g_flags.crz_alt_entered != 0 && std::fabs(r.get(fs::sim_altitude) - static_cast<float>(g_fmc.crz_alt)) < 100.0f) {
    distance_time_crz();
    const float eta = p.step_entered != 0 ? p.step_point_eta : g_fmc.td_eta;
    const float dist = p.step_entered != 0 ? p.step_point_dist : g_fmc.td_dist;
    if (dist > 0 && dist < 9999.5f && eta >= 0 && eta < 4800)
      figures = ten_second_time(eta) + " Z / " + rt::bounded_format(dist, "000", 4) + " NM";
  }
  out.put_text(true, out.font_large, line_pos::data_right(2), figures, kAlignRight);
  out.put_text(true, out.font_small, line_pos::label_right(3), "ACTUAL WIND", kAlignRight);
  out.put_text(true, out.font_large, line_pos::data_right(3), cruise_wind_text(), kAlignRight);
  if (p.step_savings_valid != 0) {
    out.put_text(true, out.font_small, line_pos::label_right(4), p.step_savings > 0 ? "SAVINGS" : "PENALTY",
                 kAlignRight);
    out.put_text(true, out.font_large, line_pos::data_right(4), (p.step_savings == 0 ? std::string("0.0") : rt::bounded_format(std::fabs(p.step_savings), "#.0", 5)) + "%",
                 kAlignRight);
  }
  out.put_text(true, out.font_small, line_pos::label_centre(1), "OPT / MAX", kAlignCentre);
  out.put_text(true, out.font_large, line_pos::data_centre(1),
               (g_flags.opt_alt_computed != 0 ? cruise_altitude_text(g_fmc.opt_alt) : kCruiseNoAltitude) + " / " +
                   (g_flags.max_crz_alt_computed != 0 ? cruise_altitude_text(g_fmc.max_crz_alt) : kCruiseNoAltitude),
               kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  const LinePosition from = out.position(line_pos::label_left(6));
  out.draw_divider_line(from.x, from.y, out.position(line_pos::label_right(6)).x, from.y);
  if ((p.crz_page_state == 0 || p.crz_page_state == 2) && (g_cdu.exec_pending & kExecBit) == 0)
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kExecBit);
}

void cruise_lsk_1l() {
  const std::string pad = g_frame.scratchpad;
  entry([&] {
    std::int32_t alt = 0;
    if (!parse_altitude(pad, alt)) return false;
    // Refused by the route: UNABLE, as on PERF INIT and CLB.
    if (const char* why = cruise_altitude_refusal(alt)) {
      show_fmc_message(why);
      return true;
    }
    CruisePageRecord& p = g_crz_page;
    p.crz_page_alt = alt;
    p.crz_page_alt_entered = kTrue;
    g_frame.scratchpad.clear();
    if (p.crz_speed_mode == 0) calc_econ_cruise_speed();
    else if (p.crz_speed_mode == 2) calc_lrc_speed(g_fmc.gross_weight, cruise_level());
    page_state_step();
    return true;
  });
}

void cruise_lsk_2l() {
  const std::string pad = g_frame.scratchpad;
  if (rt::trim(pad) == "DELETE") {
    g_crz_page.crz_speed_mode = 0;
    page_state_step();
    calc_econ_cruise_speed();
    g_frame.scratchpad.clear();
    return;
  }
  entry([&] { return enter_speed(pad); });
}

void cruise_lsk_5l() {
  g_crz_page.crz_speed_mode = 0;
  page_state_step();
  calc_econ_cruise_speed();
}

void cruise_lsk_6l() {
  g_crz_page.crz_speed_mode = 2;
  page_state_step();
  calc_lrc_speed(g_fmc.gross_weight, cruise_level());
}

void cruise_lsk_1r() {
  CruisePageRecord& p = g_crz_page;
  const std::string pad = g_frame.scratchpad;
  if (rt::trim(pad) == "DELETE") {
    p.step_entered = 0;
    p.step_alt = 0;
    p.step_savings_valid = 0;
    g_frame.scratchpad.clear();
    return;
  }
  if (pad.empty()) {
    if (p.step_entered != 0) g_frame.scratchpad = std::to_string(p.step_alt);
    else show_fmc_message("INVALID ENTRY");
    return;
  }
  entry([&] {
    std::int32_t alt = 0;
    if (!parse_altitude(pad, alt)) return false;
    p.step_alt = alt;
    p.step_entered = kTrue;
    g_frame.scratchpad.clear();
    const bool set_b = p.crz_page_state == 1;
    if (!set_b && g_fmc.crz_state == 1) return true;
    p.step_savings = static_cast<float>(g_fmc.opt_alt_penalty - step_penalty(g_fmc.opt_alt, alt, set_b));
    p.step_savings_valid = kTrue;
    return true;
  });
}

void register_cruise_page() {
  register_page_routine("draw_cruise_page", draw_cruise_page);
  register_lsk_handler("cruise_lsk_1l", cruise_lsk_1l);
  register_lsk_handler("cruise_lsk_2l", cruise_lsk_2l);
  register_lsk_handler("cruise_lsk_5l", cruise_lsk_5l);
  register_lsk_handler("cruise_lsk_6l", cruise_lsk_6l);
  register_lsk_handler("cruise_lsk_1r", cruise_lsk_1r);
}

}  // namespace nc
