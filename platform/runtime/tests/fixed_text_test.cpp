#include "platform/runtime/fixed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "platform/runtime/tests/error_of.h"

namespace {

using rt_test::error_of;

TEST(FixedText, CutOrBlankPadded) {
    EXPECT_EQ(rt::fixed_text("EDDF", 7), "EDDF   ");
    EXPECT_EQ(rt::fixed_text("FRANKFURT", 5), "FRANK");
    EXPECT_EQ(rt::fixed_text("", 2), "  ");

    rt::FixedString<6> f;
    static_assert(sizeof(f) == 6 && std::is_trivially_copyable_v<rt::FixedString<6>>);
    EXPECT_EQ(f.view(), std::string(6, '\0'));  // a new one holds NULs
    f = "116.7";
    EXPECT_EQ(f, "116.7 ");
    f = "1234567";
    EXPECT_EQ(f, "123456");
    EXPECT_EQ(rt::trim(f), "123456");
}

TEST(FixedText, NulPaddedFields) {
    char ident[8];
    std::memset(ident, 'x', sizeof ident);
    rt::store_nul_padded(ident, "KJFK");
    EXPECT_EQ(std::string(ident, 8), std::string("KJFK\0\0\0\0", 8));
    EXPECT_EQ(rt::read_nul_padded(ident), "KJFK");
    rt::store_nul_padded(ident, "ABCDEFGHIJ");
    EXPECT_EQ(std::string(ident, 8), "ABCDEFGH");
    EXPECT_EQ(rt::read_nul_padded(ident), "ABCDEFGH");  // no NUL: the whole field
}

TEST(FixedText, TrimRemovesBlanksOnly) {
    EXPECT_EQ(rt::trim("  AB C  "), "AB C");
    EXPECT_EQ(rt::trim("\tAB\t"), "\tAB\t");
    EXPECT_EQ(rt::ltrim("  A "), "A ");
    EXPECT_EQ(rt::rtrim("  A "), "  A");
    EXPECT_EQ(rt::trim("    "), "");
    EXPECT_EQ(rt::trim_nul_blank(std::string_view("\0 AB \0", 6)), "AB");
    EXPECT_TRUE(rt::same_trimmed("EDDF   ", " EDDF"));
    EXPECT_FALSE(rt::same_trimmed("EDDF", "eddf"));
}

TEST(FixedText, CaseOfWindows1252Letters) {
    EXPECT_EQ(rt::to_upper("abc\xe9\xff\xf7z"), "ABC\xc9\x9f\xf7Z");
    EXPECT_EQ(rt::to_lower("ABC\xc9\x8a\xd7"), "abc\xe9\x9a\xd7");
    EXPECT_TRUE(rt::iequals("Aircraft.cfg", "aircraft.CFG"));
    EXPECT_FALSE(rt::iequals("abc", "abd"));
    EXPECT_FALSE(rt::iequals("abc", "ab"));
}

TEST(FixedText, ClassicTextFunctions) {
    EXPECT_EQ(rt::left("ABCDE", 2), "AB");
    EXPECT_EQ(rt::left("AB", 5), "AB");
    EXPECT_EQ(rt::right("ABCDE", 2), "DE");
    EXPECT_EQ(rt::right("AB", 5), "AB");
    EXPECT_EQ(rt::mid("ABCDE", 2), "BCDE");
    EXPECT_EQ(rt::mid("ABCDE", 2, 2), "BC");
    EXPECT_EQ(rt::mid("ABCDE", 9, 2), "");
    EXPECT_EQ(error_of([] { rt::mid("ABC", 0); }), 5);
    EXPECT_EQ(error_of([] { rt::mid("ABC", 1, -1); }), 5);
    EXPECT_EQ(rt::instr("EDDF EDDM", "EDDM"), 6u);
    EXPECT_EQ(rt::instr("EDDF EDDF", "EDDF", 2), 6u);
    EXPECT_EQ(rt::instr("EDDF", "KJFK"), 0u);
    EXPECT_EQ(rt::instr("EDDF", "", 3), 3u);
    EXPECT_EQ(rt::replace_all("113.90.1", ".", ","), "113,90,1");
    EXPECT_EQ(rt::replace_all("abc", "", "x"), "abc");
    EXPECT_EQ(rt::space(3), "   ");
}

}  // namespace
