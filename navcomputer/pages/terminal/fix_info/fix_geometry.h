// Where the route ahead crosses a radial or a distance circle around the
// FIX INFO fix, the abeam point, and the distance to go, ETA and predicted
// altitude of a crossing.  Pure: the route, the record and the aircraft
// come in as arguments.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "navcomputer/route/fix_info_record.h"
#include "navcomputer/route/flight_plan.h"

namespace nc {

inline constexpr double kFixPi = 3.14159265358979;
inline constexpr double kFixTwoPi = 6.28318530717958;
inline constexpr double kFeetPerNm = 5280.0;

// What the geometry reads of the simulator.
struct FixAircraft {
  float lat = 0, lon = 0;
  float ground_speed = 0;  // knots
  std::int32_t hour = 0, minute = 0;
  float climb_weight = 0;  // the value the vertical-rate model takes
};

struct RadialCrossing {
  bool found = false;
  float lat = 0, lon = 0;
};
struct CircleCrossings {
  std::int16_t count = 0;
  std::array<float, 2> lat{}, lon{};
};
struct CrossingRoots {
  std::int16_t count = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The crossing of the great circle through (lat1, lon1) on `course` with
// the one from the fix on `bearing` (true degrees).
RadialCrossing find_radial_crossing(float lat1, float lon1, float course, float fix_lat, float fix_lon,
                                    float bearing);
// The crossings of the leg A-B with the circle of `radius` NM around the
// fix, in a flat plane centred on the fix.
CircleCrossings find_distance_crossings(float lon_a, float lon_b, float fix_lon, float lat_a, float lat_b,
                                        float fix_lat, float radius);
// The line through (x1, y1), (x2, y2) against the circle of radius r around (h, k).
CrossingRoots calc_distance_crossing(float x1, float x2, float h, float y1, float y2, float k, float r);
std::pair<float, float> polar_to_xy(float distance, float angle);
// The position lies in the latitude/longitude box of points i and j.
bool is_within_leg_box(const FlightPlan& plan, float lat, float lon, int i, int j);
// The position, on the leg ending at point j, lies ahead of the aircraft.
bool is_crossing_ahead(const FlightPlan& plan, std::int16_t active_point, const FixAircraft& aircraft, int j,
                       float lat, float lon);
// ETA (hours x 100 + minutes) of a point `dtg` NM ahead at the present
// ground speed.
float calc_crossing_eta(float dtg, const FixAircraft& aircraft);
// ETA of a crossing at (lat, lon) on leg `leg` (from point leg to leg + 1;
// the active leg is c - 1) from the route's own predictions, the ETAs the
// other pages show: shared along the leg by distance, from the aircraft
// and the clock on the active leg.  A crossing at a route point has that
// point's ETA.  Without predictions for the leg, calc_crossing_eta.
float route_crossing_eta(const FlightPlan& plan, int c, int leg, const FixAircraft& aircraft, float lat, float lon);

// The vertical-rate and true-airspeed models the climb prediction uses.
struct ClimbModel {
  std::function<std::int32_t(float weight, std::int32_t altitude, std::int16_t phase, std::int16_t speed)> vertical_rate;
  std::function<float(float ias, std::int32_t altitude)> tas_from_ias;
  std::int16_t tgt_clb_spd = 0;
};
// Predicted altitude at (lat, lon) on the leg from point i to point j.
float calc_crossing_altitude(const FlightPlan& plan, int i, int j, float lat, float lon, const FixAircraft& aircraft,
                             const ClimbModel& climb);

// One search of compute_fix_crossings: mode 0 radial, 1 distance, 2 abeam.
struct FixSearch {
  std::int16_t mode = 0;
  std::int16_t row = 0;
  float magvar = 0;            // at the fix
  float entered_radial = 0;    // magnetic degrees
  float entered_distance = 0;  // NM
  std::int16_t active_point = 0;
  FixAircraft aircraft;
  ClimbModel climb;
};
enum class FixSearchResult : std::uint8_t {
  stored,          // a crossing was stored (a row, or the abeam point)
  not_available,   // no leg ahead holds one
};
// Searches the legs ahead and stores the first crossing in `fix`.
// `emptied_scratchpad` is set when a distance search met a leg without any
// intersection (the scratchpad is then emptied before the search goes on).
FixSearchResult search_fix_crossing(const FlightPlan& plan, FixInfo& fix, const FixSearch& search,
                                    bool* emptied_scratchpad = nullptr);

// Removes a row and moves the later rows up (row_leg stays); false for an
// index above 2.
bool remove_fix_row(FixInfo& fix, int row);

// The refresh of the crossings' DTG and ETA as the aircraft flies; rows and
// the abeam point passed are removed (`on_row_removed` called after each
// row removal).  `current_point` is the TO point of the active leg.
void refresh_fix_crossings(const FlightPlan& plan, FixInfo& fix, std::int16_t current_point,
                           const FixAircraft& aircraft, const std::function<void(int row)>& remove_row);

}  // namespace nc
