/*
 * Holds one process-wide pair of separators and supplies its possible values: read_user_separators
 * takes raw characters from the environment's locale, and derive_separators fills their gaps to
 * make a pair fit for set_separators.
 */
#include "platform/runtime/locale.h"

#include <langinfo.h>
#include <locale.h>

namespace rt {
namespace {

Separators& current() noexcept {
    // No lock guards this object, and separators() returns a reference to it, so a later
    // set_separators shows through references already held.
    static Separators s;
    return s;
}

}  // namespace

const Separators& separators() noexcept { return current(); }

void set_separators(Separators s) noexcept { current() = s; }

Separators derive_separators(char raw_decimal, char raw_money_decimal) noexcept {
    Separators s;
    s.decimal = raw_decimal == '\0' ? '.' : raw_decimal;
    char money = raw_money_decimal == '\0' ? ' ' : raw_money_decimal;
    // Runs after NUL has become a blank, so both cases end as the decimal separator: (',', NUL)
    // gives ',' twice.
    if (money == ' ') money = s.decimal;
    s.money_decimal = money;
    return s;
}

RawSeparators read_user_separators() {
    RawSeparators raw;
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) {
        raw.decimal = '.';
        return raw;  // the environment names no usable locale: the C rules
    }
    if (const char* d = nl_langinfo_l(RADIXCHAR, loc)) raw.decimal = d[0];
    if (const char* m = nl_langinfo_l(MON_DECIMAL_POINT, loc)) raw.money_decimal = m[0];
    freelocale(loc);
    return raw;
}

}  // namespace rt
