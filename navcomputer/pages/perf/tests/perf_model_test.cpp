// The performance model against its worked values.

#include <gtest/gtest.h>

#include <cstdint>

#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/pages/perf/model/perf_model.h"

namespace nc::perf {
namespace {

// One worked value with its allowed difference. A tolerance of 0 asks for exact equality, which
// suits caps, out-of-range zeros and results read from the same curve.
struct Case {
  const char* what;
  float got, want, tol;
};

void check(const Case& c) { EXPECT_NEAR(c.got, c.want, c.tol) << c.what; }

TEST(TakeoffN1, WorkedValuesAndOutOfRange) {
  // The rows at -60 and -999 C must return exactly this value: below -50 C the coldest curve is
  // held until the valid range ends at -1000 C, where the result becomes 0.
  const float r24_m50 = calc_takeoff_n1(-50, 0, 24);
  // Between two table temperatures the result is interpolated. An unknown rating code gives 0 and
  // no error, here 23 for the take-off value and 21 for the assumed temperature.
  for (const Case& c : {
           Case{"24, 15 C, 0 ft: halfway 10/20 curves", calc_takeoff_n1(15, 0, 24), 93.3007f, 1e-4f},
           Case{"22, 50 C", calc_takeoff_n1(50, 0, 22), 93.8f, 0},
           Case{"22, 999 C, 8000 ft", calc_takeoff_n1(999, 8000, 22), 93.8f, 0},
           Case{"24, -60 C takes the -50 curve", calc_takeoff_n1(-60, 0, 24), r24_m50, 0},
           Case{"24, -999 C", calc_takeoff_n1(-999, 0, 24), r24_m50, 0},
           Case{"1000 C", calc_takeoff_n1(1000, 0, 24), 0, 0},
           Case{"-1000 C", calc_takeoff_n1(-1000, 0, 24), 0, 0},
           Case{"rating 23", calc_takeoff_n1(15, 0, 23), 0, 0},
           // x = 2: 88.373 + 5.7329 x - 2.9222 x^2 + 0.7128 x^3 - 0.0748 x^4 + 0.0028 x^5
           Case{"20, 30 C: fifth-degree curve", calc_takeoff_n1(30, 0, 20), 92.7452f, 1e-4f},
           // 40 C is in [40, 50]: the 40 C curve itself.
           Case{"24, 40 C", calc_takeoff_n1(40, 0, 24), 95.488f, 1e-4f},
           Case{"assumed 22, OAT 10, SEL 25", calc_assumed_temp_n1(10, 25, 0, 22), 93.1405f, 1e-4f},
           Case{"reduction 22, diff 15 at 10 C", calc_assumed_temp_n1_delta(15, 10, 22), 2.3739f, 1e-4f},
           Case{"assumed, code 21", calc_assumed_temp_n1(10, 25, 0, 21), 0, 0},
           Case{"reduction at 1000 C", calc_assumed_temp_n1_delta(15, 1000, 24), 0, 0},
       })
    check(c);
  // -30 C lies halfway between the -20 and -40 reduction curves.
  const float m20 = calc_assumed_temp_n1_delta(20, -20, 24), m40 = calc_assumed_temp_n1_delta(20, -40, 24);
  EXPECT_NEAR(calc_assumed_temp_n1_delta(20, -30, 24), (m20 + m40) / 2, 1e-4f);
  // Above 70 C the 70 C curve less the reduction; at an OAT beyond the
  // reduction table the flat-rated N1 alone.
  EXPECT_NEAR(calc_assumed_temp_n1(1000, 75, 0, 24), 85.45 + 0.5 + 0.2, 1e-4);
  // 75 - 20 = 55 is the temperature difference that sets the reduction, so adding that reduction
  // back must return the 85.45 + 0.5 + 0.2 = 86.15 of the check above.
  EXPECT_NEAR(calc_assumed_temp_n1(20, 75, 0, 24) + calc_assumed_temp_n1_delta(55, 20, 24), 86.15f, 1e-4f);
}

TEST(FlightN1, ClimbGoAroundContinuous) {
  // Climb derates fade with height: climb-1 takes off 96.1865 - 94.6865 = 1.5 at 12500 ft, climb-2
  // takes off 6 at 5000 ft, and both take off nothing at 15000 ft. The edges of temperature bands
  // are not owned alike: go-around reads 40 C from the warmer curve, while continuous reads 30 C
  // and 0 C from the colder one.
  for (const Case& c : {
           Case{"climb 15 C 0 ft", calc_climb_n1(15, 0, 0), 91.2236f, 1e-4f},
           Case{"climb 15 C 12500", calc_climb_n1(15, 12500, 0), 96.1865f, 1e-4f},
           Case{"climb-1 15 C 12500", calc_climb_n1(15, 12500, 1), 94.6865f, 1e-4f},
           Case{"40 C at 30000: t raised to 4", calc_climb_n1(40, 30000, 0), 97.1666f, 1e-4f},
           Case{"-40 C at 30000", calc_climb_n1(-40, 30000, 0), 95.894f, 1e-4f},
           Case{"climb-2 derate 6 at 5000", calc_climb_n1(15, 5000, 0) - calc_climb_n1(15, 5000, 2), 6, 1e-4f},
           Case{"climb-2 no derate at 15000", calc_climb_n1(15, 15000, 0) - calc_climb_n1(15, 15000, 2), 0, 0},
           Case{"climb-1 no derate at 15000", calc_climb_n1(15, 15000, 0) - calc_climb_n1(15, 15000, 1), 0, 0},
           Case{"climb word 3", calc_climb_n1(15, 0, 3), 0, 0},
           Case{"go-around 22, 55 C, 0 ft capped", calc_go_around_n1(55, 0, 22), 94.2f, 0},
           Case{"go-around 20, 55 C, 5000 ft capped", calc_go_around_n1(55, 5000, 20), 94.2f, 0},
           Case{"go-around 24, 55 C, 0 ft not capped", calc_go_around_n1(55, 0, 24), 95.1102f, 1e-4f},
           Case{"go-around 24 at 40 C: the 40-50 curve", calc_go_around_n1(40, 0, 24), 96.6908f, 1e-4f},
           Case{"go-around -999 C: coldest", calc_go_around_n1(-999, 0, 24), 83.592f, 1e-4f},
           Case{"go-around -1000 C", calc_go_around_n1(-1000, 0, 24), 0, 0},
           Case{"go-around code 23", calc_go_around_n1(15, 0, 23), 0, 0},
           Case{"continuous 15 C 25000", calc_continuous_n1(15, 25000), 93.2f, 1e-4f},
           Case{"continuous 35 C 10000", calc_continuous_n1(35, 10000), 90.4f, 1e-4f},
           // 30 C is the upper end of (20, 30]: 90.933 + 0.5 s - 0.0333 s^2, s = 1.
           Case{"continuous 30 C 10000", calc_continuous_n1(30, 10000), 91.3997f, 1e-4f},
           // 0 C belongs to (-10, 0]: at s = 0 its constant.
           Case{"continuous 0 C 5000", calc_continuous_n1(0, 5000), 86.814f, 1e-4f},
           Case{"continuous 1000 C", calc_continuous_n1(1000, 5000), 0, 0},
       })
    check(c);
  // Beyond +-99999 ft the climb base is 0 and the derate still comes off.
  EXPECT_FLOAT_EQ(calc_climb_n1(15, 100000, 2), 0.0f);
  // The base is 0 and climb-2 still subtracts its 6 this low, so the result is negative and not
  // held at 0. At +100000 ft the derate has already faded out.
  EXPECT_FLOAT_EQ(calc_climb_n1(15, -100000, 2), -6.0f);
}

// The open sixth-degree term of codes 22/20 from 40 to below 50 C keeps that
// curve between the 30-40 curve and the capped 50 C curve up to 7000 ft.
TEST(FlightN1, GoAround40To50LiesBetweenNeighbours) {
  EXPECT_NEAR(calc_go_around_n1(45, 0, 22), 95.09f, 0.01f);
  EXPECT_NEAR(calc_go_around_n1(45, 7000, 22), 97.84f, 0.01f);
  for (float h : {0.0f, 1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f}) {
    const float mid = calc_go_around_n1(45, h, 22);
    const float warm = calc_go_around_n1(50, h, 22), cool = calc_go_around_n1(35, h, 22);
    EXPECT_GE(mid, warm) << h;
    EXPECT_LE(mid, cool) << h;
    // Codes 22 and 20 share this curve, so the equality is exact.
    EXPECT_EQ(calc_go_around_n1(45, h, 20), mid) << h;
  }
}

TEST(HoldAndFuel, WorkedValues) {
  // Weights are in thousands of pounds: 145.50509 is 66 t * 2.204622622, the middle of the hold
  // speed curve. The flows get a wider tolerance because a float near 4600 moves in steps of about
  // 0.0005. Those at 15000 and 15001 ft differ by just 0.079, so the curves meet there without a
  // jump.
  for (const Case& c : {
           Case{"145.50509 at 10000", calc_hold_speed(10000, 145.50509f), 261.1507f, 1e-3f},
           Case{"145.50509 at 35000", calc_hold_speed(35000, 145.50509f), 247.3143f, 1e-3f},
           Case{"145.5 at 10000", calc_hold_speed(10000, 145.5f), 261.1454f, 1e-3f},
           Case{"40 at 10000", calc_hold_speed(10000, 40.0f), 545.0398f, 2e-3f},
           Case{"40 at 1600: 1600-5000 curve", calc_hold_speed(1600, 40.0f), 462.0291f, 2e-3f},
           Case{"-1 ft", calc_hold_speed(-1, 145.5f), 0, 0},
           Case{"100000 ft", calc_hold_speed(100000, 145.5f), 0, 0},
           Case{"fuel 65 at 0", calc_fuel_flow(0, 65), 4637.902f, 2e-3f},
           Case{"fuel 65 at 15000", calc_fuel_flow(15000, 65), 2556.638f, 2e-3f},
           Case{"fuel 65 at 15001", calc_fuel_flow(15001, 65), 2556.559f, 2e-3f},
           Case{"fuel 65 at 30000", calc_fuel_flow(30000, 65), 1377.838f, 2e-3f},
           Case{"fuel 85 at 20000", calc_fuel_flow(20000, 85), 4628.553f, 2e-3f},
           Case{"fuel at 100000", calc_fuel_flow(100000, 65), 0, 0},
       })
    check(c);
  // 10 t either side of 66 t gives the same x and speed.
  const double lb = 2.204622622;
  // 76 - 66 = 10 and 56 - 66 = -10: the speed depends on the distance from 66 t and not on its
  // sign.
  EXPECT_FLOAT_EQ(calc_hold_speed(20000, static_cast<float>(76 * lb)), calc_hold_speed(20000, static_cast<float>(56 * lb)));
}

}  // namespace
}  // namespace nc::perf

namespace nc {
namespace {

TEST(Atmosphere, ConversionsLimitLineAndTemperature) {
  // At sea level the pressure ratio is 1: Mach = CAS / speed of sound.
  EXPECT_FLOAT_EQ(stored_mach_from_cas(280, 0), static_cast<float>(280 / 661.4786));
  // The same 280 knots give 280 / 661.4786 = 0.4233 at sea level, so this pins the rise of Mach
  // with height at constant CAS.
  EXPECT_NEAR(stored_mach_from_cas(280, 26400), 0.6908f, 1e-4f);
  // Mach is stored as a float, so the way back to CAS has to round to whole knots. Exact equality
  // over these sixteen pairs shows that the loss stays within that rounding.
  for (double h : {0.0, 10000.0, 26400.0, 37000.0})
    for (int cas : {180, 250, 280, 340}) EXPECT_EQ(rounded_cas_from_mach(stored_mach_from_cas(cas, h), h), cas) << h;
  EXPECT_EQ(speed_limit_line(24999), 340.0);
  EXPECT_NEAR(speed_limit_line(33000), 292.045, 1e-9);
  EXPECT_NEAR(standard_temperature(0), 15.144f, 1e-5f);
  // The sum is -5.078, close to the standard -4.8 C at 10000 ft: the argument counts thousands of
  // feet, unlike the plain feet taken by the three functions above.
  EXPECT_NEAR(standard_temperature(10), 15.144 - 20.432 + 0.21, 1e-4);
}

}  // namespace
}  // namespace nc
