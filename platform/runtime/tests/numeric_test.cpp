#include "platform/runtime/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/tests/error_of.h"

namespace {

using rt_test::error_of;

TEST(Numeric, RoundHalfEven) {
    struct Case {
        double in, out;
    };
    for (const Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0}, {-1.5, -2}, {-2.5, -2},
                         {2.4999999, 2}, {2.5000001, 3}, {6500.5, 6500}, {1e300, 1e300}})
        EXPECT_EQ(rt::round_half_even(c.in), c.out) << c.in;
}

TEST(Numeric, RoundHalfAway) {
    EXPECT_EQ(rt::round_half_away(2.5), 3);
    EXPECT_EQ(rt::round_half_away(-2.5), -3);
    EXPECT_EQ(rt::round_half_away(2.4), 2);
}

TEST(Numeric, IntegerConversionsCheckTheRange) {
    EXPECT_EQ(rt::cint(-32768.4), -32768);
    EXPECT_EQ(rt::cint(32766.5), 32766);
    EXPECT_EQ(error_of([] { rt::cint(32767.5); }), 6);
    EXPECT_EQ(error_of([] { rt::cint(std::nan("")); }), 6);
    EXPECT_EQ(error_of([] { rt::clng(INFINITY); }), 6);
    EXPECT_EQ(rt::clng(2147483646.5), 2147483646);
    EXPECT_EQ(error_of([] { rt::clng(2147483647.5); }), 6);
    EXPECT_EQ(rt::fix_int32(-2147483648.9), -2147483647 - 1);
    EXPECT_EQ(error_of([] { rt::fix_int16(32768.0); }), 6);
    EXPECT_EQ(rt::fix(-2.7), -2);
    EXPECT_EQ(rt::int_floor(-2.2), -3);
    EXPECT_EQ(error_of([] { rt::to_int16(-32769); }), 6);
    EXPECT_EQ(error_of([] { rt::to_int32(std::int64_t{1} << 31); }), 6);
}

TEST(Numeric, WrapTakesOneStepWhateverTheSize) {
    struct Case {
        double in, period, out;
    };
    for (const Case c : {Case{25, 24, 1}, {24, 24, 0}, {23.5, 24, 23.5}, {-1, 24, 23}, {-720, 360, 0},
                         {361.25, 360, 1.25}, {3e20, 24, std::fmod(3e20, 24.0)}, {-1e-300, 360, 0},
                         {1e308, 360, std::fmod(1e308, 360.0)}})
        EXPECT_EQ(rt::wrap(c.in, c.period), c.out) << c.in;
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) EXPECT_TRUE(std::isnan(rt::wrap(bad, 24))) << bad;
}

TEST(Numeric, SinglePrecision) {
    EXPECT_EQ(rt::to_single(0.1), 0.1f);
    EXPECT_EQ(rt::to_single(1e-50), 0.0f);  // underflow is not an error
    constexpr double fmax = std::numeric_limits<float>::max();
    EXPECT_EQ(rt::to_single(fmax * (1 + 1e-9)), std::numeric_limits<float>::max());
    EXPECT_EQ(error_of([] { rt::to_single(3.5e38); }), 6);
    EXPECT_EQ(error_of([] { rt::to_single(-1e39); }), 6);
    EXPECT_TRUE(std::isinf(rt::to_single(INFINITY)));
    EXPECT_TRUE(rt::is_single(0.5));
    EXPECT_FALSE(rt::is_single(0.1));
}

TEST(Numeric, CheckedFloatingOperations) {
    EXPECT_EQ(rt::divide(1, 4), 0.25);
    EXPECT_EQ(error_of([] { rt::divide(1, 0); }), 11);
    EXPECT_EQ(error_of([] { rt::divide(0, 0); }), 6);
    EXPECT_EQ(error_of([] { rt::divide(1e300, 1e-300); }), 6);
    EXPECT_EQ(error_of([] { rt::sqr(-1); }), 5);
    EXPECT_EQ(error_of([] { rt::ln(0); }), 5);
    EXPECT_EQ(error_of([] { rt::power(-8, 0.5); }), 5);
    EXPECT_EQ(error_of([] { rt::power(0, -1); }), 6);
    EXPECT_EQ(rt::power(-2, 3), -8);
    EXPECT_EQ(rt::mod(7.5, 2), 0);  // 7.5 rounds to 8
    EXPECT_EQ(rt::mod(-7, 3), -1);
    EXPECT_EQ(rt::int_div(-7, 2), -3);
    EXPECT_EQ(error_of([] { rt::mod(1, 0.4); }), 11);
    EXPECT_EQ(error_of([] { rt::int_div(-2147483648.0, -1); }), 6);
}

}  // namespace
