#pragma once
// Floating-point rules: the one half-to-even rounding, checked conversions
// from floating point to the 16-bit and 32-bit integers, and single
// precision (float32) for the places that name it.
//
// Conversions that round (cint, clng, to_int16, to_int32) round half to even:
// 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.  A result outside the target range, NaN or
// an infinity raises run-time error 6.  fix() truncates toward zero,
// int_floor() rounds toward minus infinity.

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/runtime/errors.h"

namespace rt {

// Nearest whole number, halves to the even neighbour.  NaN and infinities
// are returned unchanged.
inline double round_half_even(double x) noexcept { return std::nearbyint(x); }

// Nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3), for
// the few places that say so.
inline double round_half_away(double x) noexcept { return std::round(x); }

// Truncation toward zero (the classic Fix) and toward minus infinity (Int).
inline double fix(double x) noexcept { return std::trunc(x); }
inline double int_floor(double x) noexcept { return std::floor(x); }

// Rounds half to even into a 16-bit / 32-bit integer; error 6 when the result
// does not fit (or x is NaN or infinite).
std::int16_t cint(double x);
std::int32_t clng(double x);

// Truncates toward zero into a 16-bit / 32-bit integer; error 6 when it does
// not fit.  For the places that say "truncated".
std::int16_t fix_int16(double x);
std::int32_t fix_int32(double x);

// Narrows a whole number to 16 / 32 bits; error 6 when it does not fit.
std::int16_t to_int16(std::int64_t v);
std::int32_t to_int32(std::int64_t v);

// Rounds a 64-bit float to the nearest 32-bit float (ties to even).  A finite
// value beyond the float range raises error 6; NaN and infinities pass.
float to_single(double x);

// Single-precision arithmetic: the operands are 32-bit floats and the result
// is rounded to 32 bits.  Spelled out so that the rounding is visible where a
// formula names single precision.
inline float sng(double x) { return to_single(x); }

// Floating-point operations with the classic error reports, for formulas
// whose failures the callers trap:
//   divide(a, b)   a / b; error 11 when b is 0 (a not 0), error 6 for 0 / 0
//                  and for a quotient beyond the double range
//   check_finite   error 6 when x is infinite or NaN (an overflowed result)
//   sqr(x)         square root; error 5 for x < 0
//   ln(x)          natural logarithm; error 5 for x <= 0
//   power(a, b)    a ^ b; error 5 when undefined (a negative base with a
//                  fractional exponent), error 6 when it overflows (0 ^ -1
//                  among them)
//   mod(a, b)      both operands rounded half to even to 32 bits, then the
//                  remainder with the sign of a; error 11 when b rounds to 0
//   int_div(a, b)  both operands rounded likewise, then the quotient
//                  truncated toward zero; error 11 when b rounds to 0
double divide(double a, double b);
double check_finite(double x);
double sqr(double x);
double ln(double x);
double power(double a, double b);
std::int32_t mod(double a, double b);
std::int32_t int_div(double a, double b);

// x brought into [0, period) by whole periods, in one step whatever its
// size (hours past 24, degrees past 360); NaN for NaN or an infinity.
// period must be positive.
inline double wrap(double x, double period) noexcept {
    double r = std::fmod(x, period);
    if (r < 0) r += period;
    return r >= period ? 0.0 : r;  // a tiny negative remainder rounds up to period
}

// True when x is exactly representable as a float32 (useful in tests).
inline bool is_single(double x) noexcept {
    return std::isnan(x) || static_cast<double>(static_cast<float>(x)) == x;
}

}  // namespace rt
