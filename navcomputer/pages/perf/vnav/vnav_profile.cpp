#include "navcomputer/pages/perf/vnav/vnav_profile.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <optional>

#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/flight_plan.h"
#include "sharedblocks/descent_path.h"

namespace nc::vnav {

namespace {

VnavPoints g_vnav;
// The windows the last profile's descent was anchored at.
std::bitset<kPlanPoints> g_window_anchors;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Course folded once each way into 0 to below 360.
float fold(float c) {
  if (c >= 360.0f) c -= 360.0f;
  if (c < 0.0f) c += 360.0f;
  return c;
}

// The point `distance` along `course` from point k.
void place(const RouteView& r, int k, float course, float distance, float& lat, float& lon) {
  const float lat1 = r.wpt_lat[at(k)], lon1 = r.wpt_lon[at(k)];
  lat = calc_point_lat(lat1, course, distance);
  lon = calc_point_lon(lat1, lon1, course, lat, distance);
}

// The course from point k back along the leg that ends there: the great
// circle's own course at k toward the point before it.  The leg's course
// (taken at its start) turned about differs from it on a long leg by the
// meridians' convergence, which would put a point placed back from k off
// the route (2 NM, 45 NM back along a leg of 136 NM at 52 degrees north).
float course_back(const RouteView& r, int k) {
  if (k < 1) return fold(r.leg_course[at(k)] - 180.0f);
  return dist_course(r.wpt_lat[at(k)], r.wpt_lon[at(k)], r.wpt_lat[at(k - 1)], r.wpt_lon[at(k - 1)]).course;
}

class Profile {
 public:
  Profile(const RouteView& r, const Inputs& in, const TasFunction& tas, VnavPoints& v)
      : r_(r), in_(in), v_(v), c_{r, in, tas, stats_} {}

  // The descent first (the climb needs its top), then the climb. The
  // departure's restrictions are the climb's and the arrival's the
  // descent's, wherever the two meet the cruise. An en-route ceiling under
  // the cruise altitude that lies before that top of descent but after the
  // top of a climb that keeps only the departure's restrictions belongs to
  // the descent, which must meet it: the descent is worked out again with
  // those ceilings. When the climb, with its own restrictions, then reaches
  // the cruise altitude only after that descent began, those ceilings are
  // the climb's after all.
  Stats run() {
    descend(kNoCeilingsBeforeTod);
    if (ceiling_under_cruise(0.0f, tod_from_origin())) {
      const float toc = departure_top_of_climb();
      if (toc != kNoTocDistance && ceiling_under_cruise(toc, tod_from_origin())) {
        const float toc_lat = v_.toc_lat, toc_lon = v_.toc_lon;
        descend(toc);
        climb(tod_from_origin());
        if (v_.toc_distance != kNoTocDistance && v_.toc_distance <= tod_from_origin()) return stats_;
        v_.toc_lat = toc_lat;
        v_.toc_lon = toc_lon;
        descend(kNoCeilingsBeforeTod);
      }
    }
    climb(tod_from_origin());
    return stats_;
  }

 private:
  // Feet of the 3-degree path over the great-circle distance of a leg.
  double leg_feet(int from, int to) {
    ++stats_.distance_calls;
    const auto a = at(from), b = at(to);
    // The distance times 5280 is a 32-bit product; the gradient makes it double.
    const float feet = calc_dist_course(r_.wpt_lat[a], r_.wpt_lon[a], r_.wpt_lat[b], r_.wpt_lon[b]) * 5280.0f;
    return feet * kPathGradient;
  }

  // The path from base b at altitude h up to the cruise altitude, plus every
  // leg after the base to the end of the route (the runway's too, so that the
  // path meets the base at the base): D grows by both, and the TOD position
  // follows.
  void path_from_base(int b, float h, double& d, float& tod_at) const {
    d += (in_.crz_alt - static_cast<double>(h)) / kPathGradient / kFeetPerNm;
    for (int i = b + 1; i <= r_.point_count; ++i) d += r_.leg_distance[at(i)];
    tod_at = static_cast<float>(r_.total_distance - d);
  }

  static constexpr float kNoCeilingsBeforeTod = std::numeric_limits<float>::infinity();

  float tod_from_origin() const { return static_cast<float>(r_.total_distance - v_.tod_distance); }

  // A point's ceiling: "at" and "at or below" their altitude, a window its
  // upper one; none for the other kinds.
  std::optional<double> ceiling(int i) const {
    const auto u = at(i);
    switch (r_.kind(i)) {
      case 'T':
      case 'B': return r_.wpt_alt1[u];
      case 'M': return std::max(r_.wpt_alt1[u], r_.wpt_alt2[u]);
      default: return std::nullopt;
    }
  }

  // An en-route ceiling under the cruise altitude on a point after `from`
  // and before `to`.
  bool ceiling_under_cruise(float from, float to) const {
    for (int i = 1; i < r_.point_count; ++i) {
      const float x = r_.cum_distance[at(i)];
      const auto c = ceiling(i);
      if (x > from && x < to && c && *c < in_.crz_alt && r_.procedure(i) == Procedure::EnRoute) return true;
    }
    return false;
  }

  // Whether a descent anchored at point i at altitude h begins after `from`.
  bool reachable_from_cruise(int i, float h, float from) const {
    double d = calc_descent_allowance(in_, h);
    float tod_at = 0;
    path_from_base(i, h, d, tod_at);
    return tod_at >= from;
  }

  // The stored prediction of a descent point, then the descent kind rule. An
  // "at or below" point that anchors the path is passed at its ceiling: the
  // path reaches it the allowance before the point and holds it there.
  void descent_point(int i, float& h) {
    const auto u = at(i);
    r_.predicted_altitude[u] = round_altitude(h);
    if (ceiling_anchor_[u] && r_.kind(i) == 'B') r_.predicted_altitude[u] = r_.wpt_alt1[u];
    descent_kind_rule(i, h);
  }

  // The descent kind rule after the point's prediction is stored.
  void descent_kind_rule(int i, float& h) {
    const auto u = at(i);
    const double a1 = r_.wpt_alt1[u], a2 = r_.wpt_alt2[u];
    switch (r_.kind(i)) {
      case 'N': r_.wpt_alt1[u] = round_altitude(h); break;
      case 'A':
        if (h <= a1) h = static_cast<float>(a1);
        break;
      case 'T':
        if (h != a1) h = static_cast<float>(a1);
        break;
      case 'B':
        if (h >= a1) h = static_cast<float>(a1);
        break;
      case 'M':
        // The path passes a window within it: clamped to its two altitudes.
        h = static_cast<float>(std::clamp(static_cast<double>(h), std::min(a1, a2), std::max(a1, a2)));
        break;
      default: break;
    }
  }

  // The walk back examines the constraints at or after the TOD, never a
  // departure's. Before the TOD a point is examined too when the path passes
  // over its ceiling there: an arrival's always; an en-route point's when it
  // lies after `ceilings_after` (the top of climb), unless the descent would
  // then begin before that top of climb: such a ceiling, and every en-route
  // one before it, is the climb's.
  void descend(float ceilings_after) {
    const int n = r_.point_count;
    ceiling_anchor_.reset();
    window_anchor_.reset();
    // The base is the gauge's reference point when no restriction anchors
    // the path: the arrival runway's point at its restriction (a route too
    // short to hold a runway leg takes the destination), else the
    // destination; without a restriction there, 1000 ft above the
    // destination, the target the gauge is handed.  The path reaches the
    // base the allowance before it, as at every anchor.
    const bool runway_base = in_.arr_rwy_state != 0 && n >= 2;
    const int b0 = runway_base ? n - 2 : n;
    int b = b0;
    float h = static_cast<float>(runway_base && r_.kind(b0) != 'N' ? r_.wpt_alt1[at(b0)] : r_.dest_elevation + 1000.0);
    double allowance = calc_descent_allowance(in_, h);
    double d = allowance;
    float tod_at = 0;
    path_from_base(b, h, d, tod_at);
    float base_h = h;  // the path's altitude at its anchor, level there from the allowance before it
    // A new anchor: the path from the cruise to it, its allowance (the
    // slow-down through 10000 ft is the anchor's when it lies under it).
    const auto anchor = [&](int i, float at_h) {
      h = at_h;
      b = i;
      base_h = h;
      ++stats_.reanchors;
      allowance = calc_descent_allowance(in_, h);
      d = allowance;
      path_from_base(b, h, d, tod_at);
    };

    for (int i = b - 1; i >= 0; --i) {
      h = static_cast<float>(h + leg_feet(i, i + 1));
      // Every restriction is judged on the path as flown, the one the gauge
      // flies to its anchor: level at the anchor's altitude from the
      // allowance before it, 3 degrees above it from there.
      const double flown = std::max<double>(base_h, h - allowance * kPathFeetPerNm);
      const float x = r_.cum_distance[at(i)];
      const auto top = ceiling(i);
      // Before the TOD the point is passed at the cruise level: a ceiling at
      // or above it holds nothing.
      const bool over = top && std::min<double>(flown, in_.crz_alt) > *top;
      const Procedure proc = r_.procedure(i);
      if (proc == Procedure::Departure) continue;
      // A hold at or after the top of descent under the cruise level is the
      // descent's target the gauge is handed: the path reaches its level
      // the allowance before its fix.  One whose arrival comes before the
      // top of descent is flown at the cruise level (the point is its fix,
      // below) and anchors nothing.
      if (const std::int32_t level = r_.hold_level(i);
          level > 0 && level < in_.crz_alt && x >= tod_at &&
          !(held_at_cruise(i) && tod_at - x > -descent_path::kHoldArrivalNm)) {
        anchor(i, static_cast<float>(level));
        continue;
      }
      const double a1 = r_.wpt_alt1[at(i)], a2 = r_.wpt_alt2[at(i)];
      if (x < tod_at && proc == Procedure::EnRoute) {
        if (!(over && x > ceilings_after)) continue;
        if (!reachable_from_cruise(i, static_cast<float>(r_.kind(i) == 'M' ? std::min(a1, a2) : a1),
                                   ceilings_after)) {
          ceilings_after = x;
          continue;
        }
      }
      if (x < tod_at && !over) continue;
      switch (r_.kind(i)) {
        case 'T': anchor(i, static_cast<float>(a1)); break;
        case 'M':
          // The gauge aims a descent that would pass outside a window at its
          // middle and passes through one the path crosses: so does the path.
          if (flown > std::min(a1, a2) && flown < std::max(a1, a2)) continue;
          window_anchor_.set(at(i));
          anchor(i, static_cast<float>((a1 + a2) / 2.0));
          break;
        case 'A':
          if (flown < a1) anchor(i, static_cast<float>(a1));
          break;
        case 'B':
          // Under its ceiling an "at or below" point is no anchor.
          if (!over) continue;
          ceiling_anchor_.set(at(i));
          anchor(i, static_cast<float>(a1));
          break;
        default: continue;
      }
    }

    int k = 0;
    for (int i = 0; i <= n; ++i)
      if (r_.cum_distance[at(i)] >= tod_at) {
        k = i;
        break;
      }
    const float back = course_back(r_, k);
    const float dk = r_.cum_distance[at(k)] - tod_at;
    v_.tod_distance = static_cast<float>(d);
    place(r_, k, back, dk, v_.tod_lat, v_.tod_lon);

    h = static_cast<float>(in_.crz_alt - static_cast<double>(dk) * kPathFeetPerNm);
    if (h < 0) h = 0;
    // The top of descent often lies on the leg into an anchor: its floor
    // holds there as on every later point.
    if (k <= n - 1) h = std::max(h, find_next_descent_constraint(r_, k));
    // Up to its anchor the path holds the anchor's altitude once there, as
    // the gauge levels at its target.
    if (k <= b) h = std::max(h, base_h);
    descent_point(k, h);
    for (int i = k + 1; i <= n - 1; ++i) {
      h = static_cast<float>(h - leg_feet(i - 1, i));
      const float floor = find_next_descent_constraint(r_, i);
      if (h < floor) h = floor;
      if (i <= b) h = std::max(h, base_h);
      descent_point(i, h);
    }
    descent_at_hold_exit();
    g_window_anchors = window_anchor_;
  }

  // Whether the hold at point i may be flown at the cruise level: its fix's
  // restriction does not hold it under it.
  bool held_at_cruise(int i) const {
    if (r_.hold_exits.empty()) return false;
    const auto u = at(i);
    switch (r_.kind(i)) {
      case 'T':
      case 'B': return r_.wpt_alt1[u] >= in_.crz_alt;
      case 'M': return std::max(r_.wpt_alt1[u], r_.wpt_alt2[u]) >= in_.crz_alt;
      default: return true;
    }
  }

  // A hold flown at the cruise level holds the descent back: a top of
  // descent after its arrival, in the hold or in its exit is where the
  // hold is left, its fix.  The points up to the fix are passed at the
  // cruise level (the hold's level with them); the path's predictions
  // after it stay as they are (the descent from there is the shallower).
  void descent_at_hold_exit() {
    const float tod_at = tod_from_origin();
    for (const RouteView::HoldExit& e : r_.hold_exits) {
      if (e.at < 1 || e.at >= r_.point_count || !held_at_cruise(e.at)) continue;
      const float fix_at = r_.cum_distance[at(e.at)];
      const double exit = descent_path::hold_exit_nm(e.inbound, e.next_leg, e.speed_kt, in_.crz_alt);
      if (!descent_path::top_of_descent_at_hold_exit(tod_at - fix_at, exit)) continue;
      v_.tod_distance = r_.total_distance - fix_at;
      v_.tod_lat = r_.wpt_lat[at(e.at)];
      v_.tod_lon = r_.wpt_lon[at(e.at)];
      for (int i = 1; i <= e.at; ++i) {
        const auto u = at(i);
        if (r_.cum_distance[u] < tod_at || r_.predicted_altitude[u] >= in_.crz_alt) continue;
        r_.predicted_altitude[u] = in_.crz_alt;
        if (r_.kind(i) == 'N') r_.wpt_alt1[u] = in_.crz_alt;
      }
      return;
    }
  }

  // The climb kind rule after the point's prediction is stored.
  static void climb_kind_rule(char kind, double a1, double a2, float& a) {
    switch (kind) {
      case 'A':
        if (a < a1) a = static_cast<float>(a1);
        break;
      case 'B':
        if (a > a1) a = static_cast<float>(a1);
        break;
      case 'T':
        if (a != a1) a = static_cast<float>(a1);
        break;
      case 'M':
        if (a < a1) a = static_cast<float>(a1);
        else if (a > a2) a = static_cast<float>(a1 + std::abs(a1 - a2) / 2.0);
        break;
      default: break;
    }
  }

  // The segment limit from point i: the next climb constraint, else CRZ ALT;
  // never above CRZ ALT. A restricted point flown to (j = i + 1) that caps
  // the climb itself ("at", "at or below", a window's middle) holds the
  // segment under it, so that the climb is level at its point.
  float limit_from(int i, float tod_at, bool own_cap) const {
    const float crz = static_cast<float>(in_.crz_alt);
    const float cap = find_next_climb_constraint(r_, i, tod_at);
    float limit = cap != 0.0f ? std::min(cap, crz) : crz;
    if (own_cap) {
      const auto u = at(i + 1);
      const double a1 = r_.wpt_alt1[u], a2 = r_.wpt_alt2[u];
      switch (r_.kind(i + 1)) {
        case 'T':
        case 'B': limit = std::min(limit, static_cast<float>(a1)); break;
        case 'M': limit = std::min(limit, static_cast<float>(a2 + (a1 - a2) / 2.0)); break;
        default: break;
      }
    }
    return limit;
  }

  // The second that passes a segment's limit ends level at it: the climb
  // never predicts a point above the ceiling that held it.
  static void level_at_limit(ClimbState& s, float before) {
    if (before < s.L && s.A > s.L) s.A = s.L;
  }

  // Where a climb that keeps only the departure's restrictions reaches the
  // cruise altitude; the route and the record stay as they are.
  float departure_top_of_climb() {
    const VnavPoints kept = v_;
    climb(-std::numeric_limits<float>::infinity());
    const float toc = v_.toc_distance;
    v_ = kept;
    return toc;
  }

  // The climb keeps the restrictions of the points before `tod_at`.
  void climb(float tod_at) {
    const int n = r_.point_count;
    const float crz = static_cast<float>(in_.crz_alt);
    ClimbState s;
    s.L = crz;
    s.A = static_cast<float>(r_.origin_elevation);
    s.X = 0;
    s.V = std::min(kSpeedBelowLimit, in_.tgt_clb_spd);
    const float clb_spd = in_.tgt_clb_spd;
    bool reached = false;
    // A climb that ends at once places its TOC at the origin, never at the
    // previous route's distance.
    v_.toc_distance = 0;
    s.S = ground_speed(c_, c_.tas(s.V, round_altitude(s.A)), 1, 0);

    // The climb ends at the last point: the point flown to is at most n.
    for (int i = 0; s.A < s.L && i + 1 <= n; ++i) {
      const int j = i + 1;
      const auto uj = at(j);
      const float end = r_.cum_distance[uj];
      if (reached) {
        r_.wpt_alt1[uj] = in_.crz_alt;
        r_.predicted_altitude[uj] = in_.crz_alt;
        continue;
      }
      const char kind = r_.kind(j);
      if (kind != 'N' && r_.climb_restriction(j, tod_at)) {
        if (kind == 'A' || kind == 'B' || kind == 'T' || kind == 'M') {
          s.L = limit_from(i, tod_at, true);
          const float before = s.A;
          if (s.A < kSpeedLimitAltitude && r_.wpt_alt1[uj] <= 10000) {
            calc_climb_step_below_10000(c_, s, end, i);
          } else if (s.A < kSpeedLimitAltitude) {
            calc_climb_step_below_10000(c_, s, end, i);
            s.S = ground_speed(c_, c_.tas(clb_spd, round_altitude(s.A)), j, i);
            s.V = clb_spd;
            calc_climb_step(c_, s, end, i);
          } else {
            s.V = clb_spd;
            calc_climb_step(c_, s, end, i);
          }
          level_at_limit(s, before);
          r_.predicted_altitude[uj] = round_altitude(s.A);
          climb_kind_rule(kind, r_.wpt_alt1[uj], r_.wpt_alt2[uj], s.A);
          s.L = crz;
        }
      } else {
        s.L = limit_from(i, tod_at, false);
        const float before = s.A;
        calc_climb_step_below_10000(c_, s, end, i);
        s.S = ground_speed(c_, c_.tas(clb_spd, round_altitude(s.A)), j, i);
        if (s.X < end && s.A < s.L) {
          s.V = clb_spd;
          calc_climb_step(c_, s, end, i);
        }
        level_at_limit(s, before);
        if (end < tod_at) r_.wpt_alt1[uj] = r_.predicted_altitude[uj] = round_altitude(s.A);
        s.L = crz;
      }
      if (s.A >= crz) {
        reached = true;
        v_.toc_distance = s.X;
      }
      if (s.A < crz && s.X < end) s.X = end;  // level to the point
    }

    if (s.A < crz) {
      v_.toc_distance = kNoTocDistance;
      return;
    }
    place_toc();
    for (int k = 0; k <= n; ++k) {
      const auto u = at(k);
      if (v_.toc_distance < r_.cum_distance[u] && r_.cum_distance[u] < tod_at && r_.kind(k) == 'N')
        r_.wpt_alt1[u] = r_.predicted_altitude[u] = in_.crz_alt;
    }
  }

  void place_toc() {
    const int n = r_.point_count;
    int m = -1;
    for (int i = 0; i <= n; ++i)
      if (r_.cum_distance[at(i)] > v_.toc_distance) {
        m = i;
        break;
      }
    if (m < 1) {
      // No point beyond the TOC (or the TOC before the origin): it lies on
      // the last point (on the origin).
      const int p = m < 0 ? n : 0;
      v_.toc_lat = r_.wpt_lat[at(p)];
      v_.toc_lon = r_.wpt_lon[at(p)];
      return;
    }
    const float course = fold(r_.leg_course[at(m)]);
    place(r_, m - 1, course, v_.toc_distance - r_.cum_distance[at(m - 1)], v_.toc_lat, v_.toc_lon);
  }

  const RouteView& r_;
  const Inputs& in_;
  VnavPoints& v_;
  Stats stats_;
  Context c_;
  // The "at or below" points and the windows the descent's path was
  // anchored at.
  std::bitset<kPlanPoints> ceiling_anchor_, window_anchor_;
};

}  // namespace

VnavPoints& vnav_record() { return g_vnav; }

bool descent_window_anchor(int k) { return k >= 0 && k < static_cast<int>(kPlanPoints) && g_window_anchors.test(at(k)); }

void clear_vnav_points() { g_vnav = VnavPoints{}; }

std::function<void()> keep_vnav_state() {
  return [points = g_vnav, anchors = g_window_anchors] {
    g_vnav = points;
    g_window_anchors = anchors;
  };
}

Stats calc_vnav_profile(const RouteView& r, const Inputs& in, const TasFunction& tas, VnavPoints& points) {
  return Profile(r, in, tas, points).run();
}

void calc_vnav_profile() {
  const TasFunction tas = program_tas();
  calc_vnav_profile(route_view(g_plan), program_inputs(), tas, g_vnav);
}

}  // namespace nc::vnav
