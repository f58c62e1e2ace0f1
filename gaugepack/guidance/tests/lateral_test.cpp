// Lateral guidance in the link cycle: the lead point on track legs,
// sequencing and the route's end, direct legs, holds from arrival to exit,
// and Navcomputer's indexes and non-finite values kept out of the blocks.
#include <array>
#include <cmath>
#include <limits>

#include "gaugepack/fmclink/guidance_steps.h"
#include "gaugepack/fmclink/tests/link_fixture.h"
#include "gaugepack/guidance/geometry.h"
#include "gaugepack/guidance/lateral.h"
#include "gaugepack/guidance/params.h"
#include "sharedblocks/change.h"
#include "sharedblocks/flight_plan.h"
#include "sharedblocks/panel.h"
#include "sharedblocks/performance.h"

namespace gp::test {
namespace {

using blocks::BlockId;
namespace fp = blocks::flight_plan;
namespace chg = blocks::change;
namespace prf = blocks::performance;
namespace pnl = blocks::panel;

constexpr double kLatUnit = 8.998430543236016e-06;
constexpr double kLonUnit = 1.2789763768842566e-12;

// The route as Navcomputer writes it: departure 0N 0E, track legs to 0N 1E,
// 2E and 3E (num_wpt 2, the last index), LNAV on, no hold, no variation;
// Mach 0.4 at 15 C (true airspeed 260.7 kt, lead distance 2.607 nm).
class Lateral : public LinkTest {
 protected:
  int second = 0;
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    lateral = LateralState{};
    guidance_params = GuidanceParams{};
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::dept_lat, 0.0f);
    plan.set(fp::dept_lon, 0.0f);
    for (int i = 0; i < 3; ++i) point(i, 0.0f, static_cast<float>(i + 1), 0);
    plan.set(fp::num_wpt, 2);
    plan.set(fp::cur_hold, fp::kNoHold);
    set_current(0);
    view<BlockId::Panel>().set(pnl::lnav, 1);
    view<BlockId::Panel>().set(pnl::vnav, 1);
    view<BlockId::Performance>().set(prf::holding, 0);
    sim.vars[64] = 0.4 / 3.2 / 1.52587890625e-05;
    sim.vars[350] = 15.0 / 256.0;
    height(5000);
    at(0.0, 0.2);
    sim.vars[86] = sim.vars[81] = 90;  // flying the leg
  }
  void point(int i, float lat, float lon, int kind) {
    const fp::Wpt w = fp::wpt(static_cast<std::size_t>(i));
    view<BlockId::FlightPlan>().set(w.lat, lat);
    view<BlockId::FlightPlan>().set(w.lon, lon);
    view<BlockId::FlightPlan>().set(w.hold_flag, kind);
  }
  void set_current(int i) {
    view<BlockId::Change>().set(chg::current_point, i);
    view<BlockId::FlightPlan>().set(fp::current_point, i);
  }
  void at(double lat, double lon) {
    sim.vars[71] = lat / kLatUnit;
    sim.vars[72] = (lon < 0 ? lon + 360.0 : lon) / kLonUnit;
  }
  void height(double feet) { sim.vars[73] = feet / 3.28084; }
  void cycle() {
    sim.vars[5] = ++second % 60;
    fmc_link_cycle();
  }
  float lead_lon() { return view<BlockId::FlightPlan>().get(fp::vpt[fp::kVptLeadLon]); }
  float lead_lat() { return view<BlockId::FlightPlan>().get(fp::vpt[fp::kVptLeadLat]); }
  int current() { return view<BlockId::Change>().get(chg::current_point); }
  float hdg_var() { return view<BlockId::Performance>().get(prf::hdg_var); }
};

TEST_F(Lateral, OneCyclePushesTheLeadPointAheadAndSteersAtIt) {
  cycle();
  EXPECT_NEAR(lead_lat(), 0.0f, 1e-3);
  EXPECT_NEAR(lead_lon(), 0.2434f, 0.002f);
  EXPECT_EQ(view<BlockId::Performance>().get(prf::hdg_hold), 1);
  EXPECT_EQ(hdg_var(), 90.0f) << "on the leg: its own course";
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(view<BlockId::Change>().get(chg::fltplan_change), 3);
  EXPECT_EQ(view<BlockId::Change>().get(chg::crs), 89);  // 89.99 truncated
  EXPECT_NEAR(view<BlockId::Change>().get(chg::crs_deviation), 0.0f, 0.05f);
  // Steady on the leg: the lead point only moves as the aircraft does.
  const float before = lead_lon();
  cycle();
  EXPECT_FLOAT_EQ(lead_lon(), before);
  at(0.1, 0.5);  // 6 nm left of the leg
  cycle();
  EXPECT_NEAR(view<BlockId::Change>().get(chg::crs_deviation), -6.0f, 0.1f);
  EXPECT_GT(hdg_var(), 90.0f);
}

TEST_F(Lateral, TrackLegsHeadIntoTheWindByItsDrift) {
  cycle();
  EXPECT_EQ(hdg_var(), 90.0f) << "calm, on the leg: its course";
  // 40 kt from the north at 200 kt over the ground: the heading 90 drifts
  // to a track of 101.5, so the heading to hold is 11.5 degrees left of it.
  sim_sample.sim_heading_mag = 90;
  sim_sample.sim_airspeed = 180;
  sim_sample.sim_ground_speed = 200;
  sim_sample.sim_wind_direction = 360;
  sim_sample.sim_wind_speed = 40;
  lnav_leg_step();
  EXPECT_NEAR(hdg_var(), 78.0f, 1.0f);
  // Wind from the south: to the right of the course, across north.
  sim_sample.sim_wind_direction = 180;
  lnav_leg_step();
  EXPECT_NEAR(hdg_var(), 101.5f, 1.0f);
  // Slower than 100 kt indicated (an approach speed) the direct leg's track
  // has no drift, but the wind drifts the aircraft all the same: the track
  // leg holds the same correction.
  sim_sample.sim_airspeed = 90;
  lnav_leg_step();
  EXPECT_EQ(drift_track(), 90.0f);
  EXPECT_NEAR(hdg_var(), 101.5f, 1.0f);
}

TEST_F(Lateral, SequencesNearTheToPointAndEndsTheRouteAtTheLast) {
  // The route runs straight on over 1E: the point is sequenced abeam it,
  // not 0.6 NM before where the lead point has reached it.
  at(0.0, 0.99);
  cycle();
  EXPECT_EQ(current(), 0);
  at(0.0, 1.002);
  cycle();
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::current_point), 1);
  EXPECT_GT(lead_lon(), 1.0f) << "the lead point moved on from the old TO point";
  EXPECT_EQ(view<BlockId::Change>().get(chg::fltplan_change), 3);

  set_current(2);
  lateral.leg_point_state = 0;
  auto perf = view<BlockId::Performance>();
  perf.set(prf::spd_var, 250);
  perf.set(prf::alt_hold, 1);
  at(0.0, 3.0);
  cycle();
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::lnav), 0);
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::vnav), 0);
  EXPECT_EQ(perf.get(prf::hdg_hold), 0);
  EXPECT_EQ(perf.get(prf::hdg_var), 0.0f);
  EXPECT_EQ(perf.get(prf::spd_var), 0);
  EXPECT_EQ(perf.get(prf::alt_hold), 0);
  EXPECT_EQ(view<BlockId::Change>().get(chg::panel_change), 3);
  EXPECT_EQ(current(), 2);
}

TEST_F(Lateral, NothingAtOrBelowAHundredFeetOrWithoutLnav) {
  for (int lnav : {1, 0, -1}) {
    SCOPED_TRACE(lnav);
    view<BlockId::Panel>().set(pnl::lnav, lnav);
    height(lnav == 1 ? 100.0 : 5000.0);
    at(0.0, 0.99);
    cycle();
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(lead_lon(), 0.0f);
    EXPECT_EQ(view<BlockId::Performance>().get(prf::hdg_hold), 0);
  }
}

// LNAV not engaged above 100 ft: each point the aircraft flew toward (seen
// ahead, on the ground too) is sequenced as it passes it (abeam or behind,
// within the turn's radius, 2.607 NM), several in one cycle, the last made
// active but the route never ended; a point still ahead, one passed far off
// the leg, a point passed at 100 ft or with no LNAV (-1) stay active, and
// so does the first point of a leg back behind the runway, never ahead.
TEST_F(Lateral, WithoutLnavEachPointIsSequencedAsTheAircraftPassesIt) {
  struct Case {
    const char* what;
    int lnav, current;
    double feet, lat, lon;
    int sequenced;
  } cases[] = {
      {"short of the point", 0, 0, 5000, 0.0, 0.99, 0},
      {"just past it", 0, 0, 400, 0.0, 1.01, 1},
      {"past it, half a mile off the leg", 0, 0, 400, 0.008, 1.02, 1},
      {"abeam it 3 NM off", 0, 0, 5000, 0.05, 1.001, 0},
      {"past two points close together", 0, 0, 5000, 0.0, 1.03, 2},
      {"past the last", 0, 2, 5000, 0.0, 3.01, 2},
      {"at 100 ft", 0, 0, 100, 0.0, 1.01, 0},
      {"no LNAV", -1, 0, 5000, 0.0, 1.01, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.sequenced == 2 && c.current == 0) point(1, 0.0f, 1.02f, 0);  // the second point just past the first
    view<BlockId::Panel>().set(pnl::lnav, c.lnav);
    set_current(c.current);
    // On the take-off run, short of the point: seen ahead.
    height(0);
    at(0.0, c.current == 2 ? 2.9 : 0.9);
    cycle();
    EXPECT_EQ(current(), c.current);
    height(c.feet);
    at(c.lat, c.lon);
    cycle();
    EXPECT_EQ(current(), c.sequenced);
    EXPECT_EQ(view<BlockId::Panel>().get(pnl::lnav), c.lnav) << "the route not ended";
    EXPECT_EQ(view<BlockId::Performance>().get(prf::hdg_hold), 0) << "nothing steered";
  }
  // The departure (the first leg's start) beyond the first point, as an
  // airport's reference point can lie: passed, the point is sequenced all
  // the same.
  SetUp();
  view<BlockId::Panel>().set(pnl::lnav, 0);
  view<BlockId::FlightPlan>().set(fp::dept_lon, 1.05f);
  height(0);
  at(0.0, 0.95);
  cycle();
  height(300);
  at(0.0, 1.01);
  cycle();
  EXPECT_EQ(current(), 1);
  // A first leg back behind the runway: its point lies behind the aircraft
  // climbing away from it, never ahead, within the turn's radius.
  SetUp();
  view<BlockId::Panel>().set(pnl::lnav, 0);
  point(0, 0.0f, -0.02f, 0);
  height(0);
  at(0.0, 0.0);
  cycle();
  height(400);
  at(0.0, 0.01);
  cycle();
  EXPECT_EQ(current(), 0);
}

TEST_F(Lateral, FarAlongTheLegThePassCapHoldsAndLaterCyclesGoOn) {
  point(0, 0.0f, 10.0f, 0);
  at(0.0, 8.3);  // 498 nm along the leg: the lead point cannot get ahead in one call
  cycle();
  EXPECT_EQ(view<BlockId::Performance>().get(prf::hdg_hold), 0);
  EXPECT_NEAR(lead_lon(), (2.857f + 399 * 0.25f) / 60.0f, 0.01f) << "100 nm of lead travel";
  for (int n = 0; n < 4; ++n) cycle();
  EXPECT_EQ(view<BlockId::Performance>().get(prf::hdg_hold), 1);
  EXPECT_NEAR(lead_lon(), 8.3f + 2.607f / 60.0f, 0.006f);
  EXPECT_EQ(hdg_var(), 90.0f);
}

// Long legs far from the equator, where the meridians converge: the lead
// point pushed along the leg pass after pass stays on it (it had walked off
// it a degree south of the equator and by the convergence of each pass).
TEST_F(Lateral, TheLeadPointStaysOnALongLegAtAnyLatitude) {
  struct Leg {
    double lat1, lon1, lat2, lon2;
  };
  const Leg legs[] = {{-35.3, 149.2, -33.2, 151.6}, {55.0, 0.0, 57.0, 4.0}, {62.0, -20.0, 60.5, -12.0}, {-50.0, 10.0, -47.0, 7.0}};
  constexpr double kR = 3.14159265358979323846 / 180.0;
  for (const Leg& g : legs) {
    SCOPED_TRACE(g.lat1);
    SetUp();
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::dept_lat, static_cast<float>(g.lat1));
    plan.set(fp::dept_lon, static_cast<float>(g.lon1));
    point(0, static_cast<float>(g.lat2), static_cast<float>(g.lon2), 0);
    // Unit vectors of the leg's ends; a point a fraction along it; the
    // distance (nm) of a point from the leg's great circle.
    auto unit = [kR](double lat, double lon) {
      return std::array<double, 3>{std::cos(lat * kR) * std::cos(lon * kR), std::cos(lat * kR) * std::sin(lon * kR),
                                   std::sin(lat * kR)};
    };
    const auto a = unit(g.lat1, g.lon1), b = unit(g.lat2, g.lon2);
    const std::array<double, 3> n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    auto off_leg = [&](double lat, double lon) {
      const auto p = unit(lat, lon);
      return std::asin((p[0] * n[0] + p[1] * n[1] + p[2] * n[2]) / nn) / kR * 60.0;
    };
    const double omega = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    for (double f = 0.05; f < 0.9; f += 0.05) {
      const double wa = std::sin((1 - f) * omega) / std::sin(omega), wb = std::sin(f * omega) / std::sin(omega);
      const std::array<double, 3> p = {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
      at(std::asin(p[2]) / kR, std::atan2(p[1], p[0]) / kR);
      cycle();
      ASSERT_EQ(current(), 0);
      EXPECT_LT(std::fabs(off_leg(lead_lat(), lead_lon())), 0.03) << f * omega / kR * 60.0 << " nm along";
    }
  }
}

TEST_F(Lateral, OutOfRangeIndexesAndNonFiniteValuesWriteNothing) {
  struct Case {
    const char* what;
    int current, num_wpt;
    float point_lon;
    double lat;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"current point 99", 99, 2, 1.0f, 0.0},
      {"current point -1", -1, 2, 1.0f, 0.0},
      {"num_wpt 100", 0, 100, 1.0f, 0.0},
      {"NaN TO point", 0, 2, nan, 0.0},
      {"NaN position", 0, 2, 1.0f, std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    set_current(c.current);
    view<BlockId::FlightPlan>().set(fp::num_wpt, c.num_wpt);
    point(0, 0.0f, c.point_lon, 0);
    sim.vars[71] = c.lat / kLatUnit;
    cycle();
    EXPECT_EQ(view<BlockId::Performance>().get(prf::hdg_hold), 0);
    EXPECT_EQ(view<BlockId::Change>().get(chg::crs), 0);
    EXPECT_TRUE(std::isfinite(view<BlockId::Change>().get(chg::crs_deviation)));
    EXPECT_TRUE(std::isfinite(lead_lon()));
    EXPECT_EQ(current(), c.current);
  }
  // A route of 99 points is taken as 98: the record past it is never read.
  SetUp();
  view<BlockId::FlightPlan>().set(fp::num_wpt, 99);
  set_current(98);
  point(98, 0.0f, 0.3f, 0);
  at(0.0, 0.3);
  lateral.leg_point_state = 1;
  lateral.lead_point[1] = 0.3f;
  cycle();
  EXPECT_EQ(view<BlockId::Panel>().get(pnl::lnav), 0);
}

// Direct legs read the sample itself; the cycle is not run.
class DirectLeg : public Lateral {
 protected:
  void SetUp() override {
    Lateral::SetUp();
    point(0, 0.0f, 1.0f, 1);
    sim_sample = SimSample{};
    sim_sample.sim_height_agl = 5000;
    sim_sample.sim_tas = 200;
    sim_sample.sim_airspeed = 90;
    sim_sample.sim_heading_mag = 90;
    sim_sample.sim_heading_true = 90;
  }
};

TEST_F(DirectLeg, HeadingDeadBandAndSequencingInsideTheTurnRadius) {
  guidance_params.min_heading_change = 2.0f;
  struct Step {
    float magvar, expected;
  };
  // The wanted heading is course 90 less the variation; it is written only
  // when it moves by more than 2 degrees from the last one written.
  const Step steps[] = {{0, 90}, {2, 90}, {-2, 90}, {3, 87}, {1, 87}, {0, 90}};
  for (const Step& s : steps) {
    sim_sample.sim_magvar = s.magvar;
    lnav_leg_step();
    EXPECT_EQ(hdg_var(), s.expected) << "variation " << s.magvar;
  }
  EXPECT_EQ(view<BlockId::Change>().get(chg::crs_deviation), 0.0f);
  // Readings no compass gives leave the heading as it was; their sum would
  // not even fit the block's float.
  sim_sample.sim_magvar = -3.0e38f;
  sim_sample.sim_heading_mag = 3.0e38f;
  lnav_leg_step();
  EXPECT_EQ(hdg_var(), 90.0f);
  sim_sample.sim_magvar = 0;
  sim_sample.sim_heading_mag = 90;
  sim_sample.sim_longitude = 0.97f;  // 1.8 nm: inside the 2.25 nm radius
  lnav_leg_step();
  EXPECT_EQ(current(), 1);
}

TEST_F(DirectLeg, DriftCorrectionOnlyFromAHundredKnots) {
  sim_sample.sim_wind_direction = 360;  // wind from the north, 40 kt
  sim_sample.sim_wind_speed = 40;
  sim_sample.sim_ground_speed = 200;
  sim_sample.sim_airspeed = 99.9f;
  EXPECT_EQ(drift_track(), 90.0f);
  sim_sample.sim_airspeed = 100;
  const float track = drift_track();
  EXPECT_NEAR(track, 101.3f, 0.5f);  // pushed south of the heading
  lnav_leg_step();
  EXPECT_NEAR(hdg_var(), 79.0f, 1.0f) << "the heading holds into the wind";
}

// The wind triangle: the ground speed holds the wind's part along the
// heading already.  200 kt true on heading 90 in 80 kt from 060 (a strong
// headwind and 40 kt across) make 131 kt east and 40 south: 137 kt over the
// ground on a track of 107, from either side, and with the variation.
TEST_F(DirectLeg, DriftTrackInAStrongHeadwindIsTheWindTriangles) {
  struct Case {
    float wind_from, magvar, heading_mag, track_mag;
  };
  for (const Case c : {Case{60, 0, 90, 107.0f}, Case{120, 0, 90, 73.0f}, Case{60, 10, 80, 97.0f}}) {
    sim_sample.sim_heading_mag = c.heading_mag;
    sim_sample.sim_magvar = c.magvar;
    sim_sample.sim_wind_direction = c.wind_from;
    sim_sample.sim_wind_speed = 80;
    sim_sample.sim_airspeed = 180;
    sim_sample.sim_ground_speed = 136.7f;
    EXPECT_NEAR(drift_track(), c.track_mag, 0.3f) << "wind from " << c.wind_from;
  }
}

TEST(HoldEntry, SectorsOfBothTurnsAndTheirBounds) {
  struct Case {
    float heading, inbound;
    int turn, entry;
  };
  const Case cases[] = {
      // right turns, inbound 360: the examples
      {150, 360, 0, 2}, {200, 360, 0, 1}, {350, 360, 0, 3},
      // right turns, inbound 90: every bound, start in and end out
      {270, 90, 0, 1}, {19.9f, 90, 0, 1}, {20, 90, 0, 3}, {199.9f, 90, 0, 3},
      {200, 90, 0, 2}, {269.9f, 90, 0, 2}, {0, 90, 0, 1}, {360, 90, 0, 1},
      // left turns, inbound 90
      {160, 90, 1, 1}, {269.9f, 90, 1, 1}, {270, 90, 1, 2}, {339.9f, 90, 1, 2},
      {340, 90, 1, 3}, {159.9f, 90, 1, 3}, {0, 90, 1, 3},
      // sectors meeting at 0 (right, inbound 180: teardrop 290 to 360,
      // parallel 0 to 110): a heading of 360 is north, 0
      {0, 180, 0, 1}, {360, 180, 0, 1}, {359.9f, 180, 0, 2}, {109, 180, 0, 1}, {110, 180, 0, 3},
      // another turn word turns right
      {150, 360, 7, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hold_entry_sector(c.heading, c.inbound, c.turn), c.entry)
        << c.heading << " inbound " << c.inbound << " turn " << c.turn;
}

// A right-hand hold at route point 0 (0N 1E), inbound course 90, 4 nm legs
// to the south; the route goes on to 0N 2E.
class Hold : public DirectLeg {
 protected:
  void SetUp() override {
    DirectLeg::SetUp();
    point(0, 0.0f, 1.0f, 0);
    auto plan = view<BlockId::FlightPlan>();
    plan.set(fp::cur_hold, 1);
    const fp::HoldPt h = fp::hold_pt(1);
    auto put = [&plan](blocks::F32<BlockId::FlightPlan> lat, blocks::F32<BlockId::FlightPlan> lon, float a, float o) {
      plan.set(lat, a);
      plan.set(lon, o);
    };
    put(h.corner_lat[0], h.corner_lon[0], 0.0f, 1.0f);      // fix
    put(h.corner_lat[1], h.corner_lon[1], -0.05f, 1.0f);    // outbound start
    put(h.corner_lat[2], h.corner_lon[2], -0.05f, 0.933f);  // outbound check
    put(h.corner_lat[3], h.corner_lon[3], 0.0f, 0.933f);    // inbound start
    put(h.guide_lat[0], h.guide_lon[0], 0.0f, 1.1667f);  // 10 nm along the inbound course
    put(h.guide_lat[1], h.guide_lon[1], -0.05f, 0.9f);
    plan.set(h.inbound_course, 90.0f);
    plan.set(h.turn_dir, 0);
    plan.set(h.speed, 180);
  }
  void fly(float lat, float lon, float heading) {
    sim_sample.sim_latitude = lat;
    sim_sample.sim_longitude = lon;
    sim_sample.sim_heading_true = sim_sample.sim_heading_mag = heading;
    hold_arrival_step();
    lnav_leg_step();
  }
};

TEST_F(Hold, ArrivalRadiusGrowsWithTheSpeedAboveTheHoldSpeed) {
  struct Case {
    float airspeed, miles;
    int holding;
  };
  const Case cases[] = {{180, 9.9f, 1}, {180, 10.1f, 0}, {170, 9.9f, 1}, {330, 14.9f, 1}, {330, 15.1f, 0}};
  for (const Case& c : cases) {
    auto perf = view<BlockId::Performance>();
    perf.set(prf::holding, 0);
    perf.set(prf::spd_hold, 0);
    sim_sample.sim_airspeed = c.airspeed;
    sim_sample.sim_latitude = 0.0f;
    sim_sample.sim_longitude = 1.0f - c.miles / 60.0f;
    hold_arrival_step();
    EXPECT_EQ(perf.get(prf::holding), c.holding) << c.airspeed << " kt at " << c.miles << " nm";
    if (c.holding == 1) {
      EXPECT_EQ(perf.get(prf::spd_var), 180);
      EXPECT_EQ(perf.get(prf::spd_hold), 1);
      EXPECT_EQ(view<BlockId::Change>().get(chg::hold_status), 1);
    }
  }
  // No hold, or a hold index past the five records: nothing.
  for (int cur_hold : {fp::kNoHold, 5, -1}) {
    view<BlockId::Performance>().set(prf::holding, 0);
    view<BlockId::FlightPlan>().set(fp::cur_hold, cur_hold);
    hold_arrival_step();
    EXPECT_EQ(view<BlockId::Performance>().get(prf::holding), 0) << cur_hold;
  }
}

TEST_F(Hold, ExitRequestedOutboundFliesInboundToTheWaypointAndLeaves) {
  fly(0.0f, 0.95f, 90.0f);  // arrival: holding 1, the saved point 0
  ASSERT_EQ(view<BlockId::Performance>().get(prf::holding), 1);
  lateral.hold_entry_ready = 1;
  lateral.hold_entry_type = 3;
  lateral.hold_segment = 2;
  lateral.leg_point_state = 0;
  view<BlockId::Performance>().set(prf::holding, 2);
  fly(-0.05f, 0.95f, 270.0f);  // outbound, the check point ahead
  EXPECT_EQ(view<BlockId::Change>().get(chg::hold_status), 3);
  EXPECT_EQ(lateral.hold_segment, 2);
  fly(-0.05f, 0.925f, 270.0f);  // past it: inbound
  EXPECT_EQ(lateral.hold_segment, 4);
  // Inbound behind the carrot, which steps on toward the active waypoint.
  for (float lon : {0.93f, 0.945f, 0.96f, 0.975f, 0.99f}) {
    fly(0.0f, lon, 90.0f);
    EXPECT_EQ(lateral.hold_segment, 4);
    EXPECT_NEAR(hdg_var(), 90.0f, 10.0f) << lon;  // east, the carrot a little off the equator
  }
  fly(0.0f, 1.01f, 90.0f);  // past the fix
  EXPECT_EQ(view<BlockId::Performance>().get(prf::holding), 0);
  EXPECT_EQ(view<BlockId::Change>().get(chg::hold_status), 5);
  EXPECT_EQ(view<BlockId::FlightPlan>().get(fp::cur_hold), fp::kNoHold);
  EXPECT_EQ(current(), 1);
}

TEST_F(Hold, DirectEntryGoesFromTheFixToTheOutboundLeg) {
  fly(0.0f, 0.95f, 80.0f);  // inbound-ish heading: direct entry
  EXPECT_EQ(lateral.hold_entry_type, 3);
  EXPECT_EQ(lateral.hold_segment, 0);
  fly(0.0f, 1.01f, 90.0f);  // over the fix
  EXPECT_EQ(lateral.hold_segment, 2);
  EXPECT_EQ(view<BlockId::Performance>().get(prf::hdg_hold), 1);
  EXPECT_TRUE(std::isfinite(hdg_var()));
}

}  // namespace
}  // namespace gp::test
