// The CLB page (code 900): cruise altitude, target speed, speed
// restriction and climb mode on the page's own record, the next climb
// target with the time and distance to it.

#include <algorithm>
#include <cmath>
#include <string>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/core/cdu_state.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/pages/perf/climb/climb.h"
#include "navcomputer/pages/perf/page_state.h"
#include "navcomputer/pages/perf/vnav/target_speeds.h"
#include "navcomputer/route/flight_plan.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/numeric.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"

namespace nc {

namespace ch = blocks::change;
namespace fs = blocks::fs2k;

namespace {

constexpr std::uint8_t kExecBitClimb = 64;
constexpr std::int16_t kPageCruiseTarget = 888;
constexpr const char* kInvalid = "INVALID ENTRY";

std::string climb_fmt(double v, std::string_view pattern) { return rt::format(v, pattern, '.'); }

std::string feet_or_level(std::int32_t alt, bool as_feet) {
  return as_feet ? climb_fmt(alt, "00000") : "FL" + climb_fmt(alt / 100.0, "000");
}

std::string target_ident() {
  const auto i = static_cast<std::size_t>(g_fmc.clb_tgt_index);
  if (i >= kPlanPoints) return {};
  return rt::to_upper(rt::trim_nul_blank(g_plan.wpt_ident[i].view()));
}

// The CRZ ALT of the page; the cruise altitude in force when the page has
// none of its own; the entry boxes when there is none at all.
std::string crz_alt_text(std::int32_t page_alt) {
  std::int32_t alt = page_alt;
  if (alt == 0 && g_flags.crz_alt_entered != 0) alt = g_fmc.crz_alt;
  if (alt <= 0) return std::string(5, '\0');
  return feet_or_level(alt, alt < g_fmc.trans_alt);
}

// The climb target's altitude: a window as its two limits (at or above the
// lower, at or below the upper), not the middle the guidance aims at.
std::string target_altitude_text() {
  const auto i = static_cast<std::size_t>(g_fmc.clb_tgt_index);
  const auto text = [](std::int32_t alt) {
    return alt <= g_fmc.trans_alt ? climb_fmt(alt, "0") : "FL" + climb_fmt(alt / 100.0, "000");
  };
  if (i < kPlanPoints && g_plan.wpt_kind[i].view().starts_with("M")) {
    const std::int32_t a = g_plan.wpt_alt1[i], b = g_plan.wpt_alt2[i];
    return text(std::min(a, b)) + "A " + text(std::max(a, b)) + "B";
  }
  return text(g_fmc.clb_tgt_alt);
}

std::string trimmed(std::string_view s) { return std::string(rt::trim_nul_blank(s)); }

void mark_modified() { step_page_state(g_clb_page.clb_page_state, g_fmc.clb_state, ch::climb_status, "climb_status"); }

// Runs an entry; text that is not a number refuses it.
template <class Body>
void entry(Body&& body) {
  if (!rt::trap_and_leave(static_cast<Body&&>(body))) show_fmc_message(kInvalid);
}

void select_mode(std::int16_t mode) {
  if (g_clb_page.climb_mode != mode) {
    g_clb_page.climb_mode = mode;
    mark_modified();
  }
  calc_climb_speed(false);
}

std::string title() {
  const ClimbPageRecord& p = g_clb_page;
  std::string t = p.clb_page_state == 2 ? "MOD " : p.clb_page_state == 3 ? "ACT " : "";
  switch (p.climb_mode) {
    case 0: t += "ECON "; break;
    case 1: t += "MAX RATE "; break;
    case 2: t += "MAX ANGLE "; break;
    case 3:
      if (g_read.fs2k.get(fs::sim_altitude) < 26000.0f) t += climb_fmt(p.clb_page_cas, "000") + " KT ";
      else t += "M" + climb_fmt(p.clb_page_mach, ".000") + " ";
      break;
    default: break;
  }
  return t + "CLB";
}

}  // namespace

std::int32_t spd_alt_rest_code(std::int32_t speed, std::int32_t altitude) {
  // 99950 ft and above would carry into the speed digits.
  const double hundreds = std::min(rt::round_half_even(altitude / 100.0), 999.0);
  return static_cast<std::int32_t>(speed * 1000 + static_cast<std::int32_t>(hundreds));
}

void spd_rest_entry() {
  using vnav::spd_rest_alt;
  using vnav::spd_rest_speed;
  const std::string pad = g_frame.scratchpad;
  auto send = [] {
    g_change_export.set(ch::spd_alt_rest, spd_alt_rest_code(spd_rest_speed, spd_rest_alt));
    add_change("CHNG", "spd_alt_rest");
    g_frame.scratchpad.clear();
  };
  if (trimmed(pad) == "DELETE") {
    spd_rest_speed = vnav::kDefaultSpdRestSpeed;
    spd_rest_alt = vnav::kDefaultSpdRestAlt;
    send();
    return;
  }
  const auto slash = pad.find('/');
  bool refused = false;
  // Text that is not a number refuses without recomputing; a value outside
  // the limits refuses and still recomputes the target speeds.
  const bool read = rt::trap_and_leave([&] {
    // The restriction caps the climb and is the descent's speed below its
    // altitude: it lies within both rows of PERF LIMITS (a descent limit of
    // 0 is none).
    auto speed_ok = [](double s) {
      const bool descent = (g_fmc.min_des_spd <= 0 || s >= g_fmc.min_des_spd) &&
                           (g_fmc.max_des_spd <= 0 || s <= g_fmc.max_des_spd);
      return s >= g_fmc.min_clb_spd && s <= g_fmc.max_clb_spd && descent;
    };
    auto alt_ok = [](double a) { return a >= 1000 && a <= 99999; };
    if (slash == std::string::npos) {
      const double s = rt::fix(rt::text_to_double(pad));
      if (!speed_ok(s)) return void(refused = true);
      spd_rest_speed = static_cast<std::int32_t>(s);
    } else if (slash == 0) {
      const double a = rt::round_half_even(rt::text_to_double(pad.substr(1)));
      if (!alt_ok(a)) return void(refused = true);
      spd_rest_alt = static_cast<std::int32_t>(a);
    } else {
      const double s = rt::fix(rt::text_to_double(pad.substr(0, slash)));
      const double a = rt::round_half_even(rt::text_to_double(pad.substr(slash + 1)));
      if (!speed_ok(s) || !alt_ok(a)) return void(refused = true);
      spd_rest_speed = static_cast<std::int32_t>(s);
      spd_rest_alt = static_cast<std::int32_t>(a);
    }
    send();
  });
  if (!read || refused) show_fmc_message(kInvalid);
  if (read) vnav::calc_target_speeds();
}

void draw_climb_page() {
  CduText& t = cdu_text();
  const ClimbPageRecord& p = g_clb_page;
  t.put_text(true, t.font_large, line_pos::title, title(), kAlignCentre);
  t.put_text(true, t.font_small, line_pos::page_number, "1 / 1", kAlignCentre);
  t.put_text(true, t.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);

  t.put_text(true, t.font_small, line_pos::label_left(1), "CRZ ALT", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(1), crz_alt_text(p.clb_page_alt), kAlignLeft);
  t.put_text(true, t.font_small, line_pos::label_left(2), "TGT SPD", kAlignLeft);
  t.put_text(p.clb_page_state != 3, t.font_large, line_pos::data_left(2),
             climb_fmt(p.clb_page_cas, "000") + " / " + climb_fmt(p.clb_page_mach, ".000"), kAlignLeft);
  t.put_text(true, t.font_small, line_pos::label_left(3), "SPD REST", kAlignLeft);
  t.put_text(true, t.font_large, line_pos::data_left(3),
             climb_fmt(vnav::spd_rest_speed, "000") + " / " + climb_fmt(vnav::spd_rest_alt, "00000"), kAlignLeft);
  if (p.climb_mode != 0) t.put_text(true, t.font_large, line_pos::data_left(4), "< ECON", kAlignLeft);
  if (p.climb_mode != 1) t.put_text(true, t.font_large, line_pos::data_left(5), "< MAX RATE", kAlignLeft);
  if (p.climb_mode != 2) t.put_text(true, t.font_large, line_pos::data_left(6), "< MAX ANGLE", kAlignLeft);

  const std::int16_t tgt = g_fmc.clb_tgt_index;
  const bool to_toc = tgt == kPageCruiseTarget || tgt == 0;
  t.put_text(true, t.font_small, line_pos::label_right(1), to_toc ? "" : "AT " + target_ident(), kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(1),
             to_toc ? "" : target_altitude_text(), kAlignRight);
  t.put_text(true, t.font_small, line_pos::label_right(2), to_toc ? "TO T/C" : "TO " + target_ident(), kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(2), dist_time_climb(tgt), kAlignRight);
  // The climb N1 slots stay empty.
  t.put_text(true, t.font_small, line_pos::label_right(3), "", kAlignRight);
  t.put_text(true, t.font_large, line_pos::data_right(3), "", kAlignRight);

  const auto y4 = t.position(line_pos::label_left(4)).y;
  const auto y5 = t.position(line_pos::label_left(5)).y;
  t.draw_divider_line(t.position(line_pos::label_left(4)).x, y4, t.position(line_pos::label_centre(4)).x, y4);
  t.draw_divider_line(t.position(line_pos::label_centre(5)).x, y5, t.position(line_pos::label_right(5)).x, y5);

  if (p.clb_page_state == 0 || p.clb_page_state == 2) g_cdu.exec_pending = static_cast<std::uint8_t>(g_cdu.exec_pending | kExecBitClimb);
}

void climb_lsk_1l() {
  const std::string pad = g_frame.scratchpad;
  if (pad.size() != 3 && pad.size() != 5) return show_fmc_message(kInvalid);
  entry([&] {
    double v = rt::text_to_double(pad);
    v = pad.size() == 3 ? rt::round_half_even(v) * 100.0 : rt::round_half_even(v);
    ClimbPageRecord& p = g_clb_page;
    // An altitude the climb cannot end at (at or below the origin, above the
    // ceiling) is refused and kept, never dropped.
    if (!(v > g_plan.origin.elevation && v <= 37000)) return show_fmc_message(kInvalid);
    // The cruise altitude PERF INIT and CRZ refuse is refused here too: above
    // the trip's highest, or under the route's restrictions.
    if (const char* why = cruise_altitude_refusal(static_cast<std::int32_t>(v))) return show_fmc_message(why);
    p.clb_page_alt = static_cast<std::int32_t>(v);
    g_frame.scratchpad.clear();
    if (g_fmc.clb_tgt_index == kPageCruiseTarget) g_fmc.clb_tgt_alt = p.clb_page_alt;
    // The altitude changes only the altitude: the climb mode (ECON with its
    // cost-index speed among them) and the speed stay.
    mark_modified();
  });
}

void climb_lsk_2l() {
  const std::string pad = g_frame.scratchpad;
  ClimbPageRecord& p = g_clb_page;
  if (trimmed(pad) == "DELETE") {
    if (p.climb_mode == 3) p.climb_mode = 0;
    calc_climb_speed(false);
    g_frame.scratchpad.clear();
    return;
  }
  entry([&] {
    auto cas_ok = [](double c) { return c >= g_fmc.min_clb_spd && c <= g_fmc.max_clb_spd; };
    auto mach_ok = [](double m) { return m >= g_fmc.min_clb_mach && m <= g_fmc.max_clb_mach; };
    const auto slash = pad.find('/');
    if (slash == std::string::npos) {
      const double c = rt::fix(rt::text_to_double(pad));
      if (!cas_ok(c)) return show_fmc_message(kInvalid);
      p.clb_page_cas = static_cast<std::int16_t>(c);
      p.clb_page_mach = climb_mach_of_cas(c);
    } else if (slash == 0) {
      const float m = rt::text_to_single(pad.substr(1));
      if (!mach_ok(m)) return show_fmc_message(kInvalid);
      p.clb_page_mach = m;
      p.clb_page_cas = climb_cas_of_mach(m);
    } else {
      const double c = rt::fix(rt::text_to_double(pad.substr(0, slash)));
      const float m = rt::text_to_single(pad.substr(slash + 1));
      if (!cas_ok(c) || !mach_ok(m)) return show_fmc_message(kInvalid);
      p.clb_page_cas = static_cast<std::int16_t>(c);
      p.clb_page_mach = m;
    }
    // A part converted at the reference level is brought within the limits
    // here, where the page shows it, not later at EXEC.
    keep_within_limits(SpeedPhase::climb, p.clb_page_cas, p.clb_page_mach);
    g_frame.scratchpad.clear();
    p.climb_mode = 3;
    mark_modified();
  });
}

void climb_lsk_3l() { spd_rest_entry(); }
void climb_lsk_4l() { select_mode(0); }
void climb_lsk_5l() { select_mode(1); }
void climb_lsk_6l() { select_mode(2); }

}  // namespace nc
