#include "platform/runtime/numeric.h"

#include <cmath>
#include <limits>

namespace rt {
namespace {

// Converts an already whole x into T, error 6 when it does not fit.
template <class T>
T whole_to(double x) {
    // The bounds are exact doubles for 16- and 32-bit integers; NaN fails
    // both comparisons.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (!(x >= lo && x <= hi)) raise_overflow();
    return static_cast<T>(x);
}

}  // namespace

std::int16_t cint(double x) { return whole_to<std::int16_t>(round_half_even(x)); }
std::int32_t clng(double x) { return whole_to<std::int32_t>(round_half_even(x)); }
std::int16_t fix_int16(double x) { return whole_to<std::int16_t>(fix(x)); }
std::int32_t fix_int32(double x) { return whole_to<std::int32_t>(fix(x)); }

std::int16_t to_int16(std::int64_t v) {
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        raise_overflow();
    return static_cast<std::int16_t>(v);
}

std::int32_t to_int32(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        raise_overflow();
    return static_cast<std::int32_t>(v);
}

float to_single(double x) {
    constexpr double fmax = std::numeric_limits<float>::max();
    // Round to nearest reaches infinity from FLT_MAX plus half an ulp on.
    constexpr double overflow_at = 0x1.ffffffp+127;
    if (std::isfinite(x) && std::fabs(x) > fmax) {
        if (std::fabs(x) >= overflow_at) raise_overflow();
        return static_cast<float>(std::copysign(fmax, x));
    }
    return static_cast<float>(x);
}

double divide(double a, double b) {
    if (b == 0.0) {
        if (a == 0.0 || std::isnan(a)) raise_overflow();
        raise_division_by_zero();
    }
    return check_finite(a / b);
}

double check_finite(double x) {
    if (!std::isfinite(x)) raise_overflow();
    return x;
}

double sqr(double x) {
    if (x < 0.0 || std::isnan(x)) raise(err_invalid_call);
    return std::sqrt(x);
}

double ln(double x) {
    if (!(x > 0.0)) raise(err_invalid_call);
    return std::log(x);
}

double power(double a, double b) {
    const double r = std::pow(a, b);
    if (std::isnan(r)) raise(err_invalid_call);
    return check_finite(r);
}

std::int32_t mod(double a, double b) {
    const std::int32_t x = clng(a);
    const std::int32_t y = clng(b);
    if (y == 0) raise_division_by_zero();
    return static_cast<std::int32_t>(std::int64_t{x} % y);
}

std::int32_t int_div(double a, double b) {
    const std::int32_t x = clng(a);
    const std::int32_t y = clng(b);
    if (y == 0) raise_division_by_zero();
    return to_int32(std::int64_t{x} / y);
}

}  // namespace rt
