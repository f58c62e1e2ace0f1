#pragma once
// The ILS approach at the end of a flight: what the crew does (the verdict
// on it is flight_check_approach.h).  Built in approach.cpp (each second's
// actions), approach_localiser.cpp (established on the localiser, APP
// armed, the glide slope met from above), approach_descent.cpp (the
// altitudes cleared and the steps' rates), approach_configuration.cpp
// (flaps, gear, power) and approach_figures.cpp, on the figures of
// approach_rules.h.
//
// Every distance of the crew's is the approach's own progress: along the
// route to the threshold (the legs still to fly), not the straight line;
// every height is above the destination's threshold.
//
// The crew, once the descent has begun and the runway is within 45 NM,
// tunes NAV1 to the runway's ILS and sets its front course, takes VNAV
// off and descends in VS (1400 ft/min, set with the pitch wheel) under the
// selected altitude (ALT SEL), which the autopilot captures (ALT): ALT SEL
// stays at the highest altitude constraint still ahead on the LEGS page
// (at, at or above, a window's floor) until its point is abeam or behind,
// then goes to the next one (never back up to one left), and after the last to the altitude the glide
// slope is met from: 2500 ft above the threshold, or where the approach fix
// lies close in 300 ft under the glide path as far past the fix as the
// localiser is flown after the join there (3 NM after a 90-degree join: the
// localiser before the glide slope; never below 1200 ft), or lower (never below 1500
// ft, nor that) when the last constraint leaves too little room to be level
// under the glide path a mile before it meets that altitude at the last
// step's rate, or, where the route's final course runs beside an offset
// localiser farther from it than the needle's travel, the path's height a
// mile past where the approach hold will have the localiser (APP armed
// inside the glide slope's 10 NM once LNAV has rolled out of its turn at
// the fix, its lead at 25 degrees of bank and 170 kt, the hold closing on it at 30 degrees;
// never below 1500 ft).  Each step begins with VS pushed and the wheel turned to
// the rate the next second.  They fly the power levers from then on: 210
// kt, 170 kt below 7000 ft above the runway; inside 15 NM flaps 15 and
// 160 kt.
//   - An arrival that ends above the glide path (its last constraint lies
//     above the path at its point, inside 15 NM): from 5 NM before that
//     point, or inside 15 NM above the path, landing configuration and the
//     approach speed, and the last step down only once so configured and on
//     speed, level at the constraint's altitude until then.
//   - Inside 15 NM after the last constraint, the glide slope near (the
//     aircraft 1.2 degrees under the path as seen from its origin, or on a
//     steeper path as far before it comes down to the aircraft's height as
//     that is on a 3-degree one): landing configuration and the approach
//     speed, before APP is armed, which they arm once on that speed.
//   - Level under the glide path at a constraint's altitude (above the
//     intercept altitude), passed inside 15 NM with the glide slope near:
//     landing configuration and the approach speed there, before the last
//     step.
//   - The last step down: at 2000 ft/min with flaps 15 and the gear down
//     for 160 kt, or configured for landing at 1300 ft/min; the wheel gives
//     back a hundred feet a minute each second the speed still rises 5 kt
//     over the target with the levers at idle.  Where it begins above the
//     glide path it crosses it and is levelled off (ALT) 2 dots under it,
//     so that the localiser is captured before the glide slope.
//   - A sharp turn before the approach fix, inside 15 NM, whose leg after
//     is too short for the turn at the speed they would fly there (its
//     ground radius at 25 degrees of bank with the whole wind behind: the
//     leg it takes, the next turn's start, half a mile settled between):
//     landing configuration and the approach speed before it, as far
//     before its start as the slowing takes (approach_turn.cpp).
//   - An "at" restriction ahead (the approach fix's: the glide path's
//     altitude there, rounded down) is crossed at its altitude: every step
//     toward it at least as steep as reaching it half a mile before its
//     point needs (up to 2000 ft/min), and a step through the glide path
//     goes on down to it, under the path till past the point, where the
//     glide slope is met from below.  A step to it from the floor before
//     steeper than flaps 15 flies: the descent to that floor planned to be
//     level there 5 NM before its point at the ground speed of the moment
//     (as for an arrival's last floor above the glide path), slowed and
//     configured there, the approach speed held level, and the step flown
//     at idle, the speed let build to the landing flaps' limit less 20 kt
//     while the step needs more than 1300 ft/min.  Where the descent to
//     that floor (or an arrival's last floor above the glide path) would
//     need 1800 ft/min or more clean, the crew slows first (500 ft/min at
//     most) to the gear's speed, lowers flaps 15 and the gear, and flies
//     the descent to the floor so configured, the wheel giving back a
//     hundred feet a minute each second the speed still rises at idle
//     within 15 kt of the flaps' limit.  So it does for any descent to an
//     "at" restriction under the path whose height and speed to lose ask
//     more of idle than it gives by the restriction as the crew flies it
//     without the drag (clean, inside 15 NM flaps 15 at 160 kt, where the
//     rate those miles ask lets idle clean slow to flaps 15's speed: where
//     it holds more, clean all the way), the speed the
//     level flight after it slows (a knot a second, from there to where the
//     glide slope's needle comes alive at its altitude, at the approach
//     speed there) left to that level flight (drag_needed): the drag as
//     late as a crew takes it; and no step gives back rate under what the "at"
//     restriction ahead needs.  Where the intercept altitude lies
//     lower (the localiser flown only from some miles past a join at the
//     fix), APP waits, and the step down to it follows once the point is
//     passed.
//   - A hold on the route before the approach is LNAV's and the gauge's;
//     on its last lap (the exit asked), its fix inside 45 NM and the
//     descent begun, the crew reckons the descent from the fix to the "at"
//     restriction ahead: where it needs the drag, or the step from the
//     hold's level is steeper than flaps 15 flies, the crew slows and
//     configures in the hold (flaps 15 and the gear at the gear's speed, or
//     for landing at the approach speed), level on ALT, and flies the
//     descent so configured from the exit (approach_hold.cpp).
// APP is armed by one rule, once established on the localiser: on the
// route's leg that meets the final course (to the approach fix) or after it,
// inside 20 NM, the glide slope received, level under the altitude hold and
// under the glide path (or in the glide slope's band: met from slightly
// above as well), with the localiser's needle alive (off its stop, wherever
// it sits: beside an offset localiser it may lie steady a dot or two out)
// and the track within 30 degrees of the course and converging on it (or
// the needle in the band where the approach hold has it at once), where the
// localiser is established before the glide slope is captured: its needle
// within half a dot, the track within 15 degrees, the wings within 10
// degrees of level, now or, flown ahead (approach_arming.h), a few seconds
// before the glide slope's band comes down to the aircraft (LNAV flies the
// route's turn onto the final course till then; with the band on the
// aircraft already, established as it stands and still so a second on, the
// wings rolled toward the bank the hold's turn asks); or, beside an offset localiser (its needle on
// its stop, or the approach fix farther beside it than the needle's
// travel), with LNAV settled on the route's final course (on its line, the
// track within 10 degrees of the localiser's course or of the route's
// own); or, LNAV so settled
// with the needle alive but steady out of the capture band (the route's
// final course not quite on the beam), under the glide slope's band where
// the hold, armed now, has the localiser established three seconds before
// that band comes down to the aircraft.  Not above an "at"
// restriction still ahead under the path but the one the aircraft is level
// at, whatever step the crew still had in mind; and on the approach speed
// where the glide slope's needle is off its stop (the display calls GS* at
// once), the crew configuring for landing meanwhile, unless that needle is
// within 1.1 dots.  On the leg that joins the final course (or in LNAV's
// turn onto it), where the route's final course misses the localiser's
// beam at the approach fix by more than half a dot and no more than 0.4 NM
// (a final course taken from the runway's, not the localiser's), the track
// converging on the beam by 15 to 100 degrees, APP is armed where the
// hold's turn onto the beam (drawn from the localiser's antenna) must begin
// to roll out on it (or just before LNAV's own turn at the fix, where that
// comes first), under the path, where the hold so armed has the localiser
// established before the glide slope's band comes down to the aircraft;
// where it has not, the localiser first: HDG on the join leg's heading,
// VOR/LOC as the navigation source, NAV armed under the heading (the hold
// capturing at its own turn point), the altitude held, and APP by the
// rules here once established.  In a step down through the glide slope's band, under
// the path already and the localiser established there (a fix's altitude
// on a flatter path left while LNAV still rolled out onto the final
// course), APP at once: the glide slope taken as it arms.  No step is
// flown under the glide slope while APP
// waits: it is met from the intercept altitude (or the approach fix's "at"
// altitude), from below; level in its band already, the localiser
// established before the band has passed over, from where it is.  Past an approach fix whose "at" altitude under
// the path is held level, the glide slope not yet heard (its coverage just
// ahead, entered 20 s or more before its band passes over) and the localiser
// due in time, the step down to the intercept altitude waits for it.  Level at an "at" restriction under the path with
// the glide slope near (inside 15 NM, or level at it farther out), the crew
// slows and configures there, before its point.  Level above the glide
// slope's band past the last restriction (an "at" altitude built on 3
// degrees above a flatter path), whatever step it still had in mind, the
// crew comes down toward it in VS (so too before the glide slope is heard,
// the localiser alive, where its own reckoning of the path has the aircraft
// above the band's upper edge already), to the path's height 2 NM on (never
// under 1200 ft above the threshold; where that leaves no room, the path's
// height 2 NM on from where it begins), at the path's rate and 600 ft/min
// more once on the localiser, else only as much steeper as has the band
// come a few seconds after the approach hold, armed now (on the localiser
// or with LNAV settled beside it), would have it established, should the
// autopilot fly the descent 100 ft/min steeper than selected (shallower
// first, where the aircraft is too near the band for that), and arms APP
// on the way so, ALT SEL then to the path's height 2 NM on
// (approach_above.cpp): met from above.  APP then arms under the
// altitude hold, the
// localiser is captured first (the simulator's autopilot takes the glide
// slope only once it has the localiser) and the glide slope met from below:
//   - flaps 15 and 150 kt once APP is armed (clean at 170 kt before);
//   - the glide slope near (the aircraft 1.2 degrees under the path as
//     seen from its origin, as far before the path as that is on a 3-degree
//     one, or the needle within 2 dots): gear down, the
//     landing flaps, the approach speed (Vref + 5 kt), so the aircraft
//     meets the glide slope configured and on speed (armed once on that
//     speed, or whatever the speed once the needle is 1.1 dots off, a few
//     seconds before the autopilot's capture inside 0.9).
// On a glide slope of 4.5 degrees or more the landing flaps are the
// fullest the aircraft has (for_glide_path).
// Each flap setting goes out 15 kt below its limit speed (VFE) or slower,
// and no speed is flown with it nearer its limit than that (160 kt with
// flaps 15 is 155 kt on the ATR 42-300, whose VFE there is 170 kt), so that
// the speed, a few knots over its target at times, stays 10 kt under it;
// the gear 5 kt below its extension limit (VLO).  Their hands on the power
// levers lead the speed: they fly to where its trend takes it a few
// seconds on (adding power as the speed comes down to the target, not
// once it has gone below), move the levers with every change of the
// vertical speed (less power as the nose goes down, more as it comes up),
// and put on power with the gear and each flap setting that goes out at
// the target speed.  The flight ends at the decision height, 200 ft above
// the threshold.

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "simhost/fly/approach_arming.h"
#include "simhost/fly/approach_route.h"
#include "simhost/fly/flight_file.h"
#include "simhost/fly/flight_log.h"
#include "simhost/fly/power_hands.h"

namespace fly {

// The runway's ILS as the radios' stations give it.
struct IlsRunway {
    std::string ident;              // "IMNE"
    double frequency_mhz = 0;       // 109.50
    double course_true = 0;         // the front course
    double threshold_lat = 0, threshold_lon = 0, threshold_elevation_ft = 0;
    double glide_angle = 3;
    // The localiser's course sector as its chart gives it: the needle's
    // full scale either side, degrees, and its antenna's distance past the
    // threshold (the needle read from there).
    double localiser_half_deg = 1.5, antenna_past_threshold_nm = 1;
    // The localiser's antenna, where the beam is drawn from along the
    // front course (none known: the course through the threshold).
    std::optional<double> antenna_lat = std::nullopt, antenna_lon = std::nullopt;
};

// Limit speeds and the landing flaps of the variant: each flap setting's
// VFE, the gear's VLO (extension) and VLE.
struct ApproachFigures {
    std::vector<FlapLimit> vfe{{15, 185}, {30, 150}};
    double vlo_kt = 170, vle_kt = 185;
    double landing_flaps_deg = 30;
    double vfe_for(double flaps_deg) const { return fly::vfe_for(vfe, flaps_deg); }
};
ApproachFigures approach_figures(const std::string& model);
// The figures for an ILS of `glide_angle` degrees: on a steep one (4.5
// degrees or more) the landing flaps are the fullest setting the aircraft
// has (the ATR 42-300's 45 in place of 30), for the most drag at idle.
ApproachFigures for_glide_path(ApproachFigures f, double glide_angle);

// The book's Vref from the 1-g stall speed in landing configuration at the
// weight of the moment: 1.23 times it, in whole knots.
double book_vref_kt(double stall_kt);
// The Vref the crew flies: APPROACH REF's (`gauges_kt`, 0 for none) checked
// against the book's for the weight (`book_kt`, 0 for none).  A figure under
// the book's (the FMC's table is made for heavier aircraft, its fits give
// an ATR a Vref near its stall) is not flown: the book's is, as it is where
// APPROACH REF gave none.
double vref_flown_kt(double gauges_kt, double book_kt);

inline constexpr double kNeedlePerDot = 45.0;  // the PFD's scales: a dot every 10 units, 0.2222 units a needle step
inline constexpr double kDecisionHeightFt = 200.0;
inline constexpr double kStabilisedFt = 1000.0;
// The beams are judged from kStabilisedFt above the threshold down to this.
inline constexpr double kBeamsJudgedToFt = kDecisionHeightFt - 50.0;

// The BCD word of the NAV1 frequency variable (109.50 -> 0x0950).
unsigned nav_bcd(double mhz);


// The NAV1 receiver and the annunciations, as the crew reads them.
struct ApproachReadings {
    bool nav1_signal = false, localizer = false, glide_valid = false;
    double loc_needle = 0, gs_needle = 0;  // simulator units, 127 full scale
    double magnetic_variation = 0;         // degrees east
    std::string fma_lateral, fma_vertical; // the PFD's active lateral and vertical modes
    double vref_kt = 0;                    // what APPROACH REF gave the gauges (0: none)
    double book_vref_kt = 0;               // the aircraft book's Vref, landing flaps, present weight (0: none)
    bool final_leg = false;                // on the route's leg to the approach fix (on_final_leg)
    bool joining = false;                  // that leg or a later one active, established or not (turning onto it)
    bool fix_ahead = false;                // the approach fix still the active point (its leg not yet sequenced)
    std::optional<double> floor_ahead_ft;  // the highest constraint floor ahead, to the approach fix
    std::optional<int> vs_selected;        // the VS mode's rate on the advisory display (none: not in VS)
    std::optional<double> route_nm;        // along the route to the threshold (none: the straight line)
    std::optional<double> fix_nm;          // the approach fix's distance from the threshold (none: not known)
    std::optional<double> join_deg;        // the last leg's turn onto the final course at the approach fix
    std::optional<double> fix_beside_nm;   // the approach fix's distance beside the localiser's course
    std::optional<double> fix_beam_nm;     // and beside the beam itself (beside_beam_nm, left positive)
    std::optional<double> final_course_true;  // the route's final course, from the approach fix to the threshold
    std::optional<ConstraintAhead> last_floor;  // the last constraint ahead, to the approach fix (last_floor_ahead)
    std::optional<TurnAhead> turn_ahead;        // the turn at the active point, before the approach fix
};

// What the crew's hands do this second.
struct CrewActions {
    std::optional<unsigned> nav1_bcd;
    std::optional<int> nav1_course;        // magnetic
    std::optional<int> alt_sel;            // the selected altitude wanted (the knob turned to it)
    bool vnav_off = false, push_vs = false, push_alt = false, push_app = false, show_pfd = false;
    // HDG pushed with the heading bug turned to this (1..360), and the
    // localiser taken as the navigation source (VOR/LOC) with it.
    std::optional<int> heading_mag;
    bool push_nav = false;                 // NAV: VOR/LOC armed under the heading
    int vs_clicks = 0;                     // the pitch wheel: each -1 a hundred feet a minute more down, +1 less
    std::optional<double> flaps_deg;
    bool gear_down = false;
    std::optional<double> power;           // both power levers, 0 flight idle .. 1
};

class ApproachCrew {
public:
    enum class Phase { Enroute, Tuned, Armed, Configured, Minimums };

    ApproachCrew(const Approach& approach, const IlsRunway& ils, const ApproachFigures& figures)
        : approach_(approach), ils_(ils), figures_(figures) {}

    // One second: `descending` once the descent to the destination has
    // begun; `power` the levers as they are.
    CrewActions step(const Sample& s, const ApproachReadings& r, bool descending, double power);
    // One second of a hold's last lap (its exit asked), the hold's fix
    // `fix_nm` along the route to the threshold, before the crew has the
    // aircraft: the slowing and the drag the descent after it needs, taken
    // in the hold (approach_hold.cpp); no hands where none is needed.
    CrewActions hold_step(const Sample& s, const ApproachReadings& r, double fix_nm, double power);
    // The crew flies the levers in the hold, slowing for the approach.
    bool slows_in_hold() const { return hold_slowing_; }

    Phase phase() const { return phase_; }
    bool flying() const { return phase_ >= Phase::Tuned; }  // the crew has the aircraft
    double target_kt() const { return target_kt_; }
    double flaps_deg() const { return flaps_deg_; }
    bool gear_down() const { return gear_down_; }
    double vref_kt() const { return vref_kt_; }

    // Distance to the threshold (the straight line) and height above it.
    double threshold_nm(const Sample& s) const;
    double above_threshold_ft(const Sample& s) const { return s.alt_ft - ils_.threshold_elevation_ft; }
    const IlsRunway& ils() const { return ils_; }
    const Approach& approach() const { return approach_; }
    // The altitude the glide slope is met from (0: not yet chosen).
    double intercept_ft() const { return intercept_ft_; }

private:
    double power_for(const Sample& s, double power, double feed_forward);
    bool configure_for_landing(const Sample& s, CrewActions& a, double& feed_forward);
    void extend_flaps(double deg, const Sample& s, CrewActions& a, double& feed_forward);
    void lower_gear(const Sample& s, CrewActions& a, double& feed_forward);
    bool drag_needed(const Sample& s, const ApproachReadings& r) const;  // height and speed to lose too much for idle clean
    double level_off_most_kt(const Sample& s, const ConstraintAhead& c) const;  // what the level flight after it still slows
    double wind_at_kt(const Sample& s, double alt_ft) const;  // the wind along the track lower down, as the crew reckons it
    double gear_speed_kt() const;  // the speed the descent is flown at with flaps 15 and the gear down
    double glide_path_ft(double distance_nm) const;  // the glide path's height above the threshold
    double path_angle(const Sample& s) const;        // the aircraft's elevation seen from the path's origin, degrees
    bool glide_near(const Sample& s, const ApproachReadings& r) const;
    bool glide_alive_soon(const Sample& s, const ApproachReadings& r, double level_ft) const;  // its needle alive, level there, within the slowing's time
    double localiser_off_nm(const Sample& s) const;  // from the final course through the threshold
    bool established(const Sample& s, const ApproachReadings& r) const;
    bool waits_for_speed(const Sample& s, const ApproachReadings& r) const;
    bool speed_wait_too_long(const Sample& s, const ApproachReadings& r, double approach_kt) const;  // the localiser's settling cut short
    bool localiser_before_glide(const Sample& s, const ApproachReadings& r) const;
    bool localiser_in_time(const Sample& s, const ApproachReadings& r) const;
    bool localiser_in_band_in_time(const Sample& s, const ApproachReadings& r) const;
    bool step_waits_for_glide(const Sample& s, const ApproachReadings& r) const;
    ArmingPicture arming_picture(const Sample& s, const ApproachReadings& r) const;
    std::pair<double, double> wind_now(const Sample& s) const;  // kt toward the east and the north
    bool on_localiser(const Sample& s, const ApproachReadings& r) const;
    bool established_in_glide_band(const Sample& s, const ApproachReadings& r, const ArmingPicture& p) const;
    bool off_centre_before_glide(const Sample& s, const ApproachReadings& r) const;
    bool settled_on_localiser(const Sample& s, const ApproachReadings& r, const ArmingPicture& p) const;
    double hold_bank_next_deg(const Sample& s, const ApproachReadings& r, const ArmingPicture& p) const;
    bool at_join_turn(const Sample& s, const ApproachReadings& r) const;
    bool route_misses_beam(const ApproachReadings& r) const;
    bool lnav_turn_due(const Sample& s, const ApproachReadings& r) const;
    bool at_join_lead(const Sample& s, const ApproachReadings& r) const;  // at the hold's turn onto the beam, or LNAV's
    bool localiser_first_due(const Sample& s, const ApproachReadings& r) const;  // the join flown on a heading, the localiser armed under it
    bool localiser_first_waits(const Sample& s, const ApproachReadings& r) const;  // APP not before the localiser so taken is established
    bool intercept_beside_due(const Sample& s, const ApproachReadings& r) const;  // beside it on the final course: a heading onto it
    int intercept_heading_mag(const Sample& s, const ApproachReadings& r) const;
    void note_settled_beside(const Sample& s, const ApproachReadings& r);
    bool centre_first_due(const Sample& s) const;  // settled off centre in the capture band: the localiser under the heading
    // Down onto the glide slope from above (approach_above.cpp).
    bool level_above_glide(const Sample& s, const ApproachReadings& r) const;
    bool above_band_reckoned(const Sample& s, const ApproachReadings& r) const;
    bool holds_above_band(const Sample& s, const ApproachReadings& r, int cleared) const;
    bool lnav_settled_beside(const Sample& s, const ApproachReadings& r) const;
    bool lnav_on_its_line(const Sample& s, const ApproachReadings& r) const;  // on the route's line, along the course, wings level
    static bool band_after_least_localiser(const ArmingPicture& p);
    double established_in_s(const Sample& s, const ApproachReadings& r) const;
    double over_band_ft(const Sample& s, const ApproachReadings& r) const;
    double edge_closing_fpm(const Sample& s, double down_fpm, double gs_kt = 0) const;  // gs_kt 0: the present ground speed
    double from_above_fpm(const Sample& s, const ApproachReadings& r) const;
    double from_above_ft() const;
    int from_above_sel(const Sample& s, const ApproachReadings& r);
    bool armed_from_above(const Sample& s, const ApproachReadings& r) const;
    int armed_above_sel(const Sample& s, const ApproachReadings& r) const;  // ALT SEL as APP is armed in that descent
    void lower_above_sel(const Sample& s, const ApproachReadings& r, CrewActions& a);  // and after, down with the path
    double join_lowest_ft() const;  // the lowest intercept altitude after a join close in
    int cleared_ft(const Sample& s, const ApproachReadings& r);
    void note_localiser(const Sample& s, const ApproachReadings& r);  // where the localiser came into its band
    int glide_floor_ft(const Sample& s, const ApproachReadings& r) const;  // the lowest before the glide slope's capture
    std::optional<double> localiser_foreseen_nm(const Sample& s, const ApproachReadings& r) const;  // where it will come into its band
    double intercept_for(const Sample& s, const ApproachReadings& r) const;
    bool beside_offset_localiser(const Sample& s, const ApproachReadings& r) const;
    double offset_localiser_nm(const Sample& s, const ApproachReadings& r) const;
    double crossing_fpm(const Sample& s, const ApproachReadings& r) const;
    double slowing_fpm(const Sample& s, const ApproachReadings& r) const;
    double slowing_nm(const Sample& s) const;  // how far before a floor the slowing for landing begins
    bool at_under_path_ahead(const ApproachReadings& r) const;
    bool turn_needs_slowing(const Sample& s, const ApproachReadings& r) const;  // approach_turn.cpp
    bool join_needs_slowing(const Sample& s, const ApproachReadings& r) const;  // approach_turn.cpp
    std::optional<double> tight_join_start_nm(const Sample& s, const ApproachReadings& r) const;  // a join too tight at 160 kt
    bool rate_returns_to_need(const Sample& s, double least_fpm, double flap_margin_kt) const;  // the last step's rate given back under the need
    bool steep_step(const ConstraintAhead& c) const;  // its step from the constraint before steeper than flaps 15 flies  // an "at" restriction ahead, under the glide path at its point

    Approach approach_;
    IlsRunway ils_;
    ApproachFigures figures_;
    Phase phase_ = Phase::Enroute;
    double target_kt_ = 0, flaps_deg_ = 0, vref_kt_ = 0, intercept_ft_ = 0;
    bool gear_down_ = false, level_ = false, last_step_ = false, crossed_path_ = false;
    double step_fpm_ = 2000;  // the last step's rate, as eased
    double progress_nm_ = 0;  // along the route to the threshold, this second
    std::optional<double> fix_nm_;  // the approach fix's distance from the threshold
    std::optional<double> join_deg_;  // the turn onto the final course there
    double held_ft_ = 0;  // the last constraint's altitude, held above the glide path until configured
    double floor_cleared_ft_ = 0;  // the lowest floor ahead read so far (0: none yet)
    PowerHands hands_;
    double track_true_ = 0;  // over the ground this second
    std::optional<double> established_ft_;  // the altitude held once established on the localiser
    bool held_for_glide_ = false;  // that altitude held for a localiser foreseen in time, not yet had
    std::optional<double> localiser_had_nm_;  // where the localiser's needle came into its capture band, for good
    struct Fix {
        double t = 0, lat = 0, lon = 0;
    };
    std::optional<Fix> last_;  // the position of the second before
    bool high_ = false;  // above the glide path close in: configured for landing before the last step
    bool steep_ = false; // the step down to an "at" restriction steeper than flaps 15 flies it: configured before it
    bool slow_first_ = false;  // level under the glide path, the glide slope near: configured before the last step
    bool alive_slow_ = false;  // the glide slope's needle alive at the altitude cleared within the slowing: configured before APP
    bool turn_slow_ = false;  // a sharp turn ahead too wide at the speed flown for the leg after it: configured before it
    double given_back_fpm_ = 0;  // what the wheel gave back of any other step's rate for the speed
    double early_fpm_ = 2000;  // the most the descent to that floor is flown at, configured, as eased
    bool early_ = false;  // the descent to the floor where the crew slows flown slowed and configured: gear and flaps 15
    bool hold_slowing_ = false;  // that slowing and configuring flown in the hold before it
    std::optional<double> hold_level_ft_;  // the hold's level, where that slowing began
    bool from_above_ = false;  // level above the glide slope's band past the last restriction: down to meet it from above
    bool above_judged_ = false, close_above_ = false;  // that descent begun close in, with no room over 1200 ft above the threshold
    double close_above_ft_ = 0;  // ALT SEL for it, chosen once
    // The localiser first (on the join, or onto it from beside it on the
    // final course): HDG and VOR/LOC selected, NAV pushed the second after.
    enum class LocaliserFirst { No, Heading, Armed };
    LocaliserFirst localiser_first_ = LocaliserFirst::No;
    std::optional<double> settled_beside_since_;  // LNAV settled on the final course beside the localiser since (s)
    std::optional<double> settled_off_centre_since_;  // and off centre, its needle in the capture band, since (s)
    bool intercepting_beside_ = false;  // on the heading onto it from there (localiser_foreseen_nm)
    int armed_sel_ = 0;  // ALT SEL set with APP armed in that descent (0: not so armed), lowered with the path after
};

// How far a point lies beside the localiser's course (through the
// threshold), nautical miles.
double beside_localiser_nm(const IlsRunway& ils, double lat, double lon);
// How far a point lies beside the beam itself (drawn from the localiser's
// antenna along its front course), nautical miles, left of the course
// inbound positive: an offset localiser's beam misses the threshold.
double beside_beam_nm(const IlsRunway& ils, double lat, double lon);



}  // namespace fly
