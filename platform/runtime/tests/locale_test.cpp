#include "platform/runtime/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Locale, DeriveSeparatorsFromRawCharacters) {
    struct Case {
        char raw_dec, raw_money, dec, money;
    };
    for (const Case c : {Case{'.', '.', '.', '.'},
                         {',', ',', ',', ','},
                         {',', '.', ',', '.'},
                         {',', '\0', ',', ','},  // monetary one unreadable
                         {',', ' ', ',', ','},
                         {'\0', '\0', '.', '.'}}) {
        const rt::Separators s = rt::derive_separators(c.raw_dec, c.raw_money);
        EXPECT_EQ(s.decimal, c.dec) << int(c.raw_dec) << "/" << int(c.raw_money);
        EXPECT_EQ(s.money_decimal, c.money) << int(c.raw_dec) << "/" << int(c.raw_money);
    }
}

TEST(Locale, ScopedSeparatorsRestore) {
    const rt::Separators before = rt::separators();
    {
        rt::ScopedSeparators comma(',', ',');
        EXPECT_EQ(rt::decimal_separator(), ',');
        EXPECT_EQ(rt::money_decimal_separator(), ',');
    }
    EXPECT_EQ(rt::separators(), before);
}

TEST(Locale, CLocaleReadsDot) {
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    const rt::RawSeparators raw = rt::read_user_separators();
    if (old) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
    EXPECT_EQ(raw.decimal, '.');
    // The C locale has no monetary separator: it derives to the decimal one.
    EXPECT_EQ(rt::derive_separators(raw.decimal, raw.money_decimal).money_decimal, '.');
}

}  // namespace
