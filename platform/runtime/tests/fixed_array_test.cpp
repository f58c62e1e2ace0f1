#include "platform/runtime/fixed_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/runtime/tests/error_of.h"

namespace {

using rt_test::error_of;

TEST(FixedArray, IndicesOutsideTheBoundsRaiseError9) {
    rt::FixedArray<int, 5, 1> a;  // 1 To 5
    EXPECT_EQ(error_of([&] { a[1] = 1; a[5] = 5; }), 0);
    EXPECT_EQ(error_of([&] { a[0] = 0; }), 9);
    EXPECT_EQ(error_of([&] { a[6] = 0; }), 9);
    EXPECT_EQ(error_of([&] { (void)a[-1]; }), 9);
    EXPECT_EQ(error_of([&] { (void)a[std::uint64_t{1} << 63]; }), 9);
    EXPECT_EQ(error_of([&] { (void)a[rt::Int16(6)]; }), 9);
    EXPECT_EQ(a[rt::Int32(5)], 5);
    EXPECT_EQ(a.lbound, 1);
    EXPECT_EQ(a.ubound, 5);
}

TEST(FixedArray, IsAPlainBlockOfElements) {
    using A = rt::FixedArray<std::int16_t, 100>;
    static_assert(sizeof(A) == 200);
    static_assert(std::is_trivially_copyable_v<A>);
    A a{};
    a[99] = 7;
    EXPECT_EQ(a.data()[99], 7);
    rt::FixedArray<rt::FixedArray<int, 3>, 2> grid{};
    grid[1][2] = 4;
    EXPECT_EQ(error_of([&] { grid[1][3] = 0; }), 9);
    EXPECT_EQ(grid[1][2], 4);
}

TEST(FixedArray, CheckedAtForContainers) {
    std::vector<int> v{1, 2, 3};
    EXPECT_EQ(rt::at(v, 2), 3);
    EXPECT_EQ(error_of([&] { rt::at(v, 3); }), 9);
    EXPECT_EQ(error_of([&] { rt::at(v, -1); }), 9);
}

}  // namespace
