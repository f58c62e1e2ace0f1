// The simulated flight over the route, the ETA chain and the predicted N1,
// with the performance model's functions injected.

#include "navcomputer/route/predictions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "navcomputer/link/change_queue.h"
#include "navcomputer/core/fmc_state.h"
#include "navcomputer/core/frame_hooks.h"
#include "navcomputer/core/link_state.h"
#include "navcomputer/navdata/geo_helpers.h"
#include "navcomputer/route/flight_plan.h"
#include "navcomputer/route/recompute.h"
#include "navcomputer/route/tests/route_fixture.h"

namespace nc::test {
namespace {

namespace fs = blocks::fs2k;

class PredictionsTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    g_read.fs2k = {};
    g_fmc.tgt_clb_spd = 250;
    g_fmc.tgt_crz_spd = 250;
    g_fmc.tgt_des_spd = 250;
    g_fmc.crz_alt = 0;
    route_services().vnav_points = [this] { return vnav_; };
  }
  // A route due east along the equator from the origin at 0/0: legs of the
  // given lengths in NM (60 NM to the degree), every leg course 90.
  void equator_route(const std::vector<float>& legs) {
    FlightPlan& p = g_plan;
    p = FlightPlan{};
    float cum = 0;
    p.point_count = static_cast<std::int16_t>(legs.size());
    for (std::size_t i = 1; i <= legs.size(); ++i) {
      cum += legs[i - 1];
      p.cum_distance[i] = cum;
      p.leg_distance[i] = legs[i - 1];
      p.leg_course[i] = 90;
      p.wpt_lon[i] = cum / 60.0f;
    }
    p.total_distance = cum;
    vnav_ = {cum, 0};  // top of climb at the end, no descent
  }
  void clock(int hour, int minute, float ground_speed = 0) {
    g_read.fs2k.set(fs::sim_hour, hour);
    g_read.fs2k.set(fs::sim_minute, minute);
    g_read.fs2k.set(fs::sim_ground_speed, ground_speed);
  }
  VnavPoints vnav_;
};

TEST_F(PredictionsTest, ClimbBelowTenThousandFeetAtMostTwoHundredFifty) {
  for (const std::int16_t clb : {230, 280}) {
    SCOPED_TRACE(clb);
    equator_route({200});
    g_fmc.crz_alt = 14000;
    g_fmc.tgt_clb_spd = clb;
    std::map<bool, std::set<std::int16_t>> speeds;  // by altitude above 10000
    route_services().calc_vertical_rate = [&](float, std::int32_t alt, std::int16_t mode, std::int16_t speed) {
      EXPECT_EQ(mode, 0);
      speeds[alt > 10000].insert(speed);
      return 3000;
    };
    predict_waypoints();
    EXPECT_EQ(speeds[false], (std::set<std::int16_t>{std::min<std::int16_t>(clb, 250)}));
    EXPECT_EQ(speeds[true], (std::set<std::int16_t>{clb}));
  }
}

TEST_F(PredictionsTest, TopOfClimbInsideALegAndLegFuelDoubled) {
  // 3000 ft at 1500 ft/min: two minutes of climb, then cruise on the same
  // leg; the flows tell the phases apart.
  equator_route({50, 30});
  g_fmc.crz_alt = 3000;
  route_services().calc_continuous_n1 = [](float, float) { return 80.0f; };
  route_services().calc_fuel_flow = [](std::int32_t, float n1) { return n1 == 95.0f ? 1000.0f : 500.0f; };
  predict_waypoints();
  const double t1 = g_plan.cum_time[1] * 60.0, t2 = g_plan.cum_time[2] * 60.0;
  EXPECT_NEAR(t1, 50.0 / 250.0 * 3600, 60);
  EXPECT_NEAR(g_plan.leg_fuel[1], 2 * (120 * 1000.0 + (t1 - 120) * 500.0) / 3600, 0.05);
  EXPECT_NEAR(g_plan.leg_fuel[2], 2 * (t2 - t1) * 500.0 / 3600, 0.05);
}

TEST_F(PredictionsTest, CruiseBelowTenThousandFeetStaysLevel) {
  equator_route({40, 40});
  g_fmc.crz_alt = 8000;
  std::set<std::int32_t> climb_altitudes;
  std::set<float> cruise_altitudes;
  route_services().calc_vertical_rate = [&](float, std::int32_t alt, std::int16_t, std::int16_t) {
    climb_altitudes.insert(alt);
    return 2000;
  };
  route_services().calc_continuous_n1 = [&](float, float alt) {
    cruise_altitudes.insert(alt);
    return 80.0f;
  };
  predict_waypoints();
  EXPECT_LE(*climb_altitudes.rbegin(), 8000);
  EXPECT_EQ(cruise_altitudes, (std::set<float>{8000.0f}));
  EXPECT_GT(g_plan.cum_time[2], g_plan.cum_time[1]);
}

TEST_F(PredictionsTest, DescentLegBurnsSevenHundredPerEngineHour) {
  // Cruise to the top of descent at point 1, then a descent leg.
  equator_route({10, 10});
  vnav_ = {0, 10};
  predict_waypoints();
  const double seconds = std::round((g_plan.cum_time[2] - g_plan.cum_time[1]) * 60.0);
  EXPECT_GT(seconds, 100);
  EXPECT_NEAR(g_plan.leg_fuel[2], 2 * seconds * 700 / 3600, 1e-3);
}

TEST_F(PredictionsTest, WindsAlongTheLeg) {
  struct Wind {
    float dir;
    double minutes;  // for 100 NM at 250 kt TAS
  };
  for (const auto& w : {Wind{90, 30}, Wind{270, 20}}) {
    equator_route({100});
    g_plan.wpt_wind_speed[0] = 50;
    g_plan.wpt_wind_dir[0] = w.dir;
    predict_waypoints();
    EXPECT_NEAR(g_plan.cum_time[1], w.minutes, 0.05) << w.dir;
  }
}

TEST_F(PredictionsTest, PredictionEndsWithoutProgress) {
  struct Stall {
    std::int16_t speed;
    float head_wind;
  };
  for (const auto& s : {Stall{0, 0}, Stall{250, 250}}) {
    SCOPED_TRACE(s.speed);
    equator_route({30, 30});
    g_fmc.tgt_clb_spd = g_fmc.tgt_crz_spd = g_fmc.tgt_des_spd = s.speed;
    for (auto& w : g_plan.wpt_wind_speed) w = s.head_wind;
    for (auto& d : g_plan.wpt_wind_dir) d = 90;
    predict_waypoints();
    EXPECT_EQ(g_plan.cum_time[1], 0.0f);
    EXPECT_EQ(g_plan.cum_time[2], 0.0f);
    EXPECT_EQ(g_plan.leg_fuel[2], 0.0f);
  }
  // A head wind as strong as the airspeed on the second leg: the flight
  // stops one second into it; the points after get that time and no fuel.
  equator_route({30, 30, 30});
  g_plan.wpt_wind_speed[1] = 250;
  g_plan.wpt_wind_dir[1] = 90;
  predict_waypoints();
  EXPECT_GT(g_plan.cum_time[1], 7.0f);
  EXPECT_GT(g_plan.leg_fuel[1], 0.0f);
  for (std::size_t i : {2u, 3u}) {
    EXPECT_NEAR(g_plan.cum_time[i], g_plan.cum_time[1] + 1 / 60.0f, 1e-4) << i;
    EXPECT_EQ(g_plan.leg_fuel[i], 0.0f) << i;
  }
  // A creeping flight stops after 48 simulated hours.
  equator_route({100, 30});
  g_fmc.tgt_clb_spd = g_fmc.tgt_crz_spd = g_fmc.tgt_des_spd = 1;
  predict_waypoints();
  EXPECT_EQ(g_plan.cum_time[1], 48.0f * 60.0f);
  EXPECT_EQ(g_plan.cum_time[2], 48.0f * 60.0f);
}

TEST_F(PredictionsTest, EtaChainOverMidnight) {
  equator_route({100, 100, 100});
  g_plan.plan_current_point = 1;
  g_plan.cum_time[1] = 10;
  g_plan.cum_time[2] = 80;
  g_plan.cum_time[3] = 1500;  // a day and more further on
  // 75 NM to go at 300 kt (none from the gauge): 15 minutes.
  g_read.fs2k.set(fs::sim_latitude, 0.0f);
  g_read.fs2k.set(fs::sim_longitude, (100.0f - 75.0f) / 60.0f);
  clock(23, 50);
  update_eta();
  EXPECT_NEAR(g_plan.wpt_eta[1], 5, 1e-3);    // 00:05
  EXPECT_NEAR(g_plan.wpt_eta[2], 115, 1e-3);  // 01:15
  EXPECT_NEAR(g_plan.wpt_eta[3], 55, 1e-3);   // 1420 minutes later: 00:55
  EXPECT_EQ(g_change_export.get(blocks::change::eta[2]), g_plan.wpt_eta[2]);
  EXPECT_EQ(queued(), std::vector<std::string>{"CHNG eta"});

  // The gauge's own ground speed, and one so small that the minutes grow
  // beyond counting: the chain still ends.
  clock(10, 0, 150);
  update_eta();
  EXPECT_NEAR(g_plan.wpt_eta[1], 1030, 1e-3);
  clock(10, 0, 1e-20f);
  update_eta();
  EXPECT_TRUE(std::isfinite(g_plan.wpt_eta[3]));
}

TEST_F(PredictionsTest, UpdateEtaTakesTheOriginForAZeroCoordinate) {
  equator_route({120});
  g_plan.origin.lat = 1.0f;  // 60 NM north of the equator
  g_plan.origin.lon = 0.5f;
  g_plan.plan_current_point = 1;
  clock(12, 0, 240);
  g_read.fs2k.set(fs::sim_longitude, 2.0f);  // on the active point's meridian
  update_eta();
  EXPECT_NEAR(g_plan.wpt_eta[1], 1215, 0.01);  // 60 NM at 240 kt
  // The prediction takes the position as it is: on the active point.
  predict_waypoints();
  EXPECT_NEAR(g_plan.wpt_eta[1], 1200, 0.01);
}

TEST_F(PredictionsTest, HundredPointRouteFillsEtaWordsUpTo98) {
  equator_route(std::vector<float>(99, 1.0f));
  g_plan.plan_current_point = 1;
  for (std::size_t i = 0; i < kPlanPoints; ++i) g_plan.cum_time[i] = static_cast<float>(i);
  g_change_export.set(blocks::change::fmc_message, 7);
  clock(1, 0, 60);
  update_eta();
  EXPECT_NEAR(g_plan.wpt_eta[99], 239, 1e-3);  // set, though it has no word
  EXPECT_EQ(g_change_export.get(blocks::change::eta[98]), g_plan.wpt_eta[98]);
  EXPECT_EQ(g_change_export.get(blocks::change::fmc_message), 7);
  EXPECT_EQ(queued(), std::vector<std::string>{"CHNG eta"});
}

TEST_F(PredictionsTest, PredictedN1) {
  std::vector<std::string> calls;
  auto& s = route_services();
  s.calc_takeoff_n1 = [&](float t, float, std::int32_t code) {
    calls.push_back("takeoff " + std::to_string(static_cast<int>(t)) + " " + std::to_string(code));
    return 90.0f;
  };
  s.calc_assumed_temp_n1 = [&](float oat, float sel, float, std::int32_t code) {
    calls.push_back("assumed " + std::to_string(static_cast<int>(oat)) + " " + std::to_string(static_cast<int>(sel)) +
                    " " + std::to_string(code));
    return 88.0f;
  };
  s.calc_climb_n1 = [&](float, float alt, std::int32_t rating) {
    calls.push_back("climb " + std::to_string(static_cast<int>(alt)) + " " + std::to_string(rating));
    return 86.0f;
  };
  g_fmc.tr_alt = 1500;
  g_fmc.to_n1_1 = 1.0f;
  g_flags.oat_entered = kFalse;
  EXPECT_EQ(calc_predicted_n1(500), 95.0f);
  EXPECT_EQ(g_fmc.to_n1_1, 1.0f);

  g_flags.oat_entered = kTrue;
  g_fmc.oat = 20;
  g_flags.sel_temp_entered = kTrue;
  g_fmc.sel_temp = 40;
  g_fmc.to_rating = 1;
  EXPECT_EQ(calc_predicted_n1(500), 88.0f);
  EXPECT_EQ(g_fmc.to_n1_1, 88.0f);
  EXPECT_EQ(g_fmc.to_n1_2, 88.0f);
  // 88 lies below the OAT's 90: the assumed temperature reduces the thrust.
  g_fmc.sel_temp = 10;
  g_fmc.to_rating = 2;
  EXPECT_EQ(calc_predicted_n1(500), 90.0f) << "a SEL TEMP below the OAT is none";
  g_fmc.clb_rating = 1;
  EXPECT_EQ(calc_predicted_n1(5000), 86.0f);
  g_fmc.clb_rating = 3;
  EXPECT_EQ(calc_predicted_n1(5000), 0.0f);
  g_fmc.to_rating = 5;
  g_fmc.to_n1_1 = 2.0f;
  EXPECT_EQ(calc_predicted_n1(500), 2.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"takeoff 20 22", "assumed 20 40 22", "takeoff 20 20", "climb 6500 1"}));
}

TEST_F(PredictionsTest, JoinsTheRouteAndTheCycle) {
  install_predictions();
  EXPECT_TRUE(route_services().predict_waypoints);
  ASSERT_TRUE(hooks().recompute_etas);
  equator_route({60});
  g_plan.plan_current_point = 1;
  clock(8, 0, 120);
  hooks().recompute_etas();
  EXPECT_NEAR(g_plan.wpt_eta[1], 830, 0.01);
  EXPECT_EQ(queued(), std::vector<std::string>{"CHNG eta"});
}

// Every page shows an ETA as the clock time to the nearest minute, carried
// into the hour and past midnight; what is no time of day shows no figure.
TEST(EtaClockText, NearestMinuteOrNoFigure) {
  const std::pair<float, const char*> cases[] = {
      {932.0f, "0932 Z"},  {1210.4f, "1210 Z"}, {1210.6f, "1211 Z"}, {1259.7f, "1300 Z"}, {2359.6f, "0000 Z"},
      {0.2f, "0000 Z"},    {-1.0f, "---- Z"},   {2400.0f, "---- Z"}, {1260.0f, "---- Z"}, {NAN, "---- Z"},
      {INFINITY, "---- Z"},
  };
  for (const auto& [eta, text] : cases) EXPECT_EQ(eta_clock_text(eta), text) << eta;
}

// While a modification waits for EXEC the gauge flies the active route: it
// gets that route's ETAs, renewed with the modified route's.
TEST_F(PredictionsTest, TheGaugeGetsTheEtasOfTheRouteFlown) {
  equator_route({60, 60, 60});
  g_plan.plan_current_point = 1;
  clock(12, 0, 240);
  g_plan.cum_time[1] = 0.0f;
  g_plan.cum_time[2] = 10.0f;
  g_plan_active = g_plan;
  g_plan.cum_time[2] = 30.0f;  // the modification makes point 2 later
  g_fmc.route_status = 2;
  update_eta();
  EXPECT_FLOAT_EQ(g_change_export.get(blocks::change::eta[2]) - g_change_export.get(blocks::change::eta[1]), 10.0f);
  EXPECT_FLOAT_EQ(g_plan.wpt_eta[2] - g_plan.wpt_eta[1], 30.0f);
  EXPECT_EQ(&flown_route(), &g_plan_active);
  g_fmc.route_status = 1;
  update_eta();
  EXPECT_FLOAT_EQ(g_change_export.get(blocks::change::eta[2]) - g_change_export.get(blocks::change::eta[1]), 30.0f);
  EXPECT_EQ(&flown_route(), &g_plan);
}

}  // namespace
}  // namespace nc::test
