// The DES page.

#include "navcomputer/pages/perf/descent_page.h"

#include <cctype>
#include <cmath>
#include <string_view>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/pages/perf/cruise_figures.h"
#include "navcomputer/pages/perf/page_state.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/predictions.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace nc {

// Draws the DES page and runs its line-select keys. Speeds, modes and page state live in
// g_des_page: the keys change that record or arm the capture, then descent_state_step moves the
// page state, and the next draw shows the result. While the page state is 0 or 2, the draw itself
// raises this page's EXEC bit. The target's figures come from the flight plan and the simulator,
// and computing them also updates vertical_bearing, which the draw reads back for V/B.
float vertical_bearing = 0;

namespace {

namespace fs = blocks::fs2k;
namespace ch = blocks::change;

constexpr std::uint8_t kDescentExecBit = 32;
// Altitude in feet used to derive the half of the Mach/CAS pair that was not typed, so the derived
// value does not depend on where the aircraft is.
constexpr double kConversionAltitude = 26400;
constexpr std::int16_t kNoPoint = 999;
constexpr double kDegPerRad = 57.295779513082323;

// Index 0 counts as no target just as 999 does, so route point 0 can't be a descent target. The
// index is not checked against the plan's size; callers add valid_point before using it.
bool has_target() { return g_fmc.des_tgt_index != kNoPoint && g_fmc.des_tgt_index != 0; }

bool valid_point(std::int16_t i) { return i >= 0 && static_cast<std::size_t>(i) < kPlanPoints; }

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper_trimmed(std::string_view s) {
  std::string out(rt::trim_nul_blank(s));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Without a usable target the destination's ICAO code stands in, so the AT and TO labels still
// name the end of the route.
std::string target_name() {
  if (has_target() && valid_point(g_fmc.des_tgt_index)) return upper_trimmed(g_plan.wpt_ident[g_fmc.des_tgt_index].view());
  return upper_trimmed(g_plan.destination.icao.view());
}

void descent_state_step() {
  step_page_state(g_des_page.des_page_state, g_fmc.des_state, ch::descent_status, "descent_status");
}

// Both limits are inclusive.
bool descent_speed_ok(double v) { return v >= g_fmc.min_des_spd && v <= g_fmc.max_des_spd; }
bool descent_mach_ok(double m) {
  return m >= static_cast<double>(g_fmc.min_des_mach) && m <= static_cast<double>(g_fmc.max_des_mach);
}

// The slash decides what was typed: ".78" is a Mach, "/280" a CAS, ".78/280" both, Mach first.
// This is the reverse of the CRZ page, where a bare number is the CAS. The record is written only
// after the typed values pass their limits, so a refused entry leaves the page's speeds as they
// were. Text that is not a number raises, so the caller must hold a trap.
bool enter_descent_speed(std::string_view pad) {
  DescentPageRecord& p = g_des_page;
  const std::size_t slash = pad.find('/');
  if (slash == std::string_view::npos) {
    // Narrowed to float before the check, so the Mach tested is exactly the Mach stored.
    const float m = static_cast<float>(rt::text_to_double(pad));
    if (!descent_mach_ok(m)) return false;
    p.des_page_mach = m;
    p.des_page_cas = rounded_cas_from_mach(m, kConversionAltitude);
  } else if (slash == 0) {
    // The fraction is dropped before the check: "/280.9" is tested and stored as 280.
    const double c = std::trunc(rt::text_to_double(pad.substr(1)));
    if (!descent_speed_ok(c)) return false;
    p.des_page_cas = static_cast<std::int16_t>(c);
    p.des_page_mach = stored_mach_from_cas(c, kConversionAltitude);
  } else {
    const double m = rt::text_to_double(pad.substr(0, slash));
    const double c = rt::text_to_double(pad.substr(slash + 1));
    if (!descent_speed_ok(c) || !descent_mach_ok(m)) return false;
    p.des_page_cas = rt::cint(c);
    p.des_page_mach = static_cast<float>(m);
  }
  // A part converted at the reference level is brought within the limits
  // here, where the page shows it, not later at EXEC.
  keep_within_limits(SpeedPhase::descent, p.des_page_cas, p.des_page_mach);
  return true;
}

}  // namespace

// Both speeds grow with the logarithm of the cost index. At 80, v is 5 and ln 5 is about 1.609,
// giving 299 kt and about Mach .761 before the limits. The added 1 makes v equal 1 at cost index
// 0, where the logarithm is 0 and the results are 233 kt and .7009. The speed mode is left to the
// caller.
void set_econ_descent_speed() {
  const double ci = g_flags.cost_index_entered != 0 ? g_fmc.cost_index : 80.0;
  const double v = ci / 20.0 + 1.0;
  g_des_page.des_page_cas = static_cast<std::int16_t>(std::trunc(40.918 * std::log(v) + 233.17));
  g_des_page.des_page_mach = static_cast<float>(0.0373 * std::log(v) + 0.7009);
  keep_within_limits(SpeedPhase::descent, g_des_page.des_page_cas, g_des_page.des_page_mach);
}

// The distance is the direct leg from the aircraft to the active point plus the route legs after
// it: with 3 active and point 5, aircraft to 3, 3 to 4 and 4 to 5. For a point before the active
// one no legs are added, so the figure is the distance to the active point. With no valid active
// point it stays 0.
std::string calc_descent_page_data(std::int16_t point) {
  const auto& r = g_read.fs2k;
  const std::int16_t active = g_plan.plan_current_point;
  double d = 0;
  if (valid_point(active)) {
    d = calc_dist_course(r.get(fs::sim_latitude), r.get(fs::sim_longitude), g_plan.wpt_lat[active],
                         g_plan.wpt_lon[active]);
    // Each pass reads point i + 1 as well, so the far end of the leg is what has to be inside the
    // plan.
    for (std::int16_t i = active; i < point && valid_point(static_cast<std::int16_t>(i + 1)); ++i)
      d += calc_dist_course(g_plan.wpt_lat[i], g_plan.wpt_lon[i], g_plan.wpt_lat[i + 1], g_plan.wpt_lon[i + 1]);
  }
  const double sim_gs = r.get(fs::sim_ground_speed);
  // 300 kt replaces a ground speed of zero or less, which avoids a division by zero when
  // stationary. It matters only for the fallback ETA below: 150 NM then counts as 30 minutes.
  const double gs = sim_gs > 0 ? sim_gs : 300.0;
  // The point's ETA is the route's prediction for it, as RTE DATA and
  // PROGRESS show it; a point before the active one has none.
  const std::string eta = valid_point(active) && point >= active && valid_point(point)
                              ? eta_clock_text(g_plan.wpt_eta[point])
                              : eta_clock_text(clock_time_rounded(r.get(fs::sim_hour), r.get(fs::sim_minute),
                                                                  d / gs * 60.0));
  // At the target point there is no bearing to it: keep the last one.
  if (d > 0)
    vertical_bearing =
        static_cast<float>(std::atan((r.get(fs::sim_altitude) - g_fmc.des_tgt_alt) / (d * 5280.0)) * kDegPerRad);
  return eta + " / " + rt::bounded_format(d, "#.0", 6) + " NM";
}

void draw_descent_page() {
  CduText& out = cdu_text();
  DescentPageRecord& p = g_des_page;
  const auto& r = g_read.fs2k;
  // Indexed by page state: 2 is MOD, 3 is ACT, 0 and 1 have no prefix. The range test keeps
  // another state from reading outside the array.
  static constexpr const char* kPrefix[] = {"", "", "MOD ", "ACT "};
  std::string title = (p.des_page_state >= 0 && p.des_page_state <= 3) ? kPrefix[p.des_page_state] : "";
  if (p.des_speed_mode == 0) title += "ECON ";
  else if (p.des_speed_mode == 1) {
    // The title follows the aircraft's present altitude: "280 KT" below 26000 ft, "M.780" from
    // there up.
    if (r.get(fs::sim_altitude) < 26000.0f) title += rt::format(static_cast<std::int64_t>(p.des_page_cas), "000") + " KT ";
    else title += "M" + rt::format(p.des_page_mach, ".000") + " ";
  }
  title += p.des_path_mode == 1 ? "SPD DES" : "PATH DES";
  out.put_text(true, out.font_large, line_pos::title, title, kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "1 / 1", kAlignCentre);

  // Guards the indexing of target_speed below, since has_target rules out only 0 and 999.
  const bool target = has_target() && valid_point(g_fmc.des_tgt_index);
  const std::string name = target_name();
  const std::string tgt_alt = rt::format(static_cast<std::int64_t>(g_fmc.des_tgt_alt), "#");
  out.put_text(true, out.font_small, line_pos::label_left(1), "E/D ALT", kAlignLeft);
  if (target)
    out.put_text(true, out.font_large, line_pos::data_left(1), rt::format(static_cast<std::int64_t>(g_fmc.ed_alt), "#"),
                 kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(2), "TGT SPD", kAlignLeft);
  out.put_text(p.des_page_state != 3, out.font_large, line_pos::data_left(2),
               rt::format(p.des_page_mach, ".000") + " / " +
                   rt::format(static_cast<std::int64_t>(p.des_page_cas), "000"),
               kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(3), "SPD REST", kAlignLeft);
  out.put_text(true, out.font_large, line_pos::data_left(3),
               rt::format(static_cast<std::int64_t>(vnav::spd_rest_speed), "000") + " / " +
                   rt::format(static_cast<std::int64_t>(vnav::spd_rest_alt), "00000"),
               kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(4), "VERT DEV", kAlignLeft);
  if (p.des_speed_mode == 1) out.put_text(true, out.font_large, line_pos::data_left(5), "< ECON", kAlignLeft);

  out.put_text(true, out.font_small, line_pos::label_right(1), "AT " + name, kAlignRight);
  out.put_text(true, out.font_small, line_pos::label_right(2), "TO " + name, kAlignRight);
  out.put_text(true, out.font_small, line_pos::label_right(3), "WPT / ALT", kAlignRight);
  if (target) {
    std::int32_t speed = g_plan.target_speed[g_fmc.des_tgt_index];
    // A speed at or above the mark carries the mark added to it. It is taken off the local copy
    // only, so the plan keeps it.
    if (speed >= vnav::kFixedSpeedMark) speed -= vnav::kFixedSpeedMark;
    out.put_text(true, out.font_large, line_pos::data_right(1),
                 rt::format(static_cast<std::int64_t>(speed), "000") + " / " + tgt_alt, kAlignRight);
    // This call must stay ahead of the V/B field, which shows the vertical_bearing it sets.
    out.put_text(true, out.font_large, line_pos::data_right(2), calc_descent_page_data(g_fmc.des_tgt_index),
                 kAlignRight);
    out.put_text(true, out.font_large, line_pos::data_right(3), name + " / " + tgt_alt, kAlignRight);
  }
  out.put_text(true, out.font_small, line_pos::label_right(4), "FPA   V/B    V/S", kAlignRight);
  // V/B and V/S stay at zero until the descent state reaches 2. V/S is then shown without its
  // sign, while V/B keeps its own and turns negative when the aircraft is below the target
  // altitude.
  std::string vb = "0.0", vs = "0000";
  if (g_fmc.des_state >= 2) {
    vb = rt::bounded_format(vertical_bearing, "0.0", 5);
    vs = rt::bounded_format(std::fabs(r.get(fs::sim_vertical_speed)), "0000", 5);
  }
  out.put_text(true, out.font_small, line_pos::data_right(4),
               rt::bounded_format(std::fabs(r.get(fs::sim_pitch)), "0.0", 5) + "   " + vb + "   " + vs, kAlignRight);
  // The prompt names the mode the key switches to, so it is the opposite of the one in the title.
  out.put_text(true, out.font_large, line_pos::data_right(5), p.des_path_mode == 1 ? "PATH >" : "SPEED >",
               kAlignRight);
  // Offered only within 250 ft of the cruise altitude, and gone once the capture is armed.
  if (std::fabs(r.get(fs::sim_altitude) - static_cast<float>(g_fmc.crz_alt)) < 250.0f && p.des_speed_mode <= 1 &&
      !g_frame.descent_capture_armed)
    out.put_text(true, out.font_large, line_pos::data_right(6), "CAPTURE >", kAlignRight);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  const LinePosition from = out.position(line_pos::label_left(6));
  out.draw_divider_line(from.x, from.y, out.position(line_pos::label_right(6)).x, from.y);
  // The bit is OR-ed in so that bits set by other pages, such as CRZ's 4, survive.
  if ((p.des_page_state == 0 || p.des_page_state == 2) && (g_cdu.exec_pending & kDescentExecBit) == 0)
    g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kDescentExecBit);
}

void descent_lsk_2l() {
  const std::string pad = g_frame.scratchpad;
  if (rt::trim(pad) != "DELETE") {
    bool accepted = false;
    // A raised error and a value outside the limits end the same way: the message is shown and the
    // speed mode and page state stay unchanged.
    if (!rt::trap_and_leave([&] { accepted = enter_descent_speed(pad); }) || !accepted) {
      show_fmc_message("INVALID ENTRY");
      return;
    }
  } else {
    set_econ_descent_speed();
  }
  g_des_page.des_speed_mode = 1;
  descent_state_step();
  g_frame.scratchpad.clear();
}

void descent_lsk_3l() { spd_rest_entry(); }

// Leaving ECON keeps the speeds on the page and only marks them as selected; returning to ECON
// computes them again from the cost index.
void descent_lsk_5l() {
  DescentPageRecord& p = g_des_page;
  if (p.des_speed_mode == 0) {
    p.des_speed_mode = 1;
  } else if (p.des_speed_mode == 1) {
    set_econ_descent_speed();
    p.des_speed_mode = 0;
  } else {
    return;
  }
  descent_state_step();
}

void descent_lsk_5r() {
  DescentPageRecord& p = g_des_page;
  if (p.des_path_mode != 0 && p.des_path_mode != 1) return;
  p.des_path_mode = p.des_path_mode == 0 ? 1 : 0;
  descent_state_step();
}

// Works only in path mode 0; in SPD DES the key does nothing.
void descent_lsk_6r() {
  if (g_des_page.des_path_mode != 0) return;
  g_frame.descent_capture_armed = true;
  descent_state_step();
}

// The strings are separate from the function names, so renaming a handler does not change the name
// it is registered under.
void register_descent_page() {
  register_page_routine("draw_descent_page", draw_descent_page);
  register_lsk_handler("descent_lsk_2l", descent_lsk_2l);
  register_lsk_handler("descent_lsk_3l", descent_lsk_3l);
  register_lsk_handler("descent_lsk_5l", descent_lsk_5l);
  register_lsk_handler("descent_lsk_5r", descent_lsk_5r);
  register_lsk_handler("descent_lsk_6r", descent_lsk_6r);
}

}  // namespace nc
