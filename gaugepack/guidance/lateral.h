#pragma once
// The lateral guidance of the link cycle: the active waypoint, the lead
// point on track legs, direct legs with drift correction, holds from the
// arrival to the exit, and the active leg's course and cross-track distance.
// hold_arrival_step, lnav_leg_step and reset_leg_point_state are declared in
// gaugepack/fmclink/guidance_steps.h.

#include <cstdint>
#include <limits>

namespace gp {

struct LateralState {
  bool lnav_was_engaged = false;
  std::int32_t leg_point_state = 0;  // 0: the lead point is to be placed on the active leg
  float lead_point[2] = {0, 0};      // latitude, longitude
  float turn_radius = 0;
  float direct_target[2] = {0, 0};
  float last_direct_heading = 0;
  std::int32_t hold_entry_ready = 0;
  std::int32_t hold_entry_type = 0;  // 1 parallel, 2 teardrop, 3 direct
  std::int32_t hold_segment = 0;     // 0 to the fix, 1 entry leg, 2 outbound, 4 inbound
  float hold_carrot[2] = {0, 0};
  std::int32_t hold_toward_flag = 0;
  std::int32_t hold_saved_point = 0;
  std::int32_t hold_after_entry = 0;  // the inbound leg joined from the entry, not the outbound leg
  // The entry path the gauge laid out itself (the heading's entry is not the
  // one the FMC drew): entry points 1 and 2 and guide point 2, as latitude,
  // longitude pairs.
  bool hold_own_entry = false;
  float hold_entry_points[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  // A turn too sharp for a fly-by is flown to the side the route turns:
  // -1 left, 1 right, 0 none; for the leg to route point turn_point only.
  std::int32_t turn_side = 0;
  std::int32_t turn_point = -1;
  // The active point last seen ahead of the aircraft (the bearing to it
  // within 90 degrees of the track), on the ground too: with LNAV not
  // engaged it is sequenced once it lies abeam or behind (-1: none).
  std::int32_t seen_ahead = -1;
  // The heading a turn too sharp for a fly-by may turn one way: for the leg
  // to route point budget_point (-1: none), its side (-1 left, 1 right), its
  // limit and the degrees turned its way so far (the most of them too), and
  // the heading last seen (true).
  std::int32_t budget_point = -1;
  std::int32_t budget_side = 0;
  double budget_limit = 0, budget_turned = 0, budget_peak = 0, budget_heading = 0;
  // The turn under way on the route's legs: the heading turned one way
  // (positive right) since it last came back the other way or the aircraft
  // was last on the active leg, the most of it, and the heading last seen
  // (true; NaN: none yet).
  double under_way_turned = 0, under_way_peak = 0;
  double under_way_heading = std::numeric_limits<double>::quiet_NaN();
  // A heading target far round from the heading, turned to one way: the
  // side (-1 left, 1 right, 0 none) held for the leg to route point
  // reverse_point until the heading is within a right angle of the target.
  std::int32_t reverse_side = 0;
  std::int32_t reverse_point = -1;
  // After a turn too sharp for a fly-by onto a short leg: the route point
  // whose leg the aircraft was on (-1: none), and the route point whose
  // turn is flown from the aircraft's track, not joined to the leg before
  // it (-1: none), and its side (-1 left, 1 right).
  std::int32_t joined_point = -1;
  std::int32_t unjoined_point = -1;  // the route point whose leg it was found not joining
  std::int32_t track_turn_point = -1;
  std::int32_t track_turn_side = 0;
  // A reversal too near 180 degrees to have a side of its own, flown the
  // way that costs less over the ground: the route point it turns at (-1:
  // none), the courses of the legs into and out of it it was chosen for,
  // and its side (-1 left, 1 right).
  std::int32_t way_point = -1;
  std::int32_t way_side = 0;
  double way_in = 0, way_out = 0;
  // The route point whose fly-by has begun from on the active leg (-1:
  // none): its turn is flown through, not dropped for that leg because the
  // turn itself now closes on it from beside it.
  std::int32_t flyby_point = -1;
  // The whole-degree heading target (true) last set on a leg; NaN: none.
  double leg_target_true = std::numeric_limits<double>::quiet_NaN();
};

extern LateralState lateral;

// Lead point passes one track-leg call may make (0.25 nm each); the lead
// point keeps its place when they run out and the next cycle goes on.
inline constexpr int kMaxLeadPasses = 400;

void track_leg_step();
void direct_leg_step();
void hold_pattern_step();
void leg_deviation_step(std::int32_t to, std::int32_t from);
// The hold entry for the heading (degrees true): 1 parallel, 2 teardrop,
// 3 direct.  A turn direction other than 1 (left) is taken as right turns.
std::int32_t hold_entry_sector(float heading, float inbound_course, std::int32_t turn_direction);
// The magnetic ground track the wind gives the present heading (degrees).
float drift_track();

}  // namespace gp
