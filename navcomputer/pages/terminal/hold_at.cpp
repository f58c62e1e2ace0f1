/*
 * Creates a hold at a route fix typed on the LEGS page, and prints a hold point record for
 * scripts. The key handler checks the mode flags, passes the scratchpad text to hold_at, and uses
 * its result to keep or clear that text. hold_at fills the next free entry of g_holds from the
 * plan's course, altitude and wind, then makes it the current hold and switches the page to it.
 * The script command stands apart: it just reads a data block, once register_hold_commands has
 * run.
 */
#include "navcomputer/pages/terminal/hold_at.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "navcomputer/app/app.h"
#include "navcomputer/input/cdu_keys.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/link/link.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/core/script_commands.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/fs2k.h"

namespace nc {

namespace {

float hold_speed(std::int32_t altitude) {
  const auto& model = route_services().calc_hold_speed;
  return model ? model(altitude, g_fmc.gross_weight) : kStandInHoldSpeed;
}

// holdpt K: the forty words of hold_pt record K, as floats and as integers.
ScriptCommandResult holdpt_command(const std::vector<std::string>& words, std::ostream& out) {
  if (words.size() != 2 || !rt::iequals(words[0], "holdpt")) return ScriptCommandResult::unknown;
  // Just one character is accepted, so "10" becomes -1; a letter lands outside 0 to 4 and fails
  // the same check.
  const int k = words[1].size() == 1 ? words[1][0] - '0' : -1;
  if (k < 0 || k > 4) return ScriptCommandResult::unknown;
  namespace fp = blocks::flight_plan;
  const auto id = blocks::BlockId::FlightPlan;
  std::span<const std::byte> block = g_read.bytes(id);
  // A mapped view of the running link takes precedence; the bytes of g_read serve when there is
  // none.
  if (const GaugeLink* link = program_link(); link && link->block(id).view && !link->block(id).view_unmapped)
    block = {link->block(id).view, blocks::spec(id).size};
  const auto r = fp::hold_pt(static_cast<std::size_t>(k));
  auto word = [&](std::size_t n) {
    std::uint32_t u = 0;
    // Joined low byte first, so the bytes 01 02 00 00 give 513 on a host of either byte order.
    for (std::size_t b = 0; b < 4; ++b) u |= std::uint32_t(std::to_integer<std::uint8_t>(block[r.base + 4 * n + b])) << (8 * b);
    return u;
  };
  auto f = [&](std::size_t n) {
    const std::uint32_t u = word(n);
    float v;
    std::memcpy(&v, &u, 4);
    return static_cast<double>(v);
  };
  char line[512];
  std::snprintf(line, sizeof line,
                "hold_pt %d fix %.4f %.4f c1 %.4f %.4f c2 %.4f %.4f c3 %.4f %.4f inbound %.1f turn %d speed %d "
                "entry_last %.1f guide0 %.4f %.4f\n",
                k, f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), static_cast<int>(word(9)),
                static_cast<int>(word(10)), f(11), f(25), f(28));
  out << line;
  return ScriptCommandResult::done;
}

}  // namespace

bool hold_at(std::string_view ident) {
  const std::string_view wanted = rt::trim(ident);
  // Stops short of kLastPlanIndex because leg_course[i + 1] is read below. If an ident occurs
  // twice, the lower point gets the hold.
  const int last = std::min<int>(g_plan.point_count - 1, kLastPlanIndex - 1);
  for (int p = 1; p <= last; ++p) {
    const auto i = static_cast<std::size_t>(p);
    if (rt::trim(g_plan.wpt_ident[i].view()) != wanted) continue;
    // The fix was found, so the answer is true even though no hold is made; false would mean an
    // unknown ident. A negative count is refused because it would become an array index.
    if (g_hold_count >= static_cast<std::int16_t>(kHoldRecords) || g_hold_count < 0) {
      show_fmc_message("INVALID ENTRY");
      return true;
    }
    const std::int16_t k = g_hold_count;
    HoldRecord& h = g_holds[static_cast<std::size_t>(k)];
    cancel_hold_removal(g_plan.wpt_ident[i].view());
    h.hold_fix = g_plan.wpt_ident[i].view();
    h.fix_lat = g_plan.wpt_lat[i];
    h.fix_lon = g_plan.wpt_lon[i];
    h.turn_dir = "R";
    // Folded into 0 to below 360: the pages and the gauge show it as a heading.
    const float inbound = g_plan.leg_course[i] - read_magvar(nav_database(), h.fix_lat, h.fix_lon);
    // A course of 5 with a variation of 10 gives -5, whose floor term is -1, so the result is 355.
    h.inbd_crs = std::isfinite(inbound) ? inbound - 360.0f * std::floor(inbound / 360.0f) : 0.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float.
    if (h.inbd_crs >= 360.0f) h.inbd_crs = 0.0f;
    const std::int32_t alt = g_plan.wpt_alt1[i];
    h.leg_time = alt > 14000 ? 90 : 60;
    h.tgt_spd = h.best_speed = hold_speed(alt);
    keep_hold_within_descent_limits(h);  // as PERF LIMITS holds every hold
    h.plan_index = static_cast<std::int16_t>(p);
    h.hold_alt = round_hold_altitude(alt);
    // Needs the speed after the descent limits and the rounded altitude, so both are set first.
    const float tas = calc_tas_from_ias(h.tgt_spd, h.hold_alt);
    float heading = g_plan.leg_course[i + 1];
    calc_angle_diff(heading, g_read.fs2k.get(blocks::fs2k::sim_magvar));
    const double gs = calc_cosine_side(g_plan.wpt_wind_speed[i], g_plan.wpt_wind_dir[i], tas, heading);
    // Knots to NM per second, times the leg's seconds: 240 knots for 90 seconds is 6 NM.
    h.leg_dist = static_cast<float>(gs / 60.0 / 60.0 * h.leg_time);
    g_hold_count = static_cast<std::int16_t>(k + 1);
    g_current_hold_index = k;
    g_frame.current_page = static_cast<std::int16_t>(1500 + k);
    g_flags.legs_hold_at_mode = kFalse;
    return true;
  }
  return false;
}

void legs_hold_at_key() {
  if (g_flags.legs_direct_mode != 0 || g_flags.legs_hold_at_mode == 0 || g_fmc.legs_rte_data != 0) return;
  const std::string typed = g_frame.scratchpad;
  // A fix the route does not hold between its ends is refused, kept for CLR.
  if (!hold_at(typed)) {
    if (!rt::trim(typed).empty()) show_fmc_message("INVALID ENTRY");
    return;
  }
  // Text that changed while hold_at ran is left in place.
  if (g_frame.scratchpad == typed) g_frame.scratchpad.clear();
}

void register_hold_commands() {
  // The static initializer runs once, so repeated calls register the command a single time.
  static const bool added = [] {
    register_script_command(holdpt_command);
    return true;
  }();
  (void)added;
}

}  // namespace nc
