#pragma once
// Fixed-length single-byte texts of the database records (the runtime's
// FixedString: exactly N characters, blank-padded, no terminator) and the
// few text helpers the readers and lookups share.

#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace nc {

template <std::size_t N>
using FixedText = rt::FixedString<N>;

// N blanks.
template <std::size_t N>
FixedText<N> blank_text() noexcept {
    return FixedText<N>(std::string_view{});
}

// Removes leading and trailing blanks.
inline std::string_view trim_blanks(std::string_view s) noexcept { return rt::trim(s); }

template <std::size_t N>
std::string_view trimmed(const FixedText<N>& t) noexcept {
    return rt::trim(t.view());
}

// Character-code order (unsigned bytes), trailing blanks included.
template <std::size_t N>
bool text_less(const FixedText<N>& a, const FixedText<N>& b) noexcept {
    return a.view() < b.view();
}

}  // namespace nc
