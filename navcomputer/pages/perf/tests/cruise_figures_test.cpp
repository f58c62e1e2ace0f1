// The cruise speeds, the clock-time arithmetic and the TO T/D and step
// point figures.
#include <gtest/gtest.h>

#include <cmath>

#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/cdu/page_records.h"
#include "navcomputer/navdata/aviation_formulas.h"
#include "navcomputer/pages/perf/cruise_figures.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/fs2k.h"

namespace nc::test {
namespace {

namespace fs = blocks::fs2k;
namespace fp = blocks::flight_plan;

class CruiseFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fmc = {};
    g_flags = {};
    g_crz_page = {};
    g_read = {};
  }
  void TearDown() override { SetUp(); }
};

TEST_F(CruiseFigures, LongRangeSpeedAndItsLowering) {
  g_crz_page.crz_page_alt = 33000;
  calc_lrc_speed(40.0f, 33000);
  EXPECT_FLOAT_EQ(g_crz_page.crz_page_mach, 0.73f);
  EXPECT_NEAR(g_crz_page.crz_page_cas, 257, 1);
  EXPECT_NEAR(speed_limit_line(33000), 292.045, 1e-9);

  // Below 25000 ft a Mach whose CAS reaches 330 kt comes down below 330.
  g_crz_page.crz_page_alt = 20000;
  const float table = lrc_table_mach(145.5f, 20000);
  ASSERT_GE(rounded_cas_from_mach(table, 20000), 330);
  calc_lrc_speed(145.5f, 20000);
  EXPECT_LT(g_crz_page.crz_page_cas, 330);
  EXPECT_GE(rounded_cas_from_mach(g_crz_page.crz_page_mach + 0.001f, 20000) + 10, 340);
  EXPECT_EQ(g_crz_page.crz_page_cas, rounded_cas_from_mach(g_crz_page.crz_page_mach, 20000));

  // Outside 0 to 99999 ft there is no LRC.
  EXPECT_EQ(lrc_table_mach(40.0f, -1), 0.0f);
  EXPECT_EQ(lrc_table_mach(40.0f, 100000), 0.0f);
}

// Where the limit line falls to 10 kt or less the lowering ends at the floor.
TEST_F(CruiseFigures, LoweringEndsAtTheFloorHighUp) {
  for (const std::int32_t alt : {77570, 80000, 99999}) {
    g_crz_page.crz_page_alt = alt;
    calc_lrc_speed(40.0f, alt);
    EXPECT_FLOAT_EQ(g_crz_page.crz_page_mach, kLowestLoweredMach) << alt;
    g_flags.cost_index_entered = kTrue;
    g_crz_page.crz_page_alt_entered = kTrue;
    g_fmc.cost_index = 100;
    calc_econ_cruise_speed();
    EXPECT_GE(g_crz_page.crz_page_mach, 0.0f) << alt;
    EXPECT_LE(g_crz_page.crz_page_mach, kLowestLoweredMach) << alt;
  }
}

TEST_F(CruiseFigures, EconSpeedBetweenLowAndHighLoweredTogether) {
  g_crz_page = {};
  g_crz_page.crz_page_mach = 0.5f;
  g_crz_page.crz_page_cas = 111;
  g_fmc.cost_index = 200;
  // Nothing entered: still ECON (a page titled ECON never keeps another
  // figure), of the cost index in force at the default level.
  calc_econ_cruise_speed();
  EXPECT_NE(g_crz_page.crz_page_mach, 0.5f);
  EXPECT_EQ(g_crz_page.crz_page_cas, rounded_cas_from_mach(g_crz_page.crz_page_mach, 26400));
  g_flags.cost_index_entered = kTrue;

  EXPECT_NEAR(0.0328 * std::log(11.0) + 0.7078, 0.78645, 1e-5);
  g_crz_page.crz_page_alt_entered = kTrue;
  // At 20000 ft the line is 340 kt: both Machs come down together.
  g_crz_page.crz_page_alt = 20000;
  calc_econ_cruise_speed();
  const float high = g_crz_page.crz_page_mach;
  EXPECT_LT(g_crz_page.crz_page_cas + 10, 340);
  EXPECT_GE(rounded_cas_from_mach(high + 0.001f, 20000) + 10, 340);
  g_fmc.cost_index = 0;
  calc_econ_cruise_speed();
  EXPECT_NEAR(g_crz_page.crz_page_mach, high - (0.78645 - 0.7078), 1e-4);
  g_fmc.cost_index = 100;
  calc_econ_cruise_speed();
  EXPECT_NEAR(g_crz_page.crz_page_mach, high - (0.78645 - 0.7078) / 2, 1e-4);
  EXPECT_EQ(g_crz_page.crz_page_cas, rounded_cas_from_mach(g_crz_page.crz_page_mach, 20000));
}

TEST(CruiseSpeeds, CasMachRoundTrip) {
  for (const double alt : {0.0, 10000.0, 26400.0, 37000.0})
    for (const double cas : {180.0, 250.0, 301.0, 340.0})
      EXPECT_EQ(rounded_cas_from_mach(stored_mach_from_cas(cas, alt), alt), cas) << alt << " " << cas;
  EXPECT_NEAR(mach_from_cas(250.0, 0.0), 250.0 / 661.4786, 1e-9);
}

TEST(CruiseClock, TimesWrapAtMidnightAndNeverShowSixtyMinutes) {
  EXPECT_FLOAT_EQ(clock_time_after(23, 58, 7 * 60), 5.0f);
  EXPECT_FLOAT_EQ(clock_time_after(14, 32, 45), 1432.75f);
  EXPECT_FLOAT_EQ(clock_time_after(9, 0, 0), 900.0f);
  EXPECT_FLOAT_EQ(clock_time_after(22, 30, 3 * 3600), 130.0f);
  // Whole minutes (the CRZ, DES and CLB pages' times).
  struct Case {
    int hour, minute;
    double minutes;
    float hhmm;
  } cases[] = {{23, 50, 20.0, 10},  {10, 0, 59.6, 1100}, {12, 59, 0.4, 1259}, {23, 30, 29.7, 0},
               {9, 10, 5, 915},     {13, 0, 59.6, 1400}, {12, 0, 0.2, 1200},  {23, 0, 59.7, 0},
               {12, 0, 0.5, 1200},  {12, 0, 1.5, 1202}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(clock_time_rounded(c.hour, c.minute, c.minutes), c.hhmm) << c.hour << ":" << c.minute << " + " << c.minutes;
}

// The closed form gives the plain one-second loop's figures.
TEST(CruiseRun, ClosedFormEqualsThePlainLoop) {
  const struct {
    double gs0, gs, d;
  } cases[] = {{101, 101, 3000}, {450, 430, 1000}, {250, 260, 0}, {250, 260, 0.05}, {300, 90, 500},
               {90, 300, 500},   {480, 480, 123.456}, {101, 500, 10}, {400, 100.5, 2.0}};
  for (const auto& c : cases) {
    double x = 0, prev = c.gs0;
    std::int64_t t = 0;
    while (x <= c.d && prev > 100) {
      x += (c.gs + prev) / 7200.0;
      prev = c.gs;
      ++t;
    }
    const nc::Run r = run_to_distance(c.gs0, c.gs, c.d);
    EXPECT_EQ(r.seconds, t) << c.gs0 << " " << c.gs << " " << c.d;
    EXPECT_NEAR(r.distance, x, c.gs / 3600.0) << c.d;
  }
  EXPECT_EQ(run_to_distance(300, 300, std::nan("")).seconds, 0);
}

TEST_F(CruiseFigures, TopOfDescentAndStepDescentFromTheSimulator) {
  auto& r = g_read.fs2k;
  g_fmc.crz_alt = 30000;
  r.set(fs::sim_altitude, 29950.0f);
  r.set(fs::sim_hour, 23);
  r.set(fs::sim_minute, 50);
  r.set(fs::sim_latitude, 45.0f);
  r.set(fs::sim_longitude, 5.0f);
  g_read.flight_plan.set(fp::vpt[fp::kVptTodLat], 46.0f);
  g_read.flight_plan.set(fp::vpt[fp::kVptTodLon], 5.0f);
  // Ground speed at or below 100 kt: 0 NM at the clock time.
  r.set(fs::sim_tas, 100.0f);
  r.set(fs::sim_airspeed, 200.0f);
  g_fmc.td_dist = 7;
  distance_time_crz();
  EXPECT_EQ(g_fmc.td_dist, 0.0f);
  EXPECT_FLOAT_EQ(g_fmc.td_eta, 2350.0f);
  // 60 NM at the TAS of 200 kt IAS at 29950 ft, no wind.
  r.set(fs::sim_tas, 400.0f);
  distance_time_crz();
  const double tas = calc_tas_from_ias(200.0f, 29950);
  EXPECT_NEAR(g_fmc.td_dist, 60.0, 0.2);
  const double minutes = 60.0 / tas * 60.0;
  ASSERT_GT(minutes, 10.0);
  EXPECT_NEAR(g_fmc.td_eta, minutes - 10.0, 0.05);  // past midnight

  // 100 ft or more away from the cruise altitude: nothing changes.
  r.set(fs::sim_altitude, 29900.0f);
  g_fmc.td_dist = 5;
  distance_time_crz();
  EXPECT_EQ(g_fmc.td_dist, 5.0f);

  // Step descent on the 3-degree path, 100 NM at the 300 kt stand-in.
  const double drop = 100.0 * 5280.0 * std::tan(3.0 * 3.14159265358979 / 180.0);
  g_crz_page.step_entered = kTrue;
  g_crz_page.step_alt = 20000;
  g_fmc.crz_alt = static_cast<std::int32_t>(20000 + drop);
  r.set(fs::sim_altitude, static_cast<float>(20000 + drop));
  r.set(fs::sim_ground_speed, 0.0f);
  distance_time_crz();
  EXPECT_NEAR(g_crz_page.step_point_dist, 100.0, 0.01);
  EXPECT_FLOAT_EQ(g_crz_page.step_point_eta, 10.0f);

  // Step climb: reached, and the time is the clock's plus the seconds flown.
  g_crz_page.step_alt = 31000;
  g_fmc.crz_alt = 30000;
  g_fmc.tgt_clb_spd = 250;
  r.set(fs::sim_altitude, 30000.0f);
  r.set(fs::sim_fuel_quantity, 50.0f);
  r.set(fs::sim_hour, 12);
  r.set(fs::sim_minute, 0);
  distance_time_crz();
  EXPECT_GT(g_crz_page.step_point_dist, 0.0f);
  EXPECT_GT(g_crz_page.step_point_eta, 1200.0f);
  EXPECT_LE(g_crz_page.step_point_eta, 1202.0f);  // 1000 ft at 500 ft/min or more
}

}  // namespace
}  // namespace nc::test
