// The last few results of a pure function: found only for the very figures
// they were kept for (bits, not values), the oldest given up first.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/recent_results.h"

namespace {

using Kept = rt::RecentResults<2, int, 3>;

TEST(RecentResults, FoundOnlyForTheVeryFiguresAndTheOldestGivenUpFirst) {
    Kept kept;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(kept.find(Kept::key(1.0, 2.0)), nullptr);
    EXPECT_EQ(kept.keep(Kept::key(1.0, 2.0), 12), 12);
    EXPECT_EQ(kept.keep(Kept::key(0.0, 2.0), 2), 2);
    EXPECT_EQ(kept.keep(Kept::key(nan, 2.0), 99), 99);
    struct Case {
        const char* what;
        Kept::Key key;
        const int* expected;  // nullptr: not found
    };
    const int twelve = 12, two = 2, ninety_nine = 99;
    const Case cases[] = {
        {"the same figures", Kept::key(1.0, 2.0), &twelve},
        {"the figures the other way round", Kept::key(2.0, 1.0), nullptr},
        {"a zero", Kept::key(0.0, 2.0), &two},
        {"a zero of the other sign (equal as values)", Kept::key(-0.0, 2.0), nullptr},
        {"a NaN of the same bits (unequal as values)", Kept::key(nan, 2.0), &ninety_nine},
        {"a figure a bit off", Kept::key(std::nextafter(1.0, 2.0), 2.0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int* found = kept.find(c.key);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, *c.expected);
        }
    }
    // A fourth result gives up the first kept; the others stay.
    kept.keep(Kept::key(3.0, 4.0), 34);
    EXPECT_EQ(kept.find(Kept::key(1.0, 2.0)), nullptr);
    ASSERT_NE(kept.find(Kept::key(0.0, 2.0)), nullptr);
    ASSERT_NE(kept.find(Kept::key(3.0, 4.0)), nullptr);
    EXPECT_EQ(*kept.find(Kept::key(3.0, 4.0)), 34);
}

// Floats and whole numbers keep their own bits: a float's and a double's
// of the same value are different keys, and so are 1 and -1.
TEST(RecentResults, EachKindOfFigureByItsOwnBits) {
    using Mixed = rt::RecentResults<2, int, 2>;
    Mixed kept;
    kept.keep(Mixed::key(1.5f, 1), 1);
    EXPECT_NE(kept.find(Mixed::key(1.5f, 1)), nullptr);
    EXPECT_EQ(kept.find(Mixed::key(1.5f, -1)), nullptr);
    EXPECT_EQ(kept.find(Mixed::key(1.5, 1)), nullptr);
}

}  // namespace
