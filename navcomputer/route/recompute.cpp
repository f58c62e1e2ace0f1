#include "navcomputer/route/recompute.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "navcomputer/core/cdu_state.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_globals.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/link/change_queue.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/navdata/nav_globals.h"
#include "navcomputer/route/perf_formulas.h"
#include "navcomputer/route/predictions.h"
#include "platform/runtime/trap.h"
#include "navcomputer/route/active_holds.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/route_lists.h"
#include "sharedblocks/fs2k.h"

namespace nc {

std::int32_t g_highest_restriction = 0;
std::int32_t g_lowest_restriction = kNoLowestRestriction;
std::int16_t g_route_exported = 0;

namespace {

RouteServices g_services;

// The verdict of the last run of the check: true when it refused the
// cruise altitude.
bool g_cruise_check_refused = false;
// True while the cruise altitude in force is one the working route's check
// calls UNABLE (the route's last change made it so).
bool g_route_cruise_altitude_unable = false;

// Everything the check touches, kept and put back: the routes, the holds,
// the FMC's entries, the scratchpad, the exports and the queue, the
// restriction scan's results and the VNAV engine's state.
// Every change of the route's figures (a recompute, a check after a
// change) makes the highest altitude it takes a question again.
std::uint64_t g_route_generation = 0;

class CheckTrial {
 public:
  CheckTrial()
      : plan_(g_plan), active_(g_plan_active), holds_(g_holds), hold_count_(g_hold_count),
        holds_active_(g_holds_active), hold_count_active_(g_hold_count_active), fmc_(g_fmc), flags_(g_flags),
        pad_(g_frame.scratchpad), saved_(g_cdu.saved_scratchpad), changes_(g_changes),
        flight_plan_(g_flight_plan_export), performance_(g_performance_export), change_(g_change_export),
        highest_(g_highest_restriction), lowest_(g_lowest_restriction), exported_(g_route_exported),
        refused_(g_cruise_check_refused), unable_(g_route_cruise_altitude_unable) {
    if (g_services.keep_vnav_state) vnav_ = g_services.keep_vnav_state();
  }
  CheckTrial(const CheckTrial&) = delete;
  CheckTrial& operator=(const CheckTrial&) = delete;
  ~CheckTrial() {
    g_plan = plan_;
    g_plan_active = active_;
    g_holds = holds_;
    g_hold_count = hold_count_;
    g_holds_active = holds_active_;
    g_hold_count_active = hold_count_active_;
    g_fmc = fmc_;
    g_flags = flags_;
    g_frame.scratchpad = pad_;
    g_cdu.saved_scratchpad = saved_;
    g_changes = changes_;
    g_flight_plan_export = flight_plan_;
    g_performance_export = performance_;
    g_change_export = change_;
    g_highest_restriction = highest_;
    g_lowest_restriction = lowest_;
    g_route_exported = exported_;
    g_cruise_check_refused = refused_;
    g_route_cruise_altitude_unable = unable_;
    if (vnav_) vnav_();
  }

 private:
  const FlightPlan plan_, active_;
  const std::array<HoldRecord, kHoldRecords> holds_;
  const std::int16_t hold_count_;
  const std::array<HoldRecord, kHoldRecords> holds_active_;
  const std::int16_t hold_count_active_;
  const FmcState fmc_;
  const EntryFlags flags_;
  const std::string pad_, saved_;
  const ChangeQueue changes_;
  const blocks::Image<blocks::BlockId::FlightPlan> flight_plan_;
  const blocks::Image<blocks::BlockId::Performance> performance_;
  const blocks::Image<blocks::BlockId::Change> change_;
  const std::int32_t highest_, lowest_;
  const std::int16_t exported_;
  const bool refused_, unable_;
  std::function<void()> vnav_;
};

// The check run with `alt` in force on the working route as it stands.
bool check_refuses(std::int32_t alt) {
  g_fmc.crz_alt = alt;
  g_flags.crz_alt_entered = kTrue;
  g_frame.scratchpad.clear();
  g_highest_restriction = 0;
  g_lowest_restriction = kNoLowestRestriction;
  check_cruise_altitude();
  return g_cruise_check_refused;
}


void call(const std::function<void()>& f) {
  if (f) f();
}

// The times of a route the check does not judge.  Without a cruise
// altitude no profile exists: every leg at one ground speed.  With one and a
// gap, the profile the check would fly, the gap crossed direct from its
// last point to the point after it (as the legs measure it), worked out on
// a trial: the route keeps its VNAV data, restrictions, holds and messages,
// and takes only the times.
void time_route_without_check() {
  if (!g_services.predict_waypoints) return;  // no predictions installed
  if (g_flags.crz_alt_entered == 0 || g_plan.point_count < 1) {
    time_route_at_ground_speed();
    return;
  }
  decltype(g_plan.cum_time) times{};
  {
    const CheckTrial keep;
    g_frame.scratchpad.clear();
    g_highest_restriction = 0;
    g_lowest_restriction = kNoLowestRestriction;
    check_cruise_altitude();
    times = g_plan.cum_time;
  }
  g_plan.cum_time = times;
  etas_from_route_times();
}

int last_point() { return std::clamp<int>(g_plan.point_count, 0, kLastPlanIndex); }

// The points the two scans look at: 1 to the end point.
int scan_end() {
  const int end = g_plan.point_count - (g_fmc.arr_rwy_state == 1 ? 2 : 1);
  return std::min(end, static_cast<int>(kLastPlanIndex));
}

template <class Take>
void scan(const char* skip_a, const char* skip_b, Take take) {
  for (int i = 1; i <= scan_end(); ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (g_plan.wpt_kind[u] == skip_a || g_plan.wpt_kind[u] == skip_b) continue;
    take(g_plan.wpt_alt1[u]);
    take(g_plan.wpt_alt2[u]);
  }
}

// An ICAO text as four bytes: trimmed, left-justified, padded with blanks,
// so that two texts equal when trimmed have the same key.
std::uint32_t icao_key(std::string_view text) {
  const rt::FixedString<4> canonical{rt::trim(text)};
  std::uint32_t key;
  std::memcpy(&key, canonical.data(), 4);
  return key;
}

// The key of a record's ICAO; most records are already left-justified.
std::uint32_t record_key(const rt::FixedString<4>& icao) {
  if (icao[0] == ' ') return icao_key(icao.view());
  std::uint32_t key;
  std::memcpy(&key, icao.data(), 4);
  return key;
}

void take_end(RouteEnd& end, const AirportRecord& a) {
  end.icao = std::string(rt::trim(a.icao.view()));
  end.lat = a.lat;
  end.lon = a.lon;
  end.elevation = a.elevation;
  end.runway_record = a.runway_record;
  end.runway_count = a.runway_count;
  end.runways_listed = a.runway_count;
}

}  // namespace

RouteServices& route_services() { return g_services; }

VnavPoints vnav_points() { return g_services.vnav_points ? g_services.vnav_points() : VnavPoints{}; }

std::optional<double> distance_to_top_of_descent() {
  const FlightPlan& p = g_plan;
  const VnavPoints v = vnav_points();
  const std::int16_t active = plan_current_point();
  if (!(v.tod_distance > 0) || p.point_count < 2 || active < 1 || active > last_point()) return std::nullopt;
  const auto a = static_cast<std::size_t>(active);
  const float lat = g_read.fs2k.get(blocks::fs2k::sim_latitude), lon = g_read.fs2k.get(blocks::fs2k::sim_longitude);
  if (!std::isfinite(lat) || !std::isfinite(lon)) return std::nullopt;
  const double flown = static_cast<double>(p.cum_distance[a]) - calc_dist_course(lat, lon, p.wpt_lat[a], p.wpt_lon[a]);
  return static_cast<double>(p.total_distance) - v.tod_distance - flown;
}

bool top_of_descent_passed() {
  const std::optional<double> d = distance_to_top_of_descent();
  return d && *d <= 0;
}

void show_route_message(const char* text) {
  g_cdu.saved_scratchpad = g_frame.scratchpad;
  g_frame.scratchpad = text;
}

void compute_legs() {
  FlightPlan& p = g_plan;
  calc_dist_course(p.origin.lat, p.origin.lon, p.destination.lat, p.destination.lon);
  p.origin_dest_course = last_true_course;
  for (std::size_t i = 1; i < kPlanPoints; ++i) p.leg_course[i] = p.leg_distance[i] = p.cum_time[i] = 0;
  p.total_distance = 0;
  const LegFields f{p.wpt_lat, p.wpt_lon, p.leg_distance, p.leg_course, p.cum_distance, p.total_distance};
  const int last = last_point();
  for (int i = 0; i < last; ++i) calc_leg(f, static_cast<std::int16_t>(i), static_cast<std::int16_t>(i + 1));
  const auto l = static_cast<std::size_t>(last);
  p.cum_distance[l] = p.total_distance + p.leg_distance[l];
  p.total_distance = p.cum_distance[l];
  for (int i = 1; i <= last; ++i)
    if (p.leg_course[static_cast<std::size_t>(i)] < 0) p.leg_course[static_cast<std::size_t>(i)] += 360.0f;
}

void refresh_route_ends() {
  FlightPlan& p = g_plan;
  p.origin.icao = std::string(rt::trim(p.origin.icao.view()));
  p.destination.icao = std::string(rt::trim(p.destination.icao.view()));
  // Every record is scanned (a table may hold more than 32767 airports).
  const std::uint32_t origin = icao_key(p.origin.icao.view());
  const std::uint32_t destination = icao_key(p.destination.icao.view());
  bool origin_found = false, destination_found = false;
  for (const AirportRecord& a : nav_database().airports) {
    const std::uint32_t icao = record_key(a.icao);
    if (icao == origin) {
      take_end(p.origin, a);
      origin_found = true;
    } else if (icao == destination) {
      take_end(p.destination, a);
      destination_found = true;
    }
    if (origin_found && destination_found) break;
  }
}

void recompute_route() {
  ++g_route_generation;
  compute_legs();
  build_route_rows();
  refresh_route_ends();
  g_fmc.route_built = kTrue;
  g_route_exported = kFalse;
  if (g_plan.plan_current_point == 0) g_plan.plan_current_point = 1;
  build_legs_list();
  check_cruise_altitude_after_route_change();
}

void check_cruise_altitude_after_route_change() {
  ++g_route_generation;
  g_route_cruise_altitude_unable = false;
  // With a discontinuity the check does not run (the profile of the
  // previous computation stays): such a route is not executed anyway, and
  // the check judges it once the gap is closed.  Its points still get
  // times ahead of now (never the zeros the leg computation left).
  if (g_flags.crz_alt_entered == 0 || legs_first_gap() >= 0) {
    time_route_without_check();
    return;
  }
  g_highest_restriction = 0;
  g_lowest_restriction = kNoLowestRestriction;
  check_cruise_altitude();
  g_route_cruise_altitude_unable = g_cruise_check_refused;
}

bool route_cruise_altitude_unable() { return g_flags.crz_alt_entered != 0 && g_route_cruise_altitude_unable; }

void find_highest_restriction() {
  scan("B", "N", [](std::int32_t alt) {
    if (alt > g_highest_restriction) g_highest_restriction = alt;
  });
}

void find_lowest_restriction() {
  scan("A", "N", [](std::int32_t alt) {
    if (alt != 0 && alt < g_lowest_restriction) g_lowest_restriction = alt;
  });
}

bool cruise_altitude_under_restrictions(std::int32_t alt) {
  g_highest_restriction = 0;
  g_lowest_restriction = kNoLowestRestriction;
  find_highest_restriction();
  find_lowest_restriction();
  return alt < g_highest_restriction || (g_lowest_restriction != kNoLowestRestriction && alt < g_lowest_restriction);
}

bool cruise_altitude_unable(std::int32_t alt) {
  if (cruise_altitude_under_restrictions(alt)) return true;
  if (g_fmc.route_built == 0 || g_plan.point_count < 1) return false;
  const CheckTrial keep;
  return check_refuses(alt);
}

namespace {

// The route's part of the rule: UNABLE CRZ ALTITUDE, or null.
const char* route_refusal(std::int32_t alt) {
  if (cruise_altitude_unable(alt)) return kUnableCruiseAltitude;
  // While a modification waits the gauge flies the route as executed, and
  // a cruise altitude entered now reaches it at once: that route's check
  // must take it too.
  if (g_fmc.route_status != 2 || g_plan_active.point_count < 1) return nullptr;
  const CheckTrial keep;
  g_plan = g_plan_active;
  restore_active_holds();
  if (cruise_altitude_under_restrictions(alt)) return kUnableCruiseAltitude;
  return check_refuses(alt) ? kUnableCruiseAltitude : nullptr;
}

// Refused for being too high: the profile has no room for it (an altitude
// below a restriction is refused for being too low).
bool too_high_for_route(std::int32_t alt) {
  if (cruise_altitude_under_restrictions(alt)) return false;
  return route_refusal(alt) != nullptr;
}

}  // namespace

const char* cruise_altitude_refusal(std::int32_t alt) {
  // TRIP as the route stands now, not as the last cycle left it.
  refresh_trip_altitude_quietly();
  if (alt < 0 || alt > g_fmc.max_crz_alt) return "INVALID ENTRY";
  return route_refusal(alt);
}

void refresh_trip_altitude_quietly() { rt::run_trapped([] { refresh_trip_altitude(); }); }

void refresh_trip_altitude() {
  if (!g_flags.gw_entered || !std::isfinite(g_fmc.gross_weight) || !g_fmc.route_built) return;
  g_fmc.max_crz_alt =
      highest_cruise_altitude(calc_max_crz_altitude(g_plan.total_distance, g_fmc.gross_weight * 1000.0f));
  g_flags.max_crz_alt_computed = kTrue;
}

std::int32_t highest_cruise_altitude(std::int32_t ceiling) {
  constexpr std::int32_t kStep = 500;
  if (ceiling <= 0 || g_fmc.route_built == 0 || g_plan.point_count < 1) return ceiling;
  struct Asked {
    std::int32_t ceiling = -1;
    float weight = 0;
    std::uint64_t generation = 0;
    std::int16_t status = 0;
    std::int32_t answer = 0;
  };
  static Asked last;
  if (last.ceiling == ceiling && last.weight == g_fmc.gross_weight && last.generation == g_route_generation &&
      last.status == g_fmc.route_status)
    return last.answer;
  std::int32_t answer = ceiling;
  if (too_high_for_route(ceiling)) {
    // The profile's room only shrinks as the altitude grows: the highest
    // step of 500 ft below the ceiling that it takes, by halves.
    std::int32_t low = 0, high = (ceiling - 1) / kStep + 1;  // low fits (0 ft), high is the ceiling, refused
    while (high - low > 1) {
      const std::int32_t mid = (low + high) / 2;
      if (too_high_for_route(mid * kStep)) high = mid;
      else low = mid;
    }
    answer = low * kStep;
  }
  last = {ceiling, g_fmc.gross_weight, g_route_generation, g_fmc.route_status, answer};
  return answer;
}

void check_cruise_altitude() {
  FlightPlan& p = g_plan;
  compute_legs();
  find_highest_restriction();
  find_lowest_restriction();
  const std::int32_t crz = g_fmc.crz_alt;
  // The points' times, by the profile as far as it reaches: also for an
  // altitude refused, which the route keeps while it stays in force (a
  // wind that makes it UNABLE), so that no ETA ahead falls back to now.
  const auto predict = [] {
    if (g_flags.crz_wind_dir_entered != 0 || g_flags.crz_wind_speed_entered != 0) call(g_services.apply_cruise_wind);
    call(g_services.calc_target_speeds);
    call(g_services.predict_waypoints);
  };
  g_cruise_check_refused = true;
  if (crz < g_highest_restriction || (g_lowest_restriction != kNoLowestRestriction && crz < g_lowest_restriction)) {
    show_route_message(kUnableCruiseAltitude);
    call(g_services.calc_vnav_profile);
    predict();
    return;
  }
  call(g_services.calc_vnav_profile);
  const VnavPoints v = vnav_points();
  const int last = last_point();
  const float tod_at = p.total_distance - v.tod_distance;
  if (tod_at < v.toc_distance) {
    show_route_message(kUnableCruiseAltitude);
    for (int i = 0; i <= last; ++i)
      if (p.wpt_kind[static_cast<std::size_t>(i)] == "N") p.wpt_alt1[static_cast<std::size_t>(i)] = 0;
    predict();
    return;
  }
  g_cruise_check_refused = false;
  for (int i = 1; i <= last - 1; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (p.wpt_kind[u] == "N" && v.toc_distance <= p.cum_distance[u] && p.cum_distance[u] <= tod_at) p.wpt_alt1[u] = crz;
  }
  predict();
  bool level_moved = false;
  for (HoldRecord& h : holds_in_use())
    if (h.plan_index >= 0 && h.plan_index <= kLastPlanIndex) {
      // At a fix "at or below" a level the path passes under (a STAR's
      // first fix, its ceiling at or over the cruise level), the hold is
      // flown where the path has the aircraft, as the gauge flies it from
      // the level it comes with: the path's altitude there, not the ceiling.
      const auto u = static_cast<std::size_t>(h.plan_index);
      const std::int32_t predicted = p.predicted_altitude[u];
      const bool under_ceiling = p.wpt_kind[u] == "B" && predicted > 0 && predicted < p.wpt_alt1[u];
      const std::int32_t level = round_hold_altitude(under_ceiling ? predicted : p.wpt_alt1[u]);
      level_moved = level_moved || level != h.hold_alt;
      h.hold_alt = level;
    }
  // A hold in the descent anchors the profile at its level: a level that
  // moved is worked through the profile once more, so that the top of
  // descent is placed for the level the gauge is handed.
  static bool again = false;
  if (level_moved && !again) {
    again = true;
    check_cruise_altitude();
    again = false;
    return;
  }
  const std::int16_t current = p.plan_current_point;
  if (hooks().calc_climb_target_altitude) hooks().calc_climb_target_altitude(current, false);
  if (hooks().calc_descent_target_altitude) hooks().calc_descent_target_altitude(current, false);
}

}  // namespace nc
