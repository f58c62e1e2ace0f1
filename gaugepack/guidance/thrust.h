#pragma once
// Thrust targets: takeoff, assumed-temperature, climb, descent and manual N1
// targets, flown with the two throttle levers by key events in the link
// cycle (thrust_step, guidance_steps.h) and published in FM_Panel n1_1 and
// n1_2 for the FMC's N1 display.

#include <cstdint>

namespace gp {

struct ThrustState {
  float throttle_lever[2] = {0.0f, 0.0f};  // 0 .. 16300, key units
  float previous_n1[2] = {0.0f, 0.0f};
  bool vnav_active = false;
  bool n1_hold_active = false;
  bool lvl_change_active = false;
  bool n1_request_active = false;
};
extern ThrustState thrust;

// Flies both engines toward their N1 targets (percent); gentle 1 starts
// softly while engine 1 is still off its target.  A target that is not a
// positive number, or an N1 reading that is not a number, moves that engine
// not at all.  Publishes the targets in FM_Panel.
void throttle_to_n1(float target1, float target2, std::int32_t gentle);

// The N1 to fly: takeoff (plain or assumed temperature) up to the thrust
// reduction height, climb above it.  Reads the height and altitude of this
// cycle's simulator sample.
float n1_target(float temperature, float oat, float sel, float eng_rating, float clbtype, float tr_alt);

// Takeoff N1 at a temperature and airport altitude; 0 for a rating other
// than 20, 22 or 24 or a temperature at or beyond +-999.
float takeoff_n1(float temperature, float altitude, float rating);
// Takeoff N1 at an assumed temperature sel above the outside temperature.
float assumed_temperature_n1(float oat, float sel, float altitude, float rating);
// The reduction for an assumed temperature sel_minus_oat above oat.
float takeoff_n1_reduction(float sel_minus_oat, float oat, float rating);
// Climb N1 by temperature, altitude and climb type (1: CLB-1, 2: CLB-2).
float climb_n1(float temperature, float altitude, float clbtype);

// The most speed VNAV aims at, knots: kSpeedLimitMarginKt under VMO (the
// simulator's maximum speed) and under the airspeed of MMO at this cycle's
// altitude; infinity while neither is known.
inline constexpr float kSpeedLimitMarginKt = 5.0f;
float speed_limit_kt();

// The fixed descent N1 at an altitude: 36 below 10000 ft, 40 below 20000 ft,
// 50 above.
float descent_n1(float altitude);

}  // namespace gp
