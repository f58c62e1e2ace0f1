// Where the descent path ends, one rule for both programs: the FMC places
// its top of descent with it (the point the CDU shows and the gauge
// receives) and the gauge places its own and flies its path with it, so
// the point shown and the point flown are one.
//
// The 3-degree path reaches its target (the next restriction's altitude, or
// 1,000 ft above the destination) this far before its reference point: a
// level stretch of 5 NM, longer by 1 NM for each 10 kt that the descent
// speed lies above 240 kt when the descent crosses 10,000 ft (from a cruise
// above it to a destination under it), to slow down there.  A descent
// speed at or under 240 kt needs no more.
#pragma once

#include <cstdint>

namespace descent_path {

inline constexpr double kLevelBeforeReferenceNm = 5.0;
inline constexpr double kSlowDownReferenceKt = 240.0;
inline constexpr double kSlowDownKtPerNm = 10.0;
inline constexpr double kSpeedLimitAltitudeFt = 10000.0;

// The deceleration's extra distance, nm.
constexpr double slow_down_nm(double descent_speed_kt, double cruise_ft, double destination_ft) {
  if (!(destination_ft < kSpeedLimitAltitudeFt && cruise_ft > kSpeedLimitAltitudeFt)) return 0.0;
  const double extra = (descent_speed_kt - kSlowDownReferenceKt) / kSlowDownKtPerNm;
  return extra > 0.0 ? extra : 0.0;
}

// How far before its reference point the path reaches its target, nm.
constexpr double end_before_reference_nm(double descent_speed_kt, double cruise_ft, double destination_ft) {
  return kLevelBeforeReferenceNm + slow_down_nm(descent_speed_kt, cruise_ft, destination_ft);
}

}  // namespace descent_path
