// Fuzzes the number parsers and the picture formatter.  The first byte picks
// the decimal separator and the mode; the rest is the text (or, in format
// mode, eight bytes of a double followed by the pattern).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/runtime/errors.h"
#include "platform/runtime/number_text.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Runs f; returns the run-time error number, 0 when none.
template <class F>
int error_of(F&& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

void fuzz_parse(std::string_view text, char decimal) {
    const bool is_number = rt::is_number_text(text, decimal);
    double value = 0;
    const int err = error_of([&] { value = rt::text_to_double(text, decimal); });
    check(err == 0 || err == 6 || err == 13);
    check((err == 13) == !is_number);
    if (err == 0) {
        check(!std::isnan(value) && std::isfinite(value));
        // The general text reads back to the same value within its 15 digits.
        const std::string shown = rt::number_text(value, decimal);
        const double back = rt::text_to_double(shown, decimal);
        check(std::fabs(back - value) <= 1e-14 * std::fabs(value) + 1e-300);
    }
    const int lerr = error_of([&] {
        const std::int32_t l = rt::text_to_long(text, decimal);
        check(err == 0 && std::fabs(static_cast<double>(l) - value) <= 0.5);
    });
    check(lerr == 0 || lerr == 6 || lerr == 13);
    check(error_of([&] { (void)rt::text_to_integer(text, decimal); }) != 9);
    check(error_of([&] { (void)rt::text_to_single(text, decimal); }) != 9);

    const int serr = error_of([&] {
        const rt::LeadingNumber n = rt::scan_leading_number(text, decimal);
        check(n.length <= text.size());
        check(n.has_number() || n.value == 0);
    });
    check(serr == 0 || serr == 6);
    check(error_of([&] { (void)rt::val(text); }) != 13);

    // Accepting a second separator only widens what reads as a number.
    const rt::Separators pair{decimal, decimal == '.' ? ',' : '.'};
    double pair_value = 0;
    const int perr = error_of([&] { pair_value = rt::text_to_double(text, pair); });
    check(perr == 0 || perr == 6 || perr == 13);
    if (err == 0) check(perr == 0 && pair_value == value);
    check((perr == 13) == !rt::is_number_text(text, pair));
}

void fuzz_format(std::string_view rest, char decimal) {
    if (rest.size() < 8) return;
    double value = 0;
    std::memcpy(&value, rest.data(), 8);
    const std::string_view pattern = rest.substr(8, 64);
    const std::string out = rt::format(value, pattern, decimal);
    const bool fits_single = !(std::fabs(value) > 3.4e38);  // NaN passes as NaN
    const std::string outf = fits_single ? rt::format(static_cast<float>(value), pattern, decimal) : "";
    std::int64_t whole = 0;
    std::memcpy(&whole, rest.data(), 8);
    const std::string outi = rt::format(whole, pattern, decimal);
    // 400 digits at most for a double, plus the pattern's own characters.
    check(out.size() <= 420 + pattern.size() * 2 && outf.size() <= 420 + pattern.size() * 2);
    (void)outi;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const char decimal = (data[0] & 1) ? ',' : '.';
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 2) fuzz_format(rest, decimal);
    else fuzz_parse(rest, decimal);
    return 0;
}
