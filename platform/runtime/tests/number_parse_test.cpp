#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/tests/error_of.h"

namespace {

using rt_test::error_of;

TEST(NumberParse, LocaleRuleConversionsAcceptNumbers) {
    struct Case {
        const char* text;
        char decimal;
        double value;
    };
    const Case cases[] = {
        {"12.5", '.', 12.5},    {"12,5", ',', 12.5},     {"  -3.25 ", '.', -3.25}, {"+7", '.', 7},
        {".5", '.', 0.5},       {"5.", '.', 5},          {",5", ',', 0.5},         {"1E3", '.', 1000},
        {"2.5e-1", '.', 0.25},  {"1D2", '.', 100},       {"-0", '.', 0},           {"\t42\r\n", '.', 42},
        {"000123", '.', 123},   {"1e-400", '.', 0},      {"0e99999", '.', 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::text_to_double(c.text, c.decimal), c.value) << c.text;
        EXPECT_TRUE(rt::is_number_text(c.text, c.decimal)) << c.text;
    }
}

TEST(NumberParse, TextThatIsNotANumberIsATypeMismatch) {
    struct Case {
        const char* text;
        char decimal;
    };
    const Case cases[] = {
        {"", '.'},   {"   ", '.'}, {"-", '.'},     {".", '.'},      {"1.2.3", '.'}, {"12a", '.'},
        {"1,5", '.'},  // the other locale's separator
        {"12.5", ','}, {"1e", '.'},   {"0x10", '.'}, {"1 2", '.'},   {"&H10", '.'}, {"--1", '.'},
        {"e5", '.'},   {"1e+", '.'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { rt::text_to_double(c.text, c.decimal); }), 13) << '"' << c.text << '"';
        EXPECT_EQ(error_of([&] { rt::text_to_long(c.text, c.decimal); }), 13) << '"' << c.text << '"';
        EXPECT_FALSE(rt::try_text_to_double(c.text, c.decimal).has_value()) << c.text;
    }
}

TEST(NumberParse, IntegerConversionsRoundHalfEvenAndCheckTheRange) {
    EXPECT_EQ(rt::text_to_long("2.5", '.'), 2);
    EXPECT_EQ(rt::text_to_long("3.5", '.'), 4);
    EXPECT_EQ(rt::text_to_long("-2.5", '.'), -2);
    EXPECT_EQ(rt::text_to_long("-2147483648.5", '.'), -2147483647 - 1);
    EXPECT_EQ(error_of([] { rt::text_to_long("2147483647.5", '.'); }), 6);
    EXPECT_EQ(error_of([] { rt::text_to_long("99999999999999999999", '.'); }), 6);
    EXPECT_EQ(rt::text_to_integer("32766,5", ','), 32766);
    EXPECT_EQ(error_of([] { rt::text_to_integer("32767.5", '.'); }), 6);
    EXPECT_EQ(error_of([] { rt::text_to_double("1e400", '.'); }), 6);
    EXPECT_EQ(error_of([] { rt::text_to_single("3.5e38", '.'); }), 6);
    EXPECT_EQ(rt::text_to_single("0.1", '.'), 0.1f);
}

// How the navigation helpers read a typed number: every "." becomes the
// monetary separator, then the locale rules apply with that separator.
TEST(NumberParse, DotTextReadsInDotAndCommaLocales) {
    for (const char sep : {'.', ','}) {
        rt::ScopedSeparators locale(sep, sep);
        const std::string text = rt::replace_all("12.5", ".", std::string(1, rt::money_decimal_separator()));
        EXPECT_EQ(rt::text_to_single(text, rt::money_decimal_separator()), 12.5f) << sep;
        EXPECT_EQ(rt::text_to_double(text), 12.5) << "default separator " << sep;
    }
}

TEST(NumberParse, EitherSeparatorOfTheUserPairIsTheDecimalPoint) {
    const rt::Separators mixed{',', '.'};
    EXPECT_EQ(rt::text_to_double("12,5", mixed), 12.5);
    EXPECT_EQ(rt::text_to_double("12.5", mixed), 12.5);
    EXPECT_EQ(error_of([&] { rt::text_to_double("1.2,5", mixed); }), 13);
    EXPECT_EQ(rt::text_to_long("2,5", mixed), 2);
    EXPECT_TRUE(rt::is_number_text(".5", mixed));
    rt::ScopedSeparators locale(mixed);
    EXPECT_EQ(rt::text_to_single("3.5"), 3.5f);
    EXPECT_EQ(rt::text_to_integer("3,5"), 4);
    EXPECT_EQ(error_of([] { rt::text_to_double("x"); }), 13);
    EXPECT_EQ(rt::try_text_to_double("7,25", mixed), 7.25);
}

TEST(NumberParse, LeadingNumberScan) {
    struct Case {
        const char* text;
        char decimal;
        bool exponent;
        double value;
        std::size_t length;
    };
    const Case cases[] = {
        {"22000.5", '.', true, 22000.5, 7},  {"170, -10.0", '.', true, 170, 3},
        {"170, -10.0", ',', true, 170, 4},   {"  -3.5xyz", '.', true, -3.5, 6},
        {"abc", '.', true, 0, 0},            {"-", '.', true, 0, 0},
        {"1e+", '.', true, 1, 1},            {"2E5", '.', false, 2, 1},
        {"-.5;", '.', true, -0.5, 3},        {"", '.', true, 0, 0},
    };
    for (const Case& c : cases) {
        const rt::LeadingNumber n = rt::scan_leading_number(c.text, c.decimal, c.exponent);
        EXPECT_EQ(n.value, c.value) << c.text;
        EXPECT_EQ(n.length, c.length) << c.text;
    }
}

TEST(NumberParse, ValReadsWhatItCan) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case c : {Case{" 1 2 3", 123}, {"-4.5e1x", -45}, {"abc", 0}, {"1,5", 1}, {"", 0},
                         {"  - 7", -7}, {".25.5", 0.25}, {"&H10", 0}})
        EXPECT_EQ(rt::val(c.text), c.value) << c.text;
    EXPECT_EQ(error_of([] { rt::val("9e999"); }), 6);
}

}  // namespace
