/*
 * Computes the geometry of a holding pattern and of the path that enters it. build_hold takes a
 * record whose fix, inbound course, turn, speed, altitude and leg length are already set, and lays
 * out the corners from a width interpolated by speed and altitude. It then classifies the entry
 * from the course flown into the fix, and calc_hold_points writes the matching entry path into the
 * same record in g_holds. Last, it exports the points and queues the changes. Courses are in
 * degrees and distances in NM, and left patterns mirror right ones by flipping the sign of each
 * offset.
 */
#include "navcomputer/pages/terminal/hold_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/holds.h"
#include "navcomputer/route/recompute.h"

namespace nc {

namespace {

struct Point {
  float lat = 0, lon = 0;
};

// The point `distance` NM from `from` along `course`.
Point along(Point from, float course, double distance) {
  // The latitude comes first because the longitude calculation takes the new latitude as input.
  const auto d = static_cast<float>(distance);
  const float lat = calc_point_lat(from.lat, course, d);
  return {lat, calc_point_lon(from.lat, from.lon, course, lat, d)};
}

float normalized(double course) {
  auto c = static_cast<float>(course);
  // Wraps by a single turn, enough for the offsets used here: an inbound course of 0 to 360 plus
  // or minus at most 315.
  return normalize_heading(c);
}

// The pattern-width curves of the reference altitudes: a x^2 + b x + c with
// x = (speed - 210) / 10 + 1.
struct WidthCurve {
  double altitude, a, b, c;
};
constexpr std::array<WidthCurve, 4> kWidthCurves = {{
    {5000, 0.0125, 0.175, 3.0125},
    {15000, 0.025, 0.25, 3.725},
    {25000, -0.0187, 0.625, 4.6438},
    {30000, 0.0125, 0.475, 5.6625},
}};

// At 210 knots x is 1, so the 5000 ft curve gives 0.0125 + 0.175 + 3.0125 = 3.2.
double curve(std::size_t k, double x) {
  const WidthCurve& w = kWidthCurves[k];
  return w.a * x * x + w.b * x + w.c;
}

// C lies in the sector from lo to hi, wrapping through north when lo is
// not below hi.
bool in_sector(float c, float lo, float hi) { return lo < hi ? (lo <= c && c < hi) : (c >= lo || c < hi); }

// The smaller angle between two courses, 0 to 180.
double course_difference(double a, double b) {
  // For 350 and 10 the raw difference of 340 folds to 20. A non-finite input yields infinity,
  // which the length search can never accept as a match or as an improvement.
  double d = std::fmod(std::fabs(a - b), 360.0);
  if (d > 180.0) d = 360.0 - d;
  return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
}

HoldRecord* record(std::int16_t index) {
  if (index < 0 || index >= static_cast<std::int16_t>(kHoldRecords)) return nullptr;
  return &g_holds[static_cast<std::size_t>(index)];
}

void set_entry_point(HoldRecord& h, std::size_t k, Point p) {
  h.entry_lat[k] = p.lat;
  h.entry_lon[k] = p.lon;
}

// The array keeps its three latitudes first and its three longitudes after them, so point k uses
// elements k and 3 + k.
void set_guide_point(HoldRecord& h, std::size_t k, Point p) {
  h.guide_pts[k] = p.lat;
  h.guide_pts[3 + k] = p.lon;
}

// The parallel entry: a turn at the fix onto the outbound course on the
// non-holding side, the outbound leg, a turn of 225 degrees onto the
// intercept course, and a 45-degree turn onto the inbound course 15 seconds
// before the fix.
void parallel_points(HoldRecord& h, float c, float inbound, bool right, Point fix, float width, float altitude,
                     float speed) {
  const double r = static_cast<double>(width) / 2.0;
  const double i = inbound;
  h.entry_last = 5.0f;
  set_entry_point(h, 0, fix);

  // The angle turned from the arrival course to the outbound course. It may come out as 360 minus
  // that angle, which does no harm: 290 and 70 give the same chord and the same q of 55.
  float d = std::fabs(inbound - c - 180.0f);
  normalize_heading(d);
  Point p1 = fix;
  if (d != 0.0f && d != 360.0f) {
    const double rad = static_cast<double>(d) * nav_pi / 180.0;
    // Chord of the turn by the law of cosines: with r = 2 and 90 degrees it is about 2.83. The
    // floor of zero keeps a rounding error from reaching the square root as a negative.
    const double k = std::sqrt(std::max(0.0, 2 * r * r - 2 * r * r * std::cos(rad)));
    const double q = std::fabs(90.0 - static_cast<double>(d) / 2.0);
    p1 = along(fix, normalized(right ? i - 90 - q : i + 90 + q), k);
  }
  set_entry_point(h, 1, p1);

  // Clamped before the integer cast, because converting an out-of-range or non-finite value is
  // undefined.
  const double alt = std::isfinite(altitude) ? std::clamp<double>(std::nearbyint(altitude), -2.0e9, 2.0e9) : 0.0;
  const float tas = calc_tas_from_ias(speed, static_cast<std::int32_t>(alt));
  // Distance flown in 15 seconds: 1 NM at 240 knots true airspeed.
  const double s = static_cast<double>(tas) / 60.0 / 60.0 * 15.0;
  const Point p5 = along(fix, normalized(i - 180), s);
  const double k45 = std::sqrt(std::max(0.0, 2 * r * r - 2 * r * r * std::cos(nav_pi / 4)));
  // Worked backwards from point 5. The turn runs from i - 45 to i in a right-hand hold, so its
  // chord points along i - 22.5 and the reverse is i + 157.5.
  const Point p4 = along(p5, normalized(right ? i + 157.5 : i - 157.5), k45);
  set_entry_point(h, 4, p4);
  set_entry_point(h, 5, p5);

  // For a right-hand hold with inbound 90 these are 270, 180, 135 and 45: fly west, turn left
  // about a centre to the south, and roll out heading northeast.
  const float out = normalized(right ? i - 180 : i + 180);
  const float centre_side = normalized(right ? i - 270 : i + 270);
  const float roll_out = normalized(right ? i - 315 : i + 315);
  const float intercept = normalized(right ? i - 45 : i + 45);

  // The outbound leg grows until the roll-out point lies on the intercept
  // course to entry point 4; a geometry that never gets there within the
  // step limit keeps the closest length.
  auto try_length = [&](double e) {
    // Each trial overwrites entry points 2 and 3 and the guide point 10 NM past the leg's end, so
    // the last call decides what the record holds.
    const Point p2 = along(p1, out, e);
    const Point centre = along(p2, centre_side, r);
    const Point p3 = along(centre, roll_out, r);
    set_entry_point(h, 2, p2);
    set_entry_point(h, 3, p3);
    set_guide_point(h, 2, along(p1, out, e + 10.0));
    const DistCourse dc = dist_course(p3.lat, p3.lon, p4.lat, p4.lon);
    return course_difference(dc.course, intercept);
  };
  double best_length = 0, best_diff = std::numeric_limits<double>::infinity();
  for (int step = 0; step < kParallelSearchSteps; ++step) {
    const double e = step * kParallelSearchStep;
    const double diff = try_length(e);
    // The first length within 5 degrees wins, even if a longer one would fit better; its points
    // are already stored.
    if (diff < 5.0) return;
    if (diff < best_diff) best_diff = diff, best_length = e;
  }
  // Runs the best length again, since the record still holds the points of the final step. If no
  // trial gave a finite difference, the length is 0.
  try_length(best_length);
}

}  // namespace

// Changes its argument in place by at most one turn. Both 0 and 360 pass through unchanged, so
// callers can meet either form of north.
float normalize_heading(float& course) noexcept {
  if (course < 0) course += 360.0f;
  if (course > 360) course -= 360.0f;
  return course;
}

// Interpolates linearly between the two nearest curves: 210 knots at 10000 ft lies halfway between
// 3.2 and 4.0, giving 3.6. Below 5000 or above 30000 ft, t leaves 0 to 1 and the end pair is
// extrapolated, so sea level gives 2.8. An altitude out of range or a non-finite result returns 0.
float calc_hold_pattern_factor(float speed, std::int32_t altitude) noexcept {
  if (altitude < -9999 || altitude > 99999) return 0.0f;
  const auto x = static_cast<double>((speed - 210.0f) / 10.0f + 1.0f);
  std::size_t lo = 0;
  double t = 0;
  if (altitude <= 15000) {
    lo = 0, t = (altitude - 5000) / 10000.0;
  } else if (altitude <= 25000) {
    lo = 1, t = (altitude - 15000) / 10000.0;
  } else {
    lo = 2, t = (altitude - 25000) / 5000.0;
  }
  const double low = curve(lo, x), high = curve(lo + 1, x);
  const auto f = static_cast<float>(low + t * (high - low));
  return std::isfinite(f) ? f : 0.0f;
}

std::int16_t calc_hold_entry(float c, float i, std::string_view turn) noexcept {
  const bool right = turn == "R";
  if (!right && turn != "L") return kEntryNone;
  // p is the reciprocal of the inbound course; q and s bound the other sectors. With inbound 90
  // and right turns, p = 270, q = 200 and s = 20: parallel from 270 to 20, teardrop from 200 to
  // 270, direct from 20 to 200. Each sector includes its lower bound and excludes its upper, so a
  // boundary course gets one entry.
  const float p = i < 180 ? i + 180 : i - 180;
  float q = 0, s = 0;
  if (right) {
    q = i < 250 ? i + 110 : i - 250;
    s = i <= 70 ? i + 290 : i - 70;
  } else {
    q = i <= 110 ? i + 250 : i - 110;
    s = i < 290 ? i + 70 : i - 290;
  }
  std::int16_t entry = kEntryNone;
  if (right ? in_sector(c, p, s) : in_sector(c, s, p)) entry = kEntryParallel;
  if (right ? in_sector(c, q, p) : in_sector(c, p, q)) entry = kEntryTeardrop;
  if (right ? in_sector(c, s, q) : in_sector(c, q, s)) entry = kEntryDirect;
  return entry;
}

void calc_hold_points(float course_to_fix, float inbound, std::int16_t entry_type, float fix_lat, float fix_lon,
                      std::string_view turn, float width, float altitude, float speed, std::int16_t index) {
  HoldRecord* h = record(index);
  if (!h) return;
  const Point fix{fix_lat, fix_lon};
  const bool right = turn == "R";
  if (entry_type == kEntryParallel) {
    parallel_points(*h, course_to_fix, inbound, right, fix, width, altitude, speed);
  } else if (entry_type == kEntryTeardrop) {
    // The last entry point in use; the teardrop leaves points 3 to 5 of the record untouched.
    h->entry_last = 2.0f;
    set_entry_point(*h, 0, fix);
    const double i = inbound;
    const float teardrop = normalized(right ? i + 150 : i - 150);
    const float out = normalized(right ? i + 180 : i - 180);
    // cos times tan of 30 degrees is sin 30, so the length is twice the width. Flown 30 degrees
    // off the outbound course, a width of 4 gives 8 NM and ends 4 NM to the side.
    const double length = width / std::cos(nav_pi / 6) / std::tan(nav_pi / 6);
    set_entry_point(*h, 1, along(fix, teardrop, length));
    set_guide_point(*h, 2, along(fix, teardrop, length + 10.0));
    set_entry_point(*h, 2, along(fix, out, length));
  } else {
    // Straight in: no path before the fix, and nothing left of an earlier
    // teardrop or parallel entry.
    h->entry_last = 0.0f;
    for (std::size_t k = 0; k < h->entry_lat.size(); ++k) set_entry_point(*h, k, fix);
    set_guide_point(*h, 2, fix);
  }
}

void build_hold(std::int16_t& index) {
  HoldRecord* hp = record(index);
  if (!hp) return;
  HoldRecord& h = *hp;
  const std::string_view turn = h.turn_dir.view();
  const bool right = turn == "R";
  const float inbound = hold_true_inbound(h);
  const double i = inbound;
  const float h1 = normalized(right ? i + 90 : i - 90);
  const float h2 = normalized(right ? i + 180 : i - 180);
  const float h3 = normalized(right ? i + 270 : i - 270);
  // The margin of 0.75 widens the interpolated figure: 3.6 becomes 4.35 NM.
  const double width = calc_hold_pattern_factor(h.tgt_spd, h.hold_alt) + 0.75;

  const Point fix{h.fix_lat, h.fix_lon};
  // Guide points 0 and 1 lie 10 NM beyond the ends of the inbound and outbound legs, on the same
  // courses; the entry calculation sets guide point 2.
  set_guide_point(h, 0, along(fix, inbound, 10.0));
  const Point c1 = along(fix, h1, width);
  const Point c2 = along(c1, h2, h.leg_dist);
  set_guide_point(h, 1, along(c1, h2, static_cast<double>(h.leg_dist) + 10.0));
  const Point c3 = along(c2, h3, width);
  h.c1_lat = c1.lat, h.c1_lon = c1.lon;
  h.c2_lat = c2.lat, h.c2_lon = c2.lon;
  h.c3_lat = c3.lat, h.c3_lon = c3.lon;

  // The course flown into the fix, true like the inbound course it is
  // compared with; a fix off the route counts as straight in.
  float course_to_fix = inbound;
  if (h.plan_index >= 0 && h.plan_index <= static_cast<std::int16_t>(kLastPlanIndex)) {
    const float leg = g_plan.leg_course[static_cast<std::size_t>(h.plan_index)];
    // fmod comes first because normalized removes just one turn: 725 becomes 5.
    if (std::isfinite(leg)) course_to_fix = normalized(std::fmod(static_cast<double>(leg), 360.0));
  }
  h.entry_type = calc_hold_entry(course_to_fix, inbound, turn);
  calc_hold_points(course_to_fix, inbound, h.entry_type, h.fix_lat, h.fix_lon, turn, static_cast<float>(width),
                   static_cast<float>(h.hold_alt), h.tgt_spd, index);

  // Exported last, because the record is complete only after calc_hold_points has written the
  // entry path.
  export_hold_points();
  g_flight_plan_export.set(blocks::flight_plan::num_hold_pt, static_cast<std::int32_t>(g_hold_count));
  g_change_export.set(blocks::change::fltplan_change, 2);
  add_change("FLTP", "hold_pt");
  add_change("FLTP", "num_hold_pt");
  add_change("CHNG", "fltplan_change");
}

}  // namespace nc
