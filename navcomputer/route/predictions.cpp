#include "navcomputer/route/predictions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "platform/runtime/trap.h"

namespace nc {

namespace {

namespace fs = blocks::fs2k;

constexpr double kLowClimbSpeed = 250;
constexpr double kLowDescentSpeed = 240;
constexpr double kSlowAltitude = 10000;
constexpr double kDescentFuelFlow = 700;  // per engine and hour
constexpr double kDescentAngle = 0.05235987755982983;  // 3 degrees
constexpr double kPredictionFeetPerNm = 5280;
constexpr double kEtaStandInSpeed = 300;  // knots, when FM_FS2K has none

// Rounded half to even into 32 bits, held inside the range.
std::int32_t to_i32(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}
std::int16_t to_i16(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(x), -32768.0, 32767.0));
}

std::int32_t vertical_rate(float fs_value, std::int32_t altitude, std::int16_t speed) {
  const auto& f = route_services().calc_vertical_rate;
  return f ? f(fs_value, altitude, 0, speed) : kStandInVerticalRate;
}
float continuous_n1(float temperature, float altitude) {
  const auto& f = route_services().calc_continuous_n1;
  return f ? f(temperature, altitude) : kStandInN1;
}
float fuel_flow(std::int32_t altitude, float n1) {
  const auto& f = route_services().calc_fuel_flow;
  return f ? f(altitude, n1) : kStandInFuelFlow;
}

enum class Phase { climb, cruise, descent };

// One run of the simulated flight over the working plan.
class Prediction {
 public:
  Prediction() : p_(g_plan) {}

  void run() {
    const VnavPoints v = vnav_points();
    toc_ = v.toc_distance;
    tod_ = static_cast<double>(p_.total_distance) - v.tod_distance;
    low_speed_ = std::min<double>(kLowClimbSpeed, g_fmc.tgt_clb_spd);
    altitude_ = p_.origin.elevation;
    fs_value_ = g_read.fs2k.get(fs::sim_fuel_quantity);
    const int last = std::min<int>(p_.point_count, kLastPlanIndex);
    previous_gs_ = last >= 1 ? ground_speed(low_speed_, 0) : 0;
    for (int i = 0; i <= last - 1; ++i) {
      leg_ = static_cast<std::size_t>(i);
      const std::size_t to = leg_ + 1;
      p_.leg_fuel[to] = 0;
      next_ = p_.cum_distance[to];
      if (phase_ == Phase::climb && running()) climb_section();
      if (phase_ == Phase::cruise && running()) cruise_section();
      if (phase_ == Phase::descent && running()) descent_section();
      if (!running()) {
        // The flight stopped short: this point and those after it are not
        // reached.
        for (int k = i + 1; k <= last; ++k) {
          p_.cum_time[static_cast<std::size_t>(k)] = static_cast<float>(seconds_ / 60);
          p_.leg_fuel[static_cast<std::size_t>(k)] = 0;
        }
        break;
      }
      p_.leg_fuel[to] = 2 * p_.leg_fuel[to];
    }
  }

 private:
  bool running() const { return !stopped_; }
  std::int32_t altitude_i32() const { return to_i32(altitude_); }

  double ground_speed(double speed, std::size_t leg) const {
    const float tas = calc_tas_from_ias(static_cast<float>(speed), altitude_i32());
    // The heading difference of the leg has no part in the wind triangle.
    return calc_cosine_side(p_.wpt_wind_speed[leg], p_.wpt_wind_dir[leg], tas, p_.leg_course[leg + 1]);
  }

  // One simulated second on the current leg.
  void step(double speed) {
    const double gs = ground_speed(speed, leg_);
    const double advance = (gs + previous_gs_) / 7200;
    if (!(advance > 0) || !std::isfinite(advance) || seconds_ >= kMaxPredictionSeconds) {
      stopped_ = true;
      return;
    }
    distance_ += advance;
    previous_gs_ = gs;
    seconds_ += 1;
  }

  void add_fuel(double flow) { p_.leg_fuel[leg_ + 1] += static_cast<float>(flow / 3600); }
  void record_time() { p_.cum_time[leg_ + 1] = static_cast<float>(seconds_ / 60); }

  void climb_step(double speed) {
    altitude_ += vertical_rate(fs_value_, altitude_i32(), to_i16(speed)) / 60.0;
    step(speed);
    const float n1 = calc_predicted_n1(altitude_i32());
    add_fuel(fuel_flow(altitude_i32(), n1));
  }

  void climb_section() {
    const double crz = g_fmc.crz_alt;
    while (running() && altitude_ < crz && altitude_ <= kSlowAltitude && distance_ <= next_ && distance_ <= toc_ &&
           distance_ <= tod_)
      climb_step(low_speed_);
    previous_gs_ = ground_speed(g_fmc.tgt_clb_spd, leg_);
    while (running() && altitude_ < crz && distance_ <= next_ && distance_ <= toc_ && distance_ <= tod_)
      climb_step(g_fmc.tgt_clb_spd);
    if (distance_ < next_)
      phase_ = Phase::cruise;
    else
      record_time();
  }

  void cruise_step(double temperature) {
    altitude_ = g_fmc.crz_alt;
    step(g_fmc.tgt_crz_spd);
    const float n1 = continuous_n1(static_cast<float>(temperature), static_cast<float>(altitude_));
    add_fuel(fuel_flow(altitude_i32(), n1));
  }

  void cruise_section() {
    const double temperature = g_flags.tc_oat_entered != 0 ? (g_fmc.tc_oat - 32) * 5.0 / 9.0 : -32.0;
    while (running() && altitude_ <= kSlowAltitude && distance_ <= next_ && distance_ <= tod_) cruise_step(temperature);
    previous_gs_ = ground_speed(g_fmc.tgt_crz_spd, leg_);
    while (running() && distance_ <= next_ && distance_ <= tod_) cruise_step(temperature);
    if (distance_ < next_)
      phase_ = Phase::descent;
    else
      record_time();
  }

  void descent_step(double speed) {
    altitude_ -= (distance_ - last_distance_) * kPredictionFeetPerNm * std::tan(kDescentAngle);
    last_distance_ = distance_;
    step(speed);
    add_fuel(kDescentFuelFlow);
  }

  void descent_section() {
    previous_gs_ = ground_speed(g_fmc.tgt_des_spd, leg_);
    last_distance_ = distance_;
    while (running() && altitude_ > kSlowAltitude && distance_ <= next_ && distance_ >= tod_)
      descent_step(g_fmc.tgt_des_spd);
    previous_gs_ = ground_speed(kLowDescentSpeed, leg_);
    while (running() && altitude_ <= kSlowAltitude && distance_ <= next_ && distance_ >= tod_)
      descent_step(kLowDescentSpeed);
    if (distance_ >= next_) record_time();
  }

  FlightPlan& p_;
  Phase phase_ = Phase::climb;
  std::size_t leg_ = 0;
  double toc_ = 0, tod_ = 0, low_speed_ = 0, next_ = 0;
  double altitude_ = 0, distance_ = 0, seconds_ = 0, previous_gs_ = 0, last_distance_ = 0;
  float fs_value_ = 0;
  bool stopped_ = false;
};

// The ETAs of route `p` from its point `first` to its last, each from the
// one before it and the predicted time of the leg between them; `export_eta`
// sees every ETA set.
template <class Export>
void chain_on(FlightPlan& p, int first, Export&& export_eta) {
  const int last = std::min<int>(p.point_count, kLastPlanIndex);
  for (int i = std::max(first, 1); i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const double before = p.wpt_eta[u - 1];
    double t = std::trunc(before / 100) * 60 + (before - std::trunc(before / 100) * 100) +
               (static_cast<double>(p.cum_time[u]) - p.cum_time[u - 1]);
    if (t >= 1440) t = std::fmod(t, 1440.0);
    p.wpt_eta[u] = static_cast<float>(t >= 60 ? std::trunc(t / 60) * 100 + (t - std::trunc(t / 60) * 60) : t);
    export_eta(u);
  }
}

// The ETA chain of route `p` from a present position; `export_eta` sees
// every ETA set.
template <class Export>
void eta_chain(FlightPlan& p, float lat, float lon, Export&& export_eta) {
  const int last = std::min<int>(p.point_count, kLastPlanIndex);
  const int cur = p.plan_current_point;
  if (cur < 0 || cur > last) return;
  const auto c = static_cast<std::size_t>(cur);
  const double to_go = calc_dist_course(lat, lon, p.wpt_lat[c], p.wpt_lon[c]);
  const double fs_gs = g_read.fs2k.get(fs::sim_ground_speed);
  const double gs = fs_gs > 0 ? fs_gs : kEtaStandInSpeed;
  const double hour = g_read.fs2k.get(fs::sim_hour);
  double m = to_go / gs * 60 + g_read.fs2k.get(fs::sim_minute);
  if (m >= 60) {
    double h = hour + std::trunc(m / 60);
    // The hours past midnight: the remainder, as subtracting 24 would leave it.
    if (h >= 24) h = std::fmod(h, 24.0);
    m = m - std::trunc(m / 60) * 60;
    p.wpt_eta[c] = static_cast<float>(h * 100 + m);
  } else {
    p.wpt_eta[c] = static_cast<float>(hour * 100 + m);
  }
  export_eta(c);
  chain_on(p, cur + 1, export_eta);
}

}  // namespace

const FlightPlan& flown_route() { return g_fmc.route_status == 2 ? g_plan_active : g_plan; }

std::string eta_clock_text(float eta) {
  if (!std::isfinite(eta) || eta < 0 || eta >= 2400) return "---- Z";
  const double hours = std::trunc(eta / 100.0);
  const double minutes = eta - 100.0 * hours;
  if (minutes >= 60) return "---- Z";
  auto whole = static_cast<long>(std::lround(hours * 60 + minutes)) % 1440;
  char text[8];
  std::snprintf(text, sizeof text, "%02ld%02ld", whole / 60, whole % 60);
  return std::string(text) + " Z";
}

namespace {

// The two routes hold the same points in the same places.
bool same_points(const FlightPlan& a, const FlightPlan& b) {
  if (a.point_count != b.point_count) return false;
  const int last = std::min<int>(a.point_count, kLastPlanIndex);
  for (int i = 0; i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (a.wpt_ident[u] != b.wpt_ident[u] || a.wpt_lat[u] != b.wpt_lat[u] || a.wpt_lon[u] != b.wpt_lon[u]) return false;
  }
  return true;
}

// Point i's ETA into its eta word of FM_Change (point 99 has none).
void send_eta(const FlightPlan& p, std::size_t i) {
  if (i < blocks::change::kEtaCount) g_change_export.set(blocks::change::eta[i], p.wpt_eta[i]);
}

bool same_point_at(const FlightPlan& a, int i, const FlightPlan& b, int j) {
  const auto u = static_cast<std::size_t>(i), v = static_cast<std::size_t>(j);
  return a.wpt_ident[u] == b.wpt_ident[v] && a.wpt_lat[u] == b.wpt_lat[v] && a.wpt_lon[u] == b.wpt_lon[v];
}

// A discontinuity on the route from the start of its active leg on.
bool gap_ahead(const FlightPlan& p, int cur, int last) {
  for (int i = std::max(cur - 1, 0); i < last; ++i)
    if (p.connected[static_cast<std::size_t>(i)] == 0) return true;
  return false;
}

// While a modification waits, the modified route flies to the same active
// point as the route flown (the two may number it apart): it is there at the
// flown route's time, whatever position that chain was last worked from.
// Across a discontinuity the modified route's times are a trial (the gap
// crossed direct, a profile no one will fly): the legs it shares with the
// route flown from its active point up to its first change or its gap take
// the flown route's leg times, so that a point both fly alike shows one time
// on the MOD and ACT pages; the legs after them keep their own.
void share_flown_times() {
  if (g_fmc.route_status != 2) return;
  FlightPlan& w = g_plan;
  const FlightPlan& f = g_plan_active;
  const int cw = w.plan_current_point, cf = f.plan_current_point;
  const int lw = std::min<int>(w.point_count, kLastPlanIndex), lf = std::min<int>(f.point_count, kLastPlanIndex);
  if (cw < 1 || cf < 1 || cw > lw || cf > lf || !same_point_at(w, cw, f, cf)) return;
  const auto own = w.cum_time;
  int i = cw + 1;
  if (gap_ahead(w, cw, lw)) {
    for (int j = cf + 1; i <= lw && j <= lf; ++i, ++j) {
      const auto u = static_cast<std::size_t>(i), v = static_cast<std::size_t>(j);
      if (!same_point_at(w, i, f, j) || w.connected[u - 1] == 0 || f.connected[v - 1] == 0) break;
      w.cum_time[u] = w.cum_time[u - 1] + (f.cum_time[v] - f.cum_time[v - 1]);
    }
  }
  for (; i <= lw; ++i) {
    const auto u = static_cast<std::size_t>(i);
    w.cum_time[u] = w.cum_time[u - 1] + (own[u] - own[u - 1]);
  }
  w.wpt_eta[static_cast<std::size_t>(cw)] = f.wpt_eta[static_cast<std::size_t>(cf)];
  chain_on(w, cw + 1, [](std::size_t) {});
}

}  // namespace

void predict_waypoints() {
  Prediction().run();
  etas_from_route_times();
}

double unprofiled_ground_speed() {
  const float gs = g_read.fs2k.get(fs::sim_ground_speed);
  const float height = g_read.fs2k.get(fs::sim_height_agl);
  const bool flying = std::isfinite(height) && height > 50.0f && std::isfinite(gs) && gs > 0.0f;
  return flying ? static_cast<double>(gs) : kEtaStandInSpeed;
}

void time_route_at_ground_speed() {
  FlightPlan& p = g_plan;
  const int last = std::min<int>(p.point_count, kLastPlanIndex);
  const double gs = unprofiled_ground_speed();
  double minutes = 0;
  for (int i = 1; i <= last; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const double leg = p.leg_distance[u];
    if (std::isfinite(leg) && leg > 0) minutes += leg / gs * 60;
    p.cum_time[u] = static_cast<float>(minutes);
  }
  etas_from_route_times();
}

void etas_from_route_times() {
  // While it is the route flown, the gauge is sent the times the pages now
  // show (it would keep the last cycle's until the clock moves on).
  const bool flown = g_fmc.route_status != 2;
  eta_chain(g_plan, g_read.fs2k.get(fs::sim_latitude), g_read.fs2k.get(fs::sim_longitude), [flown](std::size_t i) {
    if (flown) send_eta(g_plan, i);
  });
  if (flown) add_change("CHNG", "eta");
  // While no modification waits, the working route is the one flown: its
  // active copy takes the new predictions (a performance entry made after
  // the route's EXEC), so that PROGRESS and the gauge, which show the copy
  // once a modification begins, keep the figures every page showed.
  if (g_fmc.route_status == 1 && same_points(g_plan, g_plan_active)) {
    g_plan_active.cum_time = g_plan.cum_time;
    g_plan_active.leg_fuel = g_plan.leg_fuel;
    g_plan_active.wpt_eta = g_plan.wpt_eta;
  }
  share_flown_times();
}

void send_route_etas(const FlightPlan& p) {
  const int last = std::min<int>(p.point_count, kLastPlanIndex);
  for (int i = std::max<int>(p.plan_current_point, 0); i <= last; ++i) send_eta(p, static_cast<std::size_t>(i));
  add_change("CHNG", "eta");
}

void update_eta() {
  rt::trap_overflow_report("update_eta", [] {
    float lat = g_read.fs2k.get(fs::sim_latitude), lon = g_read.fs2k.get(fs::sim_longitude);
    if (lat == 0) lat = g_plan.origin.lat;
    if (lon == 0) lon = g_plan.origin.lon;
    // The gauge gets the ETAs of the route it flies: while a modification
    // waits, the active copy's, renewed beside the modified route's.
    const bool modified = g_fmc.route_status == 2;
    const auto send = [](const FlightPlan& p) {
      return [&p](std::size_t i) { send_eta(p, i); };
    };
    if (modified) {
      eta_chain(g_plan, lat, lon, [](std::size_t) {});
      eta_chain(g_plan_active, lat, lon, send(g_plan_active));
      share_flown_times();
    } else {
      eta_chain(g_plan, lat, lon, send(g_plan));
      // The active copy is the same route: it keeps the times the gauge is
      // sent, which are the ones it shows once a modification begins.
      if (g_fmc.route_status == 1 && same_points(g_plan, g_plan_active)) g_plan_active.wpt_eta = g_plan.wpt_eta;
    }
    add_change("CHNG", "eta");
  });
}

float n1_figure(float n1) { return n1 > 0.0f && n1 <= kHighestN1 ? n1 : 0.0f; }

float takeoff_n1_altitude() {
  const float height = g_read.fs2k.get(fs::sim_height_agl);
  const float here = g_read.fs2k.get(fs::sim_altitude);
  const bool airborne = !std::isnan(height) && height > 50.0f;
  if (!airborne && std::isfinite(here)) return here;
  return static_cast<float>(g_plan.origin.elevation);
}

float update_takeoff_n1(float stand_in) {
  static constexpr std::int32_t kRatingCodes[] = {24, 22, 20};
  if (g_fmc.to_rating >= 0 && g_fmc.to_rating <= 2) {
    const std::int32_t code = kRatingCodes[g_fmc.to_rating];
    const float altitude = takeoff_n1_altitude();
    const RouteServices& s = route_services();
    const float flat = n1_figure(s.calc_takeoff_n1 ? s.calc_takeoff_n1(g_fmc.oat, altitude, code) : stand_in);
    float n1 = flat;
    if (g_flags.sel_temp_entered != 0 && g_fmc.sel_temp > g_fmc.oat && s.calc_assumed_temp_n1) {
      // An assumed temperature reduces the thrust; where the fits would
      // give more than the outside air allows, the full thrust stands.  An
      // assumed N1 that is no figure leaves none: the reduced takeoff asked
      // for cannot be worked out, and full thrust is not what was asked.
      const float assumed = n1_figure(s.calc_assumed_temp_n1(g_fmc.oat, g_fmc.sel_temp, altitude, code));
      if (assumed == 0.0f) n1 = 0.0f;
      else if (!s.calc_takeoff_n1 || flat == 0.0f || assumed < flat) n1 = assumed;
    }
    g_fmc.to_n1_1 = n1;
  }
  g_fmc.to_n1_2 = g_fmc.to_n1_1;
  return g_fmc.to_n1_1;
}

float calc_predicted_n1(std::int32_t altitude) {
  if (g_flags.oat_entered == 0) return 95.0f;
  const float fs_altitude = g_read.fs2k.get(fs::sim_altitude);
  const double x = (static_cast<double>(fs_altitude) + g_fmc.tr_alt) / 1000;
  const double isa_temperature = standard_temperature(x);
  const RouteServices& s = route_services();
  if (altitude < g_fmc.tr_alt) return update_takeoff_n1(kStandInN1);
  if (g_fmc.clb_rating < 0 || g_fmc.clb_rating > 2) return 0;
  const auto climb_altitude = static_cast<float>(static_cast<double>(altitude) + g_fmc.tr_alt);
  return s.calc_climb_n1 ? s.calc_climb_n1(static_cast<float>(isa_temperature), climb_altitude, g_fmc.clb_rating)
                         : kStandInN1;
}

void install_predictions() {
  route_services().predict_waypoints = predict_waypoints;
  hooks().recompute_etas = update_eta;
}

}  // namespace nc
