#pragma once
// Fixed-capacity arrays with declared bounds: rt::FixedArray<T, N, Lo>
// holds N elements indexed Lo .. Lo + N - 1 (Lo = 0 by default, so a
// "0 To 99" array is FixedArray<T, 100>).  Indexing outside the bounds
// raises run-time error 9 (subscript out of range).  Indices may be any
// integral type or rt::Int16 / rt::Int32.
//
// The elements are stored contiguously with no other member, so a
// FixedArray of a trivially copyable T is itself trivially copyable and has
// the size of T[N]: records made of them can be copied whole.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "platform/runtime/checked_int.h"
#include "platform/runtime/errors.h"

namespace rt {

template <class T, std::size_t N, long Lo = 0>
class FixedArray {
    static_assert(N > 0);

public:
    using value_type = T;
    static constexpr long lbound = Lo;
    static constexpr long ubound = Lo + static_cast<long>(N) - 1;
    static constexpr std::size_t capacity = N;

    template <std::integral I>
    constexpr T& operator[](I i) { return items[slot(i)]; }
    template <std::integral I>
    constexpr const T& operator[](I i) const { return items[slot(i)]; }
    template <class U>
    constexpr T& operator[](CheckedInt<U> i) { return items[slot(i.value())]; }
    template <class U>
    constexpr const T& operator[](CheckedInt<U> i) const { return items[slot(i.value())]; }

    template <std::integral I>
    static constexpr bool in_bounds(I i) noexcept {
        return std::cmp_greater_equal(i, Lo) && std::cmp_less_equal(i, ubound);
    }

    constexpr void fill(const T& v) { items.fill(v); }
    static constexpr std::size_t size() noexcept { return N; }
    constexpr T* data() noexcept { return items.data(); }
    constexpr const T* data() const noexcept { return items.data(); }
    constexpr auto begin() noexcept { return items.begin(); }
    constexpr auto end() noexcept { return items.end(); }
    constexpr auto begin() const noexcept { return items.begin(); }
    constexpr auto end() const noexcept { return items.end(); }

    friend constexpr bool operator==(const FixedArray&, const FixedArray&) = default;

    // Public so that the type stays an aggregate: FixedArray<int, 3> a{{1, 2, 3}};
    std::array<T, N> items{};

private:
    template <std::integral I>
    static constexpr std::size_t slot(I i) {
        if (!in_bounds(i)) raise_subscript();
        return static_cast<std::size_t>(static_cast<long long>(i) - Lo);
    }
};

// Checked element access for any contiguous container (std::vector,
// std::array, a span): error 9 when i is outside 0 .. size - 1.
template <class Container, std::integral I>
constexpr auto& at(Container& c, I i) {
    if (std::cmp_less(i, 0) || std::cmp_greater_equal(i, c.size())) raise_subscript();
    return c[static_cast<std::size_t>(i)];
}

}  // namespace rt
