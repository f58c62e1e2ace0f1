// Where the descent path ends, one rule for both programs: the FMC places
// its top of descent with it (the point the CDU shows and the gauge
// receives) and the gauge places its own and flies its path with it, so
// the point shown and the point flown are one.
//
// The 3-degree path reaches its target (the next restriction's altitude, or
// 1,000 ft above the destination) this far before its reference point: a
// level stretch of 5 NM.  The descent that crosses 10,000 ft (from above it
// to a target under it) needs room to slow down there, once: its stretch is
// longer by 1 NM for each 10 kt that the descent speed lies above 240 kt.
// A descent speed at or under 240 kt needs no more, nor does a descent
// from one target under 10,000 ft to the next.
//
// A hold is flown from its arrival, 10 NM before its fix (more when the
// aircraft comes much faster than the hold's speed), at the level where it
// began, and left at its fix onto the route's next leg, turning from the
// inbound course to that leg's course: the turn swings the aircraft off
// the leg, and it is back on it only some way along.  A top of descent
// that falls after the hold's arrival, in the hold, or in that stretch
// after its fix (the hold's exit) finds the aircraft holding at the
// cruise level: both programs place it at the fix, and the descent begins
// as the hold is left.  One before the arrival begins the descent before
// the hold (a hold in the descent).
#pragma once

#include <cmath>
#include <cstdint>

namespace descent_path {

inline constexpr double kLevelBeforeReferenceNm = 5.0;
inline constexpr double kSlowDownReferenceKt = 240.0;
inline constexpr double kSlowDownKtPerNm = 10.0;
inline constexpr double kSpeedLimitAltitudeFt = 10000.0;

// The deceleration's extra distance of the descent from `from_ft` to a
// target at `target_ft`, nm.
constexpr double slow_down_nm(double descent_speed_kt, double from_ft, double target_ft) {
  if (!(target_ft < kSpeedLimitAltitudeFt && from_ft > kSpeedLimitAltitudeFt)) return 0.0;
  const double extra = (descent_speed_kt - kSlowDownReferenceKt) / kSlowDownKtPerNm;
  return extra > 0.0 ? extra : 0.0;
}

// How far before its reference point the path from `from_ft` reaches its
// target at `target_ft`, nm.
constexpr double end_before_reference_nm(double descent_speed_kt, double from_ft, double target_ft) {
  return kLevelBeforeReferenceNm + slow_down_nm(descent_speed_kt, from_ft, target_ft);
}

// The hold's exit: the turn at the bank the guidance flies (25 degrees) at
// the true airspeed of the hold's speed at its level (2 % a thousand feet
// over the indicated), from the inbound course onto the next leg's.  The
// aircraft is back on the leg beyond the turn's own run along it and twice
// its swing off it (the capture's intercept): r (sin A + 2 (1 - cos A)),
// the run counted from A = 90 degrees on at r, and never less than 2 NM.
inline constexpr double kHoldArrivalNm = 10.0;
inline constexpr double kHoldExitBankTan = 0.46630765815499858;  // tan(25 degrees)
inline constexpr double kGravityNmPerH2 = 68625.0;                // 9.80665 m/s2 in nm/h2
inline constexpr double kHoldExitLeastNm = 2.0;

inline double hold_turn_radius_nm(double hold_ias_kt, double level_ft) {
  const double tas = hold_ias_kt * (1.0 + 0.02 * level_ft / 1000.0);
  return tas * tas / (kGravityNmPerH2 * kHoldExitBankTan);
}

inline double hold_exit_nm(double inbound_true, double next_leg_true, double hold_ias_kt, double level_ft) {
  if (!std::isfinite(inbound_true) || !std::isfinite(next_leg_true) || !(hold_ias_kt > 0.0)) return kHoldExitLeastNm;
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  const double turn = std::fabs(std::remainder(next_leg_true - inbound_true, 360.0)) * kDeg;
  const double r = hold_turn_radius_nm(hold_ias_kt, level_ft);
  const double run = turn < 90.0 * kDeg ? std::sin(turn) : 1.0;
  const double out = r * (run + 2.0 * (1.0 - std::cos(turn)));
  return std::isfinite(out) && out > kHoldExitLeastNm ? out : kHoldExitLeastNm;
}

// Whether a top of descent `tod_after_fix_nm` along the route after the
// fix of a hold flown at the cruise level (negative before it) falls
// between the hold's arrival and the end of its exit.
inline bool top_of_descent_at_hold_exit(double tod_after_fix_nm, double exit_nm) {
  return tod_after_fix_nm > -kHoldArrivalNm && tod_after_fix_nm < exit_nm;
}

}  // namespace descent_path
