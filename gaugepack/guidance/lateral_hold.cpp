// Holds: the arrival at the hold fix, the entry for the heading, and the
// pattern flown segment by segment to the exit.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/guidance/ground_turn.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/lateral_route.h"
#include "sharedblocks/descent_path.h"

namespace gp {

namespace {

using namespace lateral_route;

constexpr float kHoldLead = 1.5f;    // nm
constexpr float kCarrotStep = 1.0f;  // nm
constexpr int kMaxHoldPasses = 8;    // segment changes one call may make

struct Sector {
  std::int32_t type;
  float start, end;  // offsets from the inbound course, clockwise, start included
};
// Per turn direction (0 right, 1 left).
constexpr Sector kEntrySectors[2][3] = {
    {{1, 180.0f, 290.0f}, {2, 110.0f, 180.0f}, {3, 290.0f, 110.0f}},
    {{1, 70.0f, 180.0f}, {2, 180.0f, 250.0f}, {3, 250.0f, 70.0f}},
};

bool in_sector(double heading, double start, double end) {
  start = std::fmod(start, 360.0);
  end = std::fmod(end, 360.0);
  if (start <= end) return heading >= start && heading < end;
  return heading >= start || heading < end;  // through 0: up to 360 included
}

// Where a hold segment's points come from.
enum class HoldRef { Fix, Aircraft, Corner1, Corner2, Corner3, Entry1, Entry2, Guide0, Guide1, Guide2, Inbound };
struct SegmentPoints {
  std::int32_t segment, entry_type;  // entry type 0: any
  HoldRef target, base, check;
};
constexpr SegmentPoints kHoldSegments[] = {
    {0, 0, HoldRef::Fix, HoldRef::Aircraft, HoldRef::Fix},
    {1, 2, HoldRef::Guide2, HoldRef::Fix, HoldRef::Entry1},
    {1, 1, HoldRef::Guide2, HoldRef::Entry1, HoldRef::Entry2},
    {2, 0, HoldRef::Guide1, HoldRef::Corner1, HoldRef::Corner2},
    {4, 0, HoldRef::Inbound, HoldRef::Corner3, HoldRef::Fix},
};

const SegmentPoints* segment_points(std::int32_t segment, std::int32_t entry_type) {
  for (const SegmentPoints& s : kHoldSegments)
    if (s.segment == segment && (s.entry_type == 0 || s.entry_type == entry_type)) return &s;
  return nullptr;
}

std::optional<Point> own_entry(int k) {
  if (!lateral.hold_own_entry) return std::nullopt;
  return Point{lateral.hold_entry_points[k][0], lateral.hold_entry_points[k][1]};
}

Point hold_point(const Blocks& b, const fp::HoldPt& h, HoldRef ref, std::int32_t current, std::int32_t holding) {
  auto at = [&b](blocks::F32<BlockId::FlightPlan> lat, blocks::F32<BlockId::FlightPlan> lon) {
    return Point{b.plan.get(lat), b.plan.get(lon)};
  };
  switch (ref) {
    case HoldRef::Fix: return at(h.corner_lat[0], h.corner_lon[0]);
    case HoldRef::Aircraft: return aircraft();
    case HoldRef::Corner1: return at(h.corner_lat[1], h.corner_lon[1]);
    case HoldRef::Corner2: return at(h.corner_lat[2], h.corner_lon[2]);
    case HoldRef::Corner3: return at(h.corner_lat[3], h.corner_lon[3]);
    case HoldRef::Entry1: return own_entry(0).value_or(at(h.entry_lat[1], h.entry_lon[1]));
    case HoldRef::Entry2: return own_entry(1).value_or(at(h.entry_lat[2], h.entry_lon[2]));
    case HoldRef::Guide0: return at(h.guide_lat[0], h.guide_lon[0]);
    case HoldRef::Guide1: return at(h.guide_lat[1], h.guide_lon[1]);
    case HoldRef::Guide2: return own_entry(2).value_or(at(h.guide_lat[2], h.guide_lon[2]));
    case HoldRef::Inbound:
      return holding == 2 ? route_point(b, current) : at(h.guide_lat[0], h.guide_lon[0]);
  }
  return {};
}

// The pattern's turns: 1 right, -1 left.
int racetrack_side(std::int32_t turn_direction) { return turn_direction == 1 ? -1 : 1; }

std::int32_t next_segment(std::int32_t segment, std::int32_t entry_type, std::int32_t holding) {
  switch (segment) {
    case 0: return entry_type == 3 ? 2 : 1;
    case 1:
    case 2: return 4;
    default: return holding == 2 ? -1 : 2;  // -1: the hold ends
  }
}

// The racetrack's two legs as flown: the inbound leg on the inbound course
// to the fix, and the outbound leg beside it at the diameter of the
// aircraft's own turn (at its bank, at the speed of the moment), from abeam
// the fix for the leg's length.  Each end is one turn of 180 degrees that
// rolls out on the next leg; the corners the FMC draws lie as far apart as
// its pattern width, which is wider than the turn at the ATR's speeds: flown
// to, each end of the pattern was two turns with a straight between them.
constexpr double kPiTurn = 3.14159265358979323846;  // a half turn, radians

struct RacetrackLeg {
  Point on;            // a point of the leg
  double course = 0;   // true
  Point check;         // the leg ends where this lies abeam
  int side = 0;        // the way a turn onto it goes: 1 right, -1 left, 0 the shorter way
};

std::optional<RacetrackLeg> racetrack_leg(const Blocks& b, const fp::HoldPt& h, std::int32_t segment) {
  const Point fix{b.plan.get(h.corner_lat[0]), b.plan.get(h.corner_lon[0])};
  const Point guide{b.plan.get(h.guide_lat[0]), b.plan.get(h.guide_lon[0])};
  const Point c1{b.plan.get(h.corner_lat[1]), b.plan.get(h.corner_lon[1])};
  const Point c2{b.plan.get(h.corner_lat[2]), b.plan.get(h.corner_lon[2])};
  const double inbound = exact_course(fix, guide);
  const Leg outbound_leg = leg(c1, c2);
  if (!fix.finite() || !std::isfinite(inbound) || !outbound_leg.finite()) return std::nullopt;
  const int side = racetrack_side(b.plan.get(h.turn_dir));
  RacetrackLeg l;
  if (segment == 4) {
    l.on = fix;
    l.course = inbound;
    l.check = fix;
    // Back from a parallel entry, on the side away from the pattern, the
    // inbound leg is joined turning toward the pattern.
    l.side = lateral.hold_after_entry != 0 && lateral.hold_entry_type == 1 ? -side : side;
    return l;
  }
  // In wind each end's turn drifts across the inbound course by the wind's
  // part across it over the turn's time: the outbound leg begins where the
  // first turn ends and slants to where the second must begin to roll out
  // on the inbound leg (the crew's extra drift correction outbound).
  const SimSample& sm = sim_sample;
  const double tas = sm.sim_tas;
  const double r = radius_at(tas);
  const double toward = wrap_360(inbound + 90.0 * side);
  const double wind = fmc_link.fmc_fs2002 != 0 ? sm.sim_wind_speed * 0.5 : sm.sim_wind_speed;
  const double across_kt = wind * std::cos((static_cast<double>(sm.sim_wind_direction) + 180.0 - toward) * kGuideDegToRad);
  double drift = tas > 1.0 ? across_kt * kPiTurn * r / tas : 0.0;
  if (!std::isfinite(drift) || !(r > 0.0)) drift = 0.0;
  drift = std::clamp(drift, -0.75 * r, 0.75 * r);
  l.on = along(fix, static_cast<float>(toward), static_cast<float>(2.0 * r + drift));
  const Point end_abeam = along(fix, static_cast<float>(wrap_360(inbound + 180.0)), outbound_leg.distance);
  l.check = along(end_abeam, static_cast<float>(toward), static_cast<float>(2.0 * r - drift));
  if (!l.on.finite() || !l.check.finite()) return std::nullopt;
  l.course = exact_course(l.on, l.check);
  l.side = side;
  if (!std::isfinite(l.course)) return std::nullopt;
  return l;
}

// The outbound leg goes on past its end while the aircraft stands nearer
// the inbound course than the end's turn needs (the leg's end): a turn
// begun there would roll out beyond the inbound course, away from the
// pattern.  After a direct entry the turn at the fix onto the outbound leg
// rolls out short of it (a turn's radius times the cosine of the
// arrival's angle to the inbound course), and a minute's leg is too short
// to close on it.  Beyond its end the leg runs parallel to the inbound
// course at the end's width; none once the aircraft stands on it, nor
// past a second leg's length (the turn then begun as before).
constexpr double kWideEnoughNm = 0.05;

double beside_inbound(const Blocks& b, const fp::HoldPt& h, Point p) {
  const Point fix{b.plan.get(h.corner_lat[0]), b.plan.get(h.corner_lon[0])};
  const Point guide{b.plan.get(h.guide_lat[0]), b.plan.get(h.guide_lon[0])};
  const double toward = exact_course(fix, guide) + 90.0 * racetrack_side(b.plan.get(h.turn_dir));
  const Leg out = leg(fix, p);
  return std::cos((exact_course(fix, p) - toward) * kGuideDegToRad) * out.distance;
}

std::optional<RacetrackLeg> outbound_extension(const Blocks& b, const fp::HoldPt& h, const RacetrackLeg& l) {
  const double needs = beside_inbound(b, h, l.check);
  const double stands = beside_inbound(b, h, aircraft());
  if (!std::isfinite(needs) || !std::isfinite(stands) || stands >= needs - kWideEnoughNm) return std::nullopt;
  const Point fix{b.plan.get(h.corner_lat[0]), b.plan.get(h.corner_lon[0])};
  const Point guide{b.plan.get(h.guide_lat[0]), b.plan.get(h.guide_lon[0])};
  const Point c1{b.plan.get(h.corner_lat[1]), b.plan.get(h.corner_lon[1])};
  const Point c2{b.plan.get(h.corner_lat[2]), b.plan.get(h.corner_lon[2])};
  RacetrackLeg on = l;
  on.on = l.check;
  on.course = wrap_360(exact_course(fix, guide) + 180.0);
  const double past = std::cos((exact_course(l.check, aircraft()) - on.course) * kGuideDegToRad) * leg(l.check, aircraft()).distance;
  if (!std::isfinite(on.course) || !(past < leg(c1, c2).distance)) return std::nullopt;
  return on;
}

// Onto a racetrack leg: round the pattern's way (90 degrees ahead of the
// heading, which the autopilot's heading hold cannot take the other way)
// while the track is more than a right angle off the leg, then the capture
// the route's legs use, into the wind.
void steer_racetrack(Blocks& b, const RacetrackLeg& l) {
  // Beside the leg by exact courses (the guidance's own formula is a
  // degree or more off a few miles out, which the capture would hold the
  // aircraft off the leg by).
  const Leg out = leg(l.on, aircraft());
  const double side_deg = std::remainder(exact_course(l.on, aircraft()) - l.course, 360.0);
  const double off = std::remainder(track_true() - l.course, 360.0);
  const double x = out.distance > 0.0f ? std::sin(side_deg * kGuideDegToRad) * out.distance : 0.0;
  if (!std::isfinite(x) || !std::isfinite(off)) return;
  const Across a{l.course, x, x > 0.0 ? -off : off};
  if (l.side != 0 && std::fabs(off) > 90.0) {
    set_heading_target(b, wrap_360(static_cast<double>(sim_sample.sim_heading_true) + 90.0 * l.side));
    return;
  }
  set_heading_target(b, wrap_360(capture_course(a, own_turn_radius()) + wind_correction()));
}

// The hold's turns over the ground, on a plane of miles around the fix:
// where a turn begun now goes, the wind carrying it, and how far beside the
// inbound course (positive on the pattern's side) a place lies.
constexpr double kTurnRollInS = 2.5;  // straight while the bank comes in

struct HoldPlane {
  Point fix;
  double inbound = 0;  // true
  int side = 1;        // the pattern's side of the inbound course: 1 right
  ground_turn::Place at(Point p) const {
    const double east = std::remainder(static_cast<double>(p.lon) - fix.lon, 360.0) * std::cos(fix.lat * kGuideDegToRad) * 60.0;
    return {east, (static_cast<double>(p.lat) - fix.lat) * 60.0, 0.0};
  }
  double beside(const ground_turn::Place& p) const {
    const double i = inbound * kGuideDegToRad;
    return side * (p.east * std::cos(i) - p.north * std::sin(i));
  }
  double along(const ground_turn::Place& p) const {
    const double i = inbound * kGuideDegToRad;
    return p.east * std::sin(i) + p.north * std::cos(i);
  }
};

std::optional<HoldPlane> hold_plane(const Blocks& b, const fp::HoldPt& h) {
  const Point fix{b.plan.get(h.corner_lat[0]), b.plan.get(h.corner_lon[0])};
  const Point guide{b.plan.get(h.guide_lat[0]), b.plan.get(h.guide_lon[0])};
  const double inbound = exact_course(fix, guide);
  if (!fix.finite() || !std::isfinite(inbound)) return std::nullopt;
  return HoldPlane{fix, inbound, racetrack_side(b.plan.get(h.turn_dir))};
}

// The turn begun now, the `side` way, until its track is the inbound course.
std::vector<ground_turn::Place> turn_from_here(const HoldPlane& plane, int side) {
  const SimSample& s = sim_sample;
  const double wind = fmc_link.fmc_fs2002 != 0 ? s.sim_wind_speed * 0.5 : s.sim_wind_speed;
  const ground_turn::Air a = ground_turn::air(s.sim_tas, radius_at(s.sim_tas), s.sim_wind_direction, wind);
  return ground_turn::fly_turn(a, plane.at(aircraft()), s.sim_heading_true, side, kTurnRollInS, plane.inbound);
}

// A direct entry from the pattern's side, across the inbound course: the
// turn at the fix onto the outbound leg, the pattern's way round, first
// swings on across the inbound course away from the pattern (by a turn's
// radius times one less the cosine of the arrival's angle to it, and the
// wind's drift), and a turn begun before the fix cuts the route's leg into
// it.  The turn begins where the two share what each allows (a leg flown
// within 0.3 nm, the pattern's side left by no more than half a mile): once
// the leg's cut at the fix, as a share of its allowance, is no more than
// the swing beyond the inbound course as a share of its own, and goes on
// round, the fix passed, onto the outbound leg.
// Fast and steeply across (70 degrees at 280 kt true, or a wind pushing
// across), no turn at the bank's limit keeps within both: the half mile is
// the pattern's, so there the turn begins once it swings beyond by no more
// than kBeyondAimNm (0.15 nm to spare for the roll's timing and the
// wind's changes), the fix then passed within half a mile of the leg into
// it, no further.  Where the leg's 0.3 nm keeps the swing under that
// aim, the shares decide as before.
// Arrivals within a few degrees of the inbound course swing beyond it by
// hundredths of a mile: flown to the fix.
constexpr double kLegCutAllowedNm = 0.3;
constexpr double kBeyondAllowedNm = 0.5;
constexpr double kBeyondAimNm = 0.35;
constexpr double kLegCutMostNm = 0.5;
constexpr double kArrivalAngleLeastDeg = 10.0;

bool direct_turn_begins(const Blocks& b, const HoldPlane& plane, std::int32_t current, double off) {
  const double r = radius_at(sim_sample.sim_tas);
  if (std::fabs(off) < kArrivalAngleLeastDeg || !(leg(aircraft(), plane.fix).distance <= 2.0 * r + 1.0)) return false;
  const std::vector<ground_turn::Place> path = turn_from_here(plane, plane.side);
  const ground_turn::Place from = plane.at(route_point(b, current - 1));
  const double from_nm = std::hypot(from.east, from.north);
  if (path.empty() || !(from_nm > 0.0) || !std::isfinite(from_nm)) return false;
  // The route's leg into the fix: its direction, and the distance off it.
  const double de = -from.east / from_nm, dn = -from.north / from_nm;
  const auto cut = [&](const ground_turn::Place& p) { return std::fabs(p.east * dn - p.north * de); };
  double beyond = 0.0, nearest = 1e9, cut_there = 0.0;
  const auto see = [&](const ground_turn::Place& p) {
    beyond = std::fmax(beyond, -plane.beside(p));
    const double d = std::hypot(p.east, p.north);
    if (d < nearest) nearest = d, cut_there = cut(p);
  };
  for (const ground_turn::Place& p : path) see(p);
  // Rolled out on the inbound course short of the fix: on along it to the fix.
  const ground_turn::Place& end = path.back();
  if (plane.along(end) < 0.0) {
    const double i = plane.inbound * kGuideDegToRad, x = plane.beside(end) * plane.side;
    see({x * std::cos(i), -x * std::sin(i), end.track});
  }
  if (!(beyond > 0.0)) return false;
  if (cut_there / kLegCutAllowedNm <= beyond / kBeyondAllowedNm) return true;
  return beyond >= kBeyondAimNm && cut_there > kLegCutAllowedNm && cut_there <= kLegCutMostNm;
}

// A direct entry's way to the fix: its track to the fix (the heading to
// it drifts off the route's leg in a crosswind, onto a curve that meets
// the fix from further round), and from the pattern's side across the
// inbound course the turn onto the outbound leg begun before it (above).
void direct_to_fix(Blocks& b, const fp::HoldPt& h, float course_to_fix, std::int32_t current) {
  const auto plane = hold_plane(b, h);
  if (plane) {
    const double off = std::remainder(track_true() - plane->inbound, 360.0);
    const bool away = std::isfinite(off) && off * plane->side < 0.0 && std::fabs(off) < 90.0;
    if (lateral.leg_point_state == 2 || (away && direct_turn_begins(b, *plane, current, off))) {
      lateral.leg_point_state = 2;
      set_heading_target(b, wrap_360(static_cast<double>(sim_sample.sim_heading_true) + 90.0 * plane->side));
      return;
    }
  }
  set_heading_target(b, wrap_360(static_cast<double>(course_to_fix) + wind_correction()));
}

// A teardrop's leg goes on past its check point while a turn begun now
// onto the inbound course would roll out beyond it, away from the pattern
// (the wind carrying the turn across it), and the leg still takes the
// aircraft toward the pattern's side: the turn begins where it rolls out
// on the course.  A parallel entry's outbound leg runs beside the inbound
// course; going on along it changes nothing.
constexpr double kRollOutBeyondNm = 0.1;
constexpr double kEntryLegTowardPattern = 0.25;  // of the distance flown
constexpr float kEntryLegMostNm = 20.0f;         // from the fix

bool entry_leg_goes_on(Blocks& b, const fp::HoldPt& h, Point target) {
  const auto plane = hold_plane(b, h);
  if (!plane) return false;
  const int join = lateral.hold_entry_type == 1 ? -plane->side : plane->side;
  const double toward = std::sin((track_true() - plane->inbound) * kGuideDegToRad) * plane->side;
  if (!(toward > kEntryLegTowardPattern) || !(leg(plane->fix, aircraft()).distance < kEntryLegMostNm)) return false;
  const std::vector<ground_turn::Place> path = turn_from_here(*plane, join);
  if (path.empty() || !(plane->beside(path.back()) < -kRollOutBeyondNm)) return false;
  const Leg on = leg(aircraft(), target);
  if (!on.finite()) return false;
  set_heading_target(b, wrap_360(static_cast<double>(on.course) + wind_correction()));
  return true;
}

void exit_hold(Blocks& b, std::int32_t last) {
  b.perf.set(prf::holding, 0);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Reread);
  b.change.set(chg::hold_status, 5);
  b.plan.set(fp::cur_hold, fp::kNoHold);
  if (lateral.hold_saved_point <= last - 1) {
    sequence_to(b, lateral.hold_saved_point + 1);
    lateral.leg_point_state = 0;
    lateral.hold_toward_flag = 0;
  } else {
    b.panel.set(pnl::vnav, 0);
    b.panel.set(pnl::lnav, 0);
    fmc_mark_changed(BlockId::Panel, ChangeKind::Reread);
    fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Reread);
  }
}

// The entry the FMC drew (on the map) and built the entry path of: a
// parallel entry's path ends at point 5, a teardrop's at point 2, and a
// direct entry has none (every entry point the fix).  The heading at the
// arrival may lie a few degrees into the next sector (the wind's drift,
// the great circle's course at the fix): the entry flown is the one drawn,
// whose points the others' segments would steer to as garbage.  None when
// the record carries no entry.
constexpr float kFixSameDeg = 1e-4f;
std::optional<std::int32_t> drawn_entry(const Blocks& b, const fp::HoldPt& h) {
  const float last = b.plan.get(h.entry_last);
  if (last == 5.0f) return 1;
  if (last == 2.0f) return 2;
  const Point fix{b.plan.get(h.corner_lat[0]), b.plan.get(h.corner_lon[0])};
  const Point e0{b.plan.get(h.entry_lat[0]), b.plan.get(h.entry_lon[0])};
  if (last == 0.0f && fix.finite() && std::fabs(e0.lat - fix.lat) < kFixSameDeg && std::fabs(e0.lon - fix.lon) < kFixSameDeg &&
      (fix.lat != 0.0f || fix.lon != 0.0f))
    return 3;
  return std::nullopt;
}

// The entry path for the heading's entry when the FMC drew another (its
// points are for that one): laid out as the FMC lays out its own, from the
// fix, the inbound course and the pattern's width (fix to the first
// corner) and leg (first to second corner).  A teardrop's leg 30 degrees
// off the outbound course, twice the width long; a parallel entry's
// outbound leg on the other side, begun where the turn at the fix from the
// heading ends, the pattern's leg long.  The direct entry needs none.
void lay_out_entry(const Blocks& b, const fp::HoldPt& h, std::int32_t type, float heading) {
  lateral.hold_own_entry = false;
  const std::optional<std::int32_t> drawn = drawn_entry(b, h);
  if (type == 3 || (drawn && *drawn == type)) return;
  const Point fix{b.plan.get(h.corner_lat[0]), b.plan.get(h.corner_lon[0])};
  const Point c1{b.plan.get(h.corner_lat[1]), b.plan.get(h.corner_lon[1])};
  const Point c2{b.plan.get(h.corner_lat[2]), b.plan.get(h.corner_lon[2])};
  const Leg width = leg(fix, c1), pattern_leg = leg(c1, c2);
  if (!fix.finite() || !width.finite() || !pattern_leg.finite() || !(width.distance > 0.0f)) return;
  const double i = b.plan.get(h.inbound_course);
  const bool right = b.plan.get(h.turn_dir) != 1;
  const float out = static_cast<float>(wrap_360(i + 180.0));
  Point e1, e2, g2;
  if (type == 2) {
    const float teardrop = static_cast<float>(wrap_360(right ? i + 150.0 : i - 150.0));
    const float length = 2.0f * width.distance;
    e1 = along(fix, teardrop, length);
    g2 = along(fix, teardrop, length + 10.0f);
    e2 = along(fix, out, length);
  } else {
    const double r = width.distance / 2.0;
    const double d = std::fabs(std::remainder(i - heading - 180.0, 360.0)) * kGuideDegToRad;
    const double chord = std::sqrt(std::max(0.0, 2.0 * r * r * (1.0 - std::cos(d))));
    const double q = std::fabs(90.0 - d / kGuideDegToRad / 2.0);
    e1 = chord > 0.0 ? along(fix, static_cast<float>(wrap_360(right ? i - 90.0 - q : i + 90.0 + q)), static_cast<float>(chord)) : fix;
    e2 = along(e1, out, pattern_leg.distance);
    g2 = along(e1, out, pattern_leg.distance + 10.0f);
  }
  if (!e1.finite() || !e2.finite() || !g2.finite()) return;
  const Point points[3] = {e1, e2, g2};
  for (int k = 0; k < 3; ++k) {
    lateral.hold_entry_points[k][0] = points[k].lat;
    lateral.hold_entry_points[k][1] = points[k].lon;
  }
  lateral.hold_own_entry = true;
}

}  // namespace

std::int32_t hold_entry_sector(float heading, float inbound_course, std::int32_t turn_direction) {
  // 360 is north, as 0 is.
  double h = heading;
  if (h < 0.0 || h >= 360.0) h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
  const auto& sectors = kEntrySectors[turn_direction == 1 ? 1 : 0];
  for (const Sector& s : sectors)
    if (in_sector(h, static_cast<double>(inbound_course) + s.start, static_cast<double>(inbound_course) + s.end))
      return s.type;
  return 3;
}

void hold_arrival_step() {
  auto b = lateral_blocks();
  if (!b || !sample_usable()) return;
  if (b->plan.get(fp::cur_hold) == fp::kNoHold) return;
  const std::optional<int> hold = fmc_active_hold();
  const auto idx = route_index();
  if (!hold || !idx) return;
  if (sim_sample.sim_height_agl <= kMinHeightAgl) return;
  const fp::HoldPt h = fp::hold_pt(static_cast<std::size_t>(*hold));
  const std::int32_t holding = b->perf.get(prf::holding);
  if (holding == 0) {
    const std::int32_t speed = b->plan.get(h.speed);
    float radius = std::fabs(sim_sample.sim_airspeed - static_cast<float>(speed)) * 0.1f;
    if (!(radius >= descent_path::kHoldArrivalNm)) radius = static_cast<float>(descent_path::kHoldArrivalNm);
    const Leg to_fix = leg(aircraft(), hold_point(*b, h, HoldRef::Fix, idx->current, holding));
    if (!to_fix.finite() || to_fix.distance > radius) return;
    b->perf.set(prf::holding, 1);
    b->change.set(chg::hold_status, 1);
    lateral.hold_saved_point = idx->current;
    b->perf.set(prf::spd_var, speed);
    b->perf.set(prf::spd_hold, 1);
    lateral.hold_entry_ready = 0;
    fmc_mark_changed(BlockId::Performance, ChangeKind::Reread);
    return;
  }
  if (holding == 2 && b->change.get(chg::hold_status) != 4) {
    b->change.set(chg::hold_status, 3);
    fmc_link.change_pending = 1;
  }
}

void hold_pattern_step() {
  auto b = lateral_blocks();
  const std::optional<int> hold = fmc_active_hold();
  const auto idx = route_index();
  if (!b || !hold || !idx) return;
  const fp::HoldPt h = fp::hold_pt(static_cast<std::size_t>(*hold));
  const SimSample& s = sim_sample;
  if (lateral.hold_entry_ready == 0) {
    lateral.hold_entry_type = hold_entry_sector(s.sim_heading_true, b->plan.get(h.inbound_course), b->plan.get(h.turn_dir));
    lay_out_entry(*b, h, lateral.hold_entry_type, s.sim_heading_true);
    lateral.hold_entry_ready = 1;
    lateral.leg_point_state = 0;
    lateral.hold_segment = 0;
    lateral.hold_after_entry = 0;
  }
  for (int pass = 0; pass < kMaxHoldPasses; ++pass) {
    const std::int32_t holding = b->perf.get(prf::holding);
    if (lateral.hold_segment == 2 || lateral.hold_segment == 4) {
      const auto l = racetrack_leg(*b, h, lateral.hold_segment);
      if (!l) return;
      const Leg to_check = leg(aircraft(), l->check);
      if (!to_check.finite()) return;
      const double q = wrap_360(static_cast<double>(s.sim_heading_true) - to_check.course);
      if (q < 45.0 || q > 315.0) lateral.hold_toward_flag = 1;
      if (!(lateral.hold_toward_flag == 1 && q >= 90.0 && q <= 270.0)) {
        steer_racetrack(*b, *l);
        return;
      }
      if (lateral.hold_segment == 2) {
        if (const auto on = outbound_extension(*b, h, *l)) {
          steer_racetrack(*b, *on);
          return;
        }
      }
      lateral.leg_point_state = 0;
      lateral.hold_toward_flag = 0;
      lateral.hold_after_entry = 0;
      const std::int32_t next = next_segment(lateral.hold_segment, lateral.hold_entry_type, holding);
      if (next < 0) {
        exit_hold(*b, idx->last);
        return;
      }
      lateral.hold_segment = next;
      continue;
    }
    const SegmentPoints* seg = segment_points(lateral.hold_segment, lateral.hold_entry_type);
    if (seg == nullptr) return;
    const Point t = hold_point(*b, h, seg->target, idx->current, holding);
    const Point base = hold_point(*b, h, seg->base, idx->current, holding);
    const Point check = hold_point(*b, h, seg->check, idx->current, holding);
    if (lateral.leg_point_state == 0) {
      const Point c = lateral.hold_segment == 0 ? t : base;
      lateral.hold_carrot[0] = c.lat;
      lateral.hold_carrot[1] = c.lon;
      lateral.leg_point_state = 1;
    }
    const Point carrot{lateral.hold_carrot[0], lateral.hold_carrot[1]};
    Leg to_target = leg(carrot, t);
    if (to_target.distance <= 0.1f) to_target.course = s.sim_heading_true;
    const Leg base_leg = leg(base, t);
    const Leg to_carrot = leg(aircraft(), carrot);
    const Leg to_check = leg(aircraft(), check);
    if (!to_target.finite() || !base_leg.finite() || !to_carrot.finite() || !to_check.finite()) return;
    const double rel = wrap_360(static_cast<double>(to_carrot.course) - to_target.course);
    const double q = wrap_360(static_cast<double>(s.sim_heading_true) - to_check.course);
    if (q < 45.0 || q > 315.0) lateral.hold_toward_flag = 1;
    const bool complete = lateral.hold_toward_flag == 1 && q >= 90.0 && q <= 270.0;
    const bool carrot_ahead = to_carrot.distance > kHoldLead && (rel < 90.0 || rel > 270.0);

    if (!complete) {
      if (!carrot_ahead && (q < 90.0 || q > 270.0)) {
        const Point moved = along(carrot, base_leg.course, kCarrotStep);
        if (moved.finite()) {
          lateral.hold_carrot[0] = moved.lat;
          lateral.hold_carrot[1] = moved.lon;
        }
      }
      if (lateral.hold_segment == 0 && lateral.hold_entry_type == 3) {
        direct_to_fix(*b, h, to_carrot.course, idx->current);
        return;
      }
      // Every entry's way to the fix is its track to the fix (the route's
      // leg into it), the wind's drift taken out; the other segments fly
      // their headings.
      const double drift = lateral.hold_segment == 0 ? wind_correction() : 0.0;
      set_heading_target(*b, wrap_360(static_cast<double>(to_carrot.course) + drift));
      return;
    }
    if (lateral.hold_segment == 1 && entry_leg_goes_on(*b, h, t)) return;
    lateral.leg_point_state = 0;
    lateral.hold_toward_flag = 0;
    const std::int32_t next = next_segment(lateral.hold_segment, lateral.hold_entry_type, holding);
    if (next < 0) {
      exit_hold(*b, idx->last);
      return;
    }
    lateral.hold_after_entry = lateral.hold_segment == 1 ? 1 : 0;
    lateral.hold_segment = next;
  }
}

}  // namespace gp
