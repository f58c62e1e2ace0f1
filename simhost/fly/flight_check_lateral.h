#pragma once
// The lateral part of a flight's verdict: every leg from the first one LNAV
// flew to the flight's goal, captured or not, with its largest cross-track
// error from its capture to its turn, and every turn between two of those
// legs with its widest excursion from the route beside the excursion the
// turn needs.
//
// The judge reckons a turn with its own figures, from the physics of the
// aircraft that flies it, not from the guidance's tuning: the simulator
// autopilot's bank limit (less near the ground) and roll rate, the true
// airspeed and the ground speed the wind gives (the radius a turn makes
// over the ground at its fastest).  A course change at the point of up to
// 120 degrees (the most instrument procedures design as a fly-by, one rule
// with the gauge's: sharedblocks/route_turn.h) needs no more than a fly-by
// turn of that radius, cut inside its point; a sharper one is flown from
// the point to the side the route turns and needs the turn's full
// swing (its diameter for a reversal).

#include <string>
#include <vector>

#include "simhost/fly/flight_log.h"

namespace fly {

// A leg, to the route point `to`, as flown.
struct LegFlown {
    int to = 0;
    double length_nm = 0;          // as far as LNAV flew it
    double needs_nm = 0;           // the length a capture takes: the turns at both ends and a settled half-minute
    bool captured = false;         // on it (0.1 NM), along it and flying straight
    double xtk_max_nm = 0;         // the most off it from its capture to where the turn at its end may begin
    bool capturable() const { return length_nm >= needs_nm; }
};

// The turn at route point `point`, between the leg to it and the next.
struct TurnFlown {
    std::string ident;
    int point = 0;
    double angle_deg = 0;          // the change of course at the point, positive right
    bool fly_by = false;           // up to 120 degrees: cut inside the point
    double radius_nm = 0;          // the turn's radius over the ground, as flown
    double needed_nm = 0;          // the excursion from the route the turn needs
    double excursion_nm = 0;       // the most off the route in the turn
    double turned_deg = 0;         // the most heading turned one way in it
    bool flown = false;            // LNAV flew some of it (the final turn: anyone)
    bool final = false;            // at the approach fix, onto the final course
    // The approach hold had the localiser on the leg into the fix, whose
    // beam crosses that leg this far before the fix (an offset localiser):
    // the turn is the one onto the beam there (its angle, its need), judged
    // from the leg up to that crossing and the beam on from it.  -1: none.
    double beam_joined_nm = -1;
    double fix_angle_deg = 0;      // the route's own turn at the fix, all the same
};

struct LateralSummary {
    std::vector<LegFlown> legs;
    std::vector<TurnFlown> turns;
    double xtk_max_nm = 0;         // the most of any leg
};

// The legs to route point `last` (the goal) and the turns before it, from
// the samples flown with LNAV in the air; with `final_turn` (an approach
// flown on past the goal) the turn at the goal onto the leg after it as
// well, from where it begins to where the aircraft is on that course,
// whoever flies it (LNAV or the approach hold).  Where the approach hold
// has the localiser (the sample's ap_localizer) still on the leg into the
// goal, and the localiser's beam (route.final_beam) crosses that leg ahead
// of the aircraft, short of the goal, the hold turns onto the beam there,
// not at the goal: that turn is judged in its place, from the capture to
// where the aircraft is on the beam, as the turn at a route point onto the
// next leg.  Before the capture, and wherever the beam meets the leg at the
// goal itself, behind the aircraft or not at all, the route's legs.
LateralSummary summarize_lateral(const std::vector<Sample>& samples, const Route& route, int last, bool final_turn = false);

// How far beyond its need a turn may go unless the flight's cross-track
// tolerance is tighter.
inline constexpr double kTurnToleranceNm = 0.3;

// Kept: a turn no more than `tolerance_nm` beyond what it needs, and flown
// round no further than its angle and a right angle back to the leg (not a
// loop).
bool turn_kept(const TurnFlown& t, double tolerance_nm = kTurnToleranceNm);

// "ROGBI 178 right (from the point, radius 2.9 NM): 5.8 NM off the route, needs 5.8; turned 186 one way";
// onto a localiser's beam joined before the fix: "RX-26 21 right, the
// localiser's beam joined 2.8 NM before it: 16 right (fly-by, radius 0.6 NM):
// 0.0 NM off the route, needs 0.1; turned 16 one way"
std::string turn_line(const TurnFlown& t);
// "OCK 24.2 NM: captured, xtk max 0.08 NM" / "BIG 3.1 NM: not captured (a capture needs 6.2)"
std::string leg_line(const LegFlown& l, const Route& route);

}  // namespace fly
