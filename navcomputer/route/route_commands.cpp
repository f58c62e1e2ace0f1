/*
 * Turns the words of one typed command into edits, listings or checks of the working route g_plan
 * and the lists that go with it. The first word selects a handler; a malformed command yields
 * Unknown without a message, while one that cannot be carried out writes a line and yields Failed.
 * New routes and single insertions share one path, which picks a database candidate near the
 * preceding point before it touches the plan. Only "route" and "recompute" call recompute_route,
 * so a script runs "recompute" after an insertion or deletion to refresh leg figures and ETAs.
 */
#include "navcomputer/route/route_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/lookup.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/candidates.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/predictions.h"
#include "navcomputer/core/link_state.h"
#include "sharedblocks/change.h"
#include "sharedblocks/fs2k.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/route_edit.h"
#include "navcomputer/route/route_lists.h"

namespace nc {

namespace {

// Accepts a number only when the whole word is one: "12" parses, but "12a", "+12" and an empty
// word give nullopt. A value too large for T is rejected as well, so "40000" fails as an int16_t
// instead of wrapping.
template <class T>
std::optional<T> number(const std::string& s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string upper(std::string s) { return rt::to_upper(s); }

// A route end filled from the airport table, and its route point.
bool set_route_end(RouteEnd& end, std::size_t point, std::string_view icao) {
  // The lookup comes before any write, so an unknown airport leaves both the route end and the
  // plan slot as they were.
  const auto record = find_airport(nav_database(), icao);
  if (!record) return false;
  const AirportRecord& a = nav_database().airports[static_cast<std::size_t>(*record)];
  // Starting from a blank RouteEnd drops whatever an earlier airport left in fields not filled
  // below.
  end = RouteEnd{};
  end.icao = std::string(rt::trim(a.icao.view()));
  end.lat = a.lat;
  end.lon = a.lon;
  end.elevation = a.elevation;
  end.runway_record = a.runway_record;
  end.runway_count = a.runway_count;
  end.runways_listed = a.runway_count;
  end.name = end.icao.view();
  // The plan slot gets its own copy of ident, position and elevation, since leg distances and the
  // plan listing read the plan arrays. point_count is left to the caller.
  FlightPlan& p = g_plan;
  p.wpt_ident[point] = end.icao.view();
  p.wpt_name[point] = end.name.view();
  p.wpt_lat[point] = a.lat;
  p.wpt_lon[point] = a.lon;
  p.wpt_type[point] = "";
  p.wpt_freq[point] = "000.00";
  p.wpt_alt1[point] = a.elevation;
  p.wpt_alt2[point] = 0;
  p.wpt_kind[point] = "T";
  return true;
}

// A fix named in a route is taken near the point before it: a leg longer
// than this (past any range of the aircraft) means the name is another
// place's, as when the file that holds the wanted fix is empty.
constexpr float kFarthestLegNm = 1000.0f;

// Looks the ident up and picks, of several candidates, the one nearest to
// the point before `index`.  Nothing when no candidate lies within
// kFarthestLegNm of that point; `nearest` then holds the distance of the
// nearest one (-1 when there is none).
bool choose_candidate(std::string_view ident, std::int16_t index, float& nearest) {
  nearest = -1.0f;
  // The candidate list is global and insert_waypoint later indexes the same list, so it must not
  // be refilled between this search and the insertion.
  g_waypoint_candidates.reset();
  find_waypoint_candidates(nav_database(), ident, g_waypoint_candidates, created_waypoint_list(),
                           pilot_waypoint_list());
  if (g_waypoint_candidates.candidate_count <= 0 || g_waypoint_candidates.entries.empty()) return false;
  // The index has not been range-checked yet, so it is clamped to keep the array access valid.
  // Index 0 has no point before it and is measured from point 0.
  const auto before = static_cast<std::size_t>(std::clamp<int>(index - 1, 0, kLastPlanIndex));
  float best = std::numeric_limits<float>::max();
  g_candidate_index = 0;
  for (std::size_t k = 0; k < g_waypoint_candidates.entries.size(); ++k) {
    const auto point = candidate_point(nav_database(), g_waypoint_candidates.entries[k]);
    if (!point) continue;
    const float d = dist_course(g_plan.wpt_lat[before], g_plan.wpt_lon[before], point->lat, point->lon).distance;
    // The strict comparison keeps the earlier entry when two candidates are equally far.
    if (d < best) {
      best = d;
      g_candidate_index = static_cast<std::int16_t>(k);
    }
  }
  // Entries may exist without one of them resolving to a position; nearest then stays at -1 and
  // the ident counts as not found.
  if (best == std::numeric_limits<float>::max()) return false;
  // Set before the range test so that the caller can report the distance: a nearest candidate at
  // 1500 NM returns false with nearest at 1500.
  nearest = best;
  return best <= kFarthestLegNm;
}

CommandResult insert_ident(std::string_view ident, std::int16_t index, std::string_view via, std::int32_t alt1,
                           std::int32_t alt2, std::string_view kind, std::ostream& out) {
  float nearest = -1.0f;
  if (!choose_candidate(ident, index, nearest)) {
    // A negative distance means no usable candidate at all; otherwise one was found but lies
    // beyond kFarthestLegNm, and the message names the point it was measured from.
    if (nearest < 0.0f) {
      out << "NOT IN DATABASE " << ident << "\n";
    } else {
      const auto before = static_cast<std::size_t>(std::clamp<int>(index - 1, 0, kLastPlanIndex));
      out << "NOT IN DATABASE " << ident << ": the nearest lies " << static_cast<long>(std::lround(nearest))
          << " NM from " << rt::trim(g_plan.wpt_ident[before].view()) << ", past any leg\n";
    }
    return CommandResult::Failed;
  }
  g_insert_index = index;
  // insert_waypoint ends by setting the current page to g_return_page, so storing the current page
  // here keeps the display where it was.
  g_return_page = g_frame.current_page;
  if (insert_waypoint(g_candidate_index, g_insert_index, via, alt1, alt2, kind) == EditResult::Refused) {
    out << "insert " << index << " " << ident << ": refused\n";
    return CommandResult::Failed;
  }
  return CommandResult::Done;
}

CommandResult new_route(const std::vector<std::string>& w, std::ostream& out) {
  if (w.size() < 3) return CommandResult::Unknown;
  g_plan = FlightPlan{};
  for (std::size_t i = 0; i < kPlanPoints; ++i) clear_point(g_plan, i);
  // Hold records refer to points by plan index, so none may outlive the route they were made for.
  g_holds = {};
  cancel_hold_removal();  // no hold left to remove
  g_hold_count = 0;
  g_legs = LegsList{};
  reset_legs_plan_index();
  // Origin and destination take slots 0 and 1. The old route is already cleared here, so a failed
  // lookup does not bring it back.
  if (!set_route_end(g_plan.origin, 0, w[1]) || !set_route_end(g_plan.destination, 1, w.back())) {
    // The origin is looked up again to tell which of the two airports was missing.
    out << "NOT IN DATABASE " << (find_airport(nav_database(), w[1]) ? w.back() : w[1]) << "\n";
    return CommandResult::Failed;
  }
  // point_count is the index of the last point, not the number of points: 1 means origin and
  // destination.
  g_plan.point_count = 1;
  g_plan.connected[1] = kTrue;
  CommandResult result = CommandResult::Done;
  // Inserting at point_count puts each fix just before the destination and keeps the typed order.
  // With A X Y B, X goes in at 1 and B moves to 2, then Y goes in at 2 and B moves to 3. A fix
  // that fails is skipped, but the rest still go in and the result is Failed.
  for (std::size_t k = 2; k + 1 < w.size(); ++k)
    if (insert_ident(w[k], g_plan.point_count, "DIRECT", 0, 0, "N", out) != CommandResult::Done)
      result = CommandResult::Failed;
  recompute_route();
  return result;
}

CommandResult insert_command(const std::vector<std::string>& w, std::ostream& out) {
  // The optional words come as a full set of four or not at all.
  if (w.size() != 3 && w.size() != 7) return CommandResult::Unknown;
  const auto index = number<std::int16_t>(w[1]);
  if (!index) return CommandResult::Unknown;
  std::string via = "DIRECT", kind = "N";
  std::int32_t alt1 = 0, alt2 = 0;
  if (w.size() == 7) {
    // Both altitudes are parsed before anything is changed, so a malformed one leaves the route
    // untouched.
    const auto a1 = number<std::int32_t>(w[4]), a2 = number<std::int32_t>(w[5]);
    if (!a1 || !a2) return CommandResult::Unknown;
    via = w[3], alt1 = *a1, alt2 = *a2, kind = upper(w[6]);
  }
  // Whether the index lies inside the route is decided by insert_waypoint, which refuses without
  // changing the plan.
  return insert_ident(w[2], *index, via, alt1, alt2, kind, out);
}

CommandResult delete_command(const std::vector<std::string>& w, std::ostream& out) {
  // A wrong word count and an unreadable index both end as an empty optional, so one test covers
  // them.
  const auto index = w.size() == 2 ? number<std::int16_t>(w[1]) : std::nullopt;
  if (!index) return CommandResult::Unknown;
  if (delete_waypoint(*index) == EditResult::Refused) {
    out << "delete " << *index << ": refused\n";
    return CommandResult::Failed;
  }
  return CommandResult::Done;
}

CommandResult addhold_command(const std::vector<std::string>& w, std::ostream& out) {
  if (w.size() != 2 && w.size() != 3) return CommandResult::Unknown;
  const auto index = number<std::int16_t>(w[1]);
  // The 0 only lets an omitted altitude pass the validity test below; the word count decides later
  // whether it is used.
  const auto alt = w.size() == 3 ? number<std::int32_t>(w[2]) : std::optional<std::int32_t>(0);
  if (!index || !alt) return CommandResult::Unknown;
  // The origin cannot hold, so the index starts at 1. The record limit is tested here because the
  // next free slot is taken without another check.
  if (*index < 1 || *index > g_plan.point_count || g_hold_count >= static_cast<std::int16_t>(kHoldRecords)) {
    out << "addhold " << *index << ": refused\n";
    return CommandResult::Failed;
  }
  const auto i = static_cast<std::size_t>(*index);
  HoldRecord& h = g_holds[static_cast<std::size_t>(g_hold_count++)];
  h = HoldRecord{};
  h.hold_fix = g_plan.wpt_ident[i];
  h.turn_dir = "R";
  h.fix_lat = g_plan.wpt_lat[i];
  h.fix_lon = g_plan.wpt_lon[i];
  h.leg_time = 60;
  h.tgt_spd = 210;
  h.best_speed = 210;
  h.plan_index = *index;
  // An omitted altitude is derived from the point's first altitude, whereas a typed one is stored
  // unrounded, so an explicit 0 stays 0.
  h.hold_alt = w.size() == 3 ? *alt : round_hold_altitude(g_plan.wpt_alt1[i]);
  g_flags.holds_exist = kTrue;
  return CommandResult::Done;
}

// The arguments pass through C varargs, so each must match its conversion and strings must be
// given as char pointers. Output beyond 255 characters is cut off.
std::string fmt(const char* format, auto... values) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, values...);
  return buf;
}

// %s stops at the first NUL, so NULs inside a fixed-width field become blanks and the characters
// after them still print.
std::string text(std::string_view t) {
  std::string s(t);
  for (char& c : s)
    if (c == '\0') c = ' ';
  return s;
}

}  // namespace

void print_plan(std::ostream& out) {
  const FlightPlan& p = g_plan;
  out << fmt("plan point_count=%d total_distance=%.1f route_status=%d plan_current_point=%d\n", p.point_count,
             static_cast<double>(p.total_distance), g_fmc.route_status, p.plan_current_point);
  // The last point is included, so a point_count of 3 prints four rows. A negative count prints
  // none, and an oversized one stops at the end of the arrays.
  const int last = std::clamp<int>(p.point_count, -1, kLastPlanIndex);
  for (int k = 0; k <= last; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // The final column describes the leg leaving this point, so DISCONTINUITY on row 4 is a gap
    // between points 4 and 5.
    out << fmt("%3d %-7s %-3s %-12s %s %6d %6d crs %5.1f dist %6.1f cum %7.1f time %6.1f fuel %6.1f eta %7.1f "
               "freq \"%-6s\" %s\n",
               k, text(p.wpt_ident[i].view()).c_str(), text(p.wpt_type[i].view()).c_str(),
               text(p.wpt_via[i].view()).c_str(), text(p.wpt_kind[i].view()).c_str(), p.wpt_alt1[i], p.wpt_alt2[i],
               static_cast<double>(p.leg_course[i]), static_cast<double>(p.leg_distance[i]),
               static_cast<double>(p.cum_distance[i]), static_cast<double>(p.cum_time[i]),
               static_cast<double>(p.leg_fuel[i]), static_cast<double>(p.wpt_eta[i]), text(p.wpt_freq[i].view()).c_str(),
               p.connected[i] != 0 ? "connected" : "DISCONTINUITY");
  }
}

void print_rows(std::ostream& out) {
  const RouteRows& r = g_route_rows;
  out << fmt("rows row_count=%d\n", r.row_count);
  const int last = std::clamp<int>(r.row_count, -1, kRouteRows - 1);
  for (int k = 0; k <= last; ++k) {
    const auto i = static_cast<std::size_t>(k);
    out << fmt("%3d %-12s %-7s %d\n", k, text(r.row_via[i].view()).c_str(), text(r.row_to[i].view()).c_str(),
               r.row_plan_index[i]);
  }
}

void print_legs(std::ostream& out) {
  const LegsList& l = g_legs;
  out << fmt("legs legs_count=%d\n", l.legs_count);
  const int last = std::clamp<int>(l.legs_count, -1, kLegsEntries - 1);
  for (int k = 0; k <= last; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // Seven blanks as the ident mark a gap row, which has no leg figures worth printing.
    if (l.legs_ident[i] == "       ") {
      out << fmt("%3d ------- ROUTE DISCONTINUITY\n", k);
      continue;
    }
    out << fmt("%3d %-7s %-20.20s crs %5.1f dist %6.1f %6d %6d %s spd %4d %s\n", k,
               text(l.legs_ident[i].view()).c_str(), text(rt::trim(l.legs_name[i].view())).c_str(),
               static_cast<double>(l.legs_course[i]), static_cast<double>(l.legs_distance[i]), l.legs_alt1[i],
               l.legs_alt2[i], text(l.legs_kind[i].view()).c_str(), l.legs_speed[i],
               l.legs_connected[i] != 0 ? "connected" : "DISCONTINUITY");
  }
}

// "etas": the ETAs of the route the gauge flies and, while a modification
// waits, of the modified route the LEGS pages show, as the pages and the
// gauge hold them: none of a point ahead before the present time, none
// before the one of the point before it, and a leg of more than 1 NM never
// ending at the time it starts (with a cruise altitude or none, with a gap
// or none); the modified route's points flown as the flown route flies them
// show its times.
CommandResult etas_command(std::ostream& out) {
  namespace fs = blocks::fs2k;
  // Minutes since midnight: 13:30 gives 810.
  const double now = g_read.fs2k.get(fs::sim_hour) * 60.0 + g_read.fs2k.get(fs::sim_minute);
  // ETAs are clock times written as hhmm with decimal minutes. At 13:30, 1345.5 becomes 13 * 60 +
  // 45.5 - 810 = 15.5 minutes ahead. Past midnight the difference is negative and a day is added:
  // 0010 seen at 23:50 gives -1420 + 1440 = 20.
  const auto minutes_ahead = [now](float eta) {
    const double hours = std::trunc(eta / 100.0);
    double m = hours * 60 + (eta - hours * 100) - now;
    while (m < 0) m += 1440;
    return m;
  };
  bool ok = true;
  const auto check = [&](const FlightPlan& p, bool flown) {
    const int last = std::min<int>(p.point_count, kLastPlanIndex);
    const int cur = p.plan_current_point;
    if (g_fmc.route_built == 0 || cur < 1 || cur > last) {
      out << "etas: no route flown\n";
      ok = false;
      return;
    }
    // Below any possible result, so the first point ahead cannot fail the order test.
    double previous = -1;
    for (int i = cur; i <= last; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const std::string ident(rt::trim(p.wpt_ident[u].view()));
      const double m = minutes_ahead(p.wpt_eta[u]);
      const auto bad = [&](const char* what) {
        out << fmt("etas: %s%s %.2f (%.1f min ahead) %s\n", flown ? "" : "MOD ", ident.c_str(),
                   static_cast<double>(p.wpt_eta[u]), m, what);
        ok = false;
      };
      // A clock time carries no date, so half a day or more ahead is read as already past: an ETA
      // five minutes old comes out as 1435.
      if (m >= 720) bad("lies before the present time");
      else if (m < previous - 1e-3) bad("lies before the ETA of the point before it");
      else if (i > cur && p.cum_distance[u] - p.cum_distance[u - 1] > 1.0f && m <= previous + 1e-3)
        bad("is the ETA of the point before it, a leg away");
      // Compared as clock text, so differences too small to show do not count. This test stands
      // apart from the chain above, and one point can therefore produce two messages.
      if (flown && i < static_cast<int>(blocks::change::kEtaCount) &&
          eta_clock_text(g_change_export.get(blocks::change::eta[u])) != eta_clock_text(p.wpt_eta[u]))
        bad("differs from the gauge's");
      previous = m;
    }
  };
  check(flown_route(), true);
  // Status 2 is a modified route: g_plan then holds the modification and g_plan_active the route
  // being flown.
  if (g_fmc.route_status == 2) {
    check(g_plan, false);
    // One time for one point: the modified route's active point, when it
    // is the flown route's, and with a gap ahead the points after it up to
    // its first change or the gap, show the flown route's ETAs.
    const FlightPlan &w = g_plan, &f = g_plan_active;
    const int lw = std::min<int>(w.point_count, kLastPlanIndex), lf = std::min<int>(f.point_count, kLastPlanIndex);
    // Position must match as well as ident, since different places can share a name.
    const auto same = [&](int i, int j) {
      const auto u = static_cast<std::size_t>(i), v = static_cast<std::size_t>(j);
      return w.wpt_ident[u] == f.wpt_ident[v] && w.wpt_lat[u] == f.wpt_lat[v] && w.wpt_lon[u] == f.wpt_lon[v];
    };
    bool gap = false;
    // The search starts at the leg into the active point and ends at the leg into the last point.
    for (int i = std::max(w.plan_current_point - 1, 0); i < lw; ++i) gap = gap || w.connected[static_cast<std::size_t>(i)] == 0;
    // Both routes are walked in step from their own active points, whose indexes may differ, until
    // the points no longer match.
    for (int i = w.plan_current_point, j = f.plan_current_point; i >= 1 && j >= 1 && i <= lw && j <= lf && same(i, j);
         ++i, ++j) {
      const auto u = static_cast<std::size_t>(i), v = static_cast<std::size_t>(j);
      // The active point is compared in either case, later ones only if the modified route has a
      // gap. With active point 3 in both and a gap after 5, points 3, 4 and 5 are compared and the
      // walk stops at 6.
      if (i > w.plan_current_point && (!gap || w.connected[u - 1] == 0 || f.connected[v - 1] == 0)) break;
      if (eta_clock_text(w.wpt_eta[u]) != eta_clock_text(f.wpt_eta[v])) {
        out << fmt("etas: MOD %s %s differs from the flown route's %s\n", std::string(rt::trim(w.wpt_ident[u].view())).c_str(),
                   eta_clock_text(w.wpt_eta[u]).c_str(), eta_clock_text(f.wpt_eta[v]).c_str());
        ok = false;
      }
    }
  }
  return ok ? CommandResult::Done : CommandResult::Failed;
}

CommandResult run_route_command(const std::vector<std::string>& w, std::ostream& out) {
  if (w.empty()) return CommandResult::Unknown;
  const std::string name = rt::to_lower(w[0]);
  if (name == "route") return new_route(w, out);
  if (name == "insert") return insert_command(w, out);
  if (name == "delete") return delete_command(w, out);
  if (name == "addhold") return addhold_command(w, out);
  // Extra words make the command malformed, so "etas now" falls through to Unknown.
  if (name == "etas" && w.size() == 1) return etas_command(out);
  if (name == "recompute" && w.size() == 1) {
    recompute_route();
    return CommandResult::Done;
  }
  if (name == "print" && w.size() == 2) {
    const std::string what = rt::to_lower(w[1]);
    if (what == "plan")
      print_plan(out);
    else if (what == "rows")
      print_rows(out);
    else if (what == "legs")
      print_legs(out);
    else
      return CommandResult::Unknown;
    return CommandResult::Done;
  }
  return CommandResult::Unknown;
}

}  // namespace nc
