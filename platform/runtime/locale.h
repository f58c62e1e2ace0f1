#pragma once
// The user's number separators: the decimal separator and the monetary
// decimal separator, one character each.  They are process-wide settings
// that start as "." and are set once at program start from the machine
// (read_user_separators) or explicitly by tests (ScopedSeparators).
//
// Formatting (number_text.h) writes decimal_separator() by default; the
// locale-rule parsers take the separator they should accept as an argument.

#include <optional>

namespace rt {

struct Separators {
    char decimal = '.';        // LOCALE_SDECIMAL
    char money_decimal = '.';  // LOCALE_SMONDECIMALSEP
    friend bool operator==(const Separators&, const Separators&) = default;
};

// The separators in force.
const Separators& separators() noexcept;
inline char decimal_separator() noexcept { return separators().decimal; }
inline char money_decimal_separator() noexcept { return separators().money_decimal; }

// Replaces the separators in force.
void set_separators(Separators s) noexcept;

// The separators as a program derives them from the raw first characters it
// read (NUL where nothing could be read): the decimal separator is taken as
// it is (a NUL becomes "."); the monetary one has a NUL turned into a blank,
// and a blank is replaced by the decimal separator.
Separators derive_separators(char raw_decimal, char raw_money_decimal) noexcept;

// The raw first characters of the user's locale (from the environment's
// LC_NUMERIC and LC_MONETARY settings); NUL where the locale gives none.
struct RawSeparators {
    char decimal = '\0';
    char money_decimal = '\0';
};
RawSeparators read_user_separators();

// Sets the separators for the lifetime of the object and restores the
// previous ones afterwards (tests).
class ScopedSeparators {
public:
    explicit ScopedSeparators(Separators s) noexcept : saved_(separators()) { set_separators(s); }
    ScopedSeparators(char decimal, char money_decimal) noexcept
        : ScopedSeparators(Separators{decimal, money_decimal}) {}
    ~ScopedSeparators() { set_separators(saved_); }
    ScopedSeparators(const ScopedSeparators&) = delete;
    ScopedSeparators& operator=(const ScopedSeparators&) = delete;

private:
    Separators saved_;
};

}  // namespace rt
