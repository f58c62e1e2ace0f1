#include "navcomputer/pages/perf/vnav/targets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/link/cruise_latch.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/records.h"
#include "navcomputer/pages/perf/vnav/vnav_profile.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/runway_legs.h"
#include "platform/runtime/fixed_text.h"
#include "sharedblocks/performance.h"

namespace nc::vnav {

namespace {

namespace pf = blocks::performance;

std::size_t index_at(int k) { return static_cast<std::size_t>(k); }

// The last point the searches look at: with the arrival runway selected but
// not yet active the runway point itself is left out.
int search_end(const FlightPlan& p) { return g_fmc.arr_rwy_state == 1 ? p.point_count - 2 : p.point_count - 1; }

// Points outside the plan's arrays are never examined.
int first_point(std::int16_t start) { return start < 0 ? 0 : start; }
int clamp_last(int last) { return last > static_cast<int>(kPlanPoints) - 1 ? static_cast<int>(kPlanPoints) - 1 : last; }

void export_target(bool do_export, float altitude) {
  if (!do_export) return;
  g_performance_export.set(pf::tgt_altitude, altitude);
  add_change("PERF", "tgt_altitude");
}

const HoldRecord* hold_at(int k) {
  for (const HoldRecord& h : holds_in_use())
    if (h.plan_index == k) return &h;
  return nullptr;
}

// A window's target: the half-sum, stored rounded half to even.
double window_middle(const FlightPlan& p, int k) {
  return (static_cast<double>(p.wpt_alt2[index_at(k)]) + static_cast<double>(p.wpt_alt1[index_at(k)])) / 2.0;
}
std::int32_t rounded(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

float tod_from_origin(const FlightPlan& p) { return p.total_distance - vnav_points().tod_distance; }

// The route point whose trimmed ident, or else name, reads "RW" + the
// arrival runway's ident; -1 when none does.
int runway_point(FlightPlan& p, int start) {
  const RunwayRecord* rwy = picked_arrival_runway();
  const std::string want = std::string(rt::trim("RW" + std::string(rwy ? rwy->ident.view() : std::string_view{})));
  for (int k = first_point(static_cast<std::int16_t>(start)); k <= p.point_count && k < static_cast<int>(kPlanPoints);
       ++k) {
    const std::string ident(rt::trim(p.wpt_ident[index_at(k)].view()));
    p.wpt_ident[index_at(k)] = ident;
    if (ident == want) return k;
    const std::string name(rt::trim(p.wpt_name[index_at(k)].view()));
    p.wpt_name[index_at(k)] = name;
    if (name == want) return k;
  }
  return -1;
}

}  // namespace

void calc_climb_target_altitude(std::int16_t start, bool do_export) {
  const FlightPlan& p = g_plan;
  g_fmc.clb_tgt_alt = g_fmc.crz_alt;
  g_fmc.clb_tgt_index = kClimbTargetIsCruise;
  const float toc = vnav_points().toc_distance;
  const int last = clamp_last(search_end(p));
  for (int k = first_point(start); k <= last; ++k) {
    if (p.cum_distance[index_at(k)] <= toc) {
      if (const HoldRecord* h = hold_at(k)) {
        g_fmc.clb_tgt_index = static_cast<std::int16_t>(k);
        g_fmc.clb_tgt_alt = h->hold_alt;
        return export_target(do_export, static_cast<float>(h->hold_alt));
      }
      const char kind = p.wpt_kind[index_at(k)].view()[0];
      if (kind == 'T' || kind == 'B') {
        g_fmc.clb_tgt_index = static_cast<std::int16_t>(k);
        g_fmc.clb_tgt_alt = p.wpt_alt1[index_at(k)];
        return export_target(do_export, static_cast<float>(p.wpt_alt1[index_at(k)]));
      }
      if (kind == 'M') {
        const double middle = window_middle(p, k);
        g_fmc.clb_tgt_index = static_cast<std::int16_t>(k);
        g_fmc.clb_tgt_alt = rounded(middle);
        return export_target(do_export, static_cast<float>(middle));
      }
    }
    g_fmc.clb_tgt_alt = g_fmc.crz_alt;
    g_fmc.clb_tgt_index = kClimbTargetIsCruise;
    export_target(do_export, static_cast<float>(g_fmc.crz_alt));
  }
}

void calc_descent_target_altitude(std::int16_t start, bool do_export) {
  FlightPlan& p = g_plan;
  const float tod = tod_from_origin(p);
  const int last = clamp_last(search_end(p));
  for (int k = first_point(start); k <= last; ++k) {
    if (p.cum_distance[index_at(k)] >= tod) {
      // A hold under the cruise level is the descent's target, as the
      // profile anchors it; one at or above it (its fix's ceiling over the
      // cruise) is no target: the descent goes on through it to the next.
      if (const HoldRecord* h = hold_at(k); h && h->hold_alt < g_fmc.crz_alt) {
        g_fmc.des_tgt_index = static_cast<std::int16_t>(k);
        g_fmc.des_tgt_alt = h->hold_alt;
        export_target(do_export, static_cast<float>(h->hold_alt));
        break;
      }
      const char kind = p.wpt_kind[index_at(k)].view()[0];
      const std::int32_t alt = p.wpt_alt1[index_at(k)], predicted = p.predicted_altitude[index_at(k)];
      // A floor the path would pass under, and a ceiling under the cruise
      // level that the path is held at (the profile predicts such a point
      // at its ceiling), are the descent's next targets.  A ceiling at or
      // above the level the descent begins from (the top of a climb that
      // met the top of descent before the cruise level) holds nothing.
      if (kind == 'T' || (kind == 'A' && predicted <= alt) ||
          (kind == 'B' && predicted >= alt && static_cast<float>(alt) < descent_top_ft())) {
        g_fmc.des_tgt_index = static_cast<std::int16_t>(k);
        g_fmc.des_tgt_alt = alt;
        export_target(do_export, static_cast<float>(alt));
        break;
      }
      // A window the profile's path is anchored at (the path as flown
      // would leave it), or one the prediction lies outside of; but not
      // one whose middle lies at or above the top of a climb that met the
      // top of descent inside it: met there already, its floor is kept on
      // the way down.
      const std::int32_t low = std::min(alt, p.wpt_alt2[index_at(k)]), high = std::max(alt, p.wpt_alt2[index_at(k)]);
      const double middle = window_middle(p, k);
      const double top = descent_top_ft();
      const bool met_at_top = top < g_fmc.crz_alt && low < top && middle >= top;
      if (kind == 'M' && !met_at_top && (descent_window_anchor(k) || !(predicted > low && predicted < high))) {
        g_fmc.des_tgt_index = static_cast<std::int16_t>(k);
        g_fmc.des_tgt_alt = rounded(middle);
        export_target(do_export, static_cast<float>(middle));
        break;
      }
    }
    g_fmc.des_tgt_index = kNoDescentTarget;
    g_fmc.des_tgt_alt = p.destination.elevation + 1000;
    export_target(do_export, static_cast<float>(g_fmc.des_tgt_alt));
  }

  std::int32_t lowest = kNoEdAltitude;
  for (int k = first_point(start); k <= clamp_last(p.point_count - 1); ++k)
    if (p.cum_distance[index_at(k)] >= tod && p.wpt_alt1[index_at(k)] < lowest) lowest = p.wpt_alt1[index_at(k)];
  g_fmc.ed_alt = lowest;

  if (g_fmc.des_tgt_index == kNoDescentTarget && g_route_exported == -1) {
    if (g_fmc.arr_rwy_state != 0) {
      const int k = runway_point(p, start);
      if (k >= 0) g_performance_export.set(pf::descent_pt, k);
    } else {
      g_performance_export.set(pf::descent_pt, static_cast<std::int32_t>(p.point_count));
    }
  } else {
    g_performance_export.set(pf::descent_pt, static_cast<std::int32_t>(g_fmc.des_tgt_index));
  }
  add_change("PERF", "descent_pt");
}

void install_target_hooks() {
  hooks().calc_climb_target_altitude = calc_climb_target_altitude;
  hooks().calc_descent_target_altitude = calc_descent_target_altitude;
}

}  // namespace nc::vnav
