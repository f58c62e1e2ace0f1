// A fly-by at a point past the top of descent, the descent begun as the
// turn begins: VNAV leaves the cruise's speed for the descent's, and the
// aircraft gains 20 to 40 kt in the turn, its circle over the ground
// widening with it (and with the wind behind as it comes round).  LNAV
// reckons the turn with the speed gained from the top of descent on: the
// aircraft comes round onto the next leg without running on past it.
// Reckoned at the cruise's speed, a turn of 103 degrees with 49 kt behind
// on the next leg came round 0.37 NM beyond it in the simulator (Heathrow
// to Amsterdam over BREDA); this table's aircraft, gentler on the
// heading, 0.24 to 0.28 NM.
#include <cmath>
#include <string>

#include "gaugepack/guidance/tests/lnav_turns_fixture.h"

namespace gp::test::lnav_turns {
namespace {

class LnavDescentTurns : public LnavTurns {
 protected:
  // A, the first point, past the top of descent, which lies speed_up_nm_
  // before it; VNAV engaged, still at the cruise level, its descent's
  // speed `des_kt` indicated.
  Flown fly_into_descent(double angle, double wind_from, double wind_kt, double des_kt) {
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::wpt(0).phase, 3);
    view<BlockId::Panel>().set(pnl::vnav, 1);
    auto perf = view<BlockId::Performance>();
    perf.set(prf::vnav_mode, 5);
    perf.set(prf::desspd, static_cast<std::int32_t>(des_kt));
    const Xy a{30, 0};
    plan.set(fp::vpt[fp::kVptTodLat], static_cast<float>(plane_.lat({a.east - speed_up_nm_, 0})));
    plan.set(fp::vpt[fp::kVptTodLon], static_cast<float>(plane_.lon({a.east - speed_up_nm_, 0})));
    const Xy b = turned_point(plane_, {0, 0}, a, angle, 30);
    const double c = (90 + angle) * kRad;
    const Xy route[4] = {{0, 0}, a, b, {b.east + 12 * std::sin(c), b.north + 12 * std::cos(c)}};
    speed_up_to_ = kCruiseTas * des_kt / kCruiseIas;
    return fly(route, kCruiseTas, wind_from, wind_kt, 20000);
  }
  // FL200: 210 kt indicated is 283 kt true.  The descent's speed gained at
  // 0.6 kt a second from its top, 4 NM before the point, where the turn
  // reckoned at the cruise's speed begins.
  static constexpr double kCruiseTas = 283, kCruiseIas = 210;
  void SetUp() override {
    LnavTurns::SetUp();
    crabbed_ = true;
    ias_per_tas_ = kCruiseIas / kCruiseTas;
    speed_up_nm_ = 4.0;
  }
};

TEST_F(LnavDescentTurns, AFlyByIntoTheDescentIsReckonedWithTheSpeedItGains) {
  struct Case {
    double angle, wind_from, wind_kt, des_kt;
  };
  // The flight's turn (103 left, the wind from 195 off the first leg's
  // 090, the descent at 230 kt) and its mirror, the same in still air, and
  // right angles to 120 degrees in 60 kt at 240 kt.
  for (const Case k : {Case{-103, 195, 49, 230}, Case{103, 345, 49, 230}, Case{-103, 0, 0, 230}, Case{103, 0, 0, 230},
                       Case{-90, 180, 60, 240}, Case{-103, 195, 60, 240}, Case{-120, 210, 60, 240}}) {
    const std::string what = std::to_string(static_cast<int>(k.angle)) + " degrees, wind " +
                             std::to_string(static_cast<int>(k.wind_kt)) + " kt from " + std::to_string(static_cast<int>(k.wind_from)) +
                             ", descent at " + std::to_string(static_cast<int>(k.des_kt)) + " kt";
    const Flown f = fly_into_descent(k.angle, k.wind_from, k.wind_kt, k.des_kt);
    ASSERT_TRUE(f.ended) << what;
    EXPECT_TRUE(f.ab_captured) << what;
    // On the next leg within half the flight verdict's 0.3 NM (this
    // aircraft runs on past it less than the simulator's), and inside the
    // corner no further than the arc at the fastest ground speed the turn
    // sees and its roll.
    EXPECT_LT(f.ab_xtk, 0.15) << what;
    EXPECT_LT(f.overshoot, 0.15) << what;
    const double tas = speed_up_to_, gs = tas + k.wind_kt, r = tas * gs / (68625.0 * std::tan(25 * kRad));
    EXPECT_LT(f.at_a.off, r * (1 - std::cos(std::fabs(k.angle) / 2 * kRad)) + gs * 4 / 3600 + 0.3) << what;
  }
}

}  // namespace
}  // namespace gp::test::lnav_turns
