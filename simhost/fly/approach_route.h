#pragma once
// The approach crew's reading of the route and the panel (the crew is
// approach.h): the constraints still ahead, the join onto the final course,
// the distance still to fly, and the advisory display's texts.

#include <optional>
#include <string>
#include <vector>

#include "simhost/fly/flight_file.h"
#include "simhost/fly/flight_log.h"

namespace fly {

// An altitude constraint's floor and its point's distance from the
// threshold along the route.
struct ConstraintAhead {
    double floor_ft = 0, nm = 0;
    bool at = false;  // an "at" restriction: to be crossed at its altitude, not above
    // The constraint before it on the route, where the step down to it
    // begins: its floor and its point's distance from the threshold (none:
    // no constraint ahead before it).
    std::optional<double> before_ft{}, before_nm{};
};

// The highest floor of the altitude constraints (at, at or above, a
// window's lower altitude) still ahead of the aircraft, to the point
// `last`: from the active point on, and the point just sequenced while it
// is not yet abeam (a fly-by point is sequenced as the turn begins); none
// when none lies there.
std::optional<double> floor_ahead(const Route& route, const Sample& s, int last);
// The altitude the crew dials on the MCP at the top of descent, for VNAV
// to descend to: 2000 ft above the destination `dest_ft`, or the lowest
// floor of the restrictions still ahead to the point `last` where that is
// lower (the approach fix's "at" altitude close in).
double descent_mcp_ft(const Route& route, const Sample& s, int last, double dest_ft);
// The last of those constraints (the one nearest the point `last`) and its
// point's distance along the route to point `runway`.
std::optional<ConstraintAhead> last_floor_ahead(const Route& route, const Sample& s, int last, int runway);
// The turn at the active point, before the approach fix `goal`: how sharp
// (degrees, 0 to 180), how far off its point lies (the straight line), the
// leg after it and the turn at that leg's end (onto the final approach
// course `course_true` at the approach fix).
struct TurnAhead {
    double deg = 0, to_nm = 0, leg_after_nm = 0, next_deg = 0;
};
std::optional<TurnAhead> turn_ahead(const Route& route, const Sample& s, int goal, double course_true);
// The turn (degrees, 0 to 180) from the route's leg into point `fix` onto
// the final approach course `course_true`; none without a leg into it.
std::optional<double> join_angle(const Route& route, int fix, double course_true);
// On the route's leg to the approach fix `goal` (or a later one), and
// established on it: within a mile of it, the track over the ground
// (`track_true`) within 30 degrees of its course.  A point handed over at
// the start of a sharp turn onto a short last leg leaves the aircraft far
// off that leg's course, where APP armed would leave the turn to the
// heading hold; the heading is not what is read, since in a strong
// crosswind at the approach speed it lies 30 degrees and more off the
// track of an aircraft flying the leg.
bool on_final_leg(const Route& route, const Sample& s, int goal, double track_true);
// The track over the ground at `s`, from the position of the sample
// `before` (a second or two earlier, and moved); the heading where there is
// no such sample.
double track_over_ground(const Sample* before, const Sample& s);
// The distance still to fly along the route to point `runway` (the
// threshold): to the active point, then leg by leg; the straight line once
// the active point is the runway or past it.  `runway` must be a point of
// the route.
double route_distance_nm(const Route& route, const Sample& s, int runway);
// The selected altitude the advisory display shows ("  6000 FT" among the
// texts drawn on the autopilot panel).
std::optional<int> shown_alt_sel(const std::vector<std::string>& texts);
// The VS mode's rate the advisory display shows ("VS -1300 FPM"); none
// out of that mode.
std::optional<int> shown_vs(const std::vector<std::string>& texts);
// The turns of the ALT SEL knob from one altitude to another: +1000 / -1000
// (a large step) or +100 / -100 (a small one), as the knob counts them
// (never below 100 ft; from 100 ft a large step up reaches 1000 ft).
std::vector<int> alt_sel_turns(int from, int to);

}  // namespace fly
