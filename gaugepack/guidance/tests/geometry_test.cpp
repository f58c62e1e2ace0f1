// The guidance's formulas with their odd constants and guards, and the
// tuning record read from FMC.cfg under the simulator root.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/params.h"

namespace gp {
namespace {

TEST(GuidanceGeometry, DistanceAndCourseKeepThePolesAndZeroesOffset) {
  struct Case {
    float lat1, lon1, lat2, lon2, distance, course;
    double tolerance;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0.047f, 45.0f, 0.002},      // identical points: the offsets make a small step north-east
      {10, 20, 10, 20, 0.047f, 0.0f, -1},      // distance only: the latitude sum is not offset
      {0, 0, 1, 1, 84.85f, 45.0f, 0.05},
      {0, 0, 0, 1, 60.0f, 90.0f, 1.0},         // along the equator
      {50, 10, 49, 10, 60.0f, 180.0f, 0.5},   // due south
      {0, 1, 0, 0, 60.0f, 270.0f, 1.0},
  };
  for (const Case& c : cases) {
    const float d = gc_distance_course(c.lat1, c.lon1, c.lat2, c.lon2);
    SCOPED_TRACE(testing::Message() << c.lat1 << "," << c.lon1 << " to " << c.lat2 << "," << c.lon2);
    if (c.tolerance < 0) {
      EXPECT_GT(d, 0.0f);
      EXPECT_LT(d, 0.1f);
      continue;
    }
    EXPECT_NEAR(d, c.distance, c.distance * 0.01 + 0.002);
    EXPECT_NEAR(last_course, c.course, c.tolerance);
    EXPECT_GE(last_course, 0.0f);
    EXPECT_LE(last_course, 360.0f);
  }
}

TEST(GuidanceGeometry, PointsAlongACourseAndTheNorthSouthDrift) {
  EXPECT_NEAR(gc_point_latitude(10, 180, 60), 9.0f, 1e-4);
  EXPECT_NEAR(gc_point_latitude(10, 360, 60), 11.0f, 1e-4);
  // Due south or north the clamp still moves the point 0.00256 degrees, to
  // the side of the course's slightly-off sine.
  EXPECT_NEAR(gc_point_longitude(10, 0, 180, 9, 60), 0.00256f, 2e-5);
  EXPECT_NEAR(gc_point_longitude(10, 0, 360, 11, 60), -0.00256f, 2e-5);
  // A course of exactly 0 has no side: the longitude stays.
  EXPECT_EQ(gc_point_longitude(10, 5, 0, 11, 60), 5.0f);
  // East across the date line wraps into -180..180.
  const float lat = gc_point_latitude(0, 90, 60);
  EXPECT_NEAR(gc_point_longitude(0, 179.5f, 90, lat, 60), -179.5f, 1e-3);
  EXPECT_NEAR(gc_point_longitude(0, -179.5f, 270, lat, 60), 179.5f, 1e-3);
}

TEST(GuidanceGeometry, MachToCalibratedAirspeedInWholeKnots) {
  EXPECT_EQ(mach_to_cas(0, 0.5f), 330);
  EXPECT_EQ(mach_to_cas(25000, 0.5f), 205);
  EXPECT_EQ(mach_to_cas(0, 0.0f), 0);
  EXPECT_EQ(mach_to_cas(0, NAN), 0);  // no undefined conversion
}

class FmcConfig : public testing::Test {
 protected:
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("gp-fmccfg-" + std::to_string(::getpid()));
  std::filesystem::path before = std::filesystem::current_path();
  void SetUp() override {
    std::filesystem::create_directories(root);
    std::filesystem::current_path(root);  // the simulator's folder
    guidance_params = GuidanceParams{};
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    std::filesystem::remove_all(root);
  }
  void write(const std::string& text) {
    const auto folder = root / "Skyrail Software" / "Waypoint Navigator";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "FMC.cfg") << text;
  }
};

TEST_F(FmcConfig, DefaultsWithoutAFileAndTrimHundredBeforeTheFirstRead) {
  EXPECT_EQ(guidance_params.max_trim_amount, 100.0f);
  read_fmc_autopilot_config();
  const GuidanceParams& p = guidance_params;
  EXPECT_EQ(p.min_heading_change, 0.0f);
  EXPECT_EQ(p.max_capture_climb, 3000.0f);
  EXPECT_EQ(p.max_capture_descent, -3000.0f);
  EXPECT_EQ(p.rate1_alt_diff, 25.0f);
  EXPECT_FLOAT_EQ(p.rate1_multiplier, 4.0f);
  EXPECT_EQ(p.rate2_alt_diff, 10.0f);
  EXPECT_FLOAT_EQ(p.rate2_multiplier, 2.5f);
  EXPECT_EQ(p.max_trim_amount, 50.0f);
}

TEST_F(FmcConfig, FileValuesAreScaledAndTrimKeptAtFiftyOrMore) {
  write("[FMC_AUTOPILOT]\r\nMinHdgChange=15\r\nMaxApproachDescent=-2500\r\nRate1Multiplier=33\r\n"
        "MaxTrimAmount=20\r\n");
  read_fmc_autopilot_config();
  EXPECT_FLOAT_EQ(guidance_params.min_heading_change, 1.5f);
  EXPECT_EQ(guidance_params.max_capture_descent, -2500.0f);
  EXPECT_FLOAT_EQ(guidance_params.rate1_multiplier, 3.3f);
  EXPECT_EQ(guidance_params.max_capture_climb, 3000.0f);  // missing key: its default
  EXPECT_EQ(guidance_params.max_trim_amount, 50.0f);
  write("[FMC_AUTOPILOT]\nMaxTrimAmount=80\n");
  read_fmc_autopilot_config();
  EXPECT_EQ(guidance_params.max_trim_amount, 80.0f);
  EXPECT_EQ(guidance_params.min_heading_change, 0.0f);
}

}  // namespace
}  // namespace gp
