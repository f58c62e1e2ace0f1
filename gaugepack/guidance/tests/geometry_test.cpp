// The guidance's formulas with their odd constants and guards, and the
// tuning record read from FMC.cfg under the simulator root.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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

// The great circle's own course at its first point, in both hemispheres and
// across the equator, from both formulas: the distance formula's course
// (which LNAV's heading targets and latched turns read) is the leg's start's
// too south of the equator, not the far end's turned about.
TEST(GuidanceGeometry, GreatCircleCourseInBothHemispheres) {
  struct Case {
    float lat1, lon1, lat2, lon2;
    double course;
  };
  const Case cases[] = {
      {-34.07722f, 20.54306f, -34.205f, 18.56f, 264.9922},  // westward at 34 S, 99 nm
      {-34.205f, 18.56f, -34.07722f, 20.54306f, 86.1053},
      {34.0f, 20.0f, 34.2f, 18.0f, 277.4459},
      {-60.0f, 0.0f, -61.0f, -5.0f, 245.7319},
      {60.0f, 0.0f, 61.0f, -5.0f, 294.2681},
      {-10.0f, 0.0f, -12.0f, 1.0f, 153.9513},
      {-40.0f, 178.5f, -40.5f, -178.0f, 100.5},  // across the date line: about east
      {50.0f, 10.0f, 49.0f, 10.0f, 180.0},
      {-33.9f, 151.2f, -36.0f, 175.0f, 102.9406},   // a long leg east at 35 S
      {-23.4f, -46.5f, -34.8f, -58.5f, 219.8177},   // south-west, 15 degrees of convergence
      {-1.0f, 30.0f, 2.0f, 31.0f, 18.4323},         // across the equator, mostly north of it
      {1.0f, 30.0f, -2.0f, 31.0f, 161.5677},        // and mostly south of it
      {-12.0f, 10.0f, -12.05f, 10.5f, 95.8899},    // a short leg, 30 nm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << "," << c.lon1 << " to " << c.lat2 << "," << c.lon2);
    const float course = gc_course(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_NEAR(course, c.course, c.lon2 < -170.0f ? 1.5 : 0.002);
    EXPECT_GE(course, 0.0f);
    EXPECT_LT(course, 360.0f);
    // (Along a meridian the distance formula's zero offset turns it a little.)
    gc_distance_course(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_NEAR(std::remainder(last_course - course, 360.0f), 0.0f, c.lon1 == c.lon2 ? 0.03f : 0.01f);
  }
}

TEST(GuidanceGeometry, PointsAlongACourseAndTheNorthSouthDrift) {
  EXPECT_NEAR(gc_point_latitude(10, 180, 60), 9.0f, 1e-4);
  EXPECT_NEAR(gc_point_latitude(10, 360, 60), 11.0f, 1e-4);
  // Due south or north the point stays on its meridian.
  EXPECT_NEAR(gc_point_longitude(10, 0, 180, 9, 60), 0.0f, 1e-5);
  EXPECT_NEAR(gc_point_longitude(10, 0, 360, 11, 60), 0.0f, 1e-5);
  EXPECT_EQ(gc_point_longitude(10, 5, 0, 11, 60), 5.0f);
  // East across the date line wraps into -180..180.
  const float lat = gc_point_latitude(0, 90, 60);
  EXPECT_NEAR(gc_point_longitude(0, 179.5f, 90, lat, 60), -179.5f, 1e-3);
  EXPECT_NEAR(gc_point_longitude(0, -179.5f, 270, lat, 60), 179.5f, 1e-3);
}

// Legs within a few degrees of the meridian, at several latitudes and on
// both sides of the date line: the point a lead distance ahead lies on the
// leg's great circle (a cosine form's arc-cosine rounds the small sideways
// step away and walks the aircraft off such legs).
TEST(GuidanceGeometry, PointsAheadStayOnLegsNearTheMeridian) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const auto unit = [&](double lat, double lon) {
    return std::array<double, 3>{std::cos(lat * kRad) * std::cos(lon * kRad), std::cos(lat * kRad) * std::sin(lon * kRad),
                                 std::sin(lat * kRad)};
  };
  const float lats[] = {0.0f, 30.0f, 55.0f, 70.0f, -45.0f};
  const float lons[] = {0.2f, -0.3f, 179.9f, -179.95f};
  const float courses[] = {358.9f, 359.8f, 0.5f, 2.5f, 177.5f, 179.2f, 180.8f, 182.0f};
  const float distances[] = {0.5f, 2.0f, 5.0f, 20.0f};
  double worst = 0;
  for (float lat : lats)
    for (float lon : lons)
      for (float course : courses) {
        // The leg's great circle: its normal from the start and the course there.
        const double la = lat * kRad, lo = lon * kRad, c = course * kRad;
        const std::array<double, 3> a = unit(lat, lon);
        const std::array<double, 3> north{-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la)};
        const std::array<double, 3> east{-std::sin(lo), std::cos(lo), 0.0};
        std::array<double, 3> t{}, n{};
        for (int i = 0; i < 3; ++i) t[i] = std::cos(c) * north[i] + std::sin(c) * east[i];
        n = {a[1] * t[2] - a[2] * t[1], a[2] * t[0] - a[0] * t[2], a[0] * t[1] - a[1] * t[0]};
        for (float d : distances) {
          const float plat = gc_point_latitude(lat, course, d);
          const float plon = gc_point_longitude(lat, lon, course, plat, d);
          const std::array<double, 3> p = unit(plat, plon);
          const double xtk_nm = std::asin(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]) / kRad * 60.0;
          const double along_nm = std::acos(std::clamp(p[0] * a[0] + p[1] * a[1] + p[2] * a[2], -1.0, 1.0)) / kRad * 60.0;
          EXPECT_LT(std::fabs(xtk_nm), 0.01) << lat << "," << lon << " course " << course << " " << d << " NM";
          EXPECT_NEAR(along_nm, d, 0.01) << lat << "," << lon << " course " << course << " " << d << " NM";
          EXPECT_GE(plon, -180.0f);
          EXPECT_LE(plon, 180.0f);
          worst = std::max(worst, std::fabs(xtk_nm));
        }
      }
  std::printf("largest distance off the leg %.4f NM\n", worst);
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

// A value that is no number, not finite or out of its key's range is named
// with the file and line and the key's default stands; the keys after it
// are read.  A whole number written with a fraction keeps the platform's
// conversion.
TEST_F(FmcConfig, BadValuesAreNamedWithFileAndLineAndTakeTheirDefaults) {
  const struct {
    const char* lines;
    const char* told;  // after the file's name; empty: nothing told
    float GuidanceParams::*field;
    float expected;
  } cases[] = {
      {"MaxApproachClimb=0\r\nRate1AltDiff=50\r\n",
       " line 2: [FMC_AUTOPILOT] MaxApproachClimb=0: out of range 100 to 8000, 3000 used",
       &GuidanceParams::max_capture_climb, 3000.0f},
      {"MaxApproachDescent=3000\r\n", " line 2: [FMC_AUTOPILOT] MaxApproachDescent=3000: out of range",
       &GuidanceParams::max_capture_descent, -3000.0f},
      {"Rate1Multiplier=1e30\r\n", "Rate1Multiplier=1e30: out of range 1 to 1000, 40 used",
       &GuidanceParams::rate1_multiplier, 4.0f},
      {"Rate2Multiplier=inf\r\n", "Rate2Multiplier=inf: not a number, 25 used", &GuidanceParams::rate2_multiplier,
       2.5f},
      {"Rate2Multiplier=nan\r\n", "Rate2Multiplier=nan: not a number", &GuidanceParams::rate2_multiplier, 2.5f},
      {"Rate1AltDiff=2,5\r\n", "Rate1AltDiff=2,5: not a number, 25 used", &GuidanceParams::rate1_alt_diff, 25.0f},
      {"Rate2AltDiff=soft\r\n", "Rate2AltDiff=soft: not a number, 10 used", &GuidanceParams::rate2_alt_diff, 10.0f},
      {"Rate2AltDiff=\r\n", "Rate2AltDiff=: not a number", &GuidanceParams::rate2_alt_diff, 10.0f},
      {"MinHdgChange=-5\r\n", "MinHdgChange=-5: out of range 0 to 300, 0 used", &GuidanceParams::min_heading_change,
       0.0f},
      {"MaxApproachClimb=99999999999\r\n", "MaxApproachClimb=99999999999: out of range",
       &GuidanceParams::max_capture_climb, 3000.0f},
      {"MaxApproachClimb=\x1b]0;x\x07\r\n", "MaxApproachClimb=\\x1B]0;x\\x07: not a number",
       &GuidanceParams::max_capture_climb, 3000.0f},
      {"MaxApproachClimb=2500.7\r\n", "", &GuidanceParams::max_capture_climb, 2500.0f},
      // Cut short in a key's name: the key is missing and its default holds.
      {"Rate1AltDiff=50\r\nRate2Mul", "", &GuidanceParams::rate1_alt_diff, 50.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    guidance_params = GuidanceParams{};
    write(std::string("[FMC_AUTOPILOT]\r\n") + c.lines);
    ::testing::internal::CaptureStderr();
    read_fmc_autopilot_config();
    const std::string told = ::testing::internal::GetCapturedStderr();
    const std::string file = (root / "Skyrail Software" / "Waypoint Navigator" / "FMC.cfg").string();
    if (c.told[0] == '\0') {
      EXPECT_EQ(told, "");
    } else {
      EXPECT_NE(told.find(file), std::string::npos) << told;
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
    EXPECT_FLOAT_EQ(guidance_params.*c.field, c.expected);
  }
  // The keys after a refused one are read.
  write("[FMC_AUTOPILOT]\r\nMaxApproachClimb=heavy\r\nMaxApproachDescent=-1500\r\nRate2Multiplier=17\r\n");
  ::testing::internal::CaptureStderr();
  read_fmc_autopilot_config();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(guidance_params.max_capture_climb, 3000.0f);
  EXPECT_EQ(guidance_params.max_capture_descent, -1500.0f);
  EXPECT_FLOAT_EQ(guidance_params.rate2_multiplier, 1.7f);
}

}  // namespace
}  // namespace gp
