#pragma once
// The verdict of a flight: from its samples and the route the FMC exported,
// the waypoints sequenced in order, every leg captured and its cross-track
// error after capture, every turn against what it needs
// (flight_check_lateral.h), the cruise level held, the altitude and speed
// constraints met, the distance between the predicted and the flown top of
// descent and the fuel used against the prediction; checked against the
// flight file's expectations.  And the watch that ends a flight that makes
// no progress.

#include <optional>
#include <string>
#include <vector>

#include "simhost/fly/flight_check_hold.h"
#include "simhost/fly/flight_check_lateral.h"
#include "simhost/fly/flight_file.h"
#include "simhost/fly/flight_log.h"

namespace fly {

// A constrained point of the descent: its altitude where it was passed and
// the lowest flown from the descent's start to there.
struct FixAltitude {
    std::string ident;
    int point = 0;                 // its index in the route
    int restriction = 0;           // as RoutePoint
    double alt1 = 0, alt2 = 0;
    bool passed = false;
    double at_ft = 0, lowest_ft = 0;
    bool kept = false;             // the floor not undercut beyond the tolerance
    double high_ft = 0;            // passed above the ceiling of "at" or a window beyond the tolerance, by this
};

// The speeds flown with one flap setting out, against its limit.
struct FlapSpeeds {
    double flaps_deg = 0, vfe_kt = 0;
    double max_kt = 0;             // the most airspeed with it out
    int seconds = 0;               // seconds flown with it out
};

struct Summary {
    int sequenced = 0;             // points passed, each the next one
    int total = 0;                 // points the flight had to pass
    bool in_order = true;          // no point skipped or passed twice
    double xtk_max_nm = 0;         // straight legs after capture
    std::vector<LegFlown> legs;    // every leg to the goal
    std::vector<TurnFlown> turns;  // every turn between them
    std::optional<HoldFlown> hold; // a hold on the route, as flown
    int turns_kept = 0;            // within their need
    bool cruise_reached = false;
    double cruise_dev_ft = 0;      // largest deviation while cruising
    std::optional<double> top_ft;  // the highest level flown, the cruise level never reached
    int constraints = 0, constraints_met = 0;
    std::vector<FixAltitude> fixes;      // the descent's constrained points, to the goal
    std::optional<double> tod_error_nm;  // flown against predicted top of descent (met in the
                                         // climb: where the climb ended or the descent began)
    std::optional<double> climb_past_tod_ft;  // met in the climb: how far the climb went on above
                                              // the altitude the point was passed at
    double fuel_used_lb = 0;
    std::optional<double> cruise_fuel_flow_lb_h;  // mean over the cruise
    double ias_max_kt = 0, mach_max = 0;  // in the air
    double vmo_over_kt = 0, mmo_over = 0; // most of any second over VMO and MMO
    int overspeed_s = 0;                  // seconds over VMO or MMO
    int warning_s = 0;                    // seconds of Gaugepack's overspeed warning
    int stall_s = 0;                      // seconds of the stall warning in the air
    double stall_least_kt = 0;            // the least airspeed of them
    std::vector<FlapSpeeds> flap_speeds;  // each flap setting flown, in order of setting
    std::vector<std::string> failures;   // the checks that did not hold
    bool ok() const { return failures.empty(); }
};

// `ended` says how the flight ended ("end distance 5.0 NM", or the reason it
// failed); `end_reached` whether that was one of its end conditions.
Summary summarize(const std::vector<Sample>& samples, const Route& route, const Checks& checks, bool end_reached,
                  const std::string& ended);

// "MAGAT at or above 6000 ft: passed at 6010 ft, lowest before 6002 ft, kept"
// ("undercut", "570 ft high")
std::string fix_line(const FixAltitude& f);
// A constraint outside the descent: "OSBIT at or below 12000 ft: passed at 12400 ft"
std::string constraint_line(const FixAltitude& f);

// "flaps 15 max 160 kt (VFE 185)"
std::string flap_line(const FlapSpeeds& f);

// "fly NAME: PASS|FAIL sequenced 9/9 in order, legs captured 9/9, xtk max 0.12 NM, turns kept 8/8, ..."
std::string summary_line(const std::string& name, const Summary& s, const Route& route, const std::string& ended);

// The verdict's particulars for the flight's text: every leg, every turn,
// the constraints of the descent.
std::string summary_details(const Summary& s, const Route& route);

// The highest altitude flown when the cruise level was never reached
// within 100 ft (a top of descent met in the climb); none when it was.
std::optional<double> highest_under_cruise(const std::vector<Sample>& samples, double cruise_ft);

// A top of descent met in the climb: how many feet the aircraft climbed
// above the altitude it passed the point at (0 when it had topped out by
// then); none when it never came within 1 NM of the point.
std::optional<double> climb_past_point(const std::vector<Sample>& samples, double lat, double lon);

// The index of the first sample where the descent from the cruise level
// began, or from the highest level flown when the cruise level was never
// reached (-1 when none).
int flown_descent_start(const std::vector<Sample>& samples, double cruise_ft);

// The FMC's predicted fuel burn to the destination, in pounds, from the
// last PROGRESS screen of a key script's output (the fuel on board less the
// destination's predicted fuel, scaled by the simulator's fuel in pounds);
// 0 without such a screen or without a prediction there ("--.-").
double fmc_predicted_burn_lb(const std::string& screens, const std::string& destination, double fuel_lb);

// No progress for a set time: a new active point, the active point 0.5 NM
// closer than ever before, or 500 ft of altitude, count as progress.
class ProgressWatch {
public:
    explicit ProgressWatch(double stall_s) : stall_s_(stall_s) {}
    // False once the flight has made no progress for the stall time.
    bool update(const Sample& s, double distance_to_active_nm);
    // Where the flight stuck, for the message.
    std::string where() const { return where_; }
    // Progress the distance does not show (a pass of a hold's fix).
    void progress(const Sample& s) { since_ = s.t; }

private:
    double stall_s_;
    double since_ = 0;
    int active_ = -2;
    double best_nm_ = 1e9, ref_alt_ = 0;
    std::string where_;
};

}  // namespace fly
