#include "platform/runtime/checked_int.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/tests/error_of.h"

namespace {

using rt::Int16;
using rt::Int32;
using rt_test::error_of;

struct OpCase {
    std::string name;
    std::function<void()> op;
    int error;
};

TEST(CheckedInt, OverflowAndDivisionErrors) {
    const std::vector<OpCase> cases = {
        {"16-bit add past max", [] { Int16 a = 32767; a += 1; }, 6},
        {"16-bit sub past min", [] { Int16 a = -32768; a -= 1; }, 6},
        {"16-bit mul", [] { Int16 a = 200; a = a * Int16(200); }, 6},
        {"16-bit negate min", [] { Int16 a = -32768; a = -a; }, 6},
        {"16-bit min / -1", [] { Int16 a = -32768; a = a / -1; }, 6},
        {"16-bit increment max", [] { Int16 a = 32767; ++a; }, 6},
        {"16-bit from 40000", [] { Int16 a = 40000; (void)a; }, 6},
        {"16-bit plus plain int beyond range", [] { Int16 a = 1; a = a + 100000; }, 6},
        {"16-bit narrowing from Int32", [] { Int16 a{Int32(32768)}; (void)a; }, 6},
        {"32-bit add past max", [] { Int32 a = 2147483647; a += 1; }, 6},
        {"32-bit mul", [] { Int32 a = 65536; a *= 65536; }, 6},
        {"32-bit from unsigned", [] { Int32 a = 4294967295u; (void)a; }, 6},
        {"division by zero", [] { Int16 a = 5; a = a / 0; }, 11},
        {"mod by zero", [] { Int32 a = 5; a %= 0; }, 11},
        {"in range: -32768 + 32767", [] { Int16 a = -32768; a += 32767; }, 0},
        {"in range: min % -1", [] { Int16 a = -32768; a %= -1; }, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.op), c.error) << c.name;
}

TEST(CheckedInt, FailedOperationLeavesValueUnchanged) {
    Int16 a = 32767;
    EXPECT_EQ(error_of([&] { a += 1; }), 6);
    EXPECT_EQ(a, 32767);
}

TEST(CheckedInt, MixedWidthsPromoteToTheWiderType) {
    Int16 a = 30000;
    Int32 b = 30000;
    auto sum = a + b;  // 60000 fits a Long
    static_assert(std::is_same_v<decltype(sum), Int32>);
    EXPECT_EQ(sum, 60000);
    Int32 widened = a;  // implicit widening
    EXPECT_EQ(widened.value(), 30000);
}

TEST(CheckedInt, DivisionTruncatesAndModKeepsDividendSign) {
    EXPECT_EQ(Int16(7) / 2, 3);
    EXPECT_EQ(Int16(-7) / 2, -3);
    EXPECT_EQ(Int16(-7) % 3, -1);
    EXPECT_EQ(Int16(7) % -3, 1);
    EXPECT_EQ(5 - Int16(7), -2);
    EXPECT_LT(Int16(-1), 0u) << "compares by value, not by converted bits";
    EXPECT_GT(Int32(70000), Int16(32767));
}

TEST(CheckedInt, ConversionsFromFloatingPoint) {
    EXPECT_EQ(Int16::round(2.5), 2);
    EXPECT_EQ(Int16::round(3.5), 4);
    EXPECT_EQ(Int16::round(-2.5), -2);
    EXPECT_EQ(Int16::round(-32768.5), -32768);  // the even neighbour is in range
    EXPECT_EQ(error_of([] { Int16::round(32767.5); }), 6);
    EXPECT_EQ(Int16::truncate(32767.9), 32767);
    EXPECT_EQ(Int16::truncate(-1.9), -1);
    EXPECT_EQ(Int32::round(-2147483648.4), -2147483647 - 1);
    EXPECT_EQ(error_of([] { Int32::round(2147483647.5); }), 6);
}

TEST(CheckedInt, BooleansDoNotConvertImplicitly) {
    static_assert(!std::is_constructible_v<rt::Int16, bool>);
    static_assert(!std::is_constructible_v<rt::Int16, double>);
    static_assert(std::is_constructible_v<rt::Int16, long long>);
    EXPECT_EQ(rt::Int16(rt::Bool16(true).raw()), -1);
}

TEST(CheckedInt, LayoutIsTheRawInteger) {
    Int16 a = -2;
    std::int16_t raw = 0;
    std::memcpy(&raw, &a, sizeof raw);
    EXPECT_EQ(raw, -2);
}

TEST(Bool16, StoresMinusOneAndZero) {
    EXPECT_EQ(rt::Bool16(true).raw(), -1);
    EXPECT_EQ(rt::Bool16(false).raw(), 0);
    EXPECT_EQ(rt::Bool16().raw(), 0);
    const auto one = rt::Bool16::from_raw(1);  // any non-zero reads as true
    EXPECT_TRUE(static_cast<bool>(one));
    EXPECT_EQ(one, rt::Bool16(true));
    EXPECT_EQ((!rt::Bool16(true)).raw(), 0);
    EXPECT_EQ(rt::to_bool16(true), -1);
}

}  // namespace
