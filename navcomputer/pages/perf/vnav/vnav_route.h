// What the VNAV engine reads and writes of a route: views of the per-point
// arrays and the scalars, and the inputs it takes from the FMC state and the
// simulator. One adapter builds the view over a FlightPlan (the working
// plan in the program, small fixture plans in the tests).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "navcomputer/route/flight_plan.h"

namespace nc::vnav {

// Whose restriction a route point carries: a departure procedure's points
// belong to the climb, an arrival's to the descent; the restrictions of the
// other points fall to the climb or the descent by where they lie.
enum class Procedure { EnRoute, Departure, Arrival };

struct RouteView {
  std::int16_t point_count = 0;  // index of the last point, kept within 0 to 99
  float total_distance = 0;
  std::int32_t origin_elevation = 0, dest_elevation = 0;
  std::span<const float> wpt_lat, wpt_lon, leg_course, leg_distance, cum_distance;
  std::span<const rt::FixedString<1>> wpt_kind;
  std::span<const rt::FixedString<3>> wpt_type;  // "SID", "STR" for procedure points; may be empty
  std::span<std::int32_t> wpt_alt1;
  std::span<const std::int32_t> wpt_alt2;
  std::span<std::int32_t> predicted_altitude;
  std::span<float> wpt_wind_speed, wpt_wind_dir;
  // The holds on the route: the point of each fix and its level (feet).
  std::vector<std::pair<int, std::int32_t>> holds;
  // Each hold's exit onto the route's next leg: its inbound course and
  // that leg's (true) and its speed, for descent_path::hold_exit_nm.
  struct HoldExit {
    int at = 0;
    float inbound = 0, next_leg = 0, speed_kt = 0;
  };
  std::vector<HoldExit> hold_exits;

  char kind(int i) const { return wpt_kind[static_cast<std::size_t>(i)][0]; }
  // The level of a hold at point i; 0 when there is none.
  std::int32_t hold_level(int i) const {
    for (const auto& [at, level] : holds)
      if (at == i) return level;
    return 0;
  }
  Procedure procedure(int i) const;
  // Whether point i's restriction is the climb's, with the top of descent
  // `tod_at` from the origin: a departure's always, any other when it lies
  // before the top of descent (the descent's path is anchored so that an
  // arrival's ceilings under the cruise lie after it).
  bool climb_restriction(int i, float tod_at) const;
};

RouteView route_view(FlightPlan& plan);

// The climb and cruise figures the engine takes from outside the route.
struct Inputs {
  std::int32_t crz_alt = 0;
  std::int16_t tgt_clb_spd = 0, tgt_des_spd = 0;
  std::int16_t arr_rwy_state = 0;  // arrival runway: 0 none, else selected or active
  float magvar = 0;                // reference angle of the wind computation, degrees
  float fuel_quantity = 0;         // percent of the tank capacity: the climb rate's weight input
  std::int16_t crz_wind_dir = 0, crz_wind_speed = 0;
};

// From the FMC state and the simulator read copy.
Inputs program_inputs();

// The true airspeed of an indicated one at an altitude.
using TasFunction = std::function<float(float ias, std::int32_t altitude)>;

// The route service's true-airspeed rule, or the stand-in (true airspeed =
// indicated) while none is installed.
TasFunction program_tas();

}  // namespace nc::vnav
