// Limits and refusals the same on every page and in the gauge.
//
// - Every PERF LIMITS row has its minimum at or under its maximum, and every
//   phase target (speed and Mach) lies inside its row, as the pages hold it
//   and as the gauge received it.
// - A cruise altitude put in force (by PERF INIT, CLB or CRZ, or sent to the
//   gauge) is one PERF INIT takes: within the trip's highest cruise
//   altitude, and not under the route's restrictions (the FMC's UNABLE CRZ
//   ALTITUDE); nor does one the FMC calls UNABLE stay in force after any
//   key (a route change, a gap closed, ERASE), with or without a gap.
// - A speed target put in force reaches the gauge with its key.

#include <algorithm>
#include <cmath>
#include <string>

#include "navcomputer/pages/terminal/fuzz/key_invariants.h"
#include "navcomputer/route/recompute.h"
#include "sharedblocks/performance.h"

namespace {

namespace pf = blocks::performance;
using nc::fuzz::FmcPicture;
using nc::fuzz::KeyStep;

template <class T>
bool inside(T value, T low, T high) {
  return value <= 0 || (value >= low && value <= high);
}
bool inside_mach(float value, float low, float high) {
  return !(value > 0) || (value >= low - 1e-4f && value <= high + 1e-4f);
}

void rows_and_targets_consistent(const KeyStep& s) {
  const nc::FmcState& f = s.after.fmc;
  NC_FUZZ_CHECK(f.min_clb_spd <= f.max_clb_spd && f.min_clb_mach <= f.max_clb_mach, "climb limits crossed");
  NC_FUZZ_CHECK(f.min_crz_spd <= f.max_crz_spd && f.min_crz_mach <= f.max_crz_mach, "cruise limits crossed");
  NC_FUZZ_CHECK(f.min_des_spd <= f.max_des_spd && f.min_des_mach <= f.max_des_mach, "descent limits crossed");
  NC_FUZZ_CHECK(inside(f.tgt_clb_spd, f.min_clb_spd, f.max_clb_spd), "the climb speed lies outside its limits");
  NC_FUZZ_CHECK(inside(f.tgt_des_spd, f.min_des_spd, f.max_des_spd), "the descent speed lies outside its limits");
  NC_FUZZ_CHECK(inside(f.tgt_crz_spd, f.min_crz_spd, f.max_crz_spd), "the cruise speed lies outside its limits");
  NC_FUZZ_CHECK(inside_mach(f.tgt_clb_mach, f.min_clb_mach, f.max_clb_mach), "the climb Mach lies outside its limits");
  NC_FUZZ_CHECK(inside_mach(f.tgt_des_mach, f.min_des_mach, f.max_des_mach), "the descent Mach lies outside its limits");
  // The pages' own speeds, which EXEC puts in force.
  const auto& a = s.after;
  NC_FUZZ_CHECK(inside(a.climb.clb_page_cas, f.min_clb_spd, f.max_clb_spd) &&
                    inside_mach(a.climb.clb_page_mach, f.min_clb_mach, f.max_clb_mach),
                "CLB shows a speed outside the climb limits");
  NC_FUZZ_CHECK(inside(a.descent.des_page_cas, f.min_des_spd, f.max_des_spd) &&
                    inside_mach(a.descent.des_page_mach, f.min_des_mach, f.max_des_mach),
                "DES shows a speed outside the descent limits");
  NC_FUZZ_CHECK(inside(a.cruise.crz_page_cas, f.min_crz_spd, f.max_crz_spd),
                "CRZ shows a speed outside the cruise limits");
  // The gauge: what it was sent, against the limits the pages hold.
  const auto& g = s.after.gauge_perf;
  NC_FUZZ_CHECK(inside<std::int32_t>(g.get(pf::clbspd), f.min_clb_spd, f.max_clb_spd),
                "the gauge's climb speed lies outside the limits");
  NC_FUZZ_CHECK(inside<std::int32_t>(g.get(pf::desspd), f.min_des_spd, f.max_des_spd),
                "the gauge's descent speed lies outside the limits");
  NC_FUZZ_CHECK(inside<std::int32_t>(g.get(pf::crzspd), f.min_crz_spd, f.max_crz_spd),
                "the gauge's cruise speed lies outside the limits");
  NC_FUZZ_CHECK(inside_mach(g.get(pf::clbmach), f.min_clb_mach, f.max_clb_mach),
                "the gauge's climb Mach lies outside the limits");
  NC_FUZZ_CHECK(inside_mach(g.get(pf::desmach), f.min_des_mach, f.max_des_mach),
                "the gauge's descent Mach lies outside the limits");
}

// A speed target the FMC puts in force reaches the gauge with the key that
// puts it in force (an entry, its EXEC), not at some later send.
void targets_reach_the_gauge_at_once(const KeyStep& s) {
  const nc::FmcState& b = s.before.fmc;
  const nc::FmcState& f = s.after.fmc;
  const auto& g = s.after.gauge_perf;
  const auto same = [](std::int32_t sent, std::int16_t target) { return sent == target; };
  const auto same_mach = [](float sent, float target) { return std::fabs(sent - target) < 1e-4f; };
  if (f.tgt_clb_spd != b.tgt_clb_spd)
    NC_FUZZ_CHECK(same(g.get(pf::clbspd), f.tgt_clb_spd), "a new climb speed did not reach the gauge with its key");
  if (f.tgt_crz_spd != b.tgt_crz_spd)
    NC_FUZZ_CHECK(same(g.get(pf::crzspd), f.tgt_crz_spd), "a new cruise speed did not reach the gauge with its key");
  if (f.tgt_des_spd != b.tgt_des_spd)
    NC_FUZZ_CHECK(same(g.get(pf::desspd), f.tgt_des_spd), "a new descent speed did not reach the gauge with its key");
  if (f.tgt_clb_mach != b.tgt_clb_mach)
    NC_FUZZ_CHECK(same_mach(g.get(pf::clbmach), f.tgt_clb_mach), "a new climb Mach did not reach the gauge with its key");
  if (f.tgt_crz_mach != b.tgt_crz_mach)
    NC_FUZZ_CHECK(same_mach(g.get(pf::crzmach), f.tgt_crz_mach), "a new cruise Mach did not reach the gauge with its key");
  if (f.tgt_des_mach != b.tgt_des_mach)
    NC_FUZZ_CHECK(same_mach(g.get(pf::desmach), f.tgt_des_mach), "a new descent Mach did not reach the gauge with its key");
}

// The route's check of a cruise altitude against its restrictions: not
// under an "at", "at or above" or window altitude, nor under an "at or
// below" one.  The destination is never looked at, nor the arrival
// runway's point while that runway waits for EXEC.
bool under_the_restrictions(const nc::FlightPlan& plan, const FmcPicture& p, std::int32_t alt) {
  const int end = plan.point_count - (p.fmc.arr_rwy_state == 1 ? 2 : 1);
  std::int32_t highest = 0, lowest = 99999;
  for (int i = 1; i <= end && i <= nc::kLastPlanIndex; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const std::string_view kind = plan.wpt_kind[u].view();
    const char k = kind.empty() ? 'N' : kind.front();
    if (k == 'N' || k == ' ' || k == '\0') continue;
    for (const std::int32_t a : {plan.wpt_alt1[u], plan.wpt_alt2[u]}) {
      if (k != 'B') highest = std::max(highest, a);
      if (k != 'A' && a != 0) lowest = std::min(lowest, a);
    }
  }
  return alt < highest || (lowest != 99999 && alt < lowest);
}

// While a modification waits, the route the gauge flies must take it too.
bool perf_init_takes(const FmcPicture& p, std::int32_t alt) {
  return alt >= 0 && alt <= p.fmc.max_crz_alt && !under_the_restrictions(p.plan, p, alt) &&
         (p.fmc.route_status != 2 || !under_the_restrictions(p.active, p, alt));
}

void cruise_altitude_one_rule(const KeyStep& s) {
  const FmcPicture& a = s.after;
  const bool changed = a.fmc.crz_alt != s.before.fmc.crz_alt || a.flags.crz_alt_entered != s.before.flags.crz_alt_entered;
  if (changed && a.flags.crz_alt_entered != 0)
    NC_FUZZ_CHECK(perf_init_takes(a, a.fmc.crz_alt), "a cruise altitude PERF INIT refuses was put in force");
  const float sent = a.gauge_perf.get(pf::crz_altitude);
  if (sent != s.before.gauge_perf.get(pf::crz_altitude))
    NC_FUZZ_CHECK(perf_init_takes(a, static_cast<std::int32_t>(std::lround(sent))),
                  "a cruise altitude PERF INIT refuses was sent to the gauge");
  // Whatever the key (a route change, a gap closed or opened, EXEC, ERASE),
  // the route as executed (ACT, or the active copy while a modification
  // waits) has a cruise altitude its check takes: under no restriction,
  // and not refused by the whole check (the profile).  A route whose check
  // calls it UNABLE is never executed with it.
  const bool executed = a.flags.route_executed != 0 && a.fmc.route_built != 0 && a.flags.crz_alt_entered != 0;
  if (executed && a.fmc.route_status == 1) {
    NC_FUZZ_CHECK(!under_the_restrictions(a.plan, a, a.fmc.crz_alt), "an UNABLE cruise altitude is in force");
    // The whole check (a profile) only where the key changed the route, its
    // status or the altitude: nothing else moves its verdict.
    const bool moved = changed || s.before.fmc.route_status != 1 ||
                       nc::fuzz::route_shape(s.before.plan) != nc::fuzz::route_shape(a.plan);
    if (moved)
      NC_FUZZ_CHECK(!nc::cruise_altitude_unable(a.fmc.crz_alt),
                    "the executed route's whole check refuses the cruise altitude in force");
  }
  if (executed && a.fmc.route_status == 2)
    NC_FUZZ_CHECK(!under_the_restrictions(a.active, a, a.fmc.crz_alt),
                  "the route the gauge flies has a cruise altitude under its restrictions");
}

const bool registered = nc::fuzz::add_invariant("limit rows and targets", rows_and_targets_consistent) &&
                        nc::fuzz::add_invariant("one cruise altitude rule", cruise_altitude_one_rule) &&
                        nc::fuzz::add_invariant("targets reach the gauge at once", targets_reach_the_gauge_at_once);

}  // namespace
