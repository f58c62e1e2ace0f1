/*
 * Implements text functions that treat each byte as one character. The trimming functions return
 * views into the caller's text, which must outlive them, while the functions that build or cut
 * text return new strings. Case conversion works byte by byte without consulting the locale, and
 * iequals compares through it. Positions are 1-based at the interface and reduced by one before
 * they index a view.
 */
#include "platform/runtime/fixed_text.h"

#include <algorithm>

#include "platform/runtime/errors.h"

namespace rt {

std::string fixed_text(std::string_view s, std::size_t n) {
    // substr stops at the end of a shorter text; resize then adds the blanks, so "ab" with n = 4
    // becomes "ab" and two blanks.
    std::string out(s.substr(0, n));
    out.resize(n, ' ');
    return out;
}

void store_nul_padded(char* field, std::size_t size, std::string_view s) noexcept {
    const std::size_t n = std::min(size, s.size());
    // A text that fills the field leaves no terminating NUL, so readers must pass the size, as
    // read_nul_padded does.
    if (n) std::memcpy(field, s.data(), n);
    if (size > n) std::memset(field + n, 0, size - n);
}

std::string read_nul_padded(const char* field, std::size_t size) {
    const void* nul = std::memchr(field, '\0', size);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size;
    return std::string(field, n);
}

std::string_view ltrim(std::string_view s) noexcept {
    const auto p = s.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string_view{} : s.substr(p);
}

std::string_view rtrim(std::string_view s) noexcept {
    const auto p = s.find_last_not_of(' ');
    return p == std::string_view::npos ? std::string_view{} : s.substr(0, p + 1);
}

std::string_view trim(std::string_view s) noexcept { return rtrim(ltrim(s)); }

std::string_view trim_nul_blank(std::string_view s) noexcept {
    // The explicit length keeps the NUL in the set; built from the literal alone, the view would
    // end before it.
    constexpr std::string_view set{" \0", 2};
    const auto a = s.find_first_not_of(set);
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(set);
    return s.substr(a, b - a + 1);
}

bool same_trimmed(std::string_view a, std::string_view b) noexcept { return trim(a) == trim(b); }

char to_upper(char c) noexcept {
    // Where char is signed, bytes from 0x80 up are negative and would fail the range tests below.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // Accented letters lie 32 apart, so 0xE0 becomes 0xC0. 0xF7 is the division sign, not a
    // letter, and 0xFF has its own case below.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    switch (u) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: return c;
    }
}

char to_lower(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
    }
}

std::string to_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_upper(c);
    return out;
}

std::string to_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

bool iequals(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_upper(a[i]) != to_upper(b[i])) return false;
    return true;
}

std::string left(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

std::string right(std::string_view s, std::size_t n) {
    // The comparison comes first because size minus n would wrap around for a larger n.
    return n >= s.size() ? std::string(s) : std::string(s.substr(s.size() - n));
}

std::string mid(std::string_view s, long start) {
    if (start < 1) raise(err_invalid_call);
    const auto from = static_cast<std::size_t>(start - 1);
    return from >= s.size() ? std::string{} : std::string(s.substr(from));
}

std::string mid(std::string_view s, long start, long length) {
    if (start < 1 || length < 0) raise(err_invalid_call);
    const auto from = static_cast<std::size_t>(start - 1);
    // A length past the end is cut by substr: mid("abc", 2, 10) gives "bc".
    return from >= s.size() ? std::string{} : std::string(s.substr(from, static_cast<std::size_t>(length)));
}

std::size_t instr(std::string_view hay, std::string_view needle, std::size_t start) noexcept {
    // A start one past the end is allowed, which lets an empty needle match there; a start of 0
    // would wrap in the subtraction below.
    if (start < 1 || start > hay.size() + 1) return 0;
    if (needle.empty()) return start;
    const auto p = hay.find(needle, start - 1);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without advancing, and the loop would never
    // end.
    if (from.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (;;) {
        const auto hit = s.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match in the source, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba".
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::string space(std::size_t n) { return std::string(n, ' '); }

}  // namespace rt
