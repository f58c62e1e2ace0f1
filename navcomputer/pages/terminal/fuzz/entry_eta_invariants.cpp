// A pilot's entries and the route's times, after every key.
//
// - No entry changes but by what the pilot typed: a performance entry
//   (weights, CG, reserves, cost index, cruise altitude and wind, T/C OAT,
//   transition altitude, the takeoff speeds and temperatures, the PERF
//   LIMITS rows) moves only at a line key pressed with a text typed that is
//   no message (DELETE among them), or by a copy the page shows: PERF
//   INIT's 1L and 3L with nothing typed take the aircraft's weights, a
//   speed shown small is confirmed by its key, and EXEC puts a cruise
//   altitude shown (a step) in force.  A key pressed under a message makes
//   no entry at all.
// - No ETA of a point ahead lies before the present time, ETAs never go
//   back along the route the gauge flies, and a leg of more than 5 NM takes
//   time (with a cruise altitude or none, with a gap or none).

#include <cmath>
#include <string>
#include <string_view>

#include "navcomputer/cdu/cdu_render.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/pages/terminal/fuzz/key_invariants.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/fs2k.h"

namespace {

using nc::fuzz::FmcPicture;
using nc::fuzz::KeyKind;
using nc::fuzz::KeyStep;

bool starts_with_message(std::string_view text) {
  for (std::string_view m : nc::fmc_messages())
    if (text.starts_with(m)) return true;
  return false;
}

// The entries a pilot types, as one comparable record.
struct Entries {
  float gross_weight, cruise_cg, zfw, reserves;
  std::int16_t cost_index;
  std::int32_t crz_alt;
  std::int16_t wind_dir, wind_speed, tc_oat;
  std::int32_t trans_alt;
  std::int16_t oat, sel_temp, v1, vr, v2;
  std::int16_t min_clb, min_crz, min_des, max_clb, max_crz, max_des;
  float min_clb_mach, min_crz_mach, min_des_mach, max_clb_mach, max_crz_mach, max_des_mach;
  std::int16_t flags[11];
  bool operator==(const Entries&) const = default;
};
Entries entries_of(const FmcPicture& p) {
  const nc::FmcState& s = p.fmc;
  const nc::EntryFlags& f = p.flags;
  return {s.gross_weight, s.cruise_cg, s.zfw, s.reserves, s.cost_index, s.crz_alt, s.crz_wind_dir,
          s.crz_wind_speed, s.tc_oat, s.trans_alt, s.oat, s.sel_temp, s.takeoff_v1, s.takeoff_vr, s.takeoff_v2,
          s.min_clb_spd, s.min_crz_spd, s.min_des_spd, s.max_clb_spd, s.max_crz_spd, s.max_des_spd,
          s.min_clb_mach, s.min_crz_mach, s.min_des_mach, s.max_clb_mach, s.max_crz_mach, s.max_des_mach,
          {f.gw_entered, f.zfw_entered, f.reserves_entered, f.cost_index_entered, f.crz_alt_entered,
           f.crz_wind_dir_entered, f.crz_wind_speed_entered, f.tc_oat_entered, f.oat_entered, f.sel_temp_entered,
           f.v1_entered}};
}

// Everything but the cruise altitude, which a shown step put in force by
// EXEC may move.
Entries without_cruise_altitude(Entries e) {
  e.crz_alt = 0;
  e.flags[4] = 0;
  return e;
}

void entries_change_only_by_typing(const KeyStep& s) {
  const Entries before = entries_of(s.before), after = entries_of(s.after);
  if (before == after) return;
  const bool line_key = s.kind == KeyKind::entry || s.kind == KeyKind::line;
  const std::string typed = s.kind == KeyKind::entry ? s.entry : s.before.scratchpad;
  NC_FUZZ_CHECK(!(line_key && starts_with_message(typed)), "a key under a message changed an entry");
  if (line_key && !rt::trim(typed).empty()) return;
  if (line_key && s.before.page == 40 && (s.key == "1L" || s.key == "3L")) return;  // the aircraft's weights
  if (line_key && s.before.page == 60) {
    // TAKEOFF REF's speed keys confirm the speed shown.
    Entries e = before;
    e.v1 = after.v1, e.vr = after.vr, e.v2 = after.v2, e.flags[10] = after.flags[10];
    if (e == after) return;
  }
  if (s.kind == KeyKind::exec && without_cruise_altitude(before) == without_cruise_altitude(after)) return;
  NC_FUZZ_CHECK(false, "an entry changed without a value typed for it");
}
const bool entries_registered = nc::fuzz::add_invariant("entries change only by typing", entries_change_only_by_typing);

// Minutes of the day of an ETA word (hhmm.m).
double minutes_of(float eta) {
  const double hours = std::trunc(eta / 100.0);
  return hours * 60 + (eta - hours * 100);
}

void etas_ahead_and_in_order(const KeyStep& s) {
  namespace fs = blocks::fs2k;
  const FmcPicture& a = s.after;
  const bool modified = a.fmc.route_status == 2;
  const nc::FlightPlan& p = modified ? a.active : a.plan;
  const int last = std::min<int>(p.point_count, nc::kLastPlanIndex);
  const int cur = p.plan_current_point;
  if (a.fmc.route_built == 0 || cur < 1 || cur > last) return;
  const double now = nc::g_read.fs2k.get(fs::sim_hour) * 60.0 + nc::g_read.fs2k.get(fs::sim_minute);
  // Minutes from now, within the day after it.
  const auto ahead = [&](int i) {
    double m = minutes_of(p.wpt_eta[static_cast<std::size_t>(i)]) - now;
    while (m < 0) m += 1440;
    return m;
  };
  // A time before now reads as nearly a day ahead; no flight here lasts
  // half a day.
  double previous = -1;
  for (int i = cur; i <= last; ++i) {
    const double m = ahead(i);
    NC_FUZZ_CHECK(m < 720, "the ETA of a point ahead lies before the present time");
    NC_FUZZ_CHECK(m >= previous - 1e-3, "an ETA lies before the ETA of the point before it");
    if (i > cur && p.cum_distance[static_cast<std::size_t>(i)] - p.cum_distance[static_cast<std::size_t>(i - 1)] > 5.0f)
      NC_FUZZ_CHECK(m > previous + 1e-3, "a leg of the route takes no time (its end's ETA is its start's)");
    previous = m;
  }
}
const bool etas_registered = nc::fuzz::add_invariant("ETAs ahead and in order", etas_ahead_and_in_order);

}  // namespace
