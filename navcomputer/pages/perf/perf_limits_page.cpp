#include "navcomputer/pages/perf/perf_limits_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/cdu/cdu_pages.h"
#include "navcomputer/cdu/cdu_text.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/input/key_services.h"
#include "navcomputer/input/lsk_dispatch.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/cdu/phase_speeds.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/trap.h"
#include "sharedblocks/change.h"
#include "sharedblocks/performance.h"

namespace nc {

namespace {

namespace pf = blocks::performance;
namespace ch = blocks::change;

using Speed = std::int16_t FmcState::*;
using Mach = float FmcState::*;

constexpr double kLowestSpeed = 180, kHighestSpeed = 400;
constexpr double kLowestMach = 0.4, kHighestMach = 0.82;

enum class Pull { both, speed_alone };  // cruise rows pull only on a speed-alone entry

// One row of the page: the limit a key edits, the other end of its row, the
// phase targets it pulls and the fields it exports.
struct Family {
  int row;
  bool minimum;
  Speed speed;
  Mach mach;
  Speed opposite_speed;
  Mach opposite_mach;
  Speed target_speed;
  Mach target_mach;
  Pull pull;
  decltype(pf::clbspd) speed_field;
  decltype(pf::clbmach) mach_field;
  const char* speed_name;
  const char* mach_name;
  std::int16_t default_speed;
  float default_mach;
};

constexpr Family kFamilies[] = {
    {2, true, &FmcState::min_clb_spd, &FmcState::min_clb_mach, &FmcState::max_clb_spd, &FmcState::max_clb_mach,
     &FmcState::tgt_clb_spd, &FmcState::tgt_clb_mach, Pull::both, pf::clbspd, pf::clbmach, "clbspd", "clbmach", 210,
     0.40f},
    {3, true, &FmcState::min_crz_spd, &FmcState::min_crz_mach, &FmcState::max_crz_spd, &FmcState::max_crz_mach,
     &FmcState::tgt_crz_spd, &FmcState::tgt_crz_mach, Pull::speed_alone, pf::crzspd, pf::crzmach, "crzspd", "crzmach",
     220, 0.65f},
    {4, true, &FmcState::min_des_spd, &FmcState::min_des_mach, &FmcState::max_des_spd, &FmcState::max_des_mach,
     &FmcState::tgt_des_spd, &FmcState::tgt_des_mach, Pull::both, pf::desspd, pf::desmach, "desspd", "desmach", 210,
     0.40f},
    {2, false, &FmcState::max_clb_spd, &FmcState::max_clb_mach, &FmcState::min_clb_spd, &FmcState::min_clb_mach,
     &FmcState::tgt_clb_spd, &FmcState::tgt_clb_mach, Pull::both, pf::clbspd, pf::clbmach, "clbspd", "clbmach", 340,
     0.82f},
    {3, false, &FmcState::max_crz_spd, &FmcState::max_crz_mach, &FmcState::min_crz_spd, &FmcState::min_crz_mach,
     &FmcState::tgt_crz_spd, &FmcState::tgt_crz_mach, Pull::speed_alone, pf::crzspd, pf::crzmach, "crzspd", "crzmach",
     340, 0.82f},
    {4, false, &FmcState::max_des_spd, &FmcState::max_des_mach, &FmcState::min_des_spd, &FmcState::min_des_mach,
     &FmcState::tgt_des_spd, &FmcState::tgt_des_mach, Pull::both, pf::desspd, pf::desmach, "desspd", "desmach", 320,
     0.78f},
};

const Family& family(int row, bool minimum) {
  for (const Family& f : kFamilies)
    if (f.row == row && f.minimum == minimum) return f;
  return kFamilies[0];
}

// Strictly beyond the other end of the row: below a maximum, above a minimum.
bool beyond(const Family& f, double value, double opposite) { return f.minimum ? value < opposite : value > opposite; }

bool speed_ok(const Family& f, double s) {
  return s >= kLowestSpeed && s <= kHighestSpeed && beyond(f, s, g_fmc.*f.opposite_speed);
}
// The other end is compared with the Mach as it will be stored, so that the
// two ends of a row never hold the same stored value.
bool mach_ok(const Family& f, double m) {
  return m >= kLowestMach && m <= kHighestMach &&
         beyond(f, static_cast<float>(m), static_cast<double>(g_fmc.*f.opposite_mach));
}

// Moves a target that lies outside the new limit onto it.
template <class T>
void pull(const Family& f, T& target, T limit) {
  if (f.minimum ? target < limit : target > limit) target = limit;
}

void export_speed(const Family& f) {
  g_performance_export.set(f.speed_field, static_cast<std::int32_t>(g_fmc.*f.target_speed));
  add_change("PERF", f.speed_name);
}
void export_mach(const Family& f) {
  g_performance_export.set(f.mach_field, g_fmc.*f.target_mach);
  add_change("PERF", f.mach_name);
}
void export_perf_change() {
  g_change_export.set(ch::perf_change, 2);
  add_change("CHNG", "perf_change");
}

std::string pair_text(const Family& f, std::string_view between, std::string_view mach_format) {
  return rt::format(static_cast<std::int64_t>(g_fmc.*f.speed), "000") + std::string(between) +
         rt::format(g_fmc.*f.mach, mach_format);
}

// Returns false when the entry is refused.  Text that is not a number
// raises and is refused by the caller's trap.
bool enter(const Family& f, const std::string& pad) {
  const std::size_t slash = pad.find('/');
  if (slash == std::string::npos) {
    const double s = std::trunc(rt::text_to_double(pad));
    if (!speed_ok(f, s)) return false;
    g_fmc.*f.speed = static_cast<std::int16_t>(s);
    pull(f, g_fmc.*f.target_speed, g_fmc.*f.speed);
    export_speed(f);
  } else if (slash == 0) {
    const double m = rt::text_to_double(std::string_view(pad).substr(1));
    if (!mach_ok(f, m)) return false;
    g_fmc.*f.mach = static_cast<float>(m);
    if (f.pull == Pull::both) pull(f, g_fmc.*f.target_mach, g_fmc.*f.mach);
    export_mach(f);
  } else {
    const double s = std::trunc(rt::text_to_double(std::string_view(pad).substr(0, slash)));
    const double m = rt::text_to_double(std::string_view(pad).substr(slash + 1));
    if (!speed_ok(f, s) || !mach_ok(f, m)) return false;
    g_fmc.*f.speed = static_cast<std::int16_t>(s);
    g_fmc.*f.mach = static_cast<float>(m);
    if (f.pull == Pull::both) {
      pull(f, g_fmc.*f.target_speed, g_fmc.*f.speed);
      pull(f, g_fmc.*f.target_mach, g_fmc.*f.mach);
    }
    export_mach(f);
    export_speed(f);
  }
  export_perf_change();
  return true;
}

// New limits reach what the pages show and will execute, and the route's
// predicted speeds: the climb, cruise and descent page values are brought
// into the limits and the route is computed again (and so sent again).
// The targets in force follow too, and each one moved is sent at once: no
// target beyond a limit the crew entered reaches the gauge, whatever row
// (a cruise pair included) was entered.
void follow_new_limits() {
  keep_within_limits(SpeedPhase::climb, g_clb_page.clb_page_cas, g_clb_page.clb_page_mach);
  keep_cruise_within_limits(g_crz_page.crz_page_cas, g_crz_page.crz_page_mach, cruise_level(),
                            g_crz_page.crz_speed_mode != 1);
  keep_within_limits(SpeedPhase::descent, g_des_page.des_page_cas, g_des_page.des_page_mach);
  bool moved = false;
  for (int row = 2; row <= 4; ++row) {
    const Family& f = family(row, false);
    const std::int16_t speed = g_fmc.*f.target_speed;
    const float mach = g_fmc.*f.target_mach;
    if (row == 3) {
      // The cruise target by the cruise row alone (never by another phase's).
      keep_cruise_within_limits(g_fmc.*f.target_speed, g_fmc.*f.target_mach, cruise_level_in_force(),
                                g_fmc.crz_mode != 1);
      // A cruise speed without its Mach (none worked out yet) is held to the
      // speeds of its row all the same.
      if (!(g_fmc.*f.target_mach > 0) && g_fmc.*f.target_speed > 0)
        g_fmc.*f.target_speed = std::clamp(g_fmc.*f.target_speed, g_fmc.min_crz_spd, g_fmc.max_crz_spd);
    } else {
      keep_within_limits(row == 2 ? SpeedPhase::climb : SpeedPhase::descent, g_fmc.*f.target_speed,
                         g_fmc.*f.target_mach);
    }
    if (g_fmc.*f.target_speed != speed) export_speed(f), moved = true;
    if (g_fmc.*f.target_mach != mach) export_mach(f), moved = true;
  }
  if (moved) export_perf_change();
  // The holds' speeds are held within the descent limits as they are built:
  // new limits bring them within too, and the gauge flies what RTE HOLD
  // shows (the pattern itself is built again by EXEC on its page).
  bool holds_moved = false;
  for (HoldRecord& h : holds_in_use()) holds_moved = keep_hold_within_descent_limits(h) || holds_moved;
  if (holds_moved) send_holds();
  if (g_fmc.route_built == 0) return;
  if (key_services().recompute_route) key_services().recompute_route();
  else recompute_route();
}

// DELETE: the limit goes back to its default.  A default that would cross
// the other end of its row (a maximum entered under the default minimum)
// takes that end back to its default too, so that the row stays a row:
// a minimum over its maximum would refuse every speed of the phase.  The
// targets then follow the limits as after an entry.
void delete_limit(const Family& f) {
  const Family& other = family(f.row, !f.minimum);
  g_fmc.*f.speed = f.default_speed;
  g_fmc.*f.mach = f.default_mach;
  const auto crossed = [&](double mine, double theirs) { return f.minimum ? mine >= theirs : mine <= theirs; };
  if (crossed(g_fmc.*f.speed, g_fmc.*other.speed)) g_fmc.*other.speed = other.default_speed;
  if (crossed(g_fmc.*f.mach, g_fmc.*other.mach)) g_fmc.*other.mach = other.default_mach;
}

void limits_key(int row, bool minimum) {
  const Family& f = family(row, minimum);
  std::string& pad = g_frame.scratchpad;
  const std::string_view trimmed = rt::trim(pad);
  if (trimmed.empty()) {
    pad = pair_text(f, "/", ".00");
    return;
  }
  if (trimmed == "DELETE") {
    delete_limit(f);
    pad.clear();
    follow_new_limits();
    return;
  }
  bool accepted = false;
  const std::string entry = pad;
  if (rt::trap_and_leave([&] { accepted = enter(f, entry); }) && accepted) {
    pad.clear();
    follow_new_limits();
    return;
  }
  show_fmc_message("INVALID ENTRY");
}

}  // namespace

void draw_perf_limits_page() {
  CduText& out = cdu_text();
  out.put_text(true, out.font_large, line_pos::title, "PERF LIMITS", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::page_number, "2 / 2", kAlignCentre);
  out.put_text(true, out.font_scratchpad, line_pos::scratchpad, g_frame.scratchpad, kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_left(2), "MIN SPD", kAlignLeft);
  out.put_text(true, out.font_small, line_pos::label_right(2), "MAX SPD", kAlignRight);
  out.put_text(true, out.font_small, line_pos::label_centre(2), "----- CLB -----", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::label_centre(3), "----- CRZ -----", kAlignCentre);
  out.put_text(true, out.font_small, line_pos::label_centre(4), "----- DES -----", kAlignCentre);
  for (int row = 2; row <= 4; ++row) {
    out.put_text(true, out.font_large, line_pos::data_left(row), pair_text(family(row, true), " / ", ".000"),
                 kAlignLeft);
    out.put_text(true, out.font_large, line_pos::data_right(row), pair_text(family(row, false), " / ", ".000"),
                 kAlignRight);
  }
  out.put_text(true, out.font_large, line_pos::data_left(6), "< INDEX", kAlignLeft);
  out.draw_divider(out.position(line_pos::label_left(6)).y);
}

void perf_limits_lsk_2l() { limits_key(2, true); }
void perf_limits_lsk_3l() { limits_key(3, true); }
void perf_limits_lsk_4l() { limits_key(4, true); }
void perf_limits_lsk_2r() { limits_key(2, false); }
void perf_limits_lsk_3r() { limits_key(3, false); }
void perf_limits_lsk_4r() { limits_key(4, false); }

void register_perf_limits_page() {
  register_page_routine("draw_perf_limits_page", draw_perf_limits_page);
  register_lsk_handler("perf_limits_lsk_2l", perf_limits_lsk_2l);
  register_lsk_handler("perf_limits_lsk_3l", perf_limits_lsk_3l);
  register_lsk_handler("perf_limits_lsk_4l", perf_limits_lsk_4l);
  register_lsk_handler("perf_limits_lsk_2r", perf_limits_lsk_2r);
  register_lsk_handler("perf_limits_lsk_3r", perf_limits_lsk_3r);
  register_lsk_handler("perf_limits_lsk_4r", perf_limits_lsk_4r);
}

}  // namespace nc
