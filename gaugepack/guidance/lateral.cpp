#include "gaugepack/guidance/lateral.h"

#include <cmath>
#include <optional>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/guidance/lateral_route.h"
#include "gaugepack/guidance/params.h"

namespace gp {

LateralState lateral;

namespace {

using namespace lateral_route;

float turn_radius() {
  float r = (sim_sample.sim_tas + 25.0f) * 0.01f;
  if (!(r >= 2.25f)) r = 2.25f;
  if (r > 5.25f) r = 5.25f;
  lateral.turn_radius = r;
  return r;
}

void end_route(Blocks& b) {
  b.panel.set(pnl::vnav, 0);
  b.panel.set(pnl::lnav, 0);
  for (auto f : {prf::alt_hold, prf::spd_hold, prf::mach_hold, prf::alt_var, prf::vvi_var, prf::spd_var,
                 prf::vnav_mode, prf::hdg_hold})
    b.perf.set(f, 0);
  b.perf.set(prf::mach_var, 0.0f);
  b.perf.set(prf::hdg_var, 0.0f);
  fmc_mark_changed(BlockId::Panel, ChangeKind::Reread);
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
}

void publish_lead_point(Blocks& b) {
  b.plan.set(fp::vpt[fp::kVptLeadLat], lateral.lead_point[0]);
  b.plan.set(fp::vpt[fp::kVptLeadLon], lateral.lead_point[1]);
  fmc_mark_changed(BlockId::FlightPlan, ChangeKind::Reread);
}

}  // namespace

namespace lateral_route {

// The initial great-circle course (degrees true, 0 to 360) from a to b,
// exact.  The lead point travels by it: the guidance's own course formula
// takes the latitudes' sum unsigned, which turns courses south of the
// equator by a degree or more, and offsets nearly like latitudes, which
// turns a course of a few miles by most of a degree; either walked the lead
// point (and the aircraft behind it) off the leg pass by pass.
double exact_course(Point a, Point b) {
  const double k = kGuideDegToRad;
  const double p1 = a.lat * k, p2 = b.lat * k, dl = (static_cast<double>(b.lon) - a.lon) * k;
  const double c = std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
  return wrap_360(c / k);
}

// The lead point moved 0.25 nm from base toward a route point: out 2.25 nm,
// back 2 on the same great circle (the way back is the course from the far
// point to the base, not the reciprocal of the way out: the two differ by
// the meridians' convergence).
std::optional<Point> advanced_lead(Point base, Point toward) {
  const Point q = along(base, static_cast<float>(exact_course(base, toward)), 2.25f);
  if (!q.finite()) return std::nullopt;
  const Point p = along(q, static_cast<float>(exact_course(q, base)), 2.0f);
  if (!p.finite()) return std::nullopt;
  return p;
}

// Bank of a fly-by turn, and the bank the autopilot holds to close to the
// ground (below kLowBankHeightFt above it); the largest turn flown as a
// fly-by (sharedblocks/route_turn.h); the most a leg is intercepted at;
// seconds of rolling into a turn (lateral_route.h).
constexpr double kFlyByBankDeg = 25.0;
constexpr double kLowBankDeg = 15.0;
constexpr double kLowBankHeightFt = 1000.0;
constexpr double kInterceptDeg = 45.0;
// g in nautical miles per hour squared.
constexpr double kGravityNmH2 = 68625.0;

double speed_kt() { return std::fmax(sim_sample.sim_tas, sim_sample.sim_ground_speed); }

// The radius (nm) of the circle the aircraft turns on at the bank it can
// fly where it is.
double radius_at(double v) {
  const double bank = sim_sample.sim_height_agl < kLowBankHeightFt ? kLowBankDeg : kFlyByBankDeg;
  return v * v / (kGravityNmH2 * std::tan(bank * kGuideDegToRad));
}
double own_turn_radius() { return radius_at(speed_kt()); }

// The true track over the ground: the heading where the wind's drift is
// unknown.  The aircraft closes on a leg along its track, not its heading:
// judged by the heading, a crab into a crosswind of 20 degrees reads as
// closing on the leg (or opening from it) at 20 degrees, and the aircraft
// was held a few tenths of a mile beside the leg, downwind, for good.
//
// The route's legs and the hold read the drift wherever the aircraft flies
// (above kMinHeightAgl), at any airspeed: the direct leg's track has none
// below 100 kt indicated, an approach speed of the aircraft, and there 45
// kt across the leg is a crab of 25 degrees.  Read from the direct leg's
// track, a crab held at that speed was taken off the heading, and the
// aircraft flown as if its heading were its track: it closed on a short leg
// after a reversal at 20 degrees where it read 45, stood a tenth of a mile
// beside every leg downwind, and cut a fly-by's corner by half a mile.
double flown_track_mag() {
  const SimSample& s = sim_sample;
  if (!(s.sim_height_agl > kMinHeightAgl)) return s.sim_heading_mag;
  return wind_drift_track();
}

double track_true() {
  const double t = flown_track_mag() + sim_sample.sim_magvar;
  return std::isfinite(t) ? t : static_cast<double>(sim_sample.sim_heading_true);
}

// Where the aircraft stands to a leg: the leg's course, the distance off it
// (nm, positive right of it) and the angle at which the track closes on it
// (degrees, negative while it opens).
std::optional<Across> across(Point from, Point to) {
  const Leg l = leg(from, to);
  const Leg out = leg(from, aircraft());
  if (!l.finite() || !out.finite()) return std::nullopt;
  const double side = std::remainder(static_cast<double>(out.course) - l.course, 360.0);
  const double x = std::sin(side * kGuideDegToRad) * out.distance;
  const double h = std::remainder(track_true() - l.course, 360.0);
  return Across{l.course, x, x > 0.0 ? -h : h};
}

// A turn begun now onto the leg's course rolls out on the leg.
bool roll_out_now(const Across& a, double r) {
  if (!(a.closing > 0.0)) return false;
  const double roll_in = speed_kt() * kRollInSeconds / 3600.0 * std::sin(a.closing * kGuideDegToRad);
  return std::fabs(a.x) <= r * (1.0 - std::cos(a.closing * kGuideDegToRad)) + std::fmax(roll_in, 0.0);
}

// Onto the leg: an intercept of a radian per three quarters of a turn's
// radius off it, at most 45 degrees.  Close to the leg the aircraft closes
// on it in a turn's radius or so, without overshooting it: the autopilot's
// heading hold lags its target (half its bank per degree of error), about a
// fifth of the turn's radius at its largest bank, which three quarters of
// the radius per radian damps and no more (a softer gain leaves a short leg
// still closing on it, at a shallow angle, when the turn at its end
// begins).  A look-ahead of a few miles (the lead point's) would close 0.3
// NM at 4 degrees and take most of a short leg to settle on it.
constexpr double kConvergeRadii = 0.75;
double converge_course(const Across& a, double r) {
  const double angle = std::fmin(kInterceptDeg, std::fabs(a.x) / (kConvergeRadii * r) / kGuideDegToRad);
  return wrap_360(a.course + (a.x > 0.0 ? -angle : angle));
}

// Onto the leg the shorter way: its course when a turn now rolls out on it,
// else the intercept above.  The roll-out is a turn's, closing on the leg
// more steeply than the intercept by a few degrees: held on the leg, the
// heading and the intercept differ by a fraction of a degree, and taking
// the course there one second and the intercept the next toggled the
// whole-degree heading target every second or two.
constexpr double kRollOutBeyondDeg = 5.0;
double capture_course(const Across& a, double r) {
  const double intercept = std::fmin(kInterceptDeg, std::fabs(a.x) / (kConvergeRadii * r) / kGuideDegToRad);
  if (a.closing > intercept + kRollOutBeyondDeg && roll_out_now(a, r)) return a.course;
  return converge_course(a, r);
}

// The wind correction: the heading less the track the wind gives it.
double wind_correction() {
  const double track = flown_track_mag();
  return std::isfinite(track) ? wrap_360(static_cast<double>(sim_sample.sim_heading_mag) - track + 180.0) - 180.0 : 0.0;
}

// Where the aircraft stands to the active leg, by exact courses: the
// guidance's own formula turns the course to an aircraft a few miles from
// the leg's start by up to a degree, a few hundredths of a mile that the
// intercept would hold it off the leg by.  The course is the leg's own where
// the aircraft is, that of the great circle from the lead point on (from the
// active point back, once the lead point has reached it): a long leg's
// course at its start would hold the aircraft off it by the turn's radius
// times its change.
std::optional<Across> active_across(Point from, Point to) {
  auto active = across(from, to);
  if (!active) return std::nullopt;
  const double side = std::remainder(exact_course(from, aircraft()) - exact_course(from, to), 360.0);
  const double x = std::sin(side * kGuideDegToRad) * leg(from, aircraft()).distance;
  const Point lead{lateral.lead_point[0], lateral.lead_point[1]};
  const double course = leg(lead, to).distance > 2.0 * kPassStep ? exact_course(lead, to)
                                                                 : wrap_360(exact_course(to, from) + 180.0);
  if (std::isfinite(x) && std::isfinite(course)) {
    const double h = std::remainder(track_true() - course, 360.0);
    *active = Across{course, x, x > 0.0 ? -h : h};
  }
  return active;
}

// On the leg: close to it, the ground track along it.
constexpr double kOnLegNm = 0.05;
constexpr double kOnLegDeg = 5.0;
bool on_leg(const Across& a) {
  const double track = track_true();
  return std::fabs(a.x) <= kOnLegNm && std::isfinite(track) &&
         std::fabs(std::remainder(track - a.course, 360.0)) <= kOnLegDeg;
}

// Tracking along the leg beside it: the track along it as on it, a few
// tenths of a mile off it at most.  Whole-degree heading targets leave the
// aircraft closing on a leg at under a degree for miles, 0.07 NM off it at
// 300 kt: a turn begun there is the route's own turn, never a join.
constexpr double kBesideNm = 0.3;
bool beside_leg(const Across& a) {
  const double track = track_true();
  return std::fabs(a.x) <= kBesideNm && std::isfinite(track) &&
         std::fabs(std::remainder(track - a.course, 360.0)) <= kOnLegDeg;
}

// The aircraft's way along the leg to its end point (nm, negative past it).
double along_to_go(Point from, Point to) {
  const Leg in = leg(from, to), ahead = leg(aircraft(), to);
  if (!in.finite() || !ahead.finite()) return 0.0;
  return ahead.distance * std::cos((static_cast<double>(ahead.course) - in.course) * kGuideDegToRad);
}

// Still joining the leg, and on it before its end point: closing on it at
// an angle that reaches it (straight on, as the intercept flies) with the
// roll into the next turn still to come.
bool joins_before_point(const Across& a, double to_go) {
  if (on_leg(a) || !(a.closing >= 1.0)) return false;
  const double reach = std::fabs(a.x) / std::tan(std::fmin(a.closing, 89.0) * kGuideDegToRad);
  return reach + speed_kt() * kRollInSeconds / 3600.0 < to_go;
}

}  // namespace lateral_route

namespace {

constexpr double kSettleS = 30.0;
// Whether the leg after a reversal at the active point,
// the turn begun as the lead point reaches the point (a lead's distance
// before it), leaves room on that leg for the way back onto it at the
// intercept's 45 degrees (the turn's r (1 - cos(angle)) beyond it), half a
// minute on it and the fly-by at its end.
bool room_after_sharp_turn(const Blocks& b, const RouteIndex& idx, const Leg& out, double turn) {
  double room = out.distance - turn_radius() - speed_kt() * kSettleS / 3600.0;
  if (idx.current + 2 <= idx.last) {
    const Leg after = leg(route_point(b, idx.current + 1), route_point(b, idx.current + 2));
    if (after.finite()) {
      const double next_turn = std::fabs(turn_at(b, idx.current + 1));
      if (fly_by(next_turn)) room -= fly_by_start_nm(next_turn, after.course);
    }
  }
  return room >= own_turn_radius() * (1.0 - std::cos(turn * kGuideDegToRad));
}

// The turn at the active point waits where the leg to it is still being
// joined (a short leg after a reversal), so that the leg is joined before
// the turn at its end.  A turn too sharp for a fly-by begins before its
// point only once the aircraft is on the leg: a reversal as the lead point
// reaches the point, where the leg after it leaves room for that, reckoned
// over the ground in the wind of the moment (reckoned in still air, a
// reversal of 178 degrees begun two miles early rolled out that far along
// a leg of 5 NM and its tailwind's drift further, and came back onto the
// leg only as the turn at its end began; still air is the reckoning only
// where the wind's figures fly no turn), or where
// begun at the point the wind would swing it wider than in still air
// (lateral_reversal.cpp: as soon as begun then it swings no wider); a turn
// short of a reversal where the turn flown over the ground from there rolls
// out on the leg after it, nearer it than from the point
// (lateral_sharp_turn.cpp: begun as the lead point reached the point, a
// couple of miles before it whatever the turn's radius, a turn of 140
// degrees at an approach speed rolled out over a mile inside the leg after
// it and met the turn at that leg's end still closing on it).  Else it is
// flown from the point (begun a couple of miles before it, a reversal onto
// a short leg was flown over that leg itself, and came round beside the
// next point).  A fly-by begins once the aircraft is on the leg, or where
// it can no longer join it before the point.
// Whether a turn too sharp for a fly-by and short of a reversal at the
// active point begins now, with the lead point still short of the point:
// at the ground speed of a fast cruise its turn reaches further than the
// lead point's few miles (a turn of 122 degrees at 297 kt, begun as the
// lead point reached the point 3 NM before it, swung 1.8 NM beyond the leg
// after it: flown over the ground it was due 4.7 NM before the point).  The
// aircraft tracking along the leg, the turn begins where its turn flown over
// the ground in the wind rolls out on the leg after it (sharp_turn_due),
// asked only within the reach of such a turn: r (1 - cos(angle)) beyond
// the leg's line at the fastest ground speed, which the leg before closes
// on at sin(180 - angle) of its way, and the roll into it.  Only where the
// leg after it has room past the roll-out for half a minute settled on it
// and the fly-by at its end: a short leg after the turn (a pair of turns
// back and forth round it) is flown as before, the turn begun as the lead
// point reaches its point.  On the leg, not merely beside it: still
// settling onto a leg after a turn of 150 degrees, the aircraft would begin
// the next one before it had joined the leg between them.
bool sharp_turn_before_lead(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current + 1 >= idx.last) return false;
  const double turn = std::fabs(turn_at(b, idx.current));
  if (!std::isfinite(turn) || fly_by(turn) || turn >= kReversalDeg) return false;
  const auto active = active_across(from, to);
  if (!active || !on_leg(*active)) return false;
  const double k = kGuideDegToRad, v = speed_kt() + wind_kt();
  const double reach = radius_at(v) * (1.0 - std::cos(turn * k)) / std::sin((180.0 - turn) * k) + v * kRollInSeconds / 3600.0;
  const Leg ahead = leg(aircraft(), to);
  if (!ahead.finite() || ahead.distance > reach || along_to_go(from, to) <= 0.0) return false;
  const auto along = sharp_turn_due_along(b, idx, from, to);
  if (!along) return false;
  const Leg out = leg(to, route_point(b, idx.current + 1));
  if (!out.finite()) return false;
  double room = out.distance - *along - speed_kt() * kSettleS / 3600.0;
  if (idx.current + 2 <= idx.last) {
    const Leg after = leg(route_point(b, idx.current + 1), route_point(b, idx.current + 2));
    const double next_turn = std::fabs(turn_at(b, idx.current + 1));
    if (after.finite() && std::isfinite(next_turn)) {
      // A sharp turn there may begin as early as this one: its reach.
      room -= fly_by(next_turn) ? fly_by_start_nm(next_turn, after.course)
                                : radius_at(v) * (1.0 - std::cos(next_turn * k)) / std::fmax(std::sin((180.0 - next_turn) * k), 0.25);
    }
  }
  return room >= 0.0;
}

bool turn_waits(const Blocks& b, const RouteIndex& idx, Point from, Point to) {
  if (idx.current + 1 >= idx.last) return false;
  const Leg in = leg(from, to), out = leg(to, route_point(b, idx.current + 1));
  if (!in.finite() || !out.finite()) return false;
  const double to_go = along_to_go(from, to);
  const double turn = turn_at(b, idx.current);
  const auto active = active_across(from, to);
  if (!fly_by(turn)) {
    const bool short_of_point = to_go > speed_kt() * kRollInSeconds / 3600.0;
    if (!short_of_point || !active || !on_leg(*active)) return short_of_point;
    if (std::fabs(turn) >= kReversalDeg) {
      choose_reversal_way(b, idx, from, to);
      const std::optional<bool> fits = reversal_fits_now(b, idx, from, to);
      return !(fits ? *fits : room_after_sharp_turn(b, idx, out, turn)) && !reversal_due(b, idx, from, to);
    }
    return !sharp_turn_due(b, idx, from, to);
  }
  if (!active || on_leg(*active) || lateral.flyby_point == idx.current) return false;
  return joins_before_point(*active, to_go);
}

// A turn too sharp for a fly-by, latched as the route point is sequenced,
// is flown to the side the legs turn (the shorter way from the old leg's
// course to the new one), never the way the heading of the moment would
// suggest: after an intercept the heading can lie on the other side of the
// reversal, and a second turn that way would make a loop of the two.  The
// autopilot is led round 90 degrees at a time, so it cannot take the other
// way either, until the heading is within 90 degrees of the leg.
// Whether the turn is a fly-by (`by`) is read from the turn at the point,
// as everywhere; its side is the way chosen for it (turn_way: the legs'
// own, or the other way round a reversal too near 180 degrees to have a
// side of its own where the wind makes that way much the cheaper).
void latch_turn(std::int32_t point, bool by, int side) {
  lateral.turn_side = by ? 0 : side;
  lateral.turn_point = point;
}

double latched_course(std::int32_t point, double leg_course, double wanted) {
  if (lateral.turn_side == 0 || lateral.turn_point != point) return wanted;
  const double heading = sim_sample.sim_heading_true;
  if (std::fabs(std::remainder(heading - leg_course, 360.0)) <= 90.0) {
    lateral.turn_side = 0;
    return wanted;
  }
  // Degrees still to turn the latched way, 0 to 360.
  double to_go = std::fmod(lateral.turn_side * (wanted - heading), 360.0);
  if (to_go < 0.0) to_go += 360.0;
  if (to_go <= 90.0 || to_go >= 300.0) return wanted;
  return wrap_360(heading + lateral.turn_side * 90.0);
}

// A turn too sharp for a fly-by turns its angle and on past the leg's
// course to the intercept back onto the leg, and its heading further by the
// change of the crab: in a strong wind at approach speeds the three came to
// a loop (55 kt across 110 kt is a crab of 30 degrees either way).  The
// heading is turned one way at most the angle and kBeyondAngleDeg, counted
// from where the turn under way that way began: the intercept back is made
// shallower by what the crab takes, down to kLeastReturnDeg.  The budget
// ends once the heading comes back the other way, or the route moves on.
// It stays a couple of degrees inside the right angle beyond the angle that
// a loop begins at (the autopilot rolls out onto its target without going
// past it); every degree of it is intercept back onto the leg after a turn
// that swung far beyond it (a reversal of 150 degrees at 300 kt low down,
// 17 NM beyond the leg, joined it after 36 NM at 87 and not in 37 at 85).
//
// A turn begun from the intercept back onto a short leg before it (the
// leg not yet joined, the heading still off its course the far way or
// already coming back round to it the turn's way) has the rest of that
// intercept to turn first: counted on top of the budget, a turn of 135
// degrees after a leg of 4 NM in 30 kt turned 244 degrees one way, the
// last 45 of the intercept back onto the leg before and its own 199.  The
// budget holds all of it: what the heading has already turned that way,
// and the way from the track to the leg's course.
constexpr double kBeyondAngleDeg = 87.0;
constexpr double kLeastReturnDeg = 20.0;
constexpr double kTurnedBackDeg = 3.0;

void begin_turn_budget(std::int32_t point, bool by, double old_course, double new_course, int side) {
  // The turn's angle the way it is flown (a reversal flown the other way
  // round turns 360 less its own figure).
  const double own = std::remainder(new_course - old_course, 360.0);
  const double turn = side * own >= 0.0 ? own : side * (360.0 - std::fabs(own));
  lateral.budget_point = by || !std::isfinite(turn) ? -1 : point;
  lateral.budget_side = side;
  lateral.budget_limit = std::fabs(turn) + kBeyondAngleDeg;
  // The turn under way, where it goes this turn's way, is this turn's.
  const double under_way = side * lateral.under_way_turned;
  lateral.budget_turned = lateral.budget_peak = std::isfinite(under_way) && under_way > 0.0 ? under_way : 0.0;
  lateral.budget_heading = sim_sample.sim_heading_true;
}

// The turn under way, followed every step on the route's legs: the heading
// turned one way, ended where it comes back kTurnedBackDeg the other way
// from the most it went, or where the aircraft is on the active leg.
void follow_turn_under_way(bool on_active_leg) {
  const double heading = sim_sample.sim_heading_true;
  const double turned = std::remainder(heading - lateral.under_way_heading, 360.0);
  lateral.under_way_heading = heading;
  if (!std::isfinite(turned) || on_active_leg) {
    lateral.under_way_turned = lateral.under_way_peak = 0.0;
    return;
  }
  double& run = lateral.under_way_turned;
  double& peak = lateral.under_way_peak;
  run += turned;
  if (peak == 0.0 || (run * peak > 0.0 && std::fabs(run) > std::fabs(peak))) {
    peak = run;
  } else if (std::fabs(peak - run) >= kTurnedBackDeg) {
    run -= peak;
    peak = run;
  }
}

void follow_turn_budget(std::int32_t current) {
  if (lateral.budget_point < 0) return;
  if (lateral.budget_point != current) {
    lateral.budget_point = -1;
    return;
  }
  const double heading = sim_sample.sim_heading_true;
  lateral.budget_turned += lateral.budget_side * std::remainder(heading - lateral.budget_heading, 360.0);
  lateral.budget_heading = heading;
  lateral.budget_peak = std::fmax(lateral.budget_peak, lateral.budget_turned);
  if (lateral.budget_peak - lateral.budget_turned > kTurnedBackDeg) lateral.budget_point = -1;
}

// The heading to fly (true): `wanted`, or as far round the turn's way as
// its budget leaves, but never a shallower intercept back onto the leg of
// course `leg_course` than kLeastReturnDeg.
double within_turn_budget(double wanted, double leg_course) {
  if (lateral.budget_point < 0) return wanted;
  const double heading = sim_sample.sim_heading_true, side = lateral.budget_side;
  const double to_go = side * std::remainder(wanted - heading, 360.0);
  const double left = lateral.budget_limit - lateral.budget_turned;
  if (!std::isfinite(to_go) || to_go <= left) return wanted;
  const double least = leg_course + side * kLeastReturnDeg;
  const double least_to_go = side * std::remainder(least + crab_on(least) - heading, 360.0);
  return wrap_360(heading + side * std::fmax(left, std::fmin(to_go, least_to_go)));
}

// The side a turn at route point `point` already goes (a sharp turn's
// latch or its budget), 0 where none is held.
int turn_side_now(std::int32_t point) {
  if (lateral.track_turn_point == point) return lateral.track_turn_side;
  if (lateral.turn_side != 0 && lateral.turn_point == point) return lateral.turn_side;
  return lateral.budget_point == point ? lateral.budget_side : 0;
}

// Whether route point `to` lies ahead of the aircraft: the bearing to it
// within 90 degrees of the ground track.
bool ahead_of_track(Point to) {
  const double bearing = exact_course(aircraft(), to);
  return std::isfinite(bearing) && std::fabs(std::remainder(bearing - track_true(), 360.0)) < 90.0;
}

// The active point seen ahead, whatever the height and LNAV: only a point
// the aircraft has flown toward can be passed.
void note_point_ahead(Blocks& b) {
  const auto idx = route_index();
  if (idx && ahead_of_track(route_point(b, idx->current))) lateral.seen_ahead = idx->current;
}

// LNAV not engaged (before it is, after the take-off): each route point the
// aircraft flew toward is sequenced as it passes it (abeam or behind, within
// a turn's radius of it), the last one made active but never passed (the
// route ends with LNAV), so that LNAV engaged later flies the leg ahead.
// Left active, a point the climb-out passed (a first fix at the runway's
// end) was turned back to and looped round; a point never flown toward (a
// first leg back behind the runway) stays.  A hold is left alone.
void sequence_passed_points(Blocks& b) {
  if (b.perf.get(prf::holding) != 0) return;
  for (int pass = 0; pass < kLastRoutePoint; ++pass) {
    const auto idx = route_index();
    if (!idx || idx->current > idx->last - 1) return;
    // Flown toward: seen ahead, or past the point just sequenced and past
    // this one along the leg between them.
    const Point to = route_point(b, idx->current);
    if (idx->current != lateral.seen_ahead && !(pass > 0 && along_to_go(route_point(b, idx->current - 1), to) <= 0.0)) return;
    const std::int32_t kind = b.plan.get(fp::wpt(static_cast<std::size_t>(idx->current)).hold_flag);
    if (kind != 0 && kind != 1) return;
    const Leg ahead = leg(aircraft(), to);
    if (!ahead.finite() || ahead.distance > turn_radius() || ahead_of_track(to)) return;
    sequence_to(b, idx->current + 1);
    lateral.leg_point_state = 0;
    note_point_ahead(b);
  }
}

// The heading target in whole degrees, held until the wanted heading lies
// a quarter of a degree past the half-way mark to the next: on a leg the
// wanted heading sits still, and where it sits on a half degree (a drift of
// 11.54 degrees off a course of 90.05) plain rounding toggled the target
// between two headings every second or two, the aircraft rocking its wings
// along the whole leg.
constexpr double kTargetHoldDeg = 0.75;
double leg_heading_target(double wanted_true) {
  const double held = lateral.leg_target_true;
  if (std::isfinite(held) && std::fabs(std::remainder(wanted_true - held, 360.0)) < kTargetHoldDeg) return held;
  return lateral.leg_target_true = std::floor(wanted_true + 0.5);
}

// Held on a leg, the heading that tracks it (its course and the wind
// correction) lies between two whole degrees of the autopilot's magnetic
// target.  Close to the leg and tracking along it, the target is one of
// those two: the one that closes on the leg, kept until the aircraft has
// drifted a band's width past the leg the other way, and then the other.
// Rounding the intercept's heading instead (a degree per hundredth of a mile
// off the leg) changed the target a degree every quarter of a minute along
// the whole leg in a crosswind; within the band it changes once in the
// miles the drift of half a degree takes to cross it.
constexpr double kTrackBandNm = 0.02;
constexpr double kTrackZoneNm = 0.05;
constexpr double kTrackZoneDeg = 5.0;
constexpr double kNeutralDeg = 0.05;
bool held_on_leg(Blocks& b, const Across& a, double correction) {
  if (!(std::fabs(a.x) <= kTrackZoneNm)) return false;
  if (!(std::fabs(std::remainder(track_true() - a.course, 360.0)) <= kTrackZoneDeg)) return false;
  const double magvar = sim_sample.sim_magvar;
  const double needed = a.course + correction - magvar;
  if (!std::isfinite(needed)) return false;
  // Right of the leg (x positive) the lower heading closes on it.  A whole
  // degree within kNeutralDeg of the heading needed is taken either side
  // (in still air the leg's own course, a hair off a whole degree).
  const double lo = std::floor(needed + kNeutralDeg), hi = std::ceil(needed - kNeutralDeg);
  const double held = lateral.leg_target_true - magvar;
  const auto is = [held](double whole) { return std::isfinite(held) && std::fabs(std::remainder(held - whole, 360.0)) < 0.01; };
  double pick = a.x > 0.0 ? lo : hi;
  if (std::fabs(a.x) <= kTrackBandNm && (is(lo) || is(hi))) pick = is(lo) ? lo : hi;
  const double h = bring_below_360(pick);
  b.perf.set(prf::hdg_hold, 1);
  b.perf.set(prf::hdg_var, static_cast<float>(saturate_i32(h)));
  fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
  lateral.leg_target_true = pick + magvar;
  return true;
}

}  // namespace

void reset_leg_point_state() { lateral.leg_point_state = 0; }

void track_leg_step() {
  auto b = lateral_blocks();
  if (!b) return;
  if (const auto now = route_index()) {
    const auto active = active_across(route_point(*b, now->current - 1), route_point(*b, now->current));
    follow_turn_under_way(active && lateral.leg_point_state != 0 && on_leg(*active));
    follow_turn_budget(now->current);
  }
  for (int pass = 0; pass < kMaxLeadPasses; ++pass) {
    const auto idx = route_index();
    if (!idx) return;
    const Point to = route_point(*b, idx->current);
    const Point from = route_point(*b, idx->current - 1);
    const float radius = turn_radius();
    const float lead_distance = radius - 0.25f;

    if (lateral.leg_point_state == 0) {
      lateral.turn_side = 0;  // a fresh leg: no turn onto it carried over
      lateral.budget_point = -1;
      lateral.reverse_side = 0;
      lateral.track_turn_point = -1;
      lateral.joined_point = -1;
      lateral.unjoined_point = -1;
      lateral.flyby_point = -1;
      const Leg l = leg(from, to);
      if (!l.finite()) return;
      const Point p = along(from, static_cast<float>(exact_course(from, to)), radius);
      if (!p.finite()) return;
      lateral.lead_point[0] = p.lat;
      lateral.lead_point[1] = p.lon;
      lateral.leg_point_state = 1;
      publish_lead_point(*b);
      continue;
    }

    const Point lead{lateral.lead_point[0], lateral.lead_point[1]};
    const Leg to_target = leg(lead, to);
    const Leg to_lead = leg(aircraft(), lead);
    if (!to_target.finite() || !to_lead.finite()) return;
    // A lead point on the active point has no course of its own to it (the
    // distance formula gives two like points 45 degrees): the leg's is taken,
    // so that an aircraft abeam or past the point, however far off the leg,
    // finds it behind.
    const Leg route_leg = leg(from, to);
    const double lead_course = to_target.distance <= kPassStep && route_leg.finite() ? route_leg.course : to_target.course;
    const double rel = wrap_360(static_cast<double>(to_lead.course) - lead_course);
    // A turn flown from the track after a short leg not joined is done
    // once the aircraft is nearly on the next leg; until then, and while
    // the aircraft is on its way to it, its point stays active.
    const bool from_track = lateral.track_turn_point == idx->current || short_leg_unjoined(*b, *idx, from, to);
    const bool turned_onto_next = from_track ? track_turn_done(*b, *idx, to) : fly_by_passed(*b, *idx, from, to);
    const bool lead_ahead = to_lead.distance > lead_distance && (rel < 90.0 || rel > 270.0);
    const bool at_point = to_target.distance <= kPassStep;
    const bool sharp_early = lead_ahead && !from_track && !turned_onto_next && sharp_turn_before_lead(*b, *idx, from, to);
    if (!turned_onto_next && !sharp_early && (lead_ahead || (at_point && (from_track || turn_waits(*b, *idx, from, to) ||
                                                           straight_on_short_of(*b, *idx, from, to, lead_distance) ||
                                                           fly_by_not_begun(*b, *idx, from, to))))) {
      // Into the wind as on a direct leg: the course to the lead point plus
      // the wind correction (the heading less the track the wind gives it).
      // Without it a crosswind holds the aircraft off the leg, by the lead
      // distance times the tangent of the drift.  A turn too sharp for a
      // fly-by within its budget of heading.
      const double correction = wind_correction();
      const Steer steer = steering_course(*b, *idx, from, to, to_lead);
      const Leg active_leg = leg(from, to);
      const double course = latched_course(idx->current, active_leg.course, steer.course);
      const double wanted = course + correction;
      const double budgeted = within_turn_budget(wanted, active_leg.course);
      const double heading = steer.leg ? held_turn_heading(idx->current, *steer.leg, budgeted, turn_side_now(idx->current)) : budgeted;
      if (!steer.leg || course != steer.course || heading != wanted || !held_on_leg(*b, *steer.leg, correction))
        set_heading_target(*b, leg_heading_target(heading));
      return;
    }

    std::optional<Point> moved;
    if (turned_onto_next || at_point || sharp_early) {
      if (idx->current > idx->last - 1) {
        end_route(*b);
        return;
      }
      const std::int32_t next = idx->current + 1;
      const Leg new_leg = leg(to, route_point(*b, next));
      if (!new_leg.finite()) return;
      const bool by = fly_by(turn_at(*b, idx->current));
      sequence_to(*b, next);
      const double own = std::remainder(static_cast<double>(new_leg.course) - leg(from, to).course, 360.0);
      const int way = turn_way(*b, idx->current, own < 0.0 ? -1 : 1);
      latch_turn(next, by, way);
      begin_turn_budget(next, by, leg(from, to).course, new_leg.course, way);
      moved = advanced_lead(to, route_point(*b, next));
    } else {
      moved = advanced_lead(lead, to);
    }
    if (!moved) return;
    lateral.lead_point[0] = moved->lat;
    lateral.lead_point[1] = moved->lon;
    publish_lead_point(*b);
  }
}

float drift_track() {
  const SimSample& s = sim_sample;
  if (s.sim_airspeed < 100.0f) return s.sim_heading_mag;
  return static_cast<float>(lateral_route::wind_drift_track());
}

namespace lateral_route {

double wind_drift_track() {
  const SimSample& s = sim_sample;
  const double k = kGuideDegToRad;
  const double a = s.sim_heading_mag * k;
  double w_deg = static_cast<double>(s.sim_wind_direction) - s.sim_magvar;
  if (w_deg == 0.0) w_deg = 360.0;
  const double w = w_deg * k;
  const double speed = fmc_link.fmc_fs2002 != 0 ? s.sim_wind_speed * 0.5 : s.sim_wind_speed;
  // The wind's push across the heading, and the ground speed's part along
  // it (the ground speed already holds the wind's part along the heading:
  // taking that off it again, as the ground speed less the headwind, made a
  // 20-kt crosswind in an 80-kt headwind a drift of 24 degrees, not 10, and
  // held the aircraft a quarter of a mile beside its leg).
  const double g = s.sim_ground_speed;
  const double across = speed * std::sin(a - w);
  const double along = std::sqrt(std::fmax(g * g - across * across, 0.0));
  double t = std::fmod(std::atan2(across, along) + a, 6.28318) * kGuidePointRadToDeg;
  if (t < 0.0) t += 360.0;
  return t;
}

}  // namespace lateral_route

void direct_leg_step() {
  auto b = lateral_blocks();
  const auto idx = route_index();
  if (!b || !idx) return;
  const float radius = turn_radius();
  const Point target = route_point(*b, idx->current);
  lateral.direct_target[0] = target.lat;
  lateral.direct_target[1] = target.lon;
  lateral.leg_point_state = 1;

  const float track = drift_track();
  const Leg to_target = leg(aircraft(), target);
  if (!to_target.finite() || !std::isfinite(track)) return;
  if (to_target.distance <= radius) {
    if (idx->current <= idx->last - 1) {
      sequence_to(*b, idx->current + 1);
      lateral.leg_point_state = 0;
    } else {
      end_route(*b);
    }
    return;
  }
  double h = wrap_360(static_cast<double>(to_target.course) - sim_sample.sim_magvar);
  h = std::floor(wrap_360(h + (static_cast<double>(sim_sample.sim_heading_mag) - track)) + 0.5);
  // Only a compass heading is sent: a reading far out of range (which one
  // turn of wrapping leaves out of range) would not even fit the block's float.
  if (!(h >= 0.0 && h <= 360.0)) return;
  const auto heading = static_cast<float>(h);
  if (std::fabs(heading - lateral.last_direct_heading) > guidance_params.min_heading_change) {
    b->perf.set(prf::hdg_hold, 1);
    b->perf.set(prf::hdg_var, heading);
    fmc_mark_changed(BlockId::Performance, ChangeKind::Acknowledge);
    lateral.last_direct_heading = heading;
  }
}

void leg_deviation_step(std::int32_t to, std::int32_t from) {
  auto b = lateral_blocks();
  if (!b || to < 0 || to > kLastRoutePoint || from < -1 || from > kLastRoutePoint) return;
  const Point a = route_point(*b, from), z = route_point(*b, to);
  const Leg route_leg = leg(a, z);
  const Leg out = leg(a, aircraft());
  if (!route_leg.finite() || !out.finite()) return;
  constexpr double kRad = 0.017453277777777776;
  const double x = std::asin(std::sin(out.distance * 0.00029088796296296293) *
                             std::sin((static_cast<double>(out.course) - route_leg.course) * kRad)) *
                   3437.749674527867;
  const double m = bring_below_360(static_cast<double>(route_leg.course) - sim_sample.sim_magvar);
  if (!std::isfinite(x) || !std::isfinite(m)) return;
  const std::int32_t kind = b->plan.get(fp::wpt(static_cast<std::size_t>(to)).hold_flag);
  if (kind != 0 && kind != 1) return;
  b->change.set(chg::crs_deviation, kind == 0 ? static_cast<float>(x) : 0.0f);
  b->change.set(chg::crs, saturate_i32(m));
  fmc_link.change_pending = 1;
}

void lnav_leg_step() {
  auto b = lateral_blocks();
  if (!b || !sample_usable()) return;
  note_point_ahead(*b);
  if (sim_sample.sim_height_agl <= kMinHeightAgl) return;
  const std::int32_t lnav = b->panel.get(pnl::lnav);
  if (lnav == 0) {
    lateral.lnav_was_engaged = false;
    sequence_passed_points(*b);
    return;
  }
  if (lnav != 1) return;
  if (b->perf.get(prf::holding) != 0) {
    if (!lateral.lnav_was_engaged) lateral.hold_entry_ready = 0;
    hold_pattern_step();
    lateral.lnav_was_engaged = true;
    return;
  }
  const auto idx = route_index();
  if (!idx) return;
  if (!lateral.lnav_was_engaged) {
    lateral.leg_point_state = 0;
    lateral.leg_target_true = lateral.under_way_heading = std::numeric_limits<double>::quiet_NaN();
  }
  const std::int32_t kind = b->plan.get(fp::wpt(static_cast<std::size_t>(idx->current)).hold_flag);
  if (kind == 0) {
    track_leg_step();
  } else if (kind == 1) {
    lateral.leg_point_state = 0;
    direct_leg_step();
  }
  if (const auto now = route_index()) leg_deviation_step(now->current, now->current - 1);
  lateral.lnav_was_engaged = true;
}

}  // namespace gp
