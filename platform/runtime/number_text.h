#pragma once
// Numbers to text and text to numbers.
//
// PARSING.  Three families:
// - scan_leading_number(text, decimal): the primitive.  Reads the number at
//   the start of a text (after blanks) and says how many characters it took;
//   the rest of the text is the caller's business.
// - text_to_double / text_to_single / text_to_long / text_to_integer: the
//   conversions with the locale's number rules.  The whole text must be a
//   number: optional blanks, an optional sign "+" or "-", digits with at most
//   one decimal separator (the one passed, or either of a Separators pair;
//   at least one digit, ".5" and "5." are numbers), an optional exponent
//   ("E", "e", "D" or "d", optional sign, digits), optional blanks.  No
//   thousands separators, currency signs or hexadecimal prefixes.  Anything
//   else, an empty or all-blank text among them, raises error 13 (type
//   mismatch).  A value beyond the target's range raises error 6; the
//   integer conversions round half to even (2.5 -> 2, 3.5 -> 4).  A value
//   too small for a double reads as 0.
// - val(text): the classic Val.  Blanks (space, tab, CR, LF) anywhere are
//   skipped, "." is always the decimal point, reading stops at the first
//   character that cannot continue the number, and a text without a number
//   gives 0.  Never raises error 13; a value beyond the double range
//   raises 6.
//
// FORMATTING.  format(value, pattern[, decimal]) formats with a numeric
// picture pattern:
//   "0"  a digit always written (leading / trailing zeros kept)
//   "#"  a digit written only when significant ("#" formats 0 as "")
//   "."  the decimal point, written as the decimal separator passed (by
//        default decimal_separator())
//   "%"  multiplies the value by 100 and is written as "%"
//   ";"  separates sections: positive;negative;zero.  The negative section
//        gets no automatic minus sign; an empty section means the first.
//   "\x" writes x; "text" in double quotes is written as it stands; every
//        other character is written as it stands.
// The value is rounded to the pattern's last decimal place, halves away
// from zero, on the value's decimal form: 15 significant digits for a
// double, 7 for a float, exact for integers.  So "#.0" writes 0.46 and 0.45
// as ".5", "00.0" writes 59.96 as "60.0", "0" writes 2.5 as "3" and -2.5 as
// "-3", and a float 0.45f (0.449999988...) counts as 0.45.  Integer digits
// beyond the pattern's placeholders are always written ("00" writes 120 as
// "120").  A negative value gets a leading "-" unless the rounded result is
// zero ("0.0" writes -0.04 as "0.0").  An empty pattern gives number_text.
//
// number_text(value[, decimal]) is the general text of a number (as CStr):
// up to 15 significant digits for a double, 7 for a float, no trailing
// zeros, a leading "0" before the separator, exponent form ("1E+15",
// "1.5E-07") outside 1e-5 <= |v| < 10^digits.  str(value) is the classic Str:
// "." always, a leading blank for a value >= 0, no "0" before the point
// (" 12.5", "-3", " .5").

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/runtime/checked_int.h"
#include "platform/runtime/locale.h"

namespace rt {

struct LeadingNumber {
    double value = 0.0;
    std::size_t length = 0;  // characters taken, leading blanks included; 0: no number
    bool has_number() const noexcept { return length != 0; }
};

// Reads an optional sign, digits with at most one `decimal`, and (when
// allow_exponent) an exponent, after leading blanks (space, tab).  A sign
// or separator without any digit is not a number (length 0).  An exponent
// marker without digits is not taken.  A value beyond the double range
// raises error 6.
LeadingNumber scan_leading_number(std::string_view text, char decimal, bool allow_exponent = true);

// True when the whole text is a number by the rules above.
bool is_number_text(std::string_view text, char decimal);
bool is_number_text(std::string_view text, const Separators& seps);

// Locale-rule conversions (errors 13 and 6 as described above), with one
// decimal separator, or with the user's pair: either the decimal or the
// monetary decimal separator of `seps` is taken as the decimal point (once).
// Without a separator argument: the pair in force, separators().
double text_to_double(std::string_view text, char decimal);
float text_to_single(std::string_view text, char decimal);
std::int32_t text_to_long(std::string_view text, char decimal);
std::int16_t text_to_integer(std::string_view text, char decimal);
double text_to_double(std::string_view text, const Separators& seps);
float text_to_single(std::string_view text, const Separators& seps);
std::int32_t text_to_long(std::string_view text, const Separators& seps);
std::int16_t text_to_integer(std::string_view text, const Separators& seps);
inline double text_to_double(std::string_view text) { return text_to_double(text, separators()); }
inline float text_to_single(std::string_view text) { return text_to_single(text, separators()); }
inline std::int32_t text_to_long(std::string_view text) { return text_to_long(text, separators()); }
inline std::int16_t text_to_integer(std::string_view text) { return text_to_integer(text, separators()); }

// The same without raising: nothing when the text is not a number or out of
// range.
std::optional<double> try_text_to_double(std::string_view text, char decimal) noexcept;
std::optional<double> try_text_to_double(std::string_view text, const Separators& seps) noexcept;

// The classic Val.
double val(std::string_view text);

// Picture formatting.
std::string format(double value, std::string_view pattern, char decimal);
std::string format(float value, std::string_view pattern, char decimal);
std::string format(std::int64_t value, std::string_view pattern, char decimal);
inline std::string format(double value, std::string_view pattern) {
    return format(value, pattern, decimal_separator());
}
inline std::string format(float value, std::string_view pattern) {
    return format(value, pattern, decimal_separator());
}
std::string format(std::uint64_t value, std::string_view pattern, char decimal);

// A figure bounded to its field: the value in `pattern`, or the field's
// dashes (dashes_of) when the value is no finite number or its text would
// be wider than `width` characters (the pattern's own width when 0).
std::string bounded_format(double value, std::string_view pattern, std::size_t width, char decimal);
inline std::string bounded_format(double value, std::string_view pattern, std::size_t width = 0) {
    return bounded_format(value, pattern, width, decimal_separator());
}
// The empty field of a pattern: each digit place a '-', the rest kept
// ("00.0" gives "--.-", "0000" gives "----").
std::string dashes_of(std::string_view pattern);
template <std::integral I>
std::string format(I value, std::string_view pattern, char decimal = decimal_separator()) {
    if constexpr (std::is_unsigned_v<I>) return format(static_cast<std::uint64_t>(value), pattern, decimal);
    else return format(static_cast<std::int64_t>(value), pattern, decimal);
}
template <class T>
std::string format(CheckedInt<T> value, std::string_view pattern, char decimal = decimal_separator()) {
    return format(static_cast<std::int64_t>(value.value()), pattern, decimal);
}

// General number texts.
std::string number_text(double value, char decimal);
std::string number_text(float value, char decimal);
inline std::string number_text(double value) { return number_text(value, decimal_separator()); }
inline std::string number_text(float value) { return number_text(value, decimal_separator()); }
template <std::integral I>
std::string number_text(I value) {
    return std::to_string(value);
}
std::string str(double value);

}  // namespace rt
