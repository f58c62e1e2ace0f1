#pragma once
// Checked integers with the classic semantics: rt::Int16 (the 16-bit
// Integer) and rt::Int32 (the 32-bit Long).  Every operation whose exact
// result does not fit raises run-time error 6 (overflow); division and
// remainder by zero raise error 11.  rt::Bool16 is the 16-bit Boolean
// (true = -1, false = 0).
//
// - Construction from any integer value is implicit and checked:
//   `rt::Int16 n = 40000;` raises error 6.  Construction from floating point
//   is deliberately absent: say how to convert, Int16::round(x) (half to
//   even) or Int16::truncate(x) (toward zero).
// - Int16 op Int32 gives Int32 (the wider type); Int op plain integer keeps
//   the checked type, the plain operand converted with a check.
// - `/` is integer division truncating toward zero (the classic "\"); `%`
//   is the classic Mod (sign of the dividend).  For a fractional quotient,
//   divide value() as double.
// - The layout is exactly the raw integer's (trivially copyable, same size),
//   so these types can sit inside records that are copied as bytes.

#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <ostream>
#include <type_traits>
#include <utility>

#include "platform/runtime/errors.h"
#include "platform/runtime/numeric.h"

namespace rt {

// A whole-number type other than bool (a C++ true is 1, a classic True is
// -1: convert Booleans through Bool16 instead).
template <class I>
concept plain_integer = std::integral<I> && !std::same_as<std::remove_cv_t<I>, bool>;

template <class T>
class CheckedInt {
    static_assert(std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>);

public:
    using value_type = T;
    static constexpr T min_value = std::numeric_limits<T>::min();
    static constexpr T max_value = std::numeric_limits<T>::max();

    constexpr CheckedInt() noexcept = default;

    template <plain_integer I>
    constexpr CheckedInt(I v) : v_(narrow(v)) {}  // NOLINT: implicit by design

    template <std::floating_point F>
    CheckedInt(F) = delete;
    CheckedInt(bool) = delete;

    // Wider to narrower checked type (Int32 -> Int16) is explicit and checked;
    // narrower to wider is implicit.
    template <class U>
        requires(sizeof(U) < sizeof(T))
    constexpr CheckedInt(CheckedInt<U> o) noexcept : v_(o.value()) {}
    template <class U>
        requires(sizeof(U) > sizeof(T))
    constexpr explicit CheckedInt(CheckedInt<U> o) : v_(narrow(o.value())) {}

    // Half to even, error 6 outside the range.
    static CheckedInt round(double x) {
        if constexpr (sizeof(T) == 2) return from_raw(cint(x));
        else return from_raw(clng(x));
    }
    // Toward zero, error 6 outside the range.
    static CheckedInt truncate(double x) {
        if constexpr (sizeof(T) == 2) return from_raw(fix_int16(x));
        else return from_raw(fix_int32(x));
    }
    static constexpr CheckedInt from_raw(T v) noexcept {
        CheckedInt c;
        c.v_ = v;
        return c;
    }

    constexpr T value() const noexcept { return v_; }
    constexpr explicit operator T() const noexcept { return v_; }
    constexpr double as_double() const noexcept { return static_cast<double>(v_); }

    constexpr CheckedInt operator-() const { return from_wide(-static_cast<std::int64_t>(v_)); }
    constexpr CheckedInt operator+() const noexcept { return *this; }

    constexpr CheckedInt& operator+=(CheckedInt o) { return *this = from_wide(std::int64_t{v_} + o.v_); }
    constexpr CheckedInt& operator-=(CheckedInt o) { return *this = from_wide(std::int64_t{v_} - o.v_); }
    constexpr CheckedInt& operator*=(CheckedInt o) { return *this = from_wide(std::int64_t{v_} * o.v_); }
    constexpr CheckedInt& operator/=(CheckedInt o) {
        if (o.v_ == 0) raise_division_by_zero();
        return *this = from_wide(std::int64_t{v_} / o.v_);
    }
    constexpr CheckedInt& operator%=(CheckedInt o) {
        if (o.v_ == 0) raise_division_by_zero();
        return *this = from_wide(std::int64_t{v_} % o.v_);
    }
    constexpr CheckedInt& operator++() { return *this += CheckedInt(1); }
    constexpr CheckedInt& operator--() { return *this -= CheckedInt(1); }
    constexpr CheckedInt operator++(int) {
        CheckedInt old = *this;
        ++*this;
        return old;
    }
    constexpr CheckedInt operator--(int) {
        CheckedInt old = *this;
        --*this;
        return old;
    }

    template <plain_integer I>
    static constexpr T narrow(I v) {
        if (!std::in_range<T>(v)) raise_overflow();
        return static_cast<T>(v);
    }
    static constexpr CheckedInt from_wide(std::int64_t v) { return from_raw(narrow(v)); }

private:
    T v_ = 0;
};

using Int16 = CheckedInt<std::int16_t>;
using Int32 = CheckedInt<std::int32_t>;
static_assert(sizeof(Int16) == 2 && sizeof(Int32) == 4);
static_assert(std::is_trivially_copyable_v<Int16> && std::is_trivially_copyable_v<Int32>);

namespace detail {
template <class A, class B>
using wider_t = CheckedInt<std::conditional_t<(sizeof(A) >= sizeof(B)), A, B>>;
}

// Checked op checked: result in the wider type.
#define RT_CHECKED_BINOP(op)                                                          \
    template <class A, class B>                                                       \
    constexpr detail::wider_t<A, B> operator op(CheckedInt<A> a, CheckedInt<B> b) {   \
        detail::wider_t<A, B> r = a.value();                                          \
        r op## = detail::wider_t<A, B>(b.value());                                    \
        return r;                                                                     \
    }                                                                                 \
    template <class A, plain_integer I>                                               \
    constexpr CheckedInt<A> operator op(CheckedInt<A> a, I b) {                       \
        a op## = CheckedInt<A>(b);                                                    \
        return a;                                                                     \
    }                                                                                 \
    template <class A, plain_integer I>                                               \
    constexpr CheckedInt<A> operator op(I a, CheckedInt<A> b) {                       \
        CheckedInt<A> r(a);                                                           \
        r op## = b;                                                                   \
        return r;                                                                     \
    }
RT_CHECKED_BINOP(+)
RT_CHECKED_BINOP(-)
RT_CHECKED_BINOP(*)
RT_CHECKED_BINOP(/)
RT_CHECKED_BINOP(%)
#undef RT_CHECKED_BINOP

template <class A, class B>
constexpr bool operator==(CheckedInt<A> a, CheckedInt<B> b) noexcept {
    return a.value() == b.value();
}
template <class A, plain_integer I>
constexpr bool operator==(CheckedInt<A> a, I b) noexcept {
    return std::cmp_equal(a.value(), b);
}
template <class A, class B>
constexpr std::strong_ordering operator<=>(CheckedInt<A> a, CheckedInt<B> b) noexcept {
    return std::int64_t{a.value()} <=> std::int64_t{b.value()};
}
template <class A, plain_integer I>
constexpr std::strong_ordering operator<=>(CheckedInt<A> a, I b) noexcept {
    if (std::cmp_less(a.value(), b)) return std::strong_ordering::less;
    if (std::cmp_equal(a.value(), b)) return std::strong_ordering::equal;
    return std::strong_ordering::greater;
}

template <class T>
std::ostream& operator<<(std::ostream& os, CheckedInt<T> v) {
    return os << static_cast<std::int64_t>(v.value());
}

// The 16-bit Boolean: stored as -1 (true) or 0 (false).  Any non-zero raw
// value reads as true, as a classic If does.
class Bool16 {
public:
    static constexpr std::int16_t true_value = -1;
    static constexpr std::int16_t false_value = 0;

    constexpr Bool16() noexcept = default;
    constexpr Bool16(bool b) noexcept : raw_(b ? true_value : false_value) {}  // NOLINT: implicit
    static constexpr Bool16 from_raw(std::int16_t raw) noexcept {
        Bool16 b;
        b.raw_ = raw;
        return b;
    }
    constexpr explicit operator bool() const noexcept { return raw_ != 0; }
    constexpr std::int16_t raw() const noexcept { return raw_; }
    constexpr Bool16 operator!() const noexcept { return Bool16(raw_ == 0); }
    friend constexpr bool operator==(Bool16 a, Bool16 b) noexcept {
        return static_cast<bool>(a) == static_cast<bool>(b);
    }

private:
    std::int16_t raw_ = false_value;
};
static_assert(sizeof(Bool16) == 2 && std::is_trivially_copyable_v<Bool16>);

inline std::ostream& operator<<(std::ostream& os, Bool16 b) {
    return os << (b ? "True" : "False");
}

// The raw 16-bit forms, for code that keeps plain int16_t fields.
inline constexpr std::int16_t vb_true = -1;
inline constexpr std::int16_t vb_false = 0;
constexpr std::int16_t to_bool16(bool b) noexcept { return b ? vb_true : vb_false; }

}  // namespace rt
