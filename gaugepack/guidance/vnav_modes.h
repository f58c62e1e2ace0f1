#pragma once
// VNAV mode management and the flight steps that fly each mode: the state
// they share across cycles and the steps vnav_mode_step calls.

#include <cstdint>

namespace gp {

struct VnavData {
  float target_altitude = 0.0f;   // vnav_target_altitude, ft
  float previous_target = 0.0f;   // vnav_previous_target, ft
  bool td_passed = false;         // the top of descent lies behind; never cleared
  bool td_armed = true;           // passing the top of descent may start the descent
  std::int32_t td_counter = 49;   // calls since the point was last computed
  bool cruise_setup = false;      // the cruise holds are written
  bool toga_engaged = false;      // the go-around climb took the pitch and trim
  std::int32_t descent_speed_memory = 0;  // only falls
  std::int32_t last_logged = 0;   // the VNAV state last written to the log
};

extern VnavData vnav_data;

// The log of VNAV state changes, relative to the simulator's folder.
inline constexpr const char* kVnavLogFile = ".\\PerformanceGauge.txt";

float vnav_target_altitude_step();
float step_climb_target_altitude();
void vnav_state_transitions();
std::int32_t vnav_mcp_disconnect();

// The flight steps.
void vnav_flight_step();
void level_change_step();
void takeoff_go_around_step();

// The simulator's trim and pitch become the commanded ones.
void vertical_take_aircraft();

}  // namespace gp
