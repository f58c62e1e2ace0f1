#pragma once
// Single-byte texts (Windows-1252 or ASCII; bytes pass through unchanged).
//
// - FixedString<N>: a text of exactly N characters, as in records and files.
//   A new one holds N NUL characters; assigning a text cuts it to N or pads
//   it with blanks.  Trivially copyable, sizeof == N.
// - fixed_text(s, n): the same rule for a std::string.
// - NUL-padded fields (the 8-byte idents of the shared blocks):
//   store_nul_padded writes a text cut to the field and padded with NULs;
//   read_nul_padded reads up to the first NUL.
// - trim / ltrim / rtrim remove blanks (the space character only, as the
//   classic Trim does); trim_nul_blank also removes NULs.
// - same_trimmed(a, b): Trim(a) = Trim(b), case-sensitive.
// - to_upper / to_lower / iequals: Windows-1252 letters (ASCII, the accented
//   Latin letters, S/Z/OE with caron or ligature); other bytes unchanged.
// - left, right, mid, instr: the classic text functions with 1-based
//   positions.  mid(s, start) with start beyond the end gives "";
//   start < 1 raises error 5.  instr gives 0 when not found.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace rt {

std::string fixed_text(std::string_view s, std::size_t n);

template <std::size_t N>
class FixedString {
public:
    constexpr FixedString() noexcept = default;
    FixedString(std::string_view s) noexcept { assign(s); }  // NOLINT: implicit by design
    FixedString(const char* s) noexcept { assign(s); }       // NOLINT

    FixedString& operator=(std::string_view s) noexcept {
        assign(s);
        return *this;
    }
    FixedString& operator=(const char* s) noexcept {
        assign(s);
        return *this;
    }

    // Cut to N or padded with blanks.
    void assign(std::string_view s) noexcept {
        const std::size_t n = s.size() < N ? s.size() : N;
        if (n) std::memcpy(chars_.data(), s.data(), n);
        for (std::size_t i = n; i < N; ++i) chars_[i] = ' ';
    }

    static constexpr std::size_t size() noexcept { return N; }
    constexpr char* data() noexcept { return chars_.data(); }
    constexpr const char* data() const noexcept { return chars_.data(); }
    constexpr char& operator[](std::size_t i) noexcept { return chars_[i]; }
    constexpr char operator[](std::size_t i) const noexcept { return chars_[i]; }

    std::string_view view() const noexcept { return {chars_.data(), N}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }

    friend bool operator==(const FixedString& a, const FixedString& b) noexcept {
        return a.chars_ == b.chars_;
    }
    friend bool operator==(const FixedString& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const FixedString& a, const char* b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const FixedString& a, const std::string& b) noexcept {
        return a.view() == std::string_view(b);
    }

private:
    std::array<char, N> chars_{};
};

// NUL-padded fields.
void store_nul_padded(char* field, std::size_t size, std::string_view s) noexcept;
template <std::size_t N>
void store_nul_padded(char (&field)[N], std::string_view s) noexcept {
    store_nul_padded(field, N, s);
}
template <std::size_t N>
void store_nul_padded(std::array<char, N>& field, std::string_view s) noexcept {
    store_nul_padded(field.data(), N, s);
}
std::string read_nul_padded(const char* field, std::size_t size);
template <std::size_t N>
std::string read_nul_padded(const char (&field)[N]) {
    return read_nul_padded(field, N);
}
template <std::size_t N>
std::string read_nul_padded(const std::array<char, N>& field) {
    return read_nul_padded(field.data(), N);
}

std::string_view trim(std::string_view s) noexcept;
std::string_view ltrim(std::string_view s) noexcept;
std::string_view rtrim(std::string_view s) noexcept;
std::string_view trim_nul_blank(std::string_view s) noexcept;
bool same_trimmed(std::string_view a, std::string_view b) noexcept;

char to_upper(char c) noexcept;
char to_lower(char c) noexcept;
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
bool iequals(std::string_view a, std::string_view b) noexcept;

std::string left(std::string_view s, std::size_t n);
std::string right(std::string_view s, std::size_t n);
std::string mid(std::string_view s, long start);
std::string mid(std::string_view s, long start, long length);
// 1-based position of needle in hay at or after start (1-based); 0 when
// absent.  An empty needle gives start (when start <= size + 1).
std::size_t instr(std::string_view hay, std::string_view needle, std::size_t start = 1) noexcept;
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);
std::string space(std::size_t n);

}  // namespace rt
