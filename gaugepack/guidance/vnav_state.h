#pragma once
// The VNAV steps' state as the thrust targets read it: -1 at load, 0 while
// VNAV flies the computed N1, 2 in the descent, 7 after a go-around request;
// and what the mode management and the flight steps share across cycles.

#include <cstdint>

namespace gp {

extern std::int32_t vnav_state;

// The cruise (state 1) begins this near the cruise level, the level still
// being captured: climbing or descending onto it meanwhile.
inline constexpr float kNearCruiseFt = 250.0f;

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
  // The point sequenced last, once abeam or behind: its index and where it
  // lies, so that a route indexed anew (a new route, a direct-to, an
  // activation) has none passed.
  struct PassedPoint {
    std::int32_t index = -1;
    float lat = 0.0f, lon = 0.0f;
  } floor_passed;
  // The cruise altitude reached since the last take-off, or the top of
  // descent passed before it: from then on the FMC's targets are the
  // descent's, and only the descent has floors.
  bool cruise_reached = false;
  // The top of descent the FMC predicted, kept through the climb (a descent
  // begun under the MCP altitude clears it from the block): met before the
  // cruise altitude, it ends the climb.
  struct Point {
    bool set = false;
    float lat = 0.0f, lon = 0.0f;
  } climb_tod;
  // The alert of that point given in the climb and the point not yet
  // passed: an MCP altitude lowered meanwhile (the crew's answer to the
  // alert) waits for the point, as in the cruise.
  bool climb_tod_alerted = false;
  // The altitude at the start of the hold being flown (set: a hold is flown).
  struct HoldEntry {
    bool set = false;
    float altitude = 0.0f;
  } hold_entry;
  // The top of descent placed at the fix of a hold flown at the cruise
  // level (it fell before the hold's exit): the descent begins as the hold
  // is left.
  bool descent_at_hold_exit = false;
  // The FMC's descent target and the altitude its descent began at.
  struct DescentFrom {
    bool set = false;
    float target = 0.0f, altitude = 0.0f;
  } descent_from;
};

extern VnavData vnav_data;

}  // namespace gp
