#include "platform/runtime/checked_int.h"
#include "platform/runtime/fixed_array.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/trap.h"

#include <gtest/gtest.h>

namespace {

int error_of(auto&& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(CheckedInt, Int16OverflowRaisesError6) {
    rt::Int16 a = 32767;
    EXPECT_EQ(error_of([&] { a += 1; }), 6);
    EXPECT_EQ(a, 32767);  // unchanged after the failed operation
}

}  // namespace

namespace {
TEST(Smoke, HeadersWorkTogether) {
    rt::FixedArray<rt::Int16, 100> a;
    a[rt::Int16(99)] = 5;
    EXPECT_EQ(rt::format(a[99], "000", '.'), "005");
    EXPECT_FALSE(rt::trap_and_leave([&] { a[100] = 1; }));
    rt::FixedString<6> f = "113.90";
    EXPECT_EQ(f, "113.90");
    EXPECT_EQ(rt::text_to_long("2.5", '.'), 2);
}
}  // namespace
