// Small fixture routes for the VNAV engine: points along the equator (one
// degree of longitude is 60 NM), legs computed by the route's own recompute
// of the legs, no wind, and the true-airspeed rule of the performance model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "navcomputer/pages/perf/vnav/vnav_profile.h"

namespace nc::vnav::test {

struct FixturePoint {
  float nm = 0;  // distance east of the origin
  char kind = 'N';
  std::int32_t alt1 = 0, alt2 = 0;
  Procedure proc = Procedure::EnRoute;  // the procedure the point came with
};

// The quadratic altitude fit of the true airspeed, as the performance model
// gives it (the program installs the model's own copy).
float fixture_tas(float ias, std::int32_t altitude);

class VnavTest : public ::testing::Test {
 protected:
  // Route points 0 (origin) to the last into the working plan, legs computed.
  void route(const std::vector<FixturePoint>& points, std::int32_t origin_elevation = 0,
             std::int32_t dest_elevation = 500);
  // The profile on the working plan with in_, into points_.
  Stats profile();
  RouteView view() { return route_view(g_plan); }

  FlightPlan& plan() { return g_plan; }
  std::int32_t alt1(int i) const { return g_plan.wpt_alt1[static_cast<std::size_t>(i)]; }
  std::int32_t predicted(int i) const { return g_plan.predicted_altitude[static_cast<std::size_t>(i)]; }
  float tod_at() const { return g_plan.total_distance - points_.tod_distance; }

  Inputs in_{.crz_alt = 25000, .tgt_clb_spd = 280, .tgt_des_spd = 280, .fuel_quantity = 50};
  TasFunction tas_ = fixture_tas;
  VnavPoints points_;
};

// With the FMC state, no holds and the profile's record handed to the
// target searches, so that they see what profile() computed.
class VnavTargetsTest : public VnavTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace nc::vnav::test
