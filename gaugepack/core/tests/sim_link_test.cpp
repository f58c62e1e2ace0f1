#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "gaugepack/core/sim_link.h"

namespace gp {
namespace {

TEST(SimTrunc, TruncatesTowardZeroAndSaturates) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double v;
    std::int32_t i32;
    std::uint32_t u32;
  };
  const Case cases[] = {
      {kNaN, 0, 0},
      {-kNaN, 0, 0},
      {HUGE_VAL, 2147483647, 4294967295u},
      {-HUGE_VAL, -2147483647 - 1, 0},
      {1.9, 1, 1},
      {-1.9, -1, 0},
      {-0.5, 0, 0},
      {2147483647.9, 2147483647, 2147483647u},
      {2147483648.0, 2147483647, 2147483648u},
      {-2147483649.0, -2147483647 - 1, 0},
      {4294967295.5, 2147483647, 4294967295u},
      {1e300, 2147483647, 4294967295u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim_trunc<std::int32_t>(c.v), c.i32) << c.v;
    EXPECT_EQ(sim_trunc<std::uint32_t>(c.v), c.u32) << c.v;
  }
}

}  // namespace
}  // namespace gp
