/*
 * Converts between numbers and text through two small intermediate forms. Parsing runs
 * find_number, which records views into the text, then value_of, which respells those parts for
 * std::from_chars; the whole-text conversions first trim the text and check that nothing is left
 * over. Formatting turns the magnitude into a Decimal, a digit string with a point position, and
 * rounds on those digits rather than on the binary value, while the sign and the zero test travel
 * separately. No state is kept between calls.
 */
#include "platform/runtime/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/runtime/numeric.h"

namespace rt {
namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }
bool is_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ---------------------------------------------------------------- parsing

// The parts of a number found in a text.
struct NumberParts {
    std::size_t begin = 0;  // first character of the number (after blanks)
    std::size_t end = 0;    // one past its last character
    bool negative = false;
    std::string_view int_digits;
    std::string_view frac_digits;
    bool has_exponent = false;
    bool exponent_negative = false;
    std::string_view exponent_digits;
};

// Takes either d1 or d2 as the decimal point (once).
bool find_number(std::string_view t, char d1, char d2, bool allow_exponent, NumberParts& p) {
    // p must arrive fresh, because parts that are not found are left untouched. The views stored
    // in it point into t, whose characters must outlive p.
    std::size_t i = 0;
    while (i < t.size() && is_blank(t[i])) ++i;
    p.begin = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        p.negative = t[i] == '-';
        ++i;
    }
    std::size_t s = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    p.int_digits = t.substr(s, i - s);
    if (i < t.size() && (t[i] == d1 || t[i] == d2)) {
        s = ++i;
        while (i < t.size() && is_digit(t[i])) ++i;
        p.frac_digits = t.substr(s, i - s);
    }
    // A lone sign or separator fails here, while "5." and ".5" pass because one side has digits.
    if (p.int_digits.empty() && p.frac_digits.empty()) return false;
    if (allow_exponent && i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        // j looks ahead while i stays on the marker, so a marker without digits is left unread:
        // "12E+" ends at 2, "1e5" at 3.
        std::size_t j = i + 1;
        bool neg = false;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
            neg = t[j] == '-';
            ++j;
        }
        const std::size_t ds = j;
        while (j < t.size() && is_digit(t[j])) ++j;
        if (j > ds) {
            p.has_exponent = true;
            p.exponent_negative = neg;
            p.exponent_digits = t.substr(ds, j - ds);
            i = j;
        }
    }
    p.end = i;
    return true;
}

// The decimal exponent of the first significant digit, for telling an
// overflow from an underflow.  Saturates far beyond any double's range.
long magnitude(const NumberParts& p) {
    long e = 0;
    for (char c : p.exponent_digits) {
        e = e * 10 + (c - '0');
        // Stopping here keeps e from overflowing on a very long exponent; it is at most 10,000,009
        // at this point.
        if (e > 1'000'000) break;
    }
    if (p.exponent_negative) e = -e;
    const auto nz = p.int_digits.find_first_not_of('0');
    // "123e5" gives 5 + 3 - 1 = 7, as in 1.23e7.
    if (nz != std::string_view::npos) return e + static_cast<long>(p.int_digits.size() - nz) - 1;
    const auto fz = p.frac_digits.find_first_not_of('0');
    // "0.00123" has two zeros before its first significant digit, so the result is 0 - 2 - 1 = -3,
    // as in 1.23e-3.
    if (fz != std::string_view::npos) return e - static_cast<long>(fz) - 1;
    return 0;
}

// Needs parts from a successful find_number. The number is respelled because std::from_chars takes
// no leading "+", no separator but "." and no "D" as exponent marker: with a decimal comma,
// "+1,5D3" becomes "1.5e3".
double value_of(const NumberParts& p) {
    std::string norm;
    norm.reserve(p.int_digits.size() + p.frac_digits.size() + p.exponent_digits.size() + 4);
    if (p.negative) norm.push_back('-');
    norm.append(p.int_digits.empty() ? std::string_view("0") : p.int_digits);
    if (!p.frac_digits.empty()) {
        norm.push_back('.');
        norm.append(p.frac_digits);
    }
    if (p.has_exponent) {
        norm.push_back('e');
        if (p.exponent_negative) norm.push_back('-');
        norm.append(p.exponent_digits);
    }
    double v = 0.0;
    const auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // std::from_chars reports too large and too small with the same code and leaves v alone, so
    // the decimal exponent has to tell them apart: "1e400" raises the overflow, "-1e-400" becomes
    // negative zero.
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude(p) > 0) raise_overflow();
        return p.negative ? -0.0 : 0.0;
    }
    return v;
}

// Also drops CR and LF, which find_number does not skip, so a number followed by a line end still
// counts as a whole number.
std::string_view trim_space(std::string_view s) noexcept {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The number must fill the trimmed text: "12 3" fails because p.end is 2 and the size 4. Positions
// in p count from the trimmed text, not from the caller's.
bool whole_number(std::string_view text, char d1, char d2, NumberParts& p) {
    const std::string_view t = trim_space(text);
    return !t.empty() && find_number(t, d1, d2, true, p) && p.begin == 0 && p.end == t.size();
}

double whole_value(std::string_view text, char d1, char d2) {
    NumberParts p;
    // Spelling is judged before any value is computed, so "1e400" is an overflow and not a
    // mismatch.
    if (!whole_number(text, d1, d2, p)) raise_type_mismatch();
    return value_of(p);
}

// ------------------------------------------------------------- formatting

// A non-negative number as decimal digits: value = 0.d1d2d3... x 10^point,
// i.e. the first `point` digits are the integer part.
struct Decimal {
    std::string digits;
    // May be zero or negative: 12.5 is digits 125 with point 2, and 0.00123 is digits 123 with
    // point -2.
    int point = 0;
};

// Gives exactly `significant` digits for a nonzero value, trailing zeros included. The argument
// must be finite and not negative, since the code below relies on finding an 'e' and carries no
// sign.
Decimal decimal_of(double a, int significant) {
    Decimal d;
    if (a == 0.0) {
        d.digits.assign(1, '0');
        d.point = 1;
        return d;
    }
    // Large enough for the 15 digits asked for at most: with the point and an exponent such as
    // e-308 they take 21 characters.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, significant - 1);
    const char* e = std::find(buf, r.ptr, 'e');
    for (const char* c = buf; c != e; ++c)
        if (is_digit(*c)) d.digits.push_back(*c);
    int exp10 = 0;
    const char* x = e + 1;
    // std::from_chars accepts a "-" but not a "+", so the plus has to be stepped over.
    if (x != r.ptr && *x == '+') ++x;
    std::from_chars(x, r.ptr, exp10);
    // Scientific form has one digit before its point and Decimal has none, hence the 1: 1.25e+01
    // gets point 2.
    d.point = exp10 + 1;
    return d;
}

Decimal decimal_of(std::uint64_t a) {
    Decimal d;
    d.digits = std::to_string(a);
    d.point = static_cast<int>(d.digits.size());
    return d;
}

// Rounds to k decimals, halves away from zero, and splits the result into
// the integer digits (no leading zeros, "" for zero) and exactly k decimals.
void round_split(const Decimal& d, int k, std::string& int_part, std::string& frac_part) {
    // The number of leading digits that survive. For 12.345 and k = 2 it is 2 + 2 = 4: "1234" is
    // kept, the next digit 5 rounds it up to "1235", and the split gives "12" and "35".
    const long keep = static_cast<long>(d.point) + k;
    std::string kept;
    // A negative count means the value is below a tenth of the last place and cannot round up, so
    // kept stays empty. At zero the first digit still decides: 0.5 with k = 0 becomes "1".
    if (keep >= 0) {
        const auto n = static_cast<std::size_t>(keep);
        kept = d.digits.substr(0, std::min(n, d.digits.size()));
        kept.resize(n, '0');
        if (n < d.digits.size() && d.digits[n] >= '5') {
            std::size_t i = kept.size();
            for (; i > 0; --i) {
                if (kept[i - 1] == '9') {
                    kept[i - 1] = '0';
                } else {
                    ++kept[i - 1];
                    break;
                }
            }
            // The carry ran past the front, or there were no kept digits at all. 9.96 with k = 1
            // goes from "99" to "00" and then "100", which splits into "10" and "0".
            if (i == 0) kept.insert(kept.begin(), '1');
        }
    }
    const auto ku = static_cast<std::size_t>(k);
    // Small values need zeros in front to have k decimals: 0.05 with k = 2 keeps "5" and becomes
    // "05".
    if (kept.size() < ku) kept.insert(0, ku - kept.size(), '0');
    int_part = kept.substr(0, kept.size() - ku);
    frac_part = kept.substr(kept.size() - ku);
    const auto nz = int_part.find_first_not_of('0');
    int_part.erase(0, nz == std::string::npos ? int_part.size() : nz);
}

enum class Tok { Zero, Hash, Point, Percent, Literal };

struct Token {
    Tok kind;
    // Points into the caller's pattern, so tokens must not outlive it.
    std::string_view text;  // for literals: a piece of the pattern
};

using Section = std::vector<Token>;

// The result has at least one section, even for an empty pattern, which lets format_decimal use
// the first one without a check.
std::vector<Section> parse_pattern(std::string_view pat) {
    std::vector<Section> sections(1);
    sections.back().reserve(pat.size());
    // Reset at each ';'. A second point in the same section is a literal and stays "." whatever
    // the decimal separator is.
    bool have_point = false;
    auto literal = [&](std::string_view s) { sections.back().push_back({Tok::Literal, s}); };
    for (std::size_t i = 0; i < pat.size(); ++i) {
        const char c = pat[i];
        switch (c) {
        case ';':
            sections.emplace_back();
            have_point = false;
            break;
        case '0': sections.back().push_back({Tok::Zero, {}}); break;
        case '#': sections.back().push_back({Tok::Hash, {}}); break;
        case '.':
            if (have_point) {
                literal(".");
            } else {
                sections.back().push_back({Tok::Point, {}});
                have_point = true;
            }
            break;
        case '%': sections.back().push_back({Tok::Percent, {}}); break;
        case '\\':
            // Taking the next character here keeps it from being read as a placeholder or a
            // section break; a backslash at the very end writes nothing.
            if (i + 1 < pat.size()) literal(pat.substr(++i, 1));
            break;
        case '"': {
            const auto close = pat.find('"', i + 1);
            // Without a closing quote the literal runs to the end of the pattern. Setting i to the
            // closing quote lets the loop's own increment step past it.
            const auto end = close == std::string_view::npos ? pat.size() : close;
            literal(pat.substr(i + 1, end - i - 1));
            i = end;
            break;
        }
        default: literal(pat.substr(i, 1)); break;
        }
    }
    return sections;
}

bool is_digit_tok(const Token& t) noexcept { return t.kind == Tok::Zero || t.kind == Tok::Hash; }

// Formats a non-negative decimal with one section; `minus` asks for a
// leading "-" unless the rounded result is zero.
std::string format_section(const Section& sec, Decimal d, bool minus, char decimal) {
    const auto point_it = std::find_if(sec.begin(), sec.end(), [](const Token& t) { return t.kind == Tok::Point; });
    const bool has_point = point_it != sec.end();
    // Without a point this is the section's size, so every token belongs to the integer part.
    const auto int_end = static_cast<std::size_t>(point_it - sec.begin());

    // n_int and k count the placeholders before and after the point, first_zero_int is the index
    // of the first "0" before it, and forced_frac the position of the last "0" after it. "#00.0#"
    // gives n_int 3, first_zero_int 1, k 2 and forced_frac 1.
    int n_int = 0, first_zero_int = -1, k = 0, forced_frac = 0;
    bool percent = false;
    for (std::size_t i = 0; i < sec.size(); ++i) {
        const Token& t = sec[i];
        if (t.kind == Tok::Percent) percent = true;
        if (!is_digit_tok(t)) continue;
        if (i < int_end) {
            if (t.kind == Tok::Zero && first_zero_int < 0) first_zero_int = n_int;
            ++n_int;
        } else {
            ++k;
            if (t.kind == Tok::Zero) forced_frac = k;
        }
    }
    // Moving the point multiplies by 100 without touching the digits, once however many percent
    // signs there are. It must precede the rounding: 0.125 with "0%" becomes 12.5 and then "13%".
    if (percent) d.point += 2;

    std::string int_digits, frac_digits;
    round_split(d, k, int_digits, frac_digits);
    // Must be taken before the padding below, which would make int_digits non-empty for a zero.
    const bool is_zero = int_digits.empty() && frac_digits.find_first_not_of('0') == std::string::npos;
    // Placeholders from the first "0" rightwards must all show a digit: "#00" forces 3 - 1 = 2, so
    // 5 becomes "05".
    const std::size_t forced_int = first_zero_int < 0 ? 0 : static_cast<std::size_t>(n_int - first_zero_int);
    if (int_digits.size() < forced_int) int_digits.insert(0, forced_int - int_digits.size(), '0');
    // Trailing zeros go only as far as the last "0" placeholder: "0.0##" writes 1.5 as "1.5" and 1
    // as "1.0".
    while (frac_digits.size() > static_cast<std::size_t>(forced_frac) && frac_digits.back() == '0')
        frac_digits.pop_back();

    // Integer part, right to left; the leftmost placeholder takes every
    // remaining digit.
    std::string rev;
    std::size_t remaining = int_digits.size();
    int placeholders_left = n_int;
    // With no integer placeholder the digits still have to appear. They go in first and so end up
    // next to the point: ".0" writes 12.3 as "12.3".
    if (n_int == 0) {
        for (std::size_t i = int_digits.size(); i > 0; --i) rev.push_back(int_digits[i - 1]);
        remaining = 0;
    }
    // Digits are handed out from the units upwards, so literals between placeholders keep their
    // place: "00-00" writes 12345 as "123-45".
    for (std::size_t i = int_end; i > 0; --i) {
        const Token& t = sec[i - 1];
        if (is_digit_tok(t)) {
            --placeholders_left;
            if (placeholders_left == 0) {
                while (remaining > 0) rev.push_back(int_digits[--remaining]);
            } else if (remaining > 0) {
                rev.push_back(int_digits[--remaining]);
            }
        } else if (t.kind == Tok::Percent) {
            rev.push_back('%');
        } else if (t.kind == Tok::Literal) {
            // Appended backwards because the whole of rev is reversed afterwards.
            rev.append(t.text.rbegin(), t.text.rend());
        }
    }
    std::string out(rev.rbegin(), rev.rend());

    if (has_point) {
        // Written even when no decimals remain, so "0.#" with a decimal point writes 2 as "2.".
        out.push_back(decimal);
        std::size_t f = 0;
        for (std::size_t i = int_end + 1; i < sec.size(); ++i) {
            const Token& t = sec[i];
            if (is_digit_tok(t)) {
                // Placeholders whose zeros were trimmed above write nothing, but literals after
                // them still appear.
                if (f < frac_digits.size()) out.push_back(frac_digits[f]);
                ++f;
            } else if (t.kind == Tok::Percent) {
                out.push_back('%');
            } else if (t.kind == Tok::Literal) {
                out.append(t.text);
            }
        }
    }
    // The sign goes before the literals too: "(0)" writes -5 as "-(5)".
    if (minus && !is_zero) out.insert(out.begin(), '-');
    return out;
}

bool section_empty(const std::vector<Section>& s, std::size_t i) { return i >= s.size() || s[i].empty(); }

// The section is chosen by the value before rounding: with "0;(0);nil", -0.4 takes the negative
// section and gives "(0)", not "nil".
std::string format_decimal(const Decimal& d, bool negative, bool zero, std::string_view pattern, char decimal) {
    const auto sections = parse_pattern(pattern);
    if (zero && !section_empty(sections, 2)) return format_section(sections[2], d, false, decimal);
    if (negative && !section_empty(sections, 1)) return format_section(sections[1], d, false, decimal);
    return format_section(sections[0], d, negative, decimal);
}

std::string non_finite_text(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

std::string general_text(double v, int significant, char decimal) {
    if (!std::isfinite(v)) return non_finite_text(v);
    if (v == 0.0) return "0";
    Decimal d = decimal_of(std::fabs(v), significant);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    // Taken after rounding to the significant digits, so a double just under 1e15 that rounds up
    // to it already gets the exponent form.
    const int exp10 = d.point - 1;
    std::string out = v < 0 ? "-" : "";
    if (exp10 >= -5 && exp10 < significant) {
        // Three layouts: digits 25 with point -1 give "0.025", 25 with point 4 is padded to
        // "2500", and 125 with point 2 is split into "12.5".
        if (d.point <= 0) {
            out.append("0");
            out.push_back(decimal);
            out.append(static_cast<std::size_t>(-d.point), '0');
            out.append(d.digits);
        } else if (static_cast<std::size_t>(d.point) >= d.digits.size()) {
            out.append(d.digits);
            out.append(static_cast<std::size_t>(d.point) - d.digits.size(), '0');
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(d.point));
            out.push_back(decimal);
            out.append(d.digits, static_cast<std::size_t>(d.point));
        }
        return out;
    }
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back(decimal);
        out.append(d.digits, 1);
    }
    char ebuf[16];
    // The sign is written as a character, so the number itself is passed as a magnitude; %02d pads
    // to two digits and lets three through, as in "1E+100".
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
    out.append(ebuf);
    return out;
}

}  // namespace

// ------------------------------------------------------------------ parsing

LeadingNumber scan_leading_number(std::string_view text, char decimal, bool allow_exponent) {
    NumberParts p;
    // The one separator is passed twice because find_number compares against two.
    if (!find_number(text, decimal, decimal, allow_exponent, p)) return {};
    return {value_of(p), p.end};
}

bool is_number_text(std::string_view text, char decimal) {
    NumberParts p;
    return whole_number(text, decimal, decimal, p);
}

bool is_number_text(std::string_view text, const Separators& seps) {
    NumberParts p;
    return whole_number(text, seps.decimal, seps.money_decimal, p);
}

double text_to_double(std::string_view text, char decimal) { return whole_value(text, decimal, decimal); }
// The narrower types go through double first, so a text that is no number fails in the same way
// for each target, and the range check of the target comes last.
float text_to_single(std::string_view text, char decimal) { return to_single(text_to_double(text, decimal)); }
std::int32_t text_to_long(std::string_view text, char decimal) { return clng(text_to_double(text, decimal)); }
std::int16_t text_to_integer(std::string_view text, char decimal) { return cint(text_to_double(text, decimal)); }

double text_to_double(std::string_view text, const Separators& seps) {
    return whole_value(text, seps.decimal, seps.money_decimal);
}
float text_to_single(std::string_view text, const Separators& seps) { return to_single(text_to_double(text, seps)); }
std::int32_t text_to_long(std::string_view text, const Separators& seps) { return clng(text_to_double(text, seps)); }
std::int16_t text_to_integer(std::string_view text, const Separators& seps) {
    return cint(text_to_double(text, seps));
}

std::optional<double> try_text_to_double(std::string_view text, char decimal) noexcept {
    return try_text_to_double(text, Separators{decimal, decimal});
}

// Being noexcept, this turns the runtime's errors and a failed allocation into an empty result; an
// exception of another type would end the program.
std::optional<double> try_text_to_double(std::string_view text, const Separators& seps) noexcept {
    try {
        return text_to_double(text, seps);
    } catch (const RuntimeError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Blanks are removed before scanning, so digits join across them: "1 2 . 5 kg" reads as 12.5 and
// "3 e 2" as 300.
double val(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (char c : text)
        if (!is_space(c)) packed.push_back(c);
    return scan_leading_number(packed, '.', true).value;
}

// --------------------------------------------------------------- formatting

std::string dashes_of(std::string_view pattern) {
    std::string out(pattern);
    for (char& c : out)
        if (c == '0' || c == '#') c = '-';
    return out;
}

std::string bounded_format(double value, std::string_view pattern, std::size_t width, char decimal) {
    if (!std::isfinite(value)) return dashes_of(pattern);
    std::string text = format(value, pattern, decimal);
    // The limit applies to the finished text, sign included: "00" with width 0 shows 99, but -5
    // would be "-05" and becomes "--".
    if (text.size() > (width != 0 ? width : pattern.size())) return dashes_of(pattern);
    return text;
}

std::string format(double value, std::string_view pattern, char decimal) {
    if (!std::isfinite(value)) return non_finite_text(value);
    if (pattern.empty()) return number_text(value, decimal);
    // Sign and zero come from the value itself, because decimal_of sees only the magnitude.
    // Negative zero counts as zero, not as negative.
    return format_decimal(decimal_of(std::fabs(value), 15), value < 0, value == 0, pattern, decimal);
}

std::string format(float value, std::string_view pattern, char decimal) {
    if (!std::isfinite(value)) return non_finite_text(value);
    if (pattern.empty()) return number_text(value, decimal);
    return format_decimal(decimal_of(std::fabs(static_cast<double>(value)), 7), value < 0, value == 0, pattern,
                          decimal);
}

std::string format(std::int64_t value, std::string_view pattern, char decimal) {
    if (pattern.empty()) return std::to_string(value);
    // Negated in unsigned arithmetic, since the smallest int64 has no positive counterpart; its
    // magnitude 9223372036854775808 fits the unsigned type.
    const std::uint64_t mag =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    return format_decimal(decimal_of(mag), value < 0, value == 0, pattern, decimal);
}

std::string format(std::uint64_t value, std::string_view pattern, char decimal) {
    if (pattern.empty()) return std::to_string(value);
    return format_decimal(decimal_of(value), false, value == 0, pattern, decimal);
}

std::string number_text(double value, char decimal) { return general_text(value, 15, decimal); }

std::string number_text(float value, char decimal) {
    return general_text(static_cast<double>(value), 7, decimal);
}

std::string str(double value) {
    std::string t = number_text(value, '.');
    // Matching the point as well leaves a plain "0" alone; "0.5" becomes ".5" and "-0.5" becomes
    // "-.5".
    if (t.rfind("0.", 0) == 0) t.erase(0, 1);
    else if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
    // Written as a negation so that NaN, for which every ordering test is false, gets the leading
    // blank too.
    if (!(value < 0)) t.insert(t.begin(), ' ');
    return t;
}

}  // namespace rt
