#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/runtime/checked_int.h"
#include "platform/runtime/number_text.h"

namespace {

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(Format, PicturePatternsRoundHalvesAwayFromZero) {
    const FormatCase cases[] = {
        {5, "000", "005"},          {359.6, "000", "360"},      {359.5, "000", "360"},
        {1234, "000", "1234"},      {0, "000", "000"},          {932, "0000", "0932"},
        {5, "00", "05"},            {120, "00", "120"},         {5000, "#####", "5000"},
        {0, "#####", ""},           {0, "#", ""},               {2.5, "#", "3"},
        {3.5, "#", "4"},            {12.34, "###.0", "12.3"},   {0.46, "###.0", ".5"},
        {0.04, "###.0", ".0"},      {0.7812, ".000", ".781"},   {1.5, ".000", "1.500"},
        {0.45, "#.0", ".5"},        {0.25, "#.0", ".3"},        {0.05, "#.0", ".1"},
        {23.4, "#.0", "23.4"},      {59.96, "00.0", "60.0"},    {59.94, "00.0", "59.9"},
        {5, "00.0", "05.0"},        {-3.25, "00.0", "-03.3"},   {12.7, "##0", "13"},
        {0, "##0", "0"},            {0, "#0", "0"},             {7, "#0", "7"},
        {2.5, "0", "3"},            {-2.5, "0", "-3"},          {0.5, "0", "1"},
        {-0.4, "0", "0"},           {-0.04, "0.0", "0.0"},      {110.3, "000.00", "110.30"},
        {500, "#0000", "0500"},     {12000, "#0000", "12000"},  {0.15, "0.0", "0.2"},
        {1.005, "0.00", "1.01"},    {0.125, "0.0%", "12.5%"},   {350, "\"FL\"000", "FL350"},
        {350, "\\F\\L000", "FL350"}, {-5, "0;(0);\"zero\"", "(5)"}, {0, "0;(0);\"zero\"", "zero"},
        {5, "0;(0);\"zero\"", "5"}, {-5, "0;;z", "-5"},         {1e20, "0", "100000000000000000000"},
        {999.96, "#.0", "1000.0"},  {0.0004, "0.000", "0.000"}, {0.0005, "0.000", "0.001"},
        {1.5, "0.0#", "1.5"},       {1.25, "0.0#", "1.25"},     {12.5, "", "12.5"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(rt::format(c.value, c.pattern, '.'), c.expected) << c.value << " \"" << c.pattern << '"';
}

TEST(Format, WritesTheDecimalSeparatorInForce) {
    EXPECT_EQ(rt::format(59.94, "00.0", ','), "59,9");
    {
        rt::ScopedSeparators comma(',', ',');
        EXPECT_EQ(rt::format(12.5, "0.0"), "12,5");
        EXPECT_EQ(rt::format(0.46, "#.0"), ",5");
    }
    rt::ScopedSeparators dot('.', '.');
    EXPECT_EQ(rt::format(12.5, "0.0"), "12.5");
}

TEST(Format, SinglesRoundOnTheirSevenDigitForm) {
    // 0.45f is 0.449999988...; shown as a single it is 0.45 and rounds up.
    EXPECT_EQ(rt::format(0.45f, "#.0", '.'), ".5");
    EXPECT_EQ(rt::format(59.97f, "00.0", '.'), "60.0");
    EXPECT_EQ(rt::format(12.35f, "0.0", '.'), "12.4");
}

TEST(Format, IntegersAreExact) {
    EXPECT_EQ(rt::format(std::numeric_limits<std::int64_t>::min(), "0", '.'), "-9223372036854775808");
    EXPECT_EQ(rt::format(7, "000", '.'), "007");
    EXPECT_EQ(rt::format(rt::Int16(-12), "0000", '.'), "-0012");
    EXPECT_EQ(rt::format(25, "0.0", '.'), "25.0");
    EXPECT_EQ(rt::format(0, "#", '.'), "");
    EXPECT_EQ(rt::format(std::numeric_limits<std::uint64_t>::max(), "0", '.'), "18446744073709551615");
    EXPECT_EQ(rt::format(std::uint16_t{65535}, "000000", '.'), "065535");
}

TEST(NumberText, GeneralForms) {
    struct Case {
        double value;
        const char* expected;
    };
    for (const Case c : {Case{12.5, "12.5"}, {0.5, "0.5"}, {-0.25, "-0.25"}, {0, "0"}, {1e15, "1E+15"},
                         {123456789012345, "123456789012345"}, {1.5e-7, "1.5E-07"}, {0.00001, "0.00001"},
                         {0.1 + 0.2, "0.3"}, {-1234567.125, "-1234567.125"}})
        EXPECT_EQ(rt::number_text(c.value, '.'), c.expected) << c.value;
    EXPECT_EQ(rt::number_text(0.1f, '.'), "0.1");
    EXPECT_EQ(rt::number_text(666.6667f, ','), "666,6667");
    EXPECT_EQ(rt::number_text(1e7f, '.'), "1E+07");
    EXPECT_EQ(rt::number_text(1234567.0f, '.'), "1234567");
    EXPECT_EQ(rt::number_text(-42), "-42");
    EXPECT_EQ(rt::str(0.5), " .5");
    EXPECT_EQ(rt::str(-0.5), "-.5");
    EXPECT_EQ(rt::str(12.5), " 12.5");
    EXPECT_EQ(rt::str(-3), "-3");
}

}  // namespace
