#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gaugepack/core/nav_helpers.h"
#include "gaugepack/core/tests/fakes.h"

namespace gp {
namespace {

using test::Rig;

TEST(NavHelpers, AircraftLongitudeWrapsAbove180) {
  Rig rig;
  rig.sim.vars[72] = 180.0 / kLongitudeUnit;
  EXPECT_NEAR(aircraft_longitude(), 180.0, 1e-9);
  rig.sim.vars[72] = 180.001 / kLongitudeUnit;
  EXPECT_NEAR(aircraft_longitude(), -179.999, 1e-9);
}

TEST(NavHelpers, DistanceAndBearingFromTheOrigin) {
  Rig rig;
  EXPECT_NEAR(nav_distance_to_point(1.0, 0.0), 60.0000006, 1e-6);
  EXPECT_NEAR(nav_bearing_to_point(1.0, 0.0), 90.0, 1e-6);
  // pi x 57.295779 (the module's radian factor) is 179.9999984.
  EXPECT_NEAR(nav_bearing_to_point(0.0, 1.0), 180.0, 2e-6);
  rig.sim.vars[82] = 5.0;  // the magnetic variation is taken off
  EXPECT_NEAR(nav_bearing_to_point(1.0, 0.0), 85.0, 1e-6);
}

TEST(NavHelpers, ArcCosineStaysInItsDomain) {
  Rig rig;
  // Same point as the aircraft: rounding may carry x above 1.
  rig.sim.vars[71] = 47.3 / kLatitudeUnit;
  rig.sim.vars[72] = 8.55 / kLongitudeUnit;
  const double d = nav_distance_to_point(47.3, 8.55);
  EXPECT_FALSE(std::isnan(d));
  EXPECT_NEAR(d, 0.0, 1e-3);
  // Far side of the earth: x at or just below -1.
  rig.sim.vars[71] = 0.0;
  rig.sim.vars[72] = 0.0;
  const double far = nav_distance_to_point(0.0, 179.99999999);
  EXPECT_FALSE(std::isnan(far));
  EXPECT_NEAR(far, kEarthRadiusNm * 3.14159265, 0.1);
  EXPECT_EQ(central_angle(0.0, 0.0, 0.0, 1.0000001, 1.0, 0.0), 0.0);
  EXPECT_NEAR(central_angle(3.14159265358979, 0.0, 0.0, 1.0000001, 1.0, 0.0), 3.14159265358979, 1e-9);
}

TEST(NavHelpers, BearingToAPoleIsStraightNorthOrSouth) {
  Rig rig;
  rig.sim.vars[71] = 50.0 / kLatitudeUnit;
  rig.sim.vars[72] = 10.0 / kLongitudeUnit;
  rig.sim.vars[82] = 2.0;
  EXPECT_DOUBLE_EQ(nav_bearing_to_point(90.0, 0.0), 88.0);
  EXPECT_DOUBLE_EQ(nav_bearing_to_point(-90.0, 0.0), -92.0);
  // Just outside the pole region the formula agrees.
  EXPECT_NEAR(nav_bearing_to_point(89.999, 10.0), 88.0, 1e-3);
}

TEST(RadioTexts, WorkedValues) {
  char text[20];
  format_nav_frequency(0x1080, text);
  EXPECT_STREQ(text, "110.80");
  format_squawk(0x7700, text);
  EXPECT_STREQ(text, "7700");
  format_adf_frequency(0x385, 0x005, text);
  EXPECT_STREQ(text, "0385.5");
  EXPECT_DOUBLE_EQ(adf_frequency_value(0x385, 0x005), 385.5);
  EXPECT_DOUBLE_EQ(adf_frequency_value(0x750, 0x100), 1750.0);
  format_adf_kilohertz(385.5, text);
  EXPECT_STREQ(text, "0385.5");
  format_adf_kilohertz(1750.0, text);
  EXPECT_STREQ(text, "1750.0");
  format_adf_kilohertz(-3.0, text);
  EXPECT_STREQ(text, "0000.0");
  EXPECT_EQ(int_to_bcd(1234), 0x00001234u);
  EXPECT_EQ(int_to_bcd(123456789), 0x23456789u);
  EXPECT_EQ(adf_frequency_to_bcd(385.5), 0x03855000u);

  char small[4];
  format_nav_frequency(0x1080, small);  // cut, never overrun
  EXPECT_STREQ(small, "110");
}

TEST(RadioTexts, IlsChannels) {
  const struct {
    std::uint32_t bcd;
    bool ils;
  } cases[] = {{0x1090, true}, {0x1080, false}, {0x1210, false}, {0x1190, true}, {0x0810, true}};
  for (const auto& c : cases) EXPECT_EQ(is_ils_frequency(c.bcd), c.ils) << std::hex << c.bcd;
}

TEST(Rounding, HalvesRoundAwayFromZero) {
  const struct {
    double x;
    std::int32_t n;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.5, -1}, {0.0, 0}, {-2.49, -2}, {1e12, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(round_to_int(c.x), c.n) << c.x;
  EXPECT_EQ(round_to_int(std::nan("")), 0);
}

TEST(Registration, CalculatorTextOrUnchanged) {
  Rig rig;
  const char* text = "before";
  atc_id_string(&text);
  EXPECT_STREQ(text, "D-ABCD");
  rig.sim.calculator_compiles = false;
  const char* kept = "before";
  atc_id_string(&kept);
  EXPECT_STREQ(kept, "before");
}

}  // namespace
}  // namespace gp
