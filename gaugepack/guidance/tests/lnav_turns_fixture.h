#pragma once
// The LNAV turn tables' fixture: a point-mass aircraft that holds the
// heading target the way the simulator's autopilot does (2.5 degrees of
// bank per degree of error, 25 degrees at most and 15 below 1,000 ft above
// the ground, the bank rolled in at 5 degrees a second), flown along a
// route of three legs by LNAV, and what it flew: the heading turned, one
// way and in all, how far off each leg and the route, where the points were
// sequenced and the legs joined.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/params.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"
#include "sharedblocks/route_turn.h"

namespace gp::test::lnav_turns {

using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace chg = blocks::change;
namespace prf = blocks::performance;
namespace pnl = blocks::panel;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

inline double wrap180(double a) { return std::remainder(a, 360.0); }

// The heading come back this far from the furthest it went ends a turn one
// way (the holding's dither of a fraction of a degree about its target
// does not).
constexpr double kLeastTurnDeg = 3.0;
// A turn nearly done: the track within this of the next leg's course.
constexpr double kTurnNearlyDoneDeg = 5.0;

struct Xy {
  double east, north;  // nm from 0N 0E
};

// A local plane about a latitude (0: the equator's): a minute of latitude
// a nautical mile, a minute of longitude the cosine of the latitude of one.
struct Plane {
  double lat0 = 0;
  double lat(Xy p) const { return lat0 + p.north / 60.0; }
  double lon(Xy p) const { return p.east / (60.0 * std::cos(lat0 * kRad)); }
  Xy at(double lat, double lon) const { return {lon * 60.0 * std::cos(lat0 * kRad), (lat - lat0) * 60.0}; }
};

// The point `nm` on from `a` along the great circle that leaves it turned
// `angle` degrees (positive right) from the course the leg from `d` arrives
// at `a` on: a turn of `angle` at `a` as the guidance and the flight verdict
// reckon it (route_turn::turn_deg), as the route block's single-precision
// positions carry it, and never a hair past it (a table's 120 degrees is
// the largest fly-by: built on the plane, the turn after a leg of 1.5 NM
// read 120.000005).
inline Xy turned_point(const Plane& plane, Xy d, Xy a, double angle, double nm) {
  const auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  const double dlat = f(plane.lat(d)), dlon = f(plane.lon(d)), alat = f(plane.lat(a)), alon = f(plane.lon(a));
  const double p1 = alat * kRad, dist = nm / 60.0 * kRad;
  const double back = std::atan2(std::sin((dlon - alon) * kRad) * std::cos(dlat * kRad),
                                 std::cos(p1) * std::sin(dlat * kRad) - std::sin(p1) * std::cos(dlat * kRad) * std::cos((dlon - alon) * kRad)) /
                      kRad;
  for (double short_by = 0;; short_by = short_by == 0 ? 1e-7 : 2 * short_by) {
    const double c = (back + 180 + angle - std::copysign(short_by, angle)) * kRad;
    const double p2 = std::asin(std::sin(p1) * std::cos(dist) + std::cos(p1) * std::sin(dist) * std::cos(c));
    const double lon2 = alon + std::atan2(std::sin(c) * std::sin(dist) * std::cos(p1), std::cos(dist) - std::sin(p1) * std::sin(p2)) / kRad;
    const Xy b = plane.at(p2 / kRad, lon2);
    const double got = route_turn::turn_deg(dlat, dlon, alat, alon, f(plane.lat(b)), f(plane.lon(b)));
    if (std::fabs(got) <= std::fabs(angle) || short_by > 0.01) return b;
  }
}

inline void set_point(blocks::View<BlockId::FlightPlan>& plan, int i, Xy p, Plane plane = {}) {
  plan.set(fp::wpt(static_cast<std::size_t>(i)).lat, static_cast<float>(plane.lat(p)));
  plan.set(fp::wpt(static_cast<std::size_t>(i)).lon, static_cast<float>(plane.lon(p)));
  plan.set(fp::wpt(static_cast<std::size_t>(i)).hold_flag, 0);
}

inline double off_segment(Xy p, Xy a, Xy b) {
  const double de = b.east - a.east, dn = b.north - a.north, len2 = de * de + dn * dn;
  const double t = len2 > 0 ? std::clamp(((p.east - a.east) * de + (p.north - a.north) * dn) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.east - a.east - t * de, p.north - a.north - t * dn);
}

struct Flown {
  double turned = 0;       // degrees of heading change, all summed (the holding's dither too)
  int target_changes = 0;  // times the heading target changed on the last leg, once on it
  double last_leg_s = 0;   // seconds flown on the last leg, once on it
  double one_way = 0;      // the most degrees turned without turning back
  double last_one_way = 0;  // the same, from where B is sequenced
  double first = 0;        // the first turn past 90 degrees one way: positive right
  double first_any = 0;    // the first turn past 20 degrees one way: positive right
  double final_xtk = 0;    // nm off the last leg at the end
  double final_error = 0;  // degrees between the track and the last leg
  double overshoot = 0;    // nm off the leg A-B once flown along it, short of B's turn
  double first_within = -1;  // seconds until within 0.1 nm of the first leg, -1 never
  double first_beyond = 0;   // nm past the first leg, on the side away from the start
  double first_after = 0;    // nm off the first leg once within 0.1 nm of it, short of A's turn
  double ab_joined = -1;     // nm along A-B where the aircraft was on it (0.1 nm, the track along it) while it was active, -1 never
  double sequenced_at = NAN;  // nm along the first leg past A where A was sequenced (negative: before it)
  double corner_off = 0;      // nm off the route (the nearer of the first leg and A-B), short of B's turn
  double off_route = 0;       // nm off the whole route (the nearest of its three legs), all the way
  double back_early = 0;      // degrees turned back before the heading first came within 90 of the first leg
  double first_held = -1;     // nm off the first leg once on it as the flight verdict takes it (within 0.1 nm,
                              // the heading within 90 degrees of its course), short of A's turn; -1 never on it
  double first_to_turn = 0;   // nm off the first leg once within 0.1 nm of it, until turn_from_nm_ short of A
  double last_joined = -1;    // nm along the last leg where the aircraft was on it (0.1 nm, the track within 15
                              // degrees of it) while it was active, -1 never
  double last_overshoot = 0;  // nm off the last leg once joined so, to the end
  // The two turns as the flight verdict judges them: A's from its point
  // until the aircraft is on A-B (or the turn at B begins), B's from where
  // it begins (a fly-by's r tan(angle / 2) and the roll before B, or B
  // sequenced) until the aircraft is on the last leg: the most off the
  // nearer of the two legs at each, the most heading turned one way, and
  // the largest radius over the ground and roll-in seen (what the turn
  // needs: r (1 - cos(angle)) at a turn from its point, r (1 - cos(angle /
  // 2)) at a fly-by, and the roll).
  struct Judged {
    double off = 0, one_way = 0, radius = 0, roll = 0;
    double run = 0, last_heading = NAN;
  };
  Judged at_a, at_b;
  bool ab_captured = false;  // on A-B (0.1 nm, heading along it) while it was active
  // The verdict's cross-track on A-B: nm off its line once captured and no
  // longer closing on it, outside B's turn, while A-B is active (past B too).
  double ab_xtk = 0, ab_closest = INFINITY;
  bool ab_closing = true;
  int current = 0;
  bool ended = false;      // the end of the last leg was reached
  // The most degrees the track over the ground turned back against the
  // turn at A (its side, from the legs) while that turn was still under
  // way: before the track had come within kTurnNearlyDoneDeg of A-B's
  // course (the roll-out's settling onto the leg after it is the leg's).
  double a_turned_back = 0;
};

class LnavTurns : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    lateral = LateralState{};
    guidance_params = GuidanceParams{};
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::cur_hold, fp::kNoHold);
    view<BlockId::Panel>().set(pnl::lnav, 1);
    view<BlockId::Performance>().set(prf::holding, 0);
    sim_sample = SimSample{};
    sim_sample.sim_height_agl = 5000;
  }

  // Flies from 12 nm before A along the leg departure-A (east), then A-B
  // (the turn) and B-C; returns what was flown until 3 nm before C.  The
  // aircraft starts `start_north` nm north of the departure, heading along
  // the first leg.
  Flown fly(const Xy (&route)[4], double tas, double wind_from = 0, double wind_kt = 0, double height = 5000,
            double start_north = 0) {
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::dept_lat, static_cast<float>(plane_.lat(route[0])));
    plan.set(fp::dept_lon, static_cast<float>(plane_.lon(route[0])));
    for (int i = 0; i < 3; ++i) set_point(plan, i, route[i + 1], plane_);
    set_point(plan, 3, {route[3].east + 100, route[3].north}, plane_);  // past the end
    plan.set(fp::num_wpt, 3);
    view<BlockId::Change>().set(chg::current_point, 0);
    plan.set(fp::current_point, 0);
    lateral = LateralState{};
    b_done_ = false;
    slow_wait_ = 0;
    Xy p{route[0].east, route[0].north + start_north};
    const Xy d = route[0];
    const double first_course = std::atan2(route[1].east - d.east, route[1].north - d.north) / kRad;
    const double first_len = std::hypot(route[1].east - d.east, route[1].north - d.north);
    double heading = std::atan2(route[1].east - route[0].east, route[1].north - route[0].north) / kRad;
    if (!std::isnan(start_heading_)) {
      // Climbing out along the runway, LNAV taking over start_along_ nm on.
      heading = start_heading_;
      p.east += start_along_ * std::sin(heading * kRad);
      p.north += start_along_ * std::cos(heading * kRad);
    }
    bool toward_first = std::fabs(wrap180(heading - first_course)) <= 90;
    double early_run = 0, early_peak = 0;
    if (crabbed_ && wind_kt > 0) heading += std::asin(wind_kt * std::sin((wind_from - heading) * kRad) / tas) / kRad;
    double bank = 0, run = 0, peak = 0;  // this turn so far, and the furthest it went
    double run2 = 0, peak2 = 0;          // the same as run and peak, from where B is sequenced
    double last_target = NAN;
    bool on_last = false;
    Flown out;
    const double dt = 0.055;
    const Xy c0 = route[2], c1 = route[3];
    const double last_course = std::atan2(c1.east - c0.east, c1.north - c0.north) / kRad;
    const double last_len = std::hypot(c1.east - c0.east, c1.north - c0.north);
    const Xy a = route[1], b = route[2];
    const double ab_course = std::atan2(b.east - a.east, b.north - a.north) / kRad;
    const double ab_len = std::hypot(b.east - a.east, b.north - a.north);
    // The legs' and the wind's sines and cosines, reckoned once for the
    // flight, not at every step: the same figures to the last bit.
    const double first_sin = std::sin(first_course * kRad), first_cos = std::cos(first_course * kRad);
    const double ab_sin = std::sin(ab_course * kRad), ab_cos = std::cos(ab_course * kRad);
    const double last_sin = std::sin(last_course * kRad), last_cos = std::cos(last_course * kRad);
    const double wind_sin = std::sin(wind_from * kRad), wind_cos = std::cos(wind_from * kRad);
    const double bank_limit = height < 1000 ? 15.0 : 25.0;
    bool on_ab = false;
    const double a_side = wrap180(ab_course - first_course) >= 0 ? 1.0 : -1.0;
    const double a_angle = std::fabs(wrap180(ab_course - first_course));
    double a_furthest = -INFINITY;
    sim_sample.sim_height_agl = static_cast<float>(height);
    for (int step = 0; step < 120000; ++step) {
      sim_sample.sim_latitude = static_cast<float>(plane_.lat(p));
      sim_sample.sim_longitude = static_cast<float>(plane_.lon(p));
      const double h = heading < 0 ? heading + 360 : heading;
      sim_sample.sim_heading_true = sim_sample.sim_heading_mag = static_cast<float>(h);
      // The air's motion plus the wind's, blowing from wind_from.
      // Slowing once the first point is passed, as a crew slows for the
      // approach in the turn.
      if (slow_to_ > 0 && view<BlockId::Change>().get(chg::current_point) > slow_after_ && (slow_wait_ += dt) > slow_delay_)
        tas = std::fmax(slow_to_, tas - kSlowingKtS * dt);
      // Gaining speed from speed_up_nm_ before A on (a descent begun there).
      if (speed_up_to_ > 0 && (view<BlockId::Change>().get(chg::current_point) > 0 ||
                               std::hypot(p.east - route[1].east, p.north - route[1].north) <= speed_up_nm_))
        tas = std::fmin(speed_up_to_, tas + speed_up_kt_s_ * dt);
      const double ve = tas * std::sin(heading * kRad) - wind_kt * wind_sin;
      const double vn = tas * std::cos(heading * kRad) - wind_kt * wind_cos;
      sim_sample.sim_tas = static_cast<float>(tas);
      sim_sample.sim_ground_speed = static_cast<float>(std::hypot(ve, vn));
      sim_sample.sim_wind_direction = static_cast<float>(wind_from);
      sim_sample.sim_wind_speed = static_cast<float>(wind_kt);
      sim_sample.sim_airspeed = static_cast<float>(tas * ias_per_tas_);
      lnav_leg_step();
      const double target = view<BlockId::Performance>().get(prf::hdg_var);
      // The route point the step left active (read once: nothing below
      // changes it).
      const int current = view<BlockId::Change>().get(chg::current_point);
      const double wanted = std::clamp(wrap180(target - h) * 2.5, -bank_limit, bank_limit);
      bank += std::clamp(wanted - bank, -5.0 * dt, 5.0 * dt);
      const double rate = 68625.0 * std::tan(bank * kRad) / tas / kRad / 3600.0;  // degrees a second
      heading = wrap180(heading + rate * dt);
      // Every degree the heading turns counts toward the whole.  One way, a
      // turn ends where the heading has come back 3 degrees from the
      // furthest it went: the holding's dither of a degree about its target
      // does not end it.
      out.turned += std::fabs(rate * dt);
      run += rate * dt;
      if (peak == 0 || (run * peak > 0 && std::fabs(run) > std::fabs(peak))) {
        peak = run;
      } else if (std::fabs(peak - run) >= kLeastTurnDeg) {
        run -= peak;
        peak = run;
      }
      out.one_way = std::max(out.one_way, std::fabs(peak));
      // Until the heading first comes within a right angle of the first
      // leg, any turn back from the furthest it went one way.
      toward_first = toward_first || std::fabs(wrap180(heading - first_course)) <= 90;
      if (!toward_first) {
        early_run += rate * dt;
        if (std::fabs(early_run) > std::fabs(early_peak) && early_run * early_peak >= 0) early_peak = early_run;
        out.back_early = std::max(out.back_early, std::fabs(early_peak - early_run));
      }
      if (current == 2) {
        run2 += rate * dt;
        if (peak2 == 0 || (run2 * peak2 > 0 && std::fabs(run2) > std::fabs(peak2))) {
          peak2 = run2;
        } else if (std::fabs(peak2 - run2) >= kLeastTurnDeg) {
          run2 -= peak2;
          peak2 = run2;
        }
        out.last_one_way = std::max(out.last_one_way, std::fabs(peak2));
      }
      if (out.first == 0 && std::fabs(peak) > 90) out.first = peak;
      if (out.first_any == 0 && std::fabs(peak) > 20) out.first_any = peak;
      p.east += ve * dt / 3600.0;
      p.north += vn * dt / 3600.0;
      // Off the leg A-B while flying along it, once on it, until B's turn.
      const double ab_along = (p.east - a.east) * ab_sin + (p.north - a.north) * ab_cos;
      const double ab_x = (p.east - a.east) * ab_cos - (p.north - a.north) * ab_sin;
      const bool along_ab = std::fabs(wrap180(heading - ab_course)) < 90 && current == 1;
      if (along_ab && std::fabs(ab_x) <= 0.1) on_ab = true;
      const bool ab_active = current == 1;
      if (out.ab_joined < 0 && ab_active && std::fabs(ab_x) <= 0.1 &&
          std::fabs(wrap180(std::atan2(ve, vn) / kRad - ab_course)) <= 15)
        out.ab_joined = ab_along;
      if (on_ab && along_ab && ab_along < ab_len - 5) out.overshoot = std::max(out.overshoot, std::fabs(ab_x));
      out.off_route = std::max(out.off_route, std::min({off_segment(p, d, a), off_segment(p, a, b), off_segment(p, b, c1)}));
      if (current <= 1 && !out.ab_captured && a_furthest < a_angle - kTurnNearlyDoneDeg) {
        const double turned = a_side * wrap180(std::atan2(ve, vn) / kRad - first_course);
        a_furthest = std::max(a_furthest, turned);
        out.a_turned_back = std::max(out.a_turned_back, a_furthest - turned);
      }
      judge_turns(out, current, p, heading, tas, std::hypot(ve, vn), bank_limit, d, a, b, c0, c1, ab_course, ab_x,
                  std::atan2(ve, vn) / kRad, last_course);
      if (ab_along < ab_len - 5)
        out.corner_off = std::max(out.corner_off, std::min(off_segment(p, d, a), off_segment(p, a, b)));
      // Off the first leg (positive right of it), until A's turn.
      const double d_along = (p.east - d.east) * first_sin + (p.north - d.north) * first_cos;
      const double d_x = (p.east - d.east) * first_cos - (p.north - d.north) * first_sin;
      if (std::isnan(out.sequenced_at) && current != 0)
        out.sequenced_at = d_along - first_len;
      if (current == 0 && d_along < first_len - 5) {
        if (out.first_within < 0 && std::fabs(d_x) <= 0.1) out.first_within = step * dt;
        if (out.first_within >= 0) out.first_after = std::max(out.first_after, std::fabs(d_x));
        if (out.first_held < 0 && std::fabs(d_x) <= 0.1 && std::fabs(wrap180(heading - first_course)) < 90)
          out.first_held = 0;
        if (out.first_held >= 0) out.first_held = std::max(out.first_held, std::fabs(d_x));
        if (start_north != 0) out.first_beyond = std::max(out.first_beyond, start_north > 0 ? d_x : -d_x);
      }
      if (current == 0 && d_along < first_len - turn_from_nm_ &&
          out.first_within >= 0)
        out.first_to_turn = std::max(out.first_to_turn, std::fabs(d_x));
      // Far enough along the last leg: done.
      const double along = (p.east - c0.east) * last_sin + (p.north - c0.north) * last_cos;
      const double last_x = (p.east - c0.east) * last_cos - (p.north - c0.north) * last_sin;
      if (current == 2 && std::fabs(last_x) <= 0.1 &&
          std::fabs(wrap180(std::atan2(ve, vn) / kRad - last_course)) <= 5)
        on_last = true;
      if (out.last_joined < 0 && current == 2 && std::fabs(last_x) <= 0.1 &&
          std::fabs(wrap180(std::atan2(ve, vn) / kRad - last_course)) <= 15)
        out.last_joined = along;
      if (out.last_joined >= 0) out.last_overshoot = std::max(out.last_overshoot, std::fabs(last_x));
      if (on_last) {
        out.last_leg_s += dt;
        if (!std::isnan(last_target) && target != last_target) ++out.target_changes;
      }
      last_target = target;
      if (along > last_len - 3) {
        out.final_xtk = (p.east - c0.east) * last_cos - (p.north - c0.north) * last_sin;
        out.final_error = std::fabs(wrap180(std::atan2(ve, vn) / kRad - last_course));  // the track
        out.ended = true;
        break;
      }
    }
    out.current = view<BlockId::Change>().get(chg::current_point);
    return out;
  }

  // One second (a step) of the two turns as the flight verdict takes them.
  // `current`: the route point the step left active.
  void judge_turns(Flown& out, int current, Xy p, double heading, double tas, double gs, double bank_limit, Xy d, Xy a,
                   Xy b, Xy c0, Xy c1, double ab_course, double ab_x, double track, double last_course) {
    const double v = std::max(gs, tas), r = tas * v / (68625.0 * std::tan(bank_limit * kRad));
    const double roll = v * (bank_limit / 5.0) / 2 / 3600.0;
    if (current == 1 && !out.ab_captured)
      out.ab_captured = std::fabs(ab_x) <= 0.1 && std::fabs(wrap180(heading - ab_course)) < 90 &&
                        std::fabs(wrap180(track - ab_course)) <= 5;
    const double second = std::fabs(wrap180(last_course - ab_course));
    const double b_begins = (second <= 120 ? r * std::tan(second / 2 * kRad) : 0.0) + roll;
    const double to_b = std::hypot(p.east - b.east, p.north - b.north), from_a = std::hypot(p.east - a.east, p.north - a.north);
    const double last_x = (p.east - c0.east) * std::cos(last_course * kRad) - (p.north - c0.north) * std::sin(last_course * kRad);
    if (current == 2 && std::fabs(last_x) <= 0.1 && std::fabs(wrap180(heading - last_course)) < 30) b_done_ = true;
    Flown::Judged* t = nullptr;
    double off = 0;
    const bool in_b_turn = current == 1 && to_b <= b_begins && to_b < from_a;
    if (current == 1 && out.ab_captured && !in_b_turn) {
      if (out.ab_closing && std::fabs(ab_x) < out.ab_closest) {
        out.ab_closest = std::fabs(ab_x);
      } else {
        out.ab_closing = false;
        out.ab_xtk = std::max(out.ab_xtk, std::fabs(ab_x));
      }
    }
    if (in_b_turn || (current == 2 && !b_done_)) {
      t = &out.at_b;
      off = std::min(off_segment(p, a, b), off_segment(p, b, c1));
    } else if ((current == 1 && !out.ab_captured) || (current == 0 && std::hypot(p.east - a.east, p.north - a.north) <= roll)) {
      t = &out.at_a;
      off = std::min(off_segment(p, d, a), off_segment(p, a, b));
    }
    if (!t) return;
    t->off = std::max(t->off, off);
    t->radius = std::max(t->radius, r);
    t->roll = std::max(t->roll, roll);
    if (!std::isnan(t->last_heading)) {
      const double turned = wrap180(heading - t->last_heading);
      if (turned * t->run < 0) t->run = 0;
      t->run += turned;
      t->one_way = std::max(t->one_way, std::fabs(t->run));
    }
    t->last_heading = heading;
  }
  bool b_done_ = false;

  // Start on the first leg crabbed into the wind (not heading along it);
  // slow to slow_to_ kt (0: not at all) once route point slow_after_ (0:
  // the first) is passed, slow_delay_ seconds after it (a crew that slows
  // for the approach fix once the turn before it is mostly flown).
  static constexpr double kSlowingKtS = 1.5;
  bool crabbed_ = false;
  double slow_to_ = 0;
  int slow_after_ = 0;
  double slow_delay_ = 0;
  double slow_wait_ = 0;  // seconds since that point was passed
  // Gain speed to speed_up_to_ kt (0: not at all) at speed_up_kt_s_ knots a
  // second from speed_up_nm_ before A on.
  double speed_up_to_ = 0, speed_up_kt_s_ = 0.6, speed_up_nm_ = 0;
  // A start off the first leg's course (NaN: along it), start_along_ nm
  // from the departure on that heading.
  double start_heading_ = NAN;
  double start_along_ = 0;
  double ias_per_tas_ = 0.8;  // the airspeed's part of the true airspeed
  double turn_from_nm_ = 5;   // where A's turn may begin, nm before it (first_to_turn)
  Plane plane_;               // where the route lies (the equator's plane unless set)
};

}  // namespace gp::test::lnav_turns
