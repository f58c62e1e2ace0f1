// The route's predicted times, fuel and ETAs: a simulated flight in
// one-second steps from the origin (climb, cruise at the cruise altitude,
// 3-degree descent from the top of descent), the ETA chain from the present
// position and the simulator clock, and the predicted N1 of an altitude.
#pragma once

#include <cstdint>
#include <string>

#include "navcomputer/route/flight_plan.h"

namespace nc {

// Stand-ins for the performance model's curve fits while no model is
// installed in route_services(): a climb of 1500 ft/min, 85 % N1 for every
// rating and a constant fuel flow of 800 per engine and hour.
inline constexpr std::int32_t kStandInVerticalRate = 1500;  // ft/min
inline constexpr float kStandInN1 = 85.0f;                  // percent
inline constexpr float kStandInFuelFlow = 800.0f;           // per engine and hour

// A prediction ends after this much simulated time, and at once when a step
// makes no progress (both ground speeds 0 or less, or not finite): the points
// not reached get the time reached so far and no fuel.
inline constexpr double kMaxPredictionSeconds = 48.0 * 3600.0;

// cum_time and leg_fuel of every point, then the ETA chain from the present
// position as FM_FS2K gives it.
void predict_waypoints();

// The ETA chain over the working route's cum_time as it stands (the
// prediction's last step).  While the working route is the one flown, its
// active copy takes the times and the gauge is sent the ETAs (CHNG eta
// queued).  While a modification waits, the modified route's active point,
// when it is the flown route's, takes the flown route's ETA, and across a
// discontinuity ahead the legs it shares with the flown route up to its
// first change or the gap take the flown route's leg times: one time for a
// point both routes fly alike.
void etas_from_route_times();

// A route with no cruise altitude has no profile to fly: each leg takes its
// distance at one ground speed, the aircraft's own once it flies (over 50 ft
// above the ground), else the 300 kt the ETA chain takes when there is none
// (on the ground, taxiing).  cum_time of every point, then the ETA chain;
// leg_fuel stays.
double unprofiled_ground_speed();
void time_route_at_ground_speed();

// The ETA chain from the present position (a latitude or longitude of
// exactly 0 is replaced by the origin's), each ETA of the route flown also
// into its eta word of FM_Change (points 0 to 98; point 99 has none), and
// CHNG eta queued.  The active copy keeps the working route's ETAs while it
// is the same route; the modified route shares the flown route's times as
// etas_from_route_times says.
void update_eta();
// The ETAs of route `p` from its active point into the gauge's eta words,
// CHNG eta queued: an EXEC hands the gauge the route with its times, which it
// would otherwise get only when the clock moves on.
void send_route_etas(const FlightPlan& p);

// The highest N1 an engine gives, in percent.  A fit's value outside 0 to
// this (a curve taken beyond the heights or temperatures it was fitted
// over) is no figure: n1_figure gives 0 for it, the "none" every page shows
// as an empty field and nothing sends.
inline constexpr float kHighestN1 = 110.0f;
float n1_figure(float n1);

// The altitude the takeoff N1 is worked out for: the aircraft's on the
// ground (50 ft or less over it, or a height that is no number), the
// origin's elevation once airborne, so that the takeoff figures stay those
// of the takeoff.
float takeoff_n1_altitude();

// The takeoff N1 of the rating in force into to_n1_1 and to_n1_2: at the
// OAT, or at an assumed temperature (SEL TEMP above the OAT) that never
// gives more than the OAT's.  A SEL TEMP at or below the OAT is not
// assumed.  stand_in is the figure while no model is installed; an unknown
// rating keeps to_n1_1.  Returns to_n1_1.
float update_takeoff_n1(float stand_in);

// The route the gauge flies: the active copy while a modification waits
// for EXEC (MOD), else the working route.  PROGRESS, the DES page and the
// gauge's ETAs show its predictions.
const FlightPlan& flown_route();

// An ETA (hours x 100 + minutes with their fraction) as every page shows
// it: the clock time to the nearest minute, "HHMM Z" (12:59:40 is "1300 Z",
// 23:59:40 is "0000 Z"); "---- Z" for a value that is no time of day.
std::string eta_clock_text(float eta);

// N1 for an altitude: below the thrust reduction altitude the takeoff N1
// (stored as to_n1_1 and to_n1_2), above it the climb N1; 95 without an
// entered OAT.
float calc_predicted_n1(std::int32_t altitude);

// The predictions join the route: predict_waypoints in the route services,
// update_eta as the resync's recompute_etas (the start-up also registers it
// as the cycle's periodic "update_eta").
void install_predictions();

}  // namespace nc
