// The route recompute that every change of the route ends with, and the
// check of the cruise altitude against the altitude constraints.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace nc {

// The vertical profile's points, as the VNAV engine leaves them: distance
// from the origin to the top of climb (99999 when the climb does not reach
// the cruise altitude), from the top of descent to the end of the route, and
// their positions. Its packed form is nine 4-byte fields, 36 bytes: the two
// distances, a spare word, the four positions, two spare words. The spare
// words are never set by the engine; a loaded plan keeps what it held.
struct VnavPoints {
  float toc_distance = 0, tod_distance = 0;
  float toc_lat = 0, toc_lon = 0, tod_lat = 0, tod_lon = 0;
  std::int32_t spare3 = 0, spare8 = 0, spare9 = 0;

  template <class Self, class F>
  static constexpr void visit(Self& v, F& f) {
    f(v.toc_distance), f(v.tod_distance), f(v.spare3), f(v.toc_lat), f(v.toc_lon), f(v.tod_lat), f(v.tod_lon),
        f(v.spare8), f(v.spare9);
  }
  bool operator==(const VnavPoints&) const = default;
};
inline constexpr float kNoTocDistance = 99999.0f;

// What the recompute calls of the VNAV engine and the predictions. Each
// part installs its function; an empty one does nothing (the points read 0).
struct RouteServices {
  std::function<void()> calc_vnav_profile;
  std::function<void()> apply_cruise_wind;
  std::function<void()> calc_target_speeds;
  std::function<void()> predict_waypoints;
  std::function<VnavPoints()> vnav_points;
  // The VNAV engine's own state kept, and the call that puts it back (a
  // trial of a cruise altitude leaves the profile as it found it).
  std::function<std::function<void()>()> keep_vnav_state;
  // The performance model's curve fits that the ECON speeds and the
  // predictions call (arguments as the performance pages define them). An
  // empty one takes the stand-in of predictions.h; an empty calc_climb_speed
  // leaves the climb targets as they are.
  std::function<void(bool apply)> calc_climb_speed;
  std::function<std::int32_t(float fs_value, std::int32_t altitude, std::int16_t mode, std::int16_t speed)>
      calc_vertical_rate;
  std::function<float(float temperature, float altitude)> calc_continuous_n1;
  std::function<float(std::int32_t altitude, float n1)> calc_fuel_flow;
  std::function<float(float temperature, float pressure_altitude, std::int32_t rating)> calc_takeoff_n1;
  std::function<float(float oat, float sel_temp, float pressure_altitude, std::int32_t rating)> calc_assumed_temp_n1;
  std::function<float(float temperature, float altitude, std::int32_t rating)> calc_climb_n1;
  std::function<float(float temperature, float altitude, std::int32_t rating)> calc_go_around_n1;
  // The true airspeed of an indicated one; an empty one takes its caller's
  // stand-in.
  std::function<float(float ias, std::int32_t altitude)> calc_tas_from_ias;
  // The speed a new hold flies (kt) at an altitude (ft) and a gross weight
  // (thousands of lb); an empty one takes the hold builder's stand-in.
  std::function<float(std::int32_t altitude, float gross_weight)> calc_hold_speed;
};
RouteServices& route_services();
VnavPoints vnav_points();

extern std::int32_t g_highest_restriction;  // feet; the caller of the check sets 0
extern std::int32_t g_lowest_restriction;   // feet; 99999 = none
extern std::int16_t g_route_exported;       // Boolean: whole route written since the last recompute

inline constexpr std::int32_t kNoLowestRestriction = 99999;
inline constexpr const char* kUnableCruiseAltitude = "UNABLE CRZ ALTITUDE";

// Courses, distances, cumulative and total distances of the working route
// and its origin-to-destination course.
void compute_legs();
void recompute_route();
void check_cruise_altitude();
// The check's first test, which needs no profile and so runs with a
// discontinuity in the route too: true when the altitude lies under an
// "at", "at or above" or window restriction, or under an "at or below" one.
bool cruise_altitude_under_restrictions(std::int32_t alt);
// The route's whole check tried with `alt` as the cruise altitude (the
// restrictions, then the profile: a top of descent before the top of
// climb), on the points as they stand, with or without a discontinuity (its
// two ends joined); everything the check touches is put back.  True when
// the check calls it UNABLE.
bool cruise_altitude_unable(std::int32_t alt);
// One rule for a cruise altitude typed on any page (PERF INIT, CLB, CRZ):
// null when the FMC takes it; "INVALID ENTRY" below zero or above the trip's
// highest cruise altitude; "UNABLE CRZ ALTITUDE" when the route's whole
// check refuses it, and while a modification waits, when the check of the
// route the gauge flies refuses it (the altitude reaches the gauge at once).
const char* cruise_altitude_refusal(std::int32_t alt);
// The highest cruise altitude the route takes, at most `ceiling` (the
// trip's by weight and distance): the ceiling itself, or the highest step
// of 500 ft below it that the route's check (both routes while a
// modification waits) does not call UNABLE for want of room.  TRIP shows it
// and the cruise altitude keys refuse what lies above it, so that the two
// agree.  Asked again only when the route's figures, the gross weight, the
// route's state or the ceiling changed.
std::int32_t highest_cruise_altitude(std::int32_t ceiling);
// TRIP worked out for the route as it stands (with a gross weight and a
// route): `max_crz_alt` := the highest cruise altitude the route takes under
// the trip's ceiling by weight and distance, and its flag set.  The 500 ms
// cycle and every cruise altitude key ask it.  Raises the formula's
// overflow for a weight beyond its range; the quiet form then leaves TRIP
// as it was.
void refresh_trip_altitude_quietly();
void refresh_trip_altitude();
// After a change of the route: the check of the cruise altitude in force
// while the route has no discontinuity, "UNABLE CRZ ALTITUDE" shown when it
// refuses it.
void check_cruise_altitude_after_route_change();
// True while the working route's check calls the cruise altitude in force
// UNABLE (a later change of the route made it so): the route is not
// executed (ACTIVATE and EXEC say UNABLE CRZ ALTITUDE, the EXEC lamp stays
// dark) until a cruise altitude it takes is entered or the change erased,
// so that none the FMC calls UNABLE comes into force with a route or
// reaches the gauge with one.
bool route_cruise_altitude_unable();
void find_highest_restriction();
void find_lowest_restriction();

// Refreshes the route's origin and destination from the airport table
// (every record is scanned).
void refresh_route_ends();

// The distance along the route from the aircraft (FM_FS2K's position,
// flying to the active point) to the profile's top of descent, NM, negative
// once it is passed; none without a route or a profile.
std::optional<double> distance_to_top_of_descent();
bool top_of_descent_passed();

// Puts an FMC message into the scratchpad, keeping the entry for CLR.
void show_route_message(const char* text);

}  // namespace nc
