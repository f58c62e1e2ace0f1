#pragma once
// What a flight records: one sample a simulated second, the route as the
// FMC exported it, and the CSV log written from them.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fly {

struct Sample {
    double t = 0;                  // simulated seconds since the start
    double lat = 0, lon = 0;       // degrees
    double alt_ft = 0;             // altitude
    double height_ft = 0;          // above the ground
    double ias_kt = 0, tas_kt = 0, gs_kt = 0, mach = 0;
    double vs_fpm = 0;
    double hdg_true = 0, hdg_mag = 0, bank_deg = 0;
    bool on_ground = true;
    int active = -1;               // the active route point (current_point)
    std::string active_ident;
    double xtk_nm = 0;             // cross-track error of the leg to the active point
    int lateral_mode = 0;          // the autopilot panel's lateral and vertical modes
    int vertical_mode = 0;
    bool lnav = false, vnav = false;
    int vnav_state = -1;           // the VNAV phase the gauge publishes
    double fuel_lb = 0;
    bool overspeed_warning = false;  // Gaugepack's overspeed warning sounds
    bool stall_warning = false;    // the simulator's stall warning, in the air
    // The approach (approach_phase -1: none flown).
    int approach_phase = -1;       // ApproachCrew::Phase
    bool nav1_signal = false, localizer = false;
    double loc_dots = 0, gs_dots = 0;  // positive: fly right, fly down
    double threshold_nm = 0, above_threshold_ft = 0;
    double target_kt = 0;          // the approach speed the crew flies (0: none)
    double flaps_deg = 0;
    bool gear_down = false;
    std::string fma_lateral, fma_vertical;  // the PFD's active modes
    bool ap_localizer = false, ap_glide = false;  // the simulator autopilot's own captures
    int holding = 0;               // FM_Performance holding: 0 none, 1 in a hold, 2 its exit asked for
};

struct RoutePoint {
    std::string ident;
    double lat = 0, lon = 0;
    int restriction = 0;           // 0 none, 1 at or above, 2 at or below, 3 at, 4 window
    double alt1 = 0, alt2 = 0;     // feet: the constraint, or the predicted altitude without one
    double speed_kt = 0;           // knots: the predicted speed
    int phase = 0;                 // 1 climb, 2 cruise, 3 descent
};

// A hold the FMC built on the route, as the gauge flies it.
struct RouteHold {
    int point = -1;                // the route point of its fix
    std::string fix;
    double fix_lat = 0, fix_lon = 0;
    double inbound_deg = 0;        // true course to the fix
    bool left = false;             // left turns
    double speed_kt = 0;           // its target speed
    double leg_nm = 0;             // the outbound leg's length
    double drawn_width_nm = 0;     // the FMC's pattern width (its corners)
};

struct Route {
    std::string origin, destination;
    std::vector<RoutePoint> points;     // 0 .. num_wpt
    int goal = -1;                      // the point the flight ends at, every one before it to be
                                        // passed (-1: the last one)
    bool goal_flown = true;             // the goal itself flown to and passed (an approach's fix);
                                        // false: it lies beyond the flight's end (an end distance)
    bool final_course = false;          // flown on past the goal onto the leg after it (an approach):
                                        // the turn at the goal is judged
    // The localiser the approach flies past the goal: its antenna and its
    // front course (true), the beam drawn from there.
    struct Beam {
        double lat = 0, lon = 0, course_true = 0;
    };
    std::optional<Beam> final_beam;
    double cruise_ft = 0;
    bool has_tod = false;
    double tod_lat = 0, tod_lon = 0;    // the FMC's predicted top of descent
    double predicted_fuel_lb = 0;       // the FMC's predicted fuel burn to the destination (0: none)
    double speed_limit_kt = 0;          // the descent's speed restriction (0: none) ...
    double speed_limit_below_ft = 0;    // ... below this altitude
    std::optional<RouteHold> hold;      // the first hold on the route (kept once the FMC deletes it)
};

void write_csv_header(std::ostream& out);
void write_csv_row(std::ostream& out, const Sample& s);

}  // namespace fly
