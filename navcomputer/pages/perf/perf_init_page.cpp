// PERF INIT: gross weight and cruise CG, ZFW, reserves, cost index, cruise
// altitude, cruise wind, T/C OAT and transition altitude.  The five
// required entries light EXEC; EXEC (the EXEC key's) completes the page.
//
// Weights are kept in thousands of pounds; the weight unit only changes how
// an entry is read and a value shown.

#include <cmath>
#include <limits>
#include <string>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/settings/config.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/perf/cruise_figures.h"
#include "navcomputer/pages/perf/preflight_pages.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/trap.h"
#include "platform/winsys/paths.h"

namespace nc {

namespace {

namespace fs = blocks::fs2k;
namespace pf = blocks::performance;

constexpr std::uint8_t kPerfInitBit = 1;
constexpr const char* kInvalidEntry = "INVALID ENTRY";
const std::string kBox(1, '\0');
const std::string kDegree = "\xB0";

// [FMC_WEIGHTS] pairs: GW, ZFW, FUEL; each minimum then maximum, pounds
// then kilograms.
enum WeightKind { kGw = 0, kZfw = 4, kFuel = 8 };

float fuel() { return g_read.fs2k.get(fs::sim_fuel_weight); }

bool pounds() { return g_settings.Units == 0; }
bool kilograms() { return g_settings.Units == 1; }
bool weight_unit_known() { return pounds() || kilograms(); }

float limit(WeightKind kind, bool maximum) {
  return g_settings.weight_limits[static_cast<std::size_t>(kind + (kilograms() ? 2 : 0) + (maximum ? 1 : 0))];
}
// Inclusive at both ends; the FUEL pair excludes its minimum.
bool within(WeightKind kind, float w) {
  const bool above_min = kind == kFuel ? w > limit(kind, false) : w >= limit(kind, false);
  return above_min && w <= limit(kind, true);
}
float to_pounds(float w) { return kilograms() ? kg_to_lbs(w) : w; }

// A typed number; a text that is not one (empty included), or one beyond
// the range, raises the run-time error the handlers trap.
float number(std::string_view text) {
  const float v = parse_single(text);
  if (!std::isfinite(v)) rt::raise_overflow();
  return v;
}
float truncated(std::string_view text) {
  const float v = std::trunc(number(text));
  return v == 0 ? 0.0f : v;  // -0.5 gives 0, not -0
}

// The exported gross weight in pounds; raised as an overflow before
// anything is stored when it does not fit.
std::int32_t gw_pounds(float gross_weight) {
  const double lb = std::nearbyint(static_cast<double>(gross_weight) * 1000.0);
  if (!(std::fabs(lb) <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) rt::raise_overflow();
  return static_cast<std::int32_t>(lb);
}
void export_gw() {
  g_performance_export.set(pf::gw, gw_pounds(g_fmc.gross_weight));
  add_change("PERF", "gw");
}

void refuse() { show_fmc_message(kInvalidEntry); }

void completion_check() {
  const EntryFlags& f = g_flags;
  if (f.gw_entered && f.zfw_entered && f.reserves_entered && f.cost_index_entered && f.crz_alt_entered &&
      !(g_cdu.exec_pending & kPerfInitBit))
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kPerfInitBit);
}

// Runs a key's steps under the trap: any run-time error refuses the entry
// with the typed text kept, and leaves at once.
template <class Steps>
void trapped(Steps&& steps) {
  const std::string typed = g_frame.scratchpad;
  if (rt::run_trapped(steps)) {
    g_frame.scratchpad = typed;
    refuse();
  }
}

void aircraft_weights() {
  const std::filesystem::path folder = ws::resolve_path(g_frame.fs_folder);
  read_aircraft_weights(folder, g_settings, g_fmc, g_flags, fuel());
}

// Both GW keys: a new gross weight (pounds) and its flag.
void store_gw(float gross_weight) {
  gw_pounds(gross_weight);  // fits the export
  g_fmc.gross_weight = gross_weight;
  g_flags.gw_entered = kTrue;
}

bool cg_in_range(float c) { return c > 0 && c <= 99.9f; }

// "00.0" etc. of a weight in the unit shown; empty for an unknown unit.
std::string weight_text(float pounds_value, std::string_view pattern) {
  if (pounds()) return rt::bounded_format(pounds_value, pattern);
  if (kilograms()) return rt::bounded_format(lbs_to_kg(pounds_value), pattern);
  return {};
}

std::string altitude_text(std::int32_t alt) {
  if (alt < g_fmc.trans_alt) return rt::format(alt, "00000");
  return "FL" + rt::format(static_cast<double>(alt) / 100.0, "000");
}

std::string boxes(std::string_view picture) {
  std::string s(picture);
  for (char& c : s)
    if (c == '#') c = '\0';
  return s;
}

std::string gw_cg_text() {
  std::string gw = boxes("###.#"), cg = boxes("##.#");
  if (g_flags.gw_entered) gw = weight_text(g_fmc.gross_weight, "000.0");
  if (g_fmc.cruise_cg != 0) cg = rt::format(g_fmc.cruise_cg, "00.0");
  if (g_flags.gw_entered && !weight_unit_known()) return {};
  return gw + " / " + cg;
}

std::string wind_text() {
  const std::string dir = g_flags.crz_wind_dir_entered ? rt::format(g_fmc.crz_wind_dir, "000") : "---";
  const std::string speed = g_flags.crz_wind_speed_entered ? rt::format(g_fmc.crz_wind_speed, "000") : "---";
  return dir + kDegree + "/ " + speed;
}

std::string oat_text() {
  if (!g_flags.tc_oat_entered) return "---" + kDegree + " F ---" + kDegree + " C";
  const double celsius = (static_cast<double>(g_fmc.tc_oat) - 32.0) * 5.0 / 9.0;
  return rt::format(g_fmc.tc_oat, "000") + kDegree + " F " + rt::format(celsius, "000") + kDegree + " C";
}

// The ECON targets of a new cost index or cruise altitude, sent, and shown
// by the CRZ and DES pages that are in ECON (what they show is what flies).
void econ_speeds_everywhere() {
  calc_econ_speeds();
  if (g_flags.cost_index_entered == 0) return;
  if (g_crz_page.crz_speed_mode == 0) calc_econ_cruise_speed();
  if (g_des_page.des_speed_mode == 0) {
    const EconSpeeds e = econ_speeds();
    g_des_page.des_page_cas = e.descent_cas;
    g_des_page.des_page_mach = e.descent_mach;
  }
}

// The route's figures (LEGS speeds, winds, ETAs, fuel) worked out again
// after an entry that changes them, so that every page shows the new ones
// at once.
void recompute_built_route() {
  if (!g_fmc.route_built) return;
  if (key_services().recompute_route) key_services().recompute_route();
  else recompute_route();
}

void recompute_for_cruise_altitude() {
  calc_opt_alt_penalty();
  econ_speeds_everywhere();
  recompute_built_route();
}

// A cruise altitude stored and shown to the route: the ECON speeds and the
// route follow.  False when the route's check refused it; the entry is then
// withdrawn and the altitude in force stays, with the check's message.
bool enter_cruise_altitude(std::int32_t alt) {
  const std::string entry = g_frame.scratchpad;
  const FmcState fmc_before = g_fmc;
  const EntryFlags flags_before = g_flags;
  g_fmc.crz_alt = alt;
  g_flags.crz_alt_entered = kTrue;
  g_frame.scratchpad.clear();
  recompute_for_cruise_altitude();
  if (!rt::trim(g_frame.scratchpad).empty()) {
    // Refused by the route: the cruise altitude in force stays, with the
    // route computed for it, and the entry waits under the message.
    const std::string message = g_frame.scratchpad;
    g_fmc = fmc_before;
    g_flags = flags_before;
    recompute_for_cruise_altitude();
    g_cdu.saved_scratchpad = entry;
    g_frame.scratchpad = message;
    return false;
  }
  g_performance_export.set(pf::crz_altitude, static_cast<float>(g_fmc.crz_alt));
  add_change("PERF", "crz_altitude");
  g_change_export.set(blocks::change::perf_change, 2);
  add_change("CHNG", "perf_change");
  return true;
}

}  // namespace

void draw_perf_init_page() {
  CduText& out = cdu_text();
  const EntryFlags& f = g_flags;
  const auto left = [&](int row, std::string_view label, const std::string& data) {
    out.put_text(true, out.font_small, line_pos::label_left(row), label, kAlignLeft);
    out.put_text(true, out.font_large, line_pos::data_left(row), data, kAlignLeft);
  };
  const auto right = [&](int row, std::string_view label, const std::string& data) {
    out.put_text(true, out.font_small, line_pos::label_right(row), label, kAlignRight);
    out.put_text(true, out.font_large, line_pos::data_right(row), data, kAlignRight);
  };
  const std::string trip = f.max_crz_alt_computed ? altitude_text(g_fmc.max_crz_alt) : "";
  const std::string crz = f.crz_alt_entered ? altitude_text(g_fmc.crz_alt) : boxes("#####");

  out.put_text(true, out.font_large, line_pos::title, "PERF INIT", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "1 / 2", kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  left(1, "GW / CRZ CG", gw_cg_text());
  left(2, "FUEL", weight_text(fuel(), "00.0"));
  left(3, "ZFW", f.zfw_entered ? weight_text(g_fmc.zfw, "000.0") : boxes("###.#"));
  left(4, "RESERVES", f.reserves_entered ? weight_text(g_fmc.reserves, "00.0") : boxes("##.#"));
  left(5, "COST INDEX", f.cost_index_entered ? rt::format(g_fmc.cost_index, "000") : boxes("###"));
  left(6, "", "< INDEX");
  right(1, "TRIP / CRZ ALT", trip + " / " + crz);
  right(2, "CRZ WIND", wind_text());
  right(3, "", "");
  right(4, "T/C OAT", oat_text());
  right(5, "TRANS ALT", rt::format(g_fmc.trans_alt, "00000"));
  right(6, "", "TAKEOFF >");
  out.draw_divider(out.position(line_pos::label_left(6)).y);
}

void perf_init_lsk_1l() {
  trapped([] {
    const std::string pad = g_frame.scratchpad;
    if (rt::trim(pad).empty()) {
      aircraft_weights();
    } else if (const std::size_t slash = pad.find('/'); slash == std::string::npos) {
      // GW alone: ZFW follows from the fuel on board, over an entered one.
      const float w = number(pad);
      if (weight_unit_known()) {
        if (!within(kGw, w)) {
          refuse();
        } else {
          store_gw(to_pounds(w));
          g_fmc.zfw = g_fmc.gross_weight - fuel();
          g_flags.zfw_entered = kTrue;
          export_gw();
          g_frame.scratchpad.clear();
        }
      }
    } else if (slash == 0) {
      const float c = number(std::string_view(pad).substr(1));
      if (!cg_in_range(c)) {
        refuse();
      } else {
        g_fmc.cruise_cg = c;
        g_frame.scratchpad.clear();
      }
    } else {
      const float w = number(std::string_view(pad).substr(0, slash));
      const float c = number(std::string_view(pad).substr(slash + 1));
      if (weight_unit_known()) {
        if (!cg_in_range(c) || !within(kGw, w)) {
          refuse();
        } else {
          store_gw(to_pounds(w));
          g_fmc.cruise_cg = c;
          if (!g_flags.zfw_entered) {
            g_fmc.zfw = g_fmc.gross_weight - fuel();
            g_flags.zfw_entered = kTrue;
          }
          export_gw();
          g_frame.scratchpad.clear();
        }
      }
    }
    completion_check();
  });
}

void perf_init_lsk_3l() {
  trapped([] {
    const std::string pad = g_frame.scratchpad;
    if (rt::trim(pad).empty()) {
      aircraft_weights();
    } else {
      const float z = number(pad);
      if (weight_unit_known()) {
        if (!within(kZfw, z)) {
          refuse();
        } else {
          const float zfw = to_pounds(z);
          store_gw(fuel() + zfw);
          g_fmc.zfw = zfw;
          g_flags.zfw_entered = kTrue;
          export_gw();
          g_frame.scratchpad.clear();
        }
      }
    }
    completion_check();
  });
}

void perf_init_lsk_4l() {
  trapped([] {
    const float r = number(g_frame.scratchpad);
    if (weight_unit_known()) {
      if (!within(kFuel, r)) {
        refuse();
      } else {
        g_fmc.reserves = to_pounds(r);
        g_flags.reserves_entered = kTrue;
        g_frame.scratchpad.clear();
      }
    }
    completion_check();
  });
}

void perf_init_lsk_5l() {
  trapped([] {
    const float n = truncated(g_frame.scratchpad);
    if (n < 0 || n > 200) {
      refuse();
    } else {
      g_fmc.cost_index = static_cast<std::int16_t>(n);
      g_flags.cost_index_entered = kTrue;
      econ_speeds_everywhere();
      g_frame.scratchpad.clear();
      recompute_built_route();
    }
    completion_check();
  });
}

void perf_init_lsk_1r() {
  trapped([] {
    const std::string pad = g_frame.scratchpad;
    if (pad.size() != 3 && pad.size() != 5) {
      refuse();
      return completion_check();
    }
    // Three characters: a flight level; five: feet.  Below zero or above
    // the highest cruise altitude of the trip (TRIP as the route stands):
    // refused, nothing else runs.
    const std::int64_t alt = static_cast<std::int64_t>(parse_long(pad)) * (pad.size() == 3 ? 100 : 1);
    refresh_trip_altitude_quietly();
    if (alt < 0 || alt > g_fmc.max_crz_alt) return refuse();
    // Refused by the route's check (with a discontinuity too), as CLB and
    // CRZ refuse it.
    if (const char* why = cruise_altitude_refusal(static_cast<std::int32_t>(alt))) {
      g_cdu.saved_scratchpad = pad;
      g_frame.scratchpad = why;
      return;
    }
    if (enter_cruise_altitude(static_cast<std::int32_t>(alt))) completion_check();
  });
}

void perf_init_lsk_2r() {
  trapped([] {
    const std::string pad = g_frame.scratchpad;
    // An empty press changes nothing: the wind stays entered (and applied).
    if (rt::trim(pad).empty()) return;
    const std::size_t slash = pad.find('/');
    const bool has_dir = slash != 0, has_speed = slash != std::string::npos;
    const float dir = has_dir ? truncated(std::string_view(pad).substr(0, slash)) : 0;
    const float speed = has_speed ? truncated(std::string_view(pad).substr(slash + 1)) : 0;
    if (dir < 0 || dir > 359 || speed < 0 || speed > kMaxWindSpeed) return refuse();
    if (has_dir) {
      g_fmc.crz_wind_dir = static_cast<std::int16_t>(dir);
      g_flags.crz_wind_dir_entered = kTrue;
    }
    if (has_speed) {
      g_fmc.crz_wind_speed = static_cast<std::int16_t>(speed);
      g_flags.crz_wind_speed_entered = kTrue;
    }
    if (route_services().apply_cruise_wind) route_services().apply_cruise_wind();
    g_frame.scratchpad.clear();
    recompute_built_route();
  });
}

void perf_init_lsk_4r() {
  trapped([] {
    const std::string pad = g_frame.scratchpad;
    // An empty press changes nothing: the entry stays.
    if (rt::trim(pad).empty()) return;
    // The length tells the unit: two digits Celsius, three Fahrenheit, one
    // more with a sign.
    const bool is_signed = pad[0] == '-' || pad[0] == '+';
    const std::size_t digits = pad.size() - (is_signed ? 1 : 0);
    if (digits != 2 && digits != 3) return refuse();
    const float t = truncated(pad);
    if (t < -999 || t > 999) return refuse();
    const double fahrenheit = digits == 3 ? static_cast<double>(t) : std::nearbyint(static_cast<double>(t) * 9.0 / 5.0 + 32.0);
    // Colder than -80 C or warmer than 54 C is no air at the top of a climb.
    const double celsius = (fahrenheit - 32.0) * 5.0 / 9.0;
    if (celsius < -80.0 || celsius > 54.0) return refuse();
    g_fmc.tc_oat = static_cast<std::int16_t>(fahrenheit);
    g_flags.tc_oat_entered = kTrue;
    g_frame.scratchpad.clear();
    recompute_built_route();  // the cruise's fuel is worked out at this temperature
  });
}

void perf_init_lsk_5r() {
  trapped([] {
    const std::int32_t a = parse_long(g_frame.scratchpad);
    if (a < 0 || a > 99999) return refuse();
    g_fmc.trans_alt = a;
    g_frame.scratchpad.clear();
  });
}

}  // namespace nc
