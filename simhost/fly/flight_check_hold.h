#pragma once
// The verdict on a hold the FMC built on the route: the entry the heading
// gave, each lap of the racetrack from the fix to the fix (as wide as the
// aircraft's turn needs, not wider, and not beyond the inbound course on
// the other side), the hold's level kept and its speed flown from the
// entry's end to the exit, and the exit at the fix.
//
// The judge reckons the turn as the lateral verdict does: the true
// airspeed's turn at the simulator autopilot's bank limit (25 degrees),
// carried at the ground speed the wind gives (the fastest of the lap).

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "simhost/fly/flight_file.h"
#include "simhost/fly/flight_log.h"

namespace fly {

struct HoldLapFlown {
    double width_nm = 0;   // the most beside the inbound course on the holding side
    double needs_nm = 0;   // the turn's diameter over the ground
    double beyond_nm = 0;  // the most beside it on the other side
};

struct HoldFlown {
    std::string fix;
    int entry = 0;                 // 1 parallel, 2 teardrop, 3 direct: by the heading where the hold began
    bool entered = false;          // the fix passed inbound after the entry
    double entry_beyond_nm = 0;    // the most beside the inbound course away from the pattern in the entry
                                   // (a direct entry's: its turn at the fix, until heading out)
    double entry_needs_nm = 0;     // a direct entry's: the least swing beyond it its arrival allows
    double entry_s = 0;            // seconds from the hold's start to the end of the entry
    std::vector<HoldLapFlown> laps;
    double level_ft = 0;           // the hold's level: its fix's "at" altitude, else the altitude at the entry's end
    double level_dev_ft = 0;       // the most off it from the entry's end to the exit
    double exit_ft = 0;            // the altitude where the hold was left
    double start_ft = 0;           // the altitude where the hold began
    RoutePoint restriction;        // its fix's, as the route has it
    double speed_kt = 0;           // the hold's target speed
    double ias_min_kt = 0, ias_max_kt = 0;  // from a minute after the entry's end to the exit
    bool speed_seen = false;       // that speed judged (a second of it flown before any slowing below)
    // The approach crew's slowing on its last lap (the approach after it
    // too near for the descent to lose the height and the speed): the
    // speed it slowed to, and the fastest from there to the exit, judged
    // against the hold's speed as the most.
    std::optional<double> slowed_to_kt;
    double slowing_max_kt = 0;
    bool exited = false;           // the hold left
    double exit_nm = 0;            // from the fix where it was left
    double exit_lat = 0, exit_lon = 0;
    // The turn from the inbound course onto the route's next leg, flown
    // from the fix: its angle, its excursion from the next leg until that
    // leg is captured, and what it needs (the turn's swing, r (1 - cos)).
    double exit_turn_deg = 0, exit_turn_nm = 0, exit_turn_needs_nm = 0;
    bool exit_turn_captured = false;
};

// The hold in the samples (none when the flight never began it).
// The entry the heading (true) where the hold began gives: 1 parallel, 2
// teardrop, 3 direct.
int hold_entry_for(double heading, const RouteHold& h);

// Whether a crossing of the fix's line inbound is a pass of the hold: after
// a direct entry the arrival over the fix is its first; after a parallel or
// teardrop entry only a crossing once the aircraft has been at the fix and
// flown out from it, heading more than a right angle off the inbound course
// (an arrival 70 to 90 degrees off it, a parallel entry's, crosses the line
// inbound on its way over the fix: a little beside the fix, a second or a
// mile after it is nearest to it).
inline bool hold_pass_counts(int entry, bool flown_out) { return entry == 3 || flown_out; }

// The entry's way past the fix, sample by sample: at the fix once the
// aircraft, within kAtFixNm of it, moves away again; flown out once it heads
// more than a right angle off the inbound course after that.
struct HoldFixPassage {
    static constexpr double kAtFixNm = 1;
    double nearest_nm = 1e9;
    bool at_fix = false, flown_out = false;
    void step(double to_fix_nm, double heading_off_inbound_deg) {
        at_fix = at_fix || (nearest_nm <= kAtFixNm && to_fix_nm > nearest_nm);
        flown_out = flown_out || (at_fix && std::fabs(heading_off_inbound_deg) > 90);
        nearest_nm = std::min(nearest_nm, to_fix_nm);
    }
};

std::optional<HoldFlown> summarize_hold(const std::vector<Sample>& samples, const Route& route);

// The checks of a hold that do not hold (`expect hold` in the flight file
// gives the level's and speed's tolerances; without it only the entry, the
// racetrack and the exit are judged).
std::vector<std::string> hold_failures(const HoldFlown& h, const Checks& checks);

// "hold PESUL: direct entry, 1 lap 3.4 NM wide (turn needs 3.3), 15000 ft held within 40 ft, 208-212 kt (210), left at the fix"
std::string hold_line(const HoldFlown& h);

// The samples flown outside the hold and its exit turn (to the capture of
// the route's next leg): the lateral verdict judges the route's legs and
// turns, the hold's own verdict its racetrack and the turn out of it.
std::vector<Sample> outside_hold(const std::vector<Sample>& samples, const Route& route);

}  // namespace fly
