#pragma once
// Clock times of the performance pages: the simulator's hour and minute plus
// a time to go, as HHMM wrapped at 24 h (23:58 plus 7 minutes is 0005).

#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/runtime/numeric.h"

namespace nc {

// Hours counted from midnight brought back into the day (less 24 while 24
// or more, in one step).  nullopt for a figure that is not finite or lies
// further ahead than 32 bits of hours: a time to go at a ground speed of
// next to nothing, which the pages show as no figure.
inline std::optional<double> hour_of_day(double hours) noexcept {
  if (!(std::fabs(hours) < 2147483648.0)) return std::nullopt;
  return hours >= 24 ? rt::wrap(hours, 24) : hours;
}

// HHMM `seconds` after hour:minute, the minutes keeping their fraction
// (14:32 plus 45 s is 1432.75).
inline float clock_time_after(std::int32_t hour, std::int32_t minute, double seconds) noexcept {
  double total = hour * 60.0 + minute + seconds / 60.0;
  total = std::fmod(total, 1440.0);
  if (total < 0) total += 1440.0;
  const double hh = std::floor(total / 60.0);
  return static_cast<float>(hh * 100.0 + (total - hh * 60.0));
}

// HHMM `minutes` after hour:minute, the minutes rounded (half to even) to
// whole ones first, so that 13:00 plus 59.6 reads 1400 and never 1360.
inline float clock_time_rounded(std::int32_t hour, std::int32_t minute, double minutes) noexcept {
  return clock_time_after(hour, minute, rt::round_half_even(minutes) * 60.0);
}

}  // namespace nc
