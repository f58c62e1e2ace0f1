// An "at or below" at a fly-by point, the descent's path passing just under
// it by the legs' distance: the descent flown through the turn by LNAV
// passes it, half-way round, at or below its altitude, for fly-bys of up to
// 120 degrees and ground speeds from 150 to 350 kt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/sim_export.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/params.h"
#include "gaugepack/guidance/vertical.h"
#include "gaugepack/guidance/vnav_ceilings.h"
#include "gaugepack/guidance/vnav_flight.h"
#include "gaugepack/guidance/vnav_state.h"
#include "sharedblocks/autopilot.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test::vnav_ceiling_turns {
namespace {

using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace chg = blocks::change;
namespace prf = blocks::performance;
namespace pnl = blocks::panel;
namespace ap = blocks::autopilot;

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kPathFtPerNm = 5280.0 * 0.052407779283041196;  // the path's 3 degrees, as the descent reckons it
constexpr float kTarget = 5000.0f;                              // the reference point's floor
constexpr double kLegAfterNm = 30.0, kLevelNm = 5.0;

struct Xy {
  double east, north;
};

class VnavCeilingTurns : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    lateral = LateralState{};
    guidance_params = GuidanceParams{};
    vertical = VerticalState{};
    vnav_data = VnavData{};
    vnav_state = 2;
    sim_sample = SimSample{};
    view<BlockId::Panel>().set(pnl::lnav, 1);
    auto p = view<BlockId::Performance>();
    p.set(prf::holding, 0);
    p.set(prf::tgt_altitude, kTarget);
    p.set(prf::crz_altitude, 20000.0f);
    p.set(prf::mcp_altitude, 3000.0f);
    p.set(prf::desspd, 240);
    p.set(prf::destype, 0);
    p.set(prf::step_trigger, 0);
    p.set(prf::descent_pt, 3);
    view<BlockId::Change>().set(chg::hold_status, 0);
    view<BlockId::Change>().set(chg::spd_alt_rest, 250100);
    view<BlockId::FlightPlan>().set(fp::cur_hold, fp::kNoHold);
  }
  void point(int i, Xy p, std::int32_t restriction = 0, std::int32_t alt = 0) {
    auto plan = view<BlockId::FlightPlan>();
    const auto w = fp::wpt(static_cast<std::size_t>(i));
    plan.set(w.lat, static_cast<float>(p.north / 60.0));
    plan.set(w.lon, static_cast<float>(p.east / 60.0));
    plan.set(w.hold_flag, 0);
    plan.set(w.restriction, restriction);
    plan.set(w.alt1, alt);
    plan.set(w.alt2, 0);
  }
  // East 40 nm to A at the origin with its ceiling, turning `turn` degrees
  // right onto the leg to the reference point B 30 nm on; from 20 nm before
  // A on the path at the ground speed `gs`.  The altitude where A first
  // lies abeam or behind (the flight verdict's passage), NaN never.
  double passed_at(double turn, double gs, float ceiling) {
    const double out = 90.0 + turn;
    const Xy b{kLegAfterNm * std::sin(out * kRad), kLegAfterNm * std::cos(out * kRad)};
    point(0, {-80, 0});  // the origin
    point(1, {-40, 0});
    point(2, {0, 0}, 2, static_cast<std::int32_t>(ceiling));
    point(3, b, 1, static_cast<std::int32_t>(kTarget));
    point(4, {b.east + 100 * std::sin(out * kRad), b.north + 100 * std::cos(out * kRad)});
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::num_wpt, 4);
    plan.set(fp::current_point, 2);
    view<BlockId::Change>().set(chg::current_point, 2);
    lateral = LateralState{};
    vnav_data = VnavData{};
    Xy p{-20, 0};
    double heading = 90, bank = 0;
    double alt = kTarget + (20 + kLegAfterNm - kLevelNm) * kPathFtPerNm;
    bool ahead = false;
    const double dt = 0.055;
    for (int step = 0; step < 40000; ++step) {
      sim_sample.sim_latitude = static_cast<float>(p.north / 60.0);
      sim_sample.sim_longitude = static_cast<float>(p.east / 60.0);
      sim_sample.sim_heading_true = sim_sample.sim_heading_mag = static_cast<float>(heading < 0 ? heading + 360 : heading);
      sim_sample.sim_tas = sim_sample.sim_ground_speed = static_cast<float>(gs);
      sim_sample.sim_airspeed = 200.0f;  // under the descent speed: the path is not given way
      sim_sample.sim_altitude = static_cast<float>(alt);
      sim_sample.sim_height_agl = static_cast<float>(alt);
      lnav_leg_step();
      descent_step();
      const double to_a = std::remainder(std::atan2(-p.east, -p.north) / kRad - heading, 360.0);
      if (std::fabs(to_a) < 90.0) {
        ahead = true;
      } else if (ahead && std::hypot(p.east, p.north) <= 5.0) {
        return alt;
      }
      const double target = view<BlockId::Performance>().get(prf::hdg_var);
      const double wanted = std::clamp(std::remainder(target - heading, 360.0) * 2.5, -25.0, 25.0);
      bank += std::clamp(wanted - bank, -5.0 * dt, 5.0 * dt);
      heading = std::remainder(heading + 68625.0 * std::tan(bank * kRad) / gs / kRad / 3600.0 * dt, 360.0);
      p.east += gs * std::sin(heading * kRad) * dt / 3600.0;
      p.north += gs * std::cos(heading * kRad) * dt / 3600.0;
      alt += view<BlockId::Autopilot>().get(ap::ap_target_vs) * dt / 60.0;
    }
    return NAN;
  }
};

TEST_F(VnavCeilingTurns, TheCeilingAtAFlyByIsMetHalfWayRoundItsTurn) {
  // The path by the legs passes A 25 nm before its end, 10 ft under the ceiling.
  const float ceiling = static_cast<float>(kTarget + (kLegAfterNm - kLevelNm) * kPathFtPerNm + 10.0);
  // Passed along the legs' distance, the 120-degree turn at 350 kt went
  // 755 ft over it, 3.9 NM inside the point.
  for (double turn : {0.0, 30.0, 60.0, 90.0, 115.0, 120.0}) {
    for (double gs : {150.0, 250.0, 350.0}) {
      SCOPED_TRACE(::testing::Message() << turn << " degrees at " << gs << " kt");
      const double at = passed_at(turn, gs, ceiling);
      ASSERT_TRUE(std::isfinite(at)) << "A never passed";
      EXPECT_LE(at, ceiling + 80.0);
      EXPECT_GE(at, ceiling - 600.0) << "no dive for it";
    }
  }
}

// The distance flown to a fly-by point's passage: round the arc, shorter
// than the legs by the cut of the half turn, and never jumping as the point
// is sequenced half-way round.
TEST_F(VnavCeilingTurns, TheDistanceFlownCountsTheArcToTheTurnsMiddle) {
  point(0, {-40, 0});
  point(1, {0, 0});
  point(2, {10 * std::sin(180 * kRad), 10 * std::cos(180 * kRad)});  // a right turn of 90 degrees
  point(3, {0, -60});
  view<BlockId::FlightPlan>().set(fp::num_wpt, 3);
  view<BlockId::Change>().set(chg::current_point, 1);
  sim_sample = SimSample{};
  sim_sample.sim_tas = sim_sample.sim_ground_speed = 300.0f;
  sim_sample.sim_height_agl = 10000.0f;
  const double r = 300.0 * 300.0 / (68625.0 * std::tan(25 * kRad));
  const auto at = [&](Xy p) {
    sim_sample.sim_latitude = static_cast<float>(p.north / 60.0);
    sim_sample.sim_longitude = static_cast<float>(p.east / 60.0);
  };
  at({-20, 0});
  ASSERT_TRUE(flown_distance_to_passage(1));
  EXPECT_NEAR(*flown_distance_to_passage(1), 20 - r + r * 45 * kRad, 0.02) << "the leg, less the half turn's cut";
  EXPECT_NEAR(*flown_distance_to_passage(2), 20 + 10 - 2 * (r - r * 45 * kRad), 0.02) << "B flown over: A's whole cut";
  // On the arc, a quarter of the turn in: an eighth of its circle to go.
  const Xy centre{-r, -r};
  at({centre.east + r * std::sin(22.5 * kRad), centre.north + r * std::cos(22.5 * kRad)});
  EXPECT_NEAR(*flown_distance_to_passage(1), r * 22.5 * kRad, 0.02);
  // At the turn's middle, before and after A is sequenced.
  at({centre.east + r * std::sin(45 * kRad), centre.north + r * std::cos(45 * kRad)});
  const float before = *flown_distance_to_passage(2);
  view<BlockId::Change>().set(chg::current_point, 2);
  EXPECT_NEAR(*flown_distance_to_passage(2), before, 0.02);
  EXPECT_NEAR(before, 10 - (r - r * 45 * kRad), 0.02);
  EXPECT_FALSE(flown_distance_to_passage(1)) << "behind";
}

}  // namespace
}  // namespace gp::test::vnav_ceiling_turns
