#pragma once
// The last few results of a pure function, by the exact bits of its
// figures: rt::RecentResults<Figures, Result, Kept> keeps `Kept` of them,
// the oldest given up first.  A result found is the one the function gave
// for those very figures (a zero's sign and a NaN compared as bits), so a
// caller that asks the same question several times a cycle reckons it
// once.  One per thread where it is thread_local; nothing else shares it.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace rt {

// A figure's bits, widened to 64.
inline std::uint64_t figure_bits(double v) { return std::bit_cast<std::uint64_t>(v); }
inline std::uint64_t figure_bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline std::uint64_t figure_bits(int v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }

template <std::size_t Figures, class Result, std::size_t Kept>
class RecentResults {
    static_assert(Figures > 0 && Kept > 0);

public:
    using Key = std::array<std::uint64_t, Figures>;

    template <class... F>
    static Key key(F... figures) {
        static_assert(sizeof...(F) == Figures, "every figure of the question is in its key");
        return Key{figure_bits(figures)...};
    }

    // The result kept for `k`, or nullptr.
    const Result* find(const Key& k) const {
        for (const Entry& e : entries_)
            if (e.valid && same(e.key, k)) return &e.result;
        return nullptr;
    }

    // Keeps `r` for `k` in place of the oldest, and returns it.
    const Result& keep(const Key& k, const Result& r) {
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % Kept;
        e.key = k, e.result = r, e.valid = true;
        return e.result;
    }

private:
    // Element by element: an array's == is a memcmp, which the sanitizers'
    // builds check call by call.
    static bool same(const Key& a, const Key& b) {
        for (std::size_t i = 0; i < Figures; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    struct Entry {
        Key key{};
        Result result{};
        bool valid = false;
    };
    std::array<Entry, Kept> entries_{};
    std::size_t next_ = 0;
};

}  // namespace rt
